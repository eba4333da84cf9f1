/*
 * Carries one run from the command tail to the exit status: the tail becomes a node-ID field, the
 * handler is searched for, the node's status block is fetched, and its clock bytes are checked and
 * set here. Messages gather in the state's out and reasons in cause, and the caller writes both.
 * An empty tail is answered before the link is used, and the vector found has to be stored before
 * the call, which tests the handler there.
 */
#include "date/vndate.h"

#include <vector>

#include "date/failure_cause.h"
#include "platform/link/velna_wire.h"

namespace vndate {

namespace {

// The '$' at the end of these texts is the end mark for print_string and is not shown.
constexpr std::string_view usage_text =
    "\r\n VNDATE  NODE-ID\r\n      WHERE: NODE-ID IS NODE TO GET DATE/TIME FROM\r\n$";
constexpr std::string_view not_loaded_text = "\r\n VELNA IS NOT LOADED\r\n$";
constexpr std::string_view not_set_text = "\r\n YOUR TIME AND DATE COULD NOT BE SET\r\n$";
constexpr std::string_view not_super_text = "\r\n YOU MUST GET TIME AND DATE FROM A SUPERSTATION\r\n$";
constexpr std::string_view set_text = "\r\n YOUR TIME AND DATE HAVE BEEN SET\r\n$";

constexpr std::size_t tail_max = 126;
constexpr std::size_t id_width = 15;
constexpr std::size_t flags_at = 8;
constexpr std::uint8_t superstation_bit = 0x02;
// The six bytes run from 1F7h to 1FCh, so a block must hold at least 509 bytes for them to be
// read.
constexpr std::size_t clock_at = 0x1F7;  // seconds, minutes, hours, day, month, year - 1980

int say(vndate_state& s, std::string_view text, int status) {
    print_string(s, text);
    return status;
}

// Passing a string instead of a status picks this overload: it records the cause and fails with
// status_failed. The other one leaves cause empty.
int say(vndate_state& s, std::string_view text, std::string cause) {
    s.cause = std::move(cause);
    return say(s, text, status_failed);
}

// Drops the closing 0 and the padding. Leading blanks stay, as they are part of the ID that was
// asked for.
std::string node_name(const node_field& f) {
    std::string id(f.bytes.begin(), f.bytes.end() - 1);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
}

}  // namespace

std::string command_tail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        tail += ' ';
        tail += argv[i];
    }
    // The cut comes after the joining, so the limit counts the blanks too and can fall inside an
    // argument.
    if (tail.size() > tail_max) tail.resize(tail_max);
    return tail;
}

node_field parse_tail(std::string& tail) {
    node_field f;
    for (char& c : tail) {
        // Where char is signed, bytes from 80h up are negative and would miss the comparison
        // without this cast.
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x61) c = static_cast<char>(b - 0x20);
    }
    f.bytes.fill(' ');
    f.bytes[id_width] = 0;
    if (tail.empty()) {
        f.empty_tail = true;
        return f;
    }
    // The first character is the blank from command_tail, so tail[1] goes to bytes[0] and tail[16]
    // is the first to fall past the field. Index 15 is not written, which keeps the closing 0.
    for (std::size_t i = 1; i < tail.size(); ++i) {
        std::size_t at = i - 1;
        if (at < id_width)
            f.bytes[at] = static_cast<std::uint8_t>(tail[i]);
        else if (tail[i] != ' ')
            f.too_long = true;
    }
    return f;
}

void print_string(vndate_state& s, std::string_view text) {
    // Without a '$' the position is npos, and substr then takes the whole text.
    auto end = text.find('$');
    s.out += text.substr(0, end);
}

int run(vndate_state& s, std::string tail) {
    node_field field = parse_tail(tail);
    if (field.empty_tail) return say(s, usage_text, status_failed);

    std::uint8_t vector = network::net_find_handler(s.net.link);
    if (vector == 0) return say(s, not_loaded_text, not_loaded_cause());
    s.net.vector = vector;

    // A node ID longer than the field names no node: refused as a failed call would be.
    if (field.too_long) return say(s, not_set_text, too_long_cause());
    std::vector<std::uint8_t> buf(platform::velna_wire::status_block_size);
    std::copy(field.bytes.begin(), field.bytes.end(), buf.begin());
    network::net_regs regs;
    regs.ax = 0x8200;
    regs.di = 0;
    std::vector<std::uint8_t> block(platform::velna_wire::status_block_size);
    // Only the 16 bytes of the field are sent. After a failure regs.ax holds the error word that
    // names the cause.
    if (!network::net_call(s.net, regs, std::span(buf).first(field.bytes.size()), block))
        return say(s, not_set_text, node_status_cause(regs.ax, node_name(field)));

    if ((block[flags_at] & superstation_bit) == 0) return say(s, not_super_text, status_failed);

    int second = block[clock_at], minute = block[clock_at + 1], hour = block[clock_at + 2];
    int day = block[clock_at + 3], month = block[clock_at + 4], year = block[clock_at + 5] + 1980;
    // The time is checked before the date is set, so a bad block never leaves half a change.
    if (hour > 23 || minute > 59 || second > 59)
        return say(s, not_set_text, bad_clock_cause(node_name(field), year, month, day, hour, minute, second));
    // The time is set only once the date was accepted, and one variable carries the first failure
    // to the tests below.
    auto set = s.clock.set_date(year, month, day);
    if (set == platform::clock_set_result::ok) set = s.clock.set_time(hour, minute, second, 0);
    if (set == platform::clock_set_result::invalid)
        return say(s, not_set_text, bad_clock_cause(node_name(field), year, month, day, hour, minute, second));
    // Neither ok nor invalid: the clock itself refused, as it does with VN_CLOCK unset.
    if (set != platform::clock_set_result::ok) return say(s, not_set_text, clock_refused_cause());
    return say(s, set_text, status_ok);
}

}  // namespace vndate
