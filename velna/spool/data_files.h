// The host side of spool data: one file per spool file under spool_dir/USER/. Everything inside
// the spool directory is reached from its descriptor without following links, so a folder or
// file swapped for a link leads nowhere; the directory and its user folders are ours alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velna::spool {

class spool_folder {
public:
    // Makes dir (mode 0700) when it is missing. nullptr and a message naming it when it cannot be
    // opened, is not a directory, or can be written by group or others.
    static std::unique_ptr<spool_folder> open(const std::string& dir, std::string& error);
    ~spool_folder();
    spool_folder(const spool_folder&) = delete;
    spool_folder& operator=(const spool_folder&) = delete;

    const std::string& path() const { return path_; }
    // The file name in the folder, for messages.
    std::string path_of(const std::string& user_dir, const std::string& name) const;

    // One engine at a time holds the folder, so no job is ever printed by two. 0, EWOULDBLOCK
    // when another holds it, or another errno value.
    int take_lock();
    // The database file, made 0600 when missing; a link, something not a file, or a file that
    // group or others can write is refused with a message naming it.
    bool check_database(const std::string& name, std::string& error);

    // Each returns a descriptor or -errno. The user folder is made (0700) when missing.
    int open_data(const std::string& user_dir, const std::string& name, int flags);
    // 0 or an errno value; a file that is not there counts as removed.
    int remove_data(const std::string& user_dir, const std::string& name);
    // The user folder's entries to disk: a new file's name survives a crash.
    int sync_user_dir(const std::string& user_dir);
    // Every data file of every user folder, as (user folder, name), in name order. Links and
    // anything else that is no plain file are not data.
    std::vector<std::pair<std::string, std::string>> data_files();
    // Bytes in the file; 0 when it is not there.
    std::uint64_t data_size(const std::string& user_dir, const std::string& name);
    // The same, 0 or the errno value of why it cannot be known (ENOENT: not there).
    int measure_data(const std::string& user_dir, const std::string& name, std::uint64_t& size);

private:
    spool_folder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int user_dir_fd(const std::string& user_dir, bool make);

    int fd_ = -1;
    int lock_fd_ = -1;
    std::string path_;
};

// Each returns 0 or an errno value.
int write_all(int fd, std::span<const std::uint8_t> bytes);
int sync_fd(int fd);

// A spool file's data as one: its data files in order, each as long as it was when measured,
// opened one at a time as the reading reaches it.
class data_reader {
public:
    struct piece {
        std::string name;
        std::uint64_t size = 0;
    };
    data_reader(spool_folder& folder, std::string user_dir, std::vector<piece> pieces)
        : folder_(folder), user_dir_(std::move(user_dir)), pieces_(std::move(pieces)) {}
    ~data_reader();
    data_reader(const data_reader&) = delete;
    data_reader& operator=(const data_reader&) = delete;
    // Bytes read at offset, never across the end of a file (0 at the end of the last), or -1.
    long read_at(std::uint64_t offset, void* buf, std::size_t count);

private:
    spool_folder& folder_;
    std::string user_dir_;
    std::vector<piece> pieces_;
    std::size_t open_ = 0;  // the piece fd_ reads
    int fd_ = -1;
};

}  // namespace velna::spool
