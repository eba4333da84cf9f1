// Private pieces of dos_services, shared by its dos_*.cpp files.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <compare>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_path_name.h"
#include "platform/dos/printer_sink.h"
#include "platform/link/velna_link.h"

namespace platform::dos_detail {

class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    ~unique_fd() { reset(); }
    unique_fd(unique_fd&& o) noexcept : fd_(o.release()) {}
    unique_fd& operator=(unique_fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// errno to the DOS error code a caller sees.
int dos_error_of(int err);
std::string upper(std::string_view s);
// "/proc/self/fd/N": the way to reach a file held by an O_PATH descriptor by name.
std::string fd_path(int fd);

// ---- paths (dos_paths.cpp)

// Opens rel (host names below the root, "" for the root) without leaving the root.
// The descriptor, or -errno.
int open_in_root(int root_fd, const std::string& rel, int flags, mode_t mode = 0);

struct resolved {
    char drive = 0;
    int root_fd = -1;     // borrowed from the drive table
    unique_fd parent;     // the directory holding leaf (O_RDONLY), or the root for the root itself
    std::vector<std::string> parent_host;  // host names from the root to parent, links followed
    std::string parent_rel;                // the same, joined by '/'
    std::string leaf;     // host name: the existing match, else the new upper-case name; "" = root
    bool exists = false;
    bool directory = false;  // leaf is a directory, or there is no leaf (the root)
    nlink_t names = 0;       // an existing leaf's hard links
    bool through_link = false;
    int device = 0;       // 1..3 LPTn, 4 NUL
    std::string asked;    // the path as DOS read it
    std::string rel() const {
        if (leaf.empty()) return parent_rel;
        return parent_rel.empty() ? leaf : parent_rel + "/" + leaf;
    }
    // The DOS path of what it names; "" when a name on the way is none DOS can name.
    std::string dos_path() const;
    real_name name() const;
};

// Opens leaf in parent, never through a link: the descriptor, or -errno (EACCES where leaf
// has become a link since it was resolved).
int open_leaf(const resolved& r, int flags, mode_t mode = 0);

class drive_table {
public:
    explicit drive_table(const dos_config& config);
    char current_drive() const { return current_; }
    std::string current_directory(char drive) const;
    bool exists(char drive) const;
    // The root directory descriptor of drive; 0 or -15.
    int root_fd(char drive, int& fd) const;
    // 0 or -DOS error. The directory part must exist (3); the last component need not. Links
    // on the way are followed by hand as the drive's link rule says, so that out names the
    // file itself: its directory and its own name there.
    int resolve(std::string_view path, resolved& out) const;
    // The directory named by the whole path (find_first's directory part); 0 or -3/-5/-15.
    int resolve_directory(char drive, const std::vector<std::string>& components,
                          resolved& out) const;
    // Splits "X:\A\B" into the drive and the normalised components. 0 or -15/-3.
    int split(std::string_view path, char& drive, std::vector<std::string>& components) const;
    // The path as DOS reads it on this table's drives: 0 or -15/-3.
    int read(std::string_view path, dos_path_name& out) const;

private:
    struct drive_root {
        unique_fd root;
        std::vector<std::string> cwd;  // host names below the root
        link_rule links = link_rule::inside_root;
    };
    struct part {
        std::string name;
        bool host = false;  // from a link's text: a host name, matched exactly
    };
    // Walks parts from the drive's root; with want_leaf the last one need not be a directory.
    int walk(char drive, std::vector<part> parts, bool want_leaf, resolved& out) const;
    std::map<char, drive_root> drives_;
    char current_ = 'C';
};

// The host name in dir that a DOS name means: exact, else the case-insensitive match that sorts
// first, so the choice never changes. "" when none.
std::string match_name(int dir_fd, const std::string& name);

// ---- devices and printers (dos_devices.cpp, dos_printers.cpp)

inline constexpr int device_nul = 4;
// 1..3 for PRN/LPTn, device_nul, 0 for a plain file name; the extension is ignored.
int device_of(std::string_view leaf);

using platform::open_printer;
using platform::printer_limits;
using platform::printer_sink;
// A job on a CUPS queue (the CUPS_SERVER of the environment, else the system's).
std::unique_ptr<printer_sink> open_cups_queue(const std::string& queue, int& error, std::string& why,
                                              const printer_limits& limits);
// A command's standard input, under a guard that never lets it take a cut print for a whole one.
std::unique_ptr<printer_sink> open_command(const std::string& command, int& error, std::string* why,
                                           const printer_limits& limits);
// The port as the node's VELNA takes it, or nullptr: with error 0 when it does not (or none
// answers), else the negated DOS error of the superstation's refusal. Every refusal, at the open
// or later, is kept in refusal.
std::unique_ptr<printer_sink> open_captured_port(
    const std::string& socket, int lpt, int& error,
    const std::shared_ptr<dos_services::print_refusal>& refusal);
// The DOS error a program sees for VELNA's error word on a captured port.
int dos_error_of_print_word(std::uint16_t word);

// ---- share arbitration (dos_share_locks.cpp)

struct share_key {
    dev_t dev = 0;
    ino_t ino = 0;
    auto operator<=>(const share_key&) const = default;
};

class share_registry {
public:
    share_registry() = default;
    share_registry(const share_registry&) = delete;
    share_registry& operator=(const share_registry&) = delete;
    // Takes (or strengthens) this instance's lock on the file behind data_fd for mode.
    // 0 or -32.
    int acquire(int data_fd, int mode, share_key& key);
    void release(const share_key& key, int mode);
    bool holds(const share_key& key) const { return held_.count(key) != 0; }

private:
    struct holder {
        unique_fd lock_fd;
        int readers = 0;
        int writers = 0;
        short type = 0;  // F_RDLCK or F_WRLCK
    };
    int strengthen(holder& h, int data_fd);
    std::map<share_key, holder> held_;
};

// Whether another holder (another process or instance) has the file open; for remove.
bool held_elsewhere(int fd);

// ---- drives that are a superstation's share (dos_governed.cpp)

// The mode an open's share lock takes under the sharing attribute of its file, or -1 for
// none: 0 private holds the file alone whatever the mode, 9 is not arbitrated, and every other
// attribute is arbitrated as DOS file sharing (6).
int lock_mode_for(int attribute, int mode);

// The superstations' decisions on files of governed drives, asked through the node's velnad and
// kept a few seconds each.
class drive_guard {
public:
    drive_guard(const dos_config& config);
    // 0 and the file's sharing attribute when its superstation lets what r really names be had
    // as wanted (velna_wire::want_read, want_write); -5 when it does not, or cannot be asked,
    // or r names it by no DOS path. Other drives: 0 and attribute 6.
    int decide(const resolved& r, std::uint8_t want, int& attribute);

private:
    struct decision {
        velna_wire::access_answer answer;
        std::chrono::steady_clock::time_point at;
    };
    std::set<char> governed_;
    std::chrono::milliseconds keep_;
    std::string socket_;
    std::unique_ptr<velna_link> link_;
    std::map<std::pair<std::string, std::uint8_t>, decision> decisions_;
};

// ---- replacements a killed writer left (dos_leftovers.cpp)

// A name no directory search shows (not 8.3) that says which process on which host made it.
std::string replacement_name(unsigned attempt);
// Removes the replacement files in the directory that no live writer holds.
void remove_dead_replacements(int dir_fd);

// ---- attributes (dos_attributes.cpp)

// The DOS attribute byte of an open (or O_PATH) descriptor.
int attributes_of(int fd);
// Stores hidden, system and archive: 0, nothing where the file system has no xattrs, or the
// DOS error of a refusal (permission, a full disk).
int store_extra_attributes(int fd, std::uint8_t attributes);
// Read-only as the write permission bits.
int apply_read_only(int fd, bool read_only);

// ---- directory search (dos_search.cpp)

bool valid_83(std::string_view host_name);
// Characters DOS refuses in a file name it creates.
bool valid_new_name(std::string_view name);
std::uint16_t dos_date_of(long long seconds);
std::uint16_t dos_time_of(long long seconds);

// ---- one open handle

struct open_file {
    unique_fd fd;
    int mode = 0;
    bool shared = false;  // holds a share registry entry under key
    int lock_mode = 0;    // the mode that entry was taken for
    share_key key;
    int device = 0;
    std::unique_ptr<printer_sink> sink;
    // A replacement not yet installed: removed again when closed. Its directory, and its name
    // there; none while it is an unnamed file, which vanishes by itself.
    bool replacement = false;
    char replacement_drive = 0;
    unique_fd replacement_dir;
    std::string replacement_leaf;
};

}  // namespace platform::dos_detail

namespace platform {

struct dos_services::impl {
    explicit impl(const dos_config& config)
        : drives(config),
          printers(config.printers),
          velna_socket(config.velna_socket),
          unnamed_replacements(config.unnamed_replacements),
          guard(config) {}
    dos_detail::drive_table drives;
    dos_detail::share_registry shares;
    std::map<int, dos_detail::open_file> handles;
    std::map<int, std::string> printers;
    std::string velna_socket;
    bool unnamed_replacements;
    dos_detail::drive_guard guard;
    std::shared_ptr<print_refusal> print_refused = std::make_shared<print_refusal>();

    // The superstation's decision on what r names, for a governed drive: 0 (and the sharing
    // attribute) or -5.
    int governed(const dos_detail::resolved& r, std::uint8_t want, int& attribute) {
        return guard.decide(r, want, attribute);
    }
    int governed(const dos_detail::resolved& r, std::uint8_t want) {
        int attribute = 0;
        return guard.decide(r, want, attribute);
    }
    // The share lock of an open under the file's sharing attribute; 0 or -32.
    int take_share(dos_detail::open_file& f, int attribute);
    // The name of a path that did not resolve with error.
    real_name unresolved(std::string_view path, int error) const;

    // The lowest free handle number for f, or -4.
    int add_handle(dos_detail::open_file f);
    dos_detail::open_file* find(int handle);
    // Releases everything f holds; 0 or -DOS error from a printer.
    int close_file(dos_detail::open_file& f);
    int open_device(int device, int mode);
    // The directory holding f's replacement file: a descriptor of its own, or -1.
    int replacement_dir(const dos_detail::open_file& f) const;
    // Removes a replacement file that was not installed; the handle stays open on it.
    void discard_replacement(dos_detail::open_file& f);
    // The replacement behind handle and the place target names for it, on its own drive:
    // 0, or the error, the replacement then discarded.
    int install_target(int handle, std::string_view target, dos_detail::open_file*& f,
                       dos_detail::resolved& r);
};

}  // namespace platform
