// The security file: a 34-byte header, then 80-byte file and directory records and 34-byte
// password records, every byte stored coded with console::code_offset. The structs hold decoded
// values; encode and decode go field by field.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dos/dos_file.h"

namespace security {

inline constexpr std::size_t header_size = 34;
inline constexpr std::size_t path_record_size = 80;
inline constexpr std::size_t password_record_size = 34;
inline constexpr std::size_t block_size = 1024;

namespace kind {
inline constexpr std::uint8_t file = 1;
inline constexpr std::uint8_t directory = 2;
inline constexpr std::uint8_t password = 3;
inline constexpr std::uint8_t deleted = 0x80;
}  // namespace kind

using password_bytes = std::array<std::uint8_t, 8>;

// Header bytes 25 to 32: what every login and file access without a record of its own inherits.
struct default_record {
    std::uint8_t user_security = 0;
    std::uint8_t user_groups = 0;
    std::uint8_t logoff_timeout = 255;
    std::uint8_t attribute = 6;
    std::uint8_t read_security = 0;
    std::uint8_t write_security = 0;
    std::uint8_t groups = 0;
    std::uint8_t lock_timeout = 255;
};

struct sec_header {
    std::array<std::uint8_t, 5> signature{'v', 'e', 'l', 'n', 'a'};
    std::uint32_t file_section = 0;
    std::uint32_t dir_section = 0;
    std::uint32_t password_section = 0;
    password_bytes file_password{};
    default_record defaults{};
    std::uint8_t reserved = 0;
};

// Kinds 1 and 2 share one layout.
struct file_record {
    std::uint8_t kind = 0;
    std::uint8_t depth = 0;
    std::array<std::uint8_t, 64> spec{};
    std::uint8_t attribute = 0;
    std::uint8_t read_security = 0;
    std::uint8_t write_security = 0;
    std::uint8_t groups = 0;
    std::uint8_t lock_timeout = 0;
    std::array<std::uint8_t, 8> owner{};
    std::uint8_t reserved = 0;
};
using directory_record = file_record;

struct password_record {
    std::uint8_t kind = 0;
    std::array<std::uint8_t, 8> user_name{};
    std::uint8_t reserved1 = 0;
    std::array<std::uint8_t, 8> user_password{};
    std::uint8_t reserved2 = 0;
    std::uint8_t user_security = 0;
    std::uint8_t user_groups = 0;
    std::array<std::uint8_t, 12> node_id{};
    std::uint8_t reserved3 = 0;
};

using header_bytes = std::array<std::uint8_t, header_size>;
using path_record_bytes = std::array<std::uint8_t, path_record_size>;
using password_record_bytes = std::array<std::uint8_t, password_record_size>;

header_bytes encode(const sec_header& h);
path_record_bytes encode(const file_record& r);
password_record_bytes encode(const password_record& r);
sec_header decode_header(std::span<const std::uint8_t, header_size> b);
file_record decode_file_record(std::span<const std::uint8_t, path_record_size> b);
password_record decode_password_record(std::span<const std::uint8_t, password_record_size> b);

// The header of a new file with the given password.
sec_header new_header(const password_bytes& password);

// The length a kind byte announces, the deleted mark ignored: 80, 34, or 0 for a byte that is
// none of the known kinds.
std::size_t record_length(std::uint8_t kind_byte);
inline bool is_deleted(std::uint8_t kind_byte) { return (kind_byte & kind::deleted) != 0; }

// File operations on an open handle; every byte goes through the coded read and write.
enum class verify_result { ok, bad_format, bad_password };

// Position 0, read 34 bytes. False when fewer than 34 could be read.
bool read_header(console::dos_files& files, int handle, sec_header& out);
// Signature, then the 8 password bytes. A file too short for a header is a bad format.
verify_result verify(console::dos_files& files, int handle, const password_bytes& password,
                     sec_header& out);
// Writes succeed only when every byte was written.
bool write_header(console::dos_files& files, int handle, const sec_header& h);
// At the end of the file. A write that falls short is cut off again, so no part record stays.
bool append_record(console::dos_files& files, int handle, std::span<const std::uint8_t> bytes);
bool rewrite_record(console::dos_files& files, int handle, long offset,
                    std::span<const std::uint8_t> bytes);
// Writes the record's bytes at offset with the first byte replaced by the deleted mark for its
// length (81h for 80 bytes, 83h for 34); the other bytes carry no meaning.
bool delete_record(console::dos_files& files, int handle, long offset,
                   std::span<const std::uint8_t> bytes);
// Header bytes 25 to 32 become 0.
bool delete_default_record(console::dos_files& files, int handle);

// One record met by the scan: its file offset and its bytes (valid until the next call).
struct scanned_record {
    long offset = 0;
    std::uint8_t kind_byte = 0;
    std::span<const std::uint8_t> bytes;
    bool deleted() const { return is_deleted(kind_byte); }
};

// Walks the records from an offset in blocks of 1024 bytes, re-reading a block at a record that
// would run past the bytes held, so a record is never split. A kind byte that is none of the
// known ones makes the rest of its block unreadable; a short record at the end ends the walk.
class record_scan {
public:
    record_scan(console::dos_files& files, int handle, long start = static_cast<long>(header_size));
    // The next record, deleted ones included; false at the end of the file or on a read error.
    bool next(scanned_record& out);
    // The next record that is not marked deleted.
    bool next_live(scanned_record& out);

private:
    bool fill(long at);
    bool stop() {
        ended_ = true;
        return false;
    }

    console::dos_files& files_;
    int handle_;
    std::array<std::uint8_t, block_size> block_{};
    long pos_ = 0;   // file offset of the block
    long n_ = 0;     // bytes in the block
    long off_ = 0;   // offset in the block of the next record
    bool ended_ = false;
    bool started_ = false;
};

}  // namespace security
