// The kind of file system a drive's folder is on, as statfs names it (for FUSE, with the program
// that serves it from the mount table: "fuse.bindfs"), and for each kind what keeps a lock held
// through it from reaching the superstation and how to mount it so that locks do.
#pragma once
#include <cstdint>
#include <string>

namespace velna {

// "nfs", "cifs", "smb3", "fuse", ... for a network or FUSE file system's statfs magic; "" for
// one of this host's own disks.
std::string network_kind(std::uint32_t magic);

// The kind of the file system folder is on: network_kind, and for FUSE its subtype from
// /proc/self/mountinfo ("fuse.sshfs") where it says one; "" for this host's own disks.
std::string mount_kind_of(const std::string& folder);

struct lock_advice {
    std::string cause;  // after "locks do not reach SERVER1: "
    std::string fix;
};

// Why locks held at path, a mount of kind of node's share, stay here, and the remedy.
lock_advice locks_advice(const std::string& kind, const std::string& path, const std::string& node);

}  // namespace velna
