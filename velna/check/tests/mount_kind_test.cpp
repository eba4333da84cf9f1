// What keeps a drive's locks from reaching its superstation, for each kind of mount statfs names,
// and what to do about it.
#include "velna/check/mount_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(MountKind, EachKindOfMountHasItsCauseAndFix) {
    const struct {
        std::uint32_t magic;
        const char* subtype;  // what the mount table adds for FUSE, or ""
        const char* kind;
        const char* cause;
        const char* fix;
    } cases[] = {
        {0x6969, "", "nfs", "this nfs mount keeps them here (nolock or local_lock)",
         "remount /mnt/f without nolock or local_lock (NFS 4.1 or 4.2, hard; NFSv3 needs lockd)"},
        {0xFF534D42, "", "cifs", "this cifs mount keeps them here (nobrl)",
         "remount /mnt/f without nobrl"},
        {0xFE534D42, "", "smb3", "this smb3 mount keeps them here (nobrl)",
         "set oplocks = no and smb2 leases = no"},
        {0x517B, "", "smb", "this smb mount keeps them here (nobrl)", "without nobrl"},
        {0x65735546, "", "fuse", "this fuse file system keeps them here",
         "mount it with lock forwarding (bindfs --enable-lock-forwarding; sshfs cannot forward "
         "locks)"},
        {0x65735546, "fuse.bindfs", "fuse.bindfs", "bindfs keeps them here",
         "remount /mnt/f with bindfs --enable-lock-forwarding"},
        {0x65735546, "fuse.sshfs", "fuse.sshfs", "sshfs cannot forward locks",
         "mount SERVER1's share at /mnt/f over NFS or SMB instead"},
        {0x01021997, "", "9p", "this 9p mount keeps them here",
         "mount it so that its locks reach SERVER1"},
        {0xEF53, "", "", "this folder is on this host's own disk",
         "mount SERVER1's share at /mnt/f over NFS or SMB instead"},
    };
    for (const auto& c : cases) {
        std::string kind = velna::network_kind(c.magic);
        if (*c.subtype) kind = c.subtype;
        EXPECT_EQ(kind, c.kind) << std::hex << c.magic;
        auto advice = velna::locks_advice(kind, "/mnt/f", "SERVER1");
        EXPECT_EQ(advice.cause, c.cause) << c.kind;
        EXPECT_NE(advice.fix.find(c.fix), std::string::npos) << c.kind << ": " << advice.fix;
    }
}

}  // namespace
