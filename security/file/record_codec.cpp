// Field-by-field coding of the security file's header and records, little-endian.
#include <algorithm>

#include "security/file/security_file.h"

namespace security {
namespace {

template <std::size_t N>
void put_bytes(std::uint8_t* out, const std::array<std::uint8_t, N>& field) {
    std::copy(field.begin(), field.end(), out);
}

template <std::size_t N>
void get_bytes(const std::uint8_t* in, std::array<std::uint8_t, N>& field) {
    std::copy(in, in + N, field.begin());
}

void put_u32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | in[i];
    return v;
}

}  // namespace

header_bytes encode(const sec_header& h) {
    header_bytes b{};
    put_bytes(&b[0], h.signature);
    put_u32(&b[5], h.file_section);
    put_u32(&b[9], h.dir_section);
    put_u32(&b[13], h.password_section);
    put_bytes(&b[17], h.file_password);
    const default_record& d = h.defaults;
    b[25] = d.user_security;
    b[26] = d.user_groups;
    b[27] = d.logoff_timeout;
    b[28] = d.attribute;
    b[29] = d.read_security;
    b[30] = d.write_security;
    b[31] = d.groups;
    b[32] = d.lock_timeout;
    b[33] = h.reserved;
    return b;
}

sec_header decode_header(std::span<const std::uint8_t, header_size> b) {
    sec_header h;
    get_bytes(&b[0], h.signature);
    h.file_section = get_u32(&b[5]);
    h.dir_section = get_u32(&b[9]);
    h.password_section = get_u32(&b[13]);
    get_bytes(&b[17], h.file_password);
    default_record& d = h.defaults;
    d.user_security = b[25];
    d.user_groups = b[26];
    d.logoff_timeout = b[27];
    d.attribute = b[28];
    d.read_security = b[29];
    d.write_security = b[30];
    d.groups = b[31];
    d.lock_timeout = b[32];
    h.reserved = b[33];
    return h;
}

path_record_bytes encode(const file_record& r) {
    path_record_bytes b{};
    b[0] = r.kind;
    b[1] = r.depth;
    put_bytes(&b[2], r.spec);
    b[66] = r.attribute;
    b[67] = r.read_security;
    b[68] = r.write_security;
    b[69] = r.groups;
    b[70] = r.lock_timeout;
    put_bytes(&b[71], r.owner);
    b[79] = r.reserved;
    return b;
}

file_record decode_file_record(std::span<const std::uint8_t, path_record_size> b) {
    file_record r;
    r.kind = b[0];
    r.depth = b[1];
    get_bytes(&b[2], r.spec);
    r.attribute = b[66];
    r.read_security = b[67];
    r.write_security = b[68];
    r.groups = b[69];
    r.lock_timeout = b[70];
    get_bytes(&b[71], r.owner);
    r.reserved = b[79];
    return r;
}

password_record_bytes encode(const password_record& r) {
    password_record_bytes b{};
    b[0] = r.kind;
    put_bytes(&b[1], r.user_name);
    b[9] = r.reserved1;
    put_bytes(&b[10], r.user_password);
    b[18] = r.reserved2;
    b[19] = r.user_security;
    b[20] = r.user_groups;
    put_bytes(&b[21], r.node_id);
    b[33] = r.reserved3;
    return b;
}

password_record decode_password_record(std::span<const std::uint8_t, password_record_size> b) {
    password_record r;
    r.kind = b[0];
    get_bytes(&b[1], r.user_name);
    r.reserved1 = b[9];
    get_bytes(&b[10], r.user_password);
    r.reserved2 = b[18];
    r.user_security = b[19];
    r.user_groups = b[20];
    get_bytes(&b[21], r.node_id);
    r.reserved3 = b[33];
    return r;
}

sec_header new_header(const password_bytes& password) {
    sec_header h;
    h.file_password = password;
    return h;
}

std::size_t record_length(std::uint8_t kind_byte) {
    switch (kind_byte & ~kind::deleted & 0xFF) {
    case kind::file:
    case kind::directory: return path_record_size;
    case kind::password: return password_record_size;
    default: return 0;
    }
}

}  // namespace security
