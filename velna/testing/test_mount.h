// A superstation's share folder mounted at a workstation's drive folder, as an administrator
// mounts it, for the tests of `velna check`'s drives: through FUSE (bindfs, with or without its
// lock forwarding) or over SMB (cifs against a private smbd). Unmounted at the end.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/testing/private_smbd.h"

namespace velna::testing {

inline bool program_on_path(const std::string& name) {
    return platform::testing::run_command({"sh", "-c", "command -v " + name}).status == 0;
}

// A file system this kernel knows: a line of /proc/filesystems ("nodev\tcifs") ends in its name.
inline bool kernel_has(const std::string& fs) {
    std::ifstream in("/proc/filesystems");
    for (std::string line; std::getline(in, line);)
        if (line.substr(line.rfind('\t') + 1) == fs) return true;
    return false;
}

class test_mount {
  public:
    // Why this host cannot mount with bindfs, or "".
    static std::string bindfs_missing() {
        if (!program_on_path("bindfs")) return "bindfs is not installed (Debian's bindfs)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no usable /dev/fuse here";
        if (::geteuid() != 0 && !program_on_path("fusermount"))
            return "fusermount is not installed";
        return {};
    }
    // Why this host cannot mount cifs, or "".
    static std::string cifs_missing() {
        if (std::string why = platform::testing::private_smbd::missing(); !why.empty()) return why;
        if (!program_on_path("mount.cifs"))
            return "mount.cifs is not installed (Debian's cifs-utils)";
        if (!kernel_has("cifs") && platform::testing::run_command({"modprobe", "cifs"}).status != 0)
            return "this kernel has no cifs file system (not in /proc/filesystems, no module to "
                   "load)";
        return {};
    }

    // Runs the mount command for point; throws with its output when it fails.
    test_mount(const std::vector<std::string>& argv, std::string point) : point_(std::move(point)) {
        std::filesystem::create_directories(point_);
        auto r = platform::testing::run_command(argv);
        if (r.status != 0) throw std::runtime_error(argv.front() + " failed: " + r.out);
    }
    static std::vector<std::string> bindfs(const std::string& folder, const std::string& point,
                                           bool forward_locks) {
        std::vector<std::string> argv = {"bindfs"};
        if (forward_locks) argv.insert(argv.end(), {"--enable-lock-forwarding", "--multithreaded"});
        argv.insert(argv.end(), {folder, point});
        return argv;
    }
    static std::vector<std::string> cifs(int port, const std::string& point,
                                         const std::string& options) {
        return {"mount",
                "-t",
                "cifs",
                "//127.0.0.1/share",
                point,
                "-o",
                "port=" + std::to_string(port) + ",guest,vers=3.1.1" + options};
    }

    ~test_mount() {
        auto r = ::geteuid() == 0 ? platform::testing::run_command({"umount", point_})
                                  : platform::testing::run_command({"fusermount", "-u", point_});
        if (r.status != 0) platform::testing::run_command({"umount", "-l", point_});
    }
    test_mount(const test_mount&) = delete;
    test_mount& operator=(const test_mount&) = delete;

  private:
    std::string point_;
};

}  // namespace velna::testing
