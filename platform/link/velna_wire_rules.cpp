#include "platform/link/velna_wire_rules.h"

#include "platform/link/velna_short_text.h"

namespace platform::velna_wire {

namespace {

namespace vb = velna_bytes;

bool drive_letter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::vector<std::uint8_t> encode(const drive_map& m) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.u8(static_cast<std::uint8_t>(m.size()));
    for (const auto& e : m) {
        w.u8(static_cast<std::uint8_t>(e.letter));
        w.u16(static_cast<std::uint16_t>(e.host_path.size()));
        w.text(e.host_path);
    }
    return out;
}

bool decode(std::span<const std::uint8_t> p, drive_map& m) {
    vb::reader r(p);
    std::size_t n = r.u8();
    m.clear();
    if (n > 26) return false;
    for (std::size_t i = 0; i < n; ++i) {
        drive_entry e;
        e.letter = static_cast<char>(r.u8());
        std::size_t len = r.u16();
        auto b = r.bytes(len);
        e.host_path.assign(b.begin(), b.end());
        if (!r.ok() || !drive_letter(e.letter) || len == 0 || len > host_path_max ||
            e.host_path.find('\0') != std::string::npos)
            return false;
        m.push_back(std::move(e));
    }
    return r.done();
}

std::vector<std::uint8_t> encode(const access_query& q) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.u8(q.want);
    vb::put_short_text(w, q.path);
    return out;
}

bool decode(std::span<const std::uint8_t> p, access_query& q) {
    vb::reader r(p);
    q.want = r.u8();
    if (!vb::get_short_text(r, q.path, dos_path_max, false)) return false;
    return r.done() && valid_want(q.want);
}

std::vector<std::uint8_t> encode(const access_answer& a) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.u16(a.error);
    w.u8(a.attribute);
    w.u8(a.lock_timeout);
    vb::put_short_text(w, a.path);
    return out;
}

bool decode(std::span<const std::uint8_t> p, access_answer& a) {
    vb::reader r(p);
    a.error = r.u16();
    a.attribute = r.u8();
    a.lock_timeout = r.u8();
    return vb::get_short_text(r, a.path, dos_path_max, true) && r.done() &&
           a.attribute <= sharing::highest;
}

std::vector<std::uint8_t> encode(const rights_query& q) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    vb::put_short_text(w, q.node);
    vb::put_short_text(w, q.user);
    vb::put_short_text(w, q.path);
    return out;
}

bool decode(std::span<const std::uint8_t> p, rights_query& q) {
    vb::reader r(p);
    return vb::get_short_text(r, q.node, node_id_size, true) && vb::get_short_text(r, q.user, user_name_max, false) &&
           vb::get_short_text(r, q.path, dos_path_max, false) && r.done();
}

}  // namespace platform::velna_wire
