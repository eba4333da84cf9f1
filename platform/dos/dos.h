// The MS-DOS services the programs use: drives, paths, handles with network share arbitration,
// directory search, attributes, devices and the clock. Results follow DOS: a non-negative value,
// or the negated DOS error code.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/link/velna_wire_rules.h"

namespace platform {

namespace dos_error {
inline constexpr int invalid_function = 1;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int invalid_handle = 6;
inline constexpr int invalid_access = 12;
inline constexpr int invalid_drive = 15;
inline constexpr int no_more_files = 18;
inline constexpr int sharing_violation = 32;
// A byte range that another holder has locked, still locked after the retries its file's lock
// time-out allows, or a write to a range the writer did not lock where the application locks:
// VELNA's 15h RECORD ALREADY LOCKED and 17h RECORD LOCK TIME OUT ERROR as DOS reports them.
inline constexpr int lock_violation = 33;
// A network printer: its server's queue is full, or it has no room for the print file.
inline constexpr int print_queue_full = 61;
inline constexpr int no_spool_space = 62;
inline constexpr int file_exists = 80;
}  // namespace dos_error

namespace dos_attr {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace dos_attr

// One directory entry as DOS puts it in the disk transfer area.
struct find_entry {
    std::uint8_t attr = 0;
    std::uint16_t time = 0;  // DOS packed time
    std::uint16_t date = 0;  // DOS packed date
    std::uint32_t size = 0;
    std::string name;        // 8.3, upper case, "NAME.EXT"
};

// The state of one search between find_first and find_next. After either succeeds, current()
// is the entry found (matches[next - 1]).
struct find_state {
    std::vector<find_entry> matches;
    std::size_t next = 0;
    const find_entry& current() const { return matches[next - 1]; }
};

// How a drive takes a symbolic link on the way to a name.
enum class link_rule {
    // Followed, never out of the drive: "/" in a link is the drive's root, ".." at the root
    // stays there.
    inside_root,
    // Followed while it stays beneath the drive's folder; one that leads out (an absolute
    // link, or ".." above the folder) is refused with access denied. A share's rule.
    beneath,
    // Never followed: a name that is a link is refused with access denied.
    refused,
};

// What a path of a drive really names, found the way an open finds it: links followed as the
// drive's link rule says, each component matched as DOS matches it.
struct real_name {
    // 0, or the negated DOS error an open would meet first: 15 no such drive, 3 a directory
    // on the way that is not there (or a path DOS refuses), 5 a link the drive refuses.
    int error = 0;
    // The path as DOS reads it: "C:\PUB\LINK.TXT". With an error, "" but for 3 where the path
    // reads and a directory on its way is not there: then what it would name, so that a rule
    // can still be asked (a refusal must not tell what exists where the rule forbids a look).
    std::string asked;
    // The DOS path of what it names, links followed: "C:\PAY\MAY.TXT". "" when a name on the
    // way is none that DOS can name (a link to a long host name).
    std::string dos_path;
    bool through_link = false;  // a symbolic link on the way
    bool exists = false;        // its last component is there
    bool directory = false;     // and is a directory (or the path is the root)
    unsigned names = 0;         // an existing file's hard links: more than 1, more than one name
};

struct dos_config {
    std::map<char, std::string> drives;  // 'A'..'Z' to a host directory; none: C: is cwd
    std::string cwd;                     // the host working directory
    std::string clock;                   // as VN_CLOCK
    std::map<int, std::string> printers; // 1..3 to "file:PATH", "cups:QUEUE", "command:CMD"
    std::string velna_socket;            // the node's velnad, asked whether it captures a port
    // Replacements start as unnamed files where the file system has them (nothing to leave
    // behind if the writer dies); false takes the named way every file system has.
    bool unnamed_replacements = true;
    // Drives that are a superstation's share (the node's [drives], and a superstation's own
    // [shares]): before a file there is opened, created, deleted or renamed, velnad asks that
    // superstation. Its answer's sharing attribute and lock time-out arbitrate the open, and
    // may send it to the user's private subdirectory. A decision is kept this long per file.
    std::set<char> governed_drives;
    // Who answers for their files: the node's velnad at velna_socket, unless this stands in.
    std::function<velna_wire::access_answer(const velna_wire::access_query&)> ask_access;
    int access_cache_ms = 3000;
    // A locked condition under sharing attributes 2, 3 and 4 (a record another holds, an update
    // waiting for the readers) is tried again this long after each try, as many times as the
    // lock time-out of the file's record says.
    int retry_interval_ms = 100;
    // When set, called before each retry (numbered from 1) instead of that pause: tests act
    // between tries.
    std::function<void(int attempt)> before_retry;
    // Links on the other drives; a governed drive always takes link_rule::beneath.
    link_rule links = link_rule::inside_root;
};

// A superstation's shares ([shares]: letter to folder) as the drives of its own DOS layer:
// links stay beneath each share's folder, and a path without a drive is on the first share.
dos_config shares_as_drives(const std::map<char, std::string>& shares);

// The node's drives that are a superstation's share, from its velnad at cfg.velna_socket (its
// [drives], and at a superstation its own [shares]): each is governed, and takes the share's
// folder unless cfg already names one (VN_DRIVE_x). Nothing without a velnad.
void add_node_drives(dos_config& cfg);

class dos_services {
public:
    explicit dos_services(dos_config config, dos_clock::host_now now = {});
    // VN_DRIVE_A..Z, VN_CLOCK, VN_LPT1..3, the working directory and the VELNA socket.
    static std::unique_ptr<dos_services> from_env();
    ~dos_services();
    dos_services(const dos_services&) = delete;
    dos_services& operator=(const dos_services&) = delete;

    // 19h and 47h
    char current_drive() const;
    std::string current_directory(char drive) const;  // without drive or leading '\'
    bool drive_exists(char drive) const;

    // What path really names on its drive, as open, create, remove and the replacements find
    // it. A governed drive is not asked anything for it.
    real_name name_of(std::string_view path) const;

    // 3Dh / 3Ch / 3Eh / 3Fh / 40h / 42h / 41h / 43h
    int open(std::string_view path, int mode);
    // open with a decision of the caller's in the middle: path is resolved once, allow sees
    // what it really names, and the file is then opened through that same resolution (the
    // directory it found and the name in it, no link followed any more), never by its name
    // again. allow's false is access denied (5).
    int open_if(std::string_view path, int mode,
                const std::function<bool(const real_name&)>& allow);
    // The same, where the decision may send the open elsewhere on the same drive (a private
    // subdirectory): redirect returns the DOS path to open instead, or "". That path is
    // resolved in turn, and allow decides on what it names; a redirection is followed once.
    int open_redirected(std::string_view path, int mode,
                        const std::function<std::string(const real_name&)>& redirect,
                        const std::function<bool(const real_name&)>& allow);
    int create(std::string_view path, std::uint8_t attributes);
    // 5Bh: create only a file that does not exist yet (80 when it does), so that two creators
    // never empty each other's file.
    int create_new(std::string_view path, std::uint8_t attributes);
    int close(int handle);
    long read(int handle, void* buf, std::size_t count);
    long write(int handle, const void* buf, std::size_t count);  // count 0 truncates
    long seek(int handle, long offset, int whence);
    int commit(int handle);  // 68h: flush to disk
    // 5Ch: lock (function 0) or unlock (1) length bytes from offset. A lock that meets another
    // holder's is tried again as the file's lock time-out says, then refused with 33, as is a
    // lock that overlaps one this process holds; an unlock must name a locked range exactly.
    int lock(int handle, int function, std::uint32_t offset, std::uint32_t length);
    int remove(std::string_view path);
    int get_attributes(std::string_view path);
    int set_attributes(std::string_view path, std::uint8_t attributes);
    int make_directory(std::string_view path);
    // 1 when both paths name one existing file (through any drive, link or spelling), 0 when
    // not, or the negated DOS error of the first path that cannot be found.
    int same_file(std::string_view a, std::string_view b);

    // A file replaced whole: a new file beside target whose handle already holds the write lock,
    // then installed over target (flushed, attributes kept, renamed) so that handle becomes the
    // open file. A failure leaves target untouched.
    int create_replacement(std::string_view target);
    int install_replacement(int handle, std::string_view target);
    // The same for a target that is not there yet: a file made there meanwhile stays and this
    // one is dropped (file_exists), as a create-new would have found it.
    int install_new(int handle, std::string_view target);

    // 4Eh / 4Fh with DOS wildcards and the search attribute.
    int find_first(std::string_view pattern, std::uint8_t attributes, find_state& state);
    int find_next(find_state& state);

    // 09h: standard output up to the first '$'.
    void print_string(std::string_view text);

    // What a program learns from Get Extended Error (59h) after a print on a port the node's
    // VELNA captures failed (its open, a write or its close): VELNA's error word and the
    // node's words for it (what holds the limit and what to do). Word 0 when none failed yet.
    struct print_refusal {
        std::uint16_t word = 0;
        std::string why;
    };
    const print_refusal& last_print_refusal() const;

    dos_clock& clock() { return clock_; }

private:
    struct impl;
    std::unique_ptr<impl> impl_;
    dos_clock clock_;
};

}  // namespace platform
