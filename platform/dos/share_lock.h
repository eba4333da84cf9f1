// The lock the DOS layer's share arbitration takes on every file it opens: an open-file-
// description lock on one byte far beyond any file's end. Outside the layer only `velna check`
// takes it, to prove that a drive's locks reach the superstation that shares it.
#pragma once
#include <sys/types.h>

namespace platform {

inline constexpr off_t share_lock_offset = 0x7FFFFFFF00000000LL;

// F_RDLCK, F_WRLCK or F_UNLCK on that byte of fd's file, without waiting: 0 or -errno (-EAGAIN
// while another description holds a lock that conflicts).
int set_share_lock(int fd, short type);

}  // namespace platform
