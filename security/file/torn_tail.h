// A file whose end is not where a reader's walk ends: a record cut short by a copy or a full
// disk, or an unreadable kind byte in a last block that is not full. A record appended there
// would be read as part of the damage, and its bytes could make a record of their own.
#pragma once
#include <cstdint>
#include <span>

#include "platform/dos/dos_file.h"

namespace security {

// Whether a record appended to these decoded bytes would be read back as itself.
bool appends_are_read(std::span<const std::uint8_t> image);
// The same for the open file; a read error counts as no.
bool appends_are_read(console::dos_files& files, int handle);

}  // namespace security
