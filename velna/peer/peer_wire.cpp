#include "velna/peer/peer_wire.h"

#include <sodium.h>

#include <cctype>
#include <string_view>

#include "platform/link/velna_bytes.h"
#include "platform/link/velna_errors.h"
#include "platform/link/velna_wire.h"

namespace velna::peer_wire {

namespace {

namespace vb = platform::velna_bytes;

constexpr std::array<char, 4> magic{'V', 'N', 'P', 'R'};

bool magic_ok(std::span<const std::uint8_t> m) {
    if (m.size() != magic.size()) return false;
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (m[i] != static_cast<std::uint8_t>(magic[i])) return false;
    return true;
}

mac compute(const lan_key& key, std::string_view label, const nonce& first, const nonce& second,
            const node_name& a, const node_name& b) {
    std::vector<std::uint8_t> msg;
    vb::writer w(msg);
    w.text(label);
    w.bytes(first);
    w.bytes(second);
    w.text(a);
    w.text(b);
    static_assert(crypto_auth_BYTES == 32 && crypto_auth_KEYBYTES == 32);
    mac out{};
    crypto_auth(out.data(), msg.data(), msg.size(), key.bytes.data());
    return out;
}

}  // namespace

node_name name_of(const std::string& id) {
    node_name n;
    n.fill(' ');
    for (std::size_t i = 0; i < n.size() && i < id.size(); ++i) n[i] = id[i];
    return n;
}

user_name user_of(const std::string& user) {
    user_name n;
    n.fill(' ');
    for (std::size_t i = 0; i < n.size() && i < user.size(); ++i) n[i] = user[i];
    return n;
}

std::string id_of(const user_name& n) {
    std::string s(n.begin(), n.end());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::string id_of(const node_name& n) {
    std::string s(n.begin(), n.end());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c < 0x21 || c > 0x7E) c = '?';
    return out;
}

nonce fresh_nonce() {
    nonce n{};
    randombytes_buf(n.data(), n.size());
    return n;
}

mac answerer_mac(const lan_key& key, const hello& h, const nonce& answerer_nonce,
                 const node_name& answerer) {
    return compute(key, "VNPR answerer", h.asker_nonce, answerer_nonce, answerer, h.asker);
}

mac asker_mac(const lan_key& key, const hello& h, const nonce& answerer_nonce,
              const node_name& answerer) {
    return compute(key, "VNPR asker", h.asker_nonce, answerer_nonce, h.asker, answerer);
}

bool same_mac(const mac& a, const mac& b) { return sodium_memcmp(a.data(), b.data(), a.size()) == 0; }

std::vector<std::uint8_t> encode(const hello& h) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(magic);
    w.u16(h.version);
    w.bytes(h.asker_nonce);
    w.text(h.asker);
    w.u8(static_cast<std::uint8_t>(h.mode));
    return out;
}

decoded decode(std::span<const std::uint8_t> p, hello& h) {
    vb::reader r(p);
    bool m = magic_ok(r.bytes(magic.size()));
    h.version = r.u16();
    if (!m || !r.ok()) return decoded::malformed;
    // Earlier versions put the nonce and the name where this one does: the name is kept for
    // the refusal's log line.
    r.fill(h.asker_nonce);
    r.fill(h.asker);
    if (!r.ok()) h.asker = name_of("");
    if (h.version != version) return decoded::other_version;
    std::uint8_t mode = r.u8();
    if (mode > static_cast<std::uint8_t>(proof_mode::identities)) return decoded::malformed;
    h.mode = static_cast<proof_mode>(mode);
    return r.done() ? decoded::ok : decoded::malformed;
}

std::vector<std::uint8_t> encode(const challenge& c) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(magic);
    w.u16(c.version);
    w.bytes(c.answerer_nonce);
    w.text(c.answerer);
    w.bytes(c.answerer_mac);
    return out;
}

decoded decode(std::span<const std::uint8_t> p, challenge& c) {
    vb::reader r(p);
    bool m = magic_ok(r.bytes(magic.size()));
    c.version = r.u16();
    if (!m || !r.ok()) return decoded::malformed;
    if (c.version != version) return decoded::other_version;
    r.fill(c.answerer_nonce);
    r.fill(c.answerer);
    r.fill(c.answerer_mac);
    return r.done() ? decoded::ok : decoded::malformed;
}

std::vector<std::uint8_t> encode(const identities& g) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(magic);
    w.u16(g.version);
    w.text(g.answerer);
    return out;
}

decoded decode(std::span<const std::uint8_t> p, identities& g) {
    vb::reader r(p);
    bool m = magic_ok(r.bytes(magic.size()));
    g.version = r.u16();
    if (!m || !r.ok()) return decoded::malformed;
    if (g.version != version) return decoded::other_version;
    r.fill(g.answerer);
    return r.done() ? decoded::ok : decoded::malformed;
}

std::vector<std::uint8_t> encode(const verdict& v) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.text(magic);
    w.u16(v.version);
    w.u8(static_cast<std::uint8_t>(v.reason));
    return out;
}

decoded decode(std::span<const std::uint8_t> p, verdict& v) {
    vb::reader r(p);
    bool m = magic_ok(r.bytes(magic.size()));
    v.version = r.u16();
    if (!m || !r.ok()) return decoded::malformed;
    if (v.version != version) return decoded::other_version;
    std::uint8_t reason = r.u8();
    if (reason > last_refusal) return decoded::malformed;
    v.reason = static_cast<refusal>(reason);
    return r.done() ? decoded::ok : decoded::malformed;
}

const char* frame_fault(platform::frame_status s) {
    switch (s) {
    case platform::frame_status::timeout: return "no answer in time";
    case platform::frame_status::bad_length: return "frame of bad length";
    case platform::frame_status::closed: return "closed the connection";
    case platform::frame_status::error: return "frame that does not open";
    default: return "read failed";
    }
}

const char* refusal_text(refusal r) {
    switch (r) {
    case refusal::none: return "accepted";
    case refusal::not_listed: return "not listed";
    case refusal::wrong_identity: return "wrong identity";
    case refusal::wrong_key: return "wrong key";
    case refusal::other_version: return "other protocol version";
    case refusal::no_proof_in_time: return "no proof in time";
    case refusal::pinned_one_side: return "pinned on one side only";
    }
    return "refused";
}

std::uint16_t refusal_word(refusal r) {
    using namespace platform::velna_errors;
    switch (r) {
    case refusal::none: return 0;
    case refusal::not_listed: return err_name_not_found;  // it knows no such node
    case refusal::other_version: return err_dialect;
    case refusal::no_proof_in_time: return err_time_out;
    default: return err_login_security;
    }
}

std::vector<std::uint8_t> encode(const mac& m) { return {m.begin(), m.end()}; }

bool decode(std::span<const std::uint8_t> p, mac& m) {
    vb::reader r(p);
    r.fill(m);
    return r.done();
}

std::vector<std::uint8_t> encode(const status_answer& a) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.u16(a.error);
    w.bytes(a.block);
    return out;
}

bool decode(std::span<const std::uint8_t> p, status_answer& a) {
    vb::reader r(p);
    a.error = r.u16();
    r.fill(a.block);
    return r.done();
}

bool good_user(const user_name& u) {
    constexpr std::string_view specials = "-_$#@!&%'()^`";
    std::size_t n = 0;
    while (n < u.size() && u[n] != ' ') {
        unsigned char c = static_cast<unsigned char>(u[n]);
        if (!(std::isalnum(c) && c < 0x80) && specials.find(u[n]) == std::string_view::npos) return false;
        ++n;
    }
    if (n == 0) return false;
    for (std::size_t i = n; i < u.size(); ++i)
        if (u[i] != ' ') return false;
    return true;
}

namespace {

void put(vb::writer& w, const port_of& p) {
    w.text(p.user);
    w.u8(p.lpt);
}

bool get(vb::reader& r, port_of& p) {
    r.fill(p.user);
    p.lpt = r.u8();
    return r.ok() && good_user(p.user) && p.lpt >= 1 && p.lpt <= 3;
}

// A spool block must be exactly as long as its own length word says.
bool whole_block(std::span<const std::uint8_t> b) {
    auto size = platform::velna_wire::request_block_size(b);
    return size && *size == b.size();
}

}  // namespace

std::vector<std::uint8_t> encode(const spool_request& q) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    put(w, q.port);
    w.bytes(q.block);
    return out;
}

bool decode(std::span<const std::uint8_t> p, spool_request& q) {
    vb::reader r(p);
    if (!get(r, q.port)) return false;
    auto rest = r.bytes(r.remaining());
    q.block.assign(rest.begin(), rest.end());
    return whole_block(q.block);
}

std::vector<std::uint8_t> encode(const spool_answer& a) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    w.u16(a.error);
    w.bytes(a.block);
    return out;
}

bool decode(std::span<const std::uint8_t> p, spool_answer& a) {
    vb::reader r(p);
    a.error = r.u16();
    auto rest = r.bytes(r.remaining());
    a.block.assign(rest.begin(), rest.end());
    // The reply rewrites the length word, so only its bounds are checked here; the asker
    // holds it to the size it sent.
    return r.ok() && a.block.size() >= platform::velna_wire::request_header_size &&
           a.block.size() <= platform::velna_wire::request_block_max;
}

std::vector<std::uint8_t> encode(const print_data& d) { return d.bytes; }

bool decode(std::span<const std::uint8_t> p, print_data& d) {
    if (p.empty() || p.size() > platform::velna_wire::print_chunk) return false;
    d.bytes.assign(p.begin(), p.end());
    return true;
}

std::vector<std::uint8_t> encode(const port_of& p) {
    std::vector<std::uint8_t> out;
    vb::writer w(out);
    put(w, p);
    return out;
}

bool decode(std::span<const std::uint8_t> p, port_of& out) {
    vb::reader r(p);
    return get(r, out) && r.done();
}

}  // namespace velna::peer_wire
