#include "velna/peer/peer_wire_rules.h"

#include <sodium.h>

#include "platform/link/velna_short_text.h"

namespace velna::peer_wire {

namespace {

namespace vb = platform::velna_bytes;

bool get_user(vb::reader& r, user_name& u) {
    r.fill(u);
    return r.ok() && good_user(u);
}

}  // namespace

login::~login() { sodium_memzero(password.data(), password.size()); }

std::vector<std::uint8_t> encode(const login& l) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(l.user);
    vb::put_short_text(w, l.password);
    return out;
}

bool decode(std::span<const std::uint8_t> p, login& l) {
    vb::reader r(p);
    return get_user(r, l.user) && vb::get_short_text(r, l.password, password_max, true) && r.done();
}

std::vector<std::uint8_t> encode(const access_request& q) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(q.user);
    w.u8(q.want);
    vb::put_short_text(w, q.path);
    return out;
}

bool decode(std::span<const std::uint8_t> p, access_request& q) {
    namespace vw = platform::velna_wire;
    vb::reader r(p);
    if (!get_user(r, q.user)) return false;
    q.want = r.u8();
    return vb::get_short_text(r, q.path, vw::dos_path_max, false) && r.done() && vw::valid_want(q.want);
}

std::vector<std::uint8_t> encode(const rights_request& q) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(q.user);
    vb::put_short_text(w, q.path);
    return out;
}

bool decode(std::span<const std::uint8_t> p, rights_request& q) {
    vb::reader r(p);
    return get_user(r, q.user) && vb::get_short_text(r, q.path, platform::velna_wire::dos_path_max, false) && r.done();
}

}  // namespace velna::peer_wire
