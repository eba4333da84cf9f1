// A temporary tree of drive directories for tests, removed when the fixture ends.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace platform::testing {

class temp_tree {
public:
    temp_tree();
    ~temp_tree();
    temp_tree(const temp_tree&) = delete;
    temp_tree& operator=(const temp_tree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The host directory of drive letter, created on first use.
    std::filesystem::path drive(char letter);
    // Host path below the tree root.
    std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
    void write_file(std::string_view relative, std::string_view bytes);
    std::string read_file(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // Drives made so far (C: always), C: current, the clock in a file of the tree.
    dos_config config();

private:
    std::filesystem::path root_;
};

// Whether the file system under p keeps user extended attributes (where DOS attributes live).
bool user_xattrs_work(const std::filesystem::path& p);

}  // namespace platform::testing
