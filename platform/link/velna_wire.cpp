#include "platform/link/velna_wire.h"

#include <algorithm>

#include "platform/link/velna_bytes.h"

namespace platform::velna_wire {

namespace {

constexpr std::array<char, 4> hello_magic{'V', 'N', 'L', 'K'};
constexpr std::uint8_t json_bit = 0x80;  // in an operator request's op

void put_regs(velna_bytes::writer& w, const registers& r) {
    w.u16(r.ax);
    w.u16(r.bx);
    w.u16(r.cx);
    w.u16(r.dx);
    w.u16(r.si);
    w.u16(r.di);
}

registers get_regs(velna_bytes::reader& r) {
    registers g;
    g.ax = r.u16();
    g.bx = r.u16();
    g.cx = r.u16();
    g.dx = r.u16();
    g.si = r.u16();
    g.di = r.u16();
    return g;
}

}  // namespace

std::optional<std::size_t> request_block_size(std::span<const std::uint8_t> block) {
    if (block.size() < request_header_size) return std::nullopt;
    std::uint16_t length = static_cast<std::uint16_t>(block[16] | (block[17] << 8));
    std::size_t size = request_header_size + (length & 0x7FFFu) + ((length & 0x8000u) ? 2u : 0u);
    if (size > request_block_max) return std::nullopt;
    return size;
}

std::optional<std::size_t> call_in_size(std::uint8_t function, std::span<const std::uint8_t> in) {
    switch (function) {
    case 0x03: return 0;
    case 0x83: return 1;
    case 0x82: return node_field_size;
    case 0x9B: return node_field_size;
    case 0x9C: return 0;
    case 0x8E: return request_block_size(in);
    default: return 0;  // unknown functions take nothing and are answered with an error
    }
}

std::size_t call_out_size(std::uint8_t function, std::size_t in_size) {
    switch (function) {
    case 0x03:
    case 0x83: return node_block_size;
    case 0x82: return status_block_size;
    case 0x9C: return node_id_size;
    case 0x8E: return in_size;  // the block is also the reply area
    default: return 0;
    }
}

std::vector<std::uint8_t> encode_hello(std::uint16_t v) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.text(hello_magic);
    w.u16(v);
    return out;
}

bool decode_hello(std::span<const std::uint8_t> p, std::uint16_t& v) {
    velna_bytes::reader r(p);
    auto magic = r.bytes(hello_magic.size());
    v = r.u16();
    if (!r.done()) return false;
    for (std::size_t i = 0; i < hello_magic.size(); ++i)
        if (magic[i] != static_cast<std::uint8_t>(hello_magic[i])) return false;
    return true;
}

std::vector<std::uint8_t> encode(const install_answer& a) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u8(a.int2a_ah);
    w.u16(a.int2f_bx);
    w.u8(a.vector);
    w.bytes(a.before_entry);
    return out;
}

bool decode(std::span<const std::uint8_t> p, install_answer& a) {
    velna_bytes::reader r(p);
    a.int2a_ah = r.u8();
    a.int2f_bx = r.u16();
    a.vector = r.u8();
    r.fill(a.before_entry);
    return r.done();
}

std::vector<std::uint8_t> encode(const call_request& c) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    put_regs(w, c.regs);
    w.u16(static_cast<std::uint16_t>(c.in.size()));
    w.bytes(c.in);
    return out;
}

bool decode(std::span<const std::uint8_t> p, call_request& c) {
    velna_bytes::reader r(p);
    c.regs = get_regs(r);
    std::uint16_t n = r.u16();
    auto in = r.bytes(n);
    if (!r.done()) return false;
    auto want = call_in_size(c.regs.ah(), in);
    if (!want || *want != n) return false;
    c.in.assign(in.begin(), in.end());
    return true;
}

std::vector<std::uint8_t> encode(const call_answer& a) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u8(a.carry ? 1 : 0);
    put_regs(w, a.regs);
    w.u16(static_cast<std::uint16_t>(a.out.size()));
    w.bytes(a.out);
    return out;
}

bool decode(std::span<const std::uint8_t> p, std::uint8_t function, std::size_t in_size,
            call_answer& a) {
    velna_bytes::reader r(p);
    std::uint8_t carry = r.u8();
    a.regs = get_regs(r);
    std::uint16_t n = r.u16();
    auto out = r.bytes(n);
    if (!r.done() || carry > 1 || n != call_out_size(function, in_size)) return false;
    a.carry = carry == 1;
    a.out.assign(out.begin(), out.end());
    return true;
}

std::vector<std::uint8_t> encode_redirection(std::uint16_t index) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u16(index);
    return out;
}

bool decode_redirection(std::span<const std::uint8_t> p, std::uint16_t& index) {
    velna_bytes::reader r(p);
    index = r.u16();
    return r.done();
}

std::vector<std::uint8_t> encode(const redirection_answer& a) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u8(a.carry ? 1 : 0);
    w.u16(a.error);
    w.u8(a.device_type);
    w.u8(a.status);
    w.u16(a.user_value);
    w.text(a.local);
    w.text(a.network);
    return out;
}

bool decode(std::span<const std::uint8_t> p, redirection_answer& a) {
    velna_bytes::reader r(p);
    std::uint8_t carry = r.u8();
    a.error = r.u16();
    a.device_type = r.u8();
    a.status = r.u8();
    a.user_value = r.u16();
    r.fill(a.local);
    r.fill(a.network);
    if (!r.done() || carry > 1) return false;
    a.carry = carry == 1;
    return true;
}

std::vector<std::uint8_t> encode(const capture_answer& a) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u8(a.taken ? 1 : 0);
    w.u16(a.error);
    w.text(std::span<const char>(a.why.data(), std::min(a.why.size(), refusal_text_max)));
    return out;
}

bool decode(std::span<const std::uint8_t> p, capture_answer& a) {
    velna_bytes::reader r(p);
    std::uint8_t taken = r.u8();
    a.error = r.u16();
    auto rest = r.bytes(r.remaining());
    a.why.assign(rest.begin(), rest.end());
    a.taken = taken == 1;
    // Nothing is refused of a port VELNA does not take.
    return r.ok() && taken <= 1 && a.why.size() <= refusal_text_max &&
           (a.taken || (!a.error && a.why.empty()));
}

std::vector<std::uint8_t> encode(const operator_request& q) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(q.op) | (q.json ? json_bit : 0)));
    w.u8(q.lpt);
    w.u16(q.job);
    if (q.op == operator_op::probe) {
        w.u8(static_cast<std::uint8_t>(q.share));
        w.u8(static_cast<std::uint8_t>(q.step));
        std::span<const char> name(q.probe.data(), std::min(q.probe.size(), probe_name_max));
        w.u8(static_cast<std::uint8_t>(name.size()));
        w.text(name);
    }
    return out;
}

bool decode(std::span<const std::uint8_t> p, operator_request& q) {
    velna_bytes::reader r(p);
    std::uint8_t op = r.u8();
    q.lpt = r.u8();
    q.job = r.u16();
    q.json = (op & json_bit) != 0;
    op &= static_cast<std::uint8_t>(~json_bit);
    if (op < 1 || op > static_cast<std::uint8_t>(operator_op::cancel) || q.lpt > 3) return false;
    q.op = static_cast<operator_op>(op);
    if (q.op == operator_op::probe) {
        q.share = static_cast<char>(r.u8());
        std::uint8_t step = r.u8();
        std::size_t size = r.u8();
        if (step < 1 || step > static_cast<std::uint8_t>(probe_step::lock) || size > probe_name_max) return false;
        q.step = static_cast<probe_step>(step);
        auto name = r.bytes(size);
        q.probe.assign(name.begin(), name.end());
    }
    return r.done();
}

std::vector<std::uint8_t> encode(const operator_answer& a) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u16(a.error);
    w.text(a.text);
    return out;
}

bool decode(std::span<const std::uint8_t> p, operator_answer& a) {
    velna_bytes::reader r(p);
    a.error = r.u16();
    auto rest = r.bytes(r.remaining());
    a.text.assign(rest.begin(), rest.end());
    return r.ok();
}

std::vector<std::uint8_t> encode_word(std::uint16_t word) {
    std::vector<std::uint8_t> out;
    velna_bytes::writer w(out);
    w.u16(word);
    return out;
}

bool decode_word(std::span<const std::uint8_t> p, std::uint16_t& word) {
    velna_bytes::reader r(p);
    word = r.u16();
    return r.done();
}

}  // namespace platform::velna_wire
