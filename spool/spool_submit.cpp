/*
 * Turns one set of spool values into VELNA's request block, sends it and reduces the answer to a
 * message number. The checks come first and the first bad value decides the message, so a refused
 * request leaves the caller's block untouched. Only then is the block cleared up to the end of its
 * text, filled and handed over. Several bytes change their meaning with the request code, which is
 * why the order of the writes matters.
 */
#include "spool/spool_request.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "spool/fcb_name.h"
#include "spool/messages.h"
#include "spool/program.h"

namespace spool {

namespace {

namespace rb = request_block;

constexpr int highest_code = 0x43;   // every code from here up reads as an unknown error
constexpr int unknown_error = 0x29;
// Room for an 8.3 name with its dot: 8 + 1 + 3.
constexpr std::size_t max_path_part = 12;
constexpr int drive_letters = 16;   // A to P: what a shared-drive mask can say
constexpr int drive_unit = 16;      // codes 0 and 6 add 16 x the drive to the LPT byte

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_blank_or_nul(char c) { return c == ' ' || c == '\0'; }

// A backslash or colon restarts the count: C:\DATA\REPORT.TXT counts 1, 4 and 10 and passes.
bool path_parts_fit(std::span<const std::uint8_t> text) {
    std::size_t run = 0;
    for (std::uint8_t b : text) {
        if (b == '\\' || b == ':') {
            run = 0;
        } else if (++run > max_path_part) {
            return false;
        }
    }
    return true;
}

// Flag additions shared by every code but 9.
std::uint8_t option_flags(char queue, char page, char form_feed) {
    std::uint8_t f = 0;
    if (page == 'Y') f = static_cast<std::uint8_t>(f + flag::id_page);
    if (form_feed == 'N') f = static_cast<std::uint8_t>(f + flag::no_form_feed);
    if (queue == '1') f = static_cast<std::uint8_t>(f + flag::queue_top);
    if (queue == '3') f = static_cast<std::uint8_t>(f + flag::not_queued);
    return f;
}

void put_u16(std::span<std::uint8_t> block, std::size_t at, std::uint16_t v) {
    block[at] = static_cast<std::uint8_t>(v & 0xFF);
    block[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

int code_of_error_word(int word) {
    // The code is the high byte read as signed: 0x18FF gives 0x18, and 0x9C05 gives -100, which
    // the cap below leaves negative.
    int code = static_cast<std::int8_t>(static_cast<std::uint8_t>((word >> 8) & 0xFF));
    // A failure must never read as success: a word without a code is an unknown error.
    if (code == 0) return unknown_error;
    return std::min(code, highest_code);
}

}  // namespace

int request_code(char letter) {
    constexpr std::string_view letters = "IATDPRSQXN";
    auto at = letters.find(letter);
    return at == std::string_view::npos || letter == '\0' ? -1 : static_cast<int>(at);
}

int spool_submit(vnspool& s, const spool_args& a, std::span<std::uint8_t> block) {
    // Checked first because lpt indexes by_lpt below.
    if (a.lpt < 1 || a.lpt > lpt_count) return msg::invalid_parameter;

    std::string name;
    for (char c : a.name) {
        if (c == '\0') break;
        name += upper(c);
    }
    int drive = 0;
    if (name.size() >= 2 && name[1] == ':') {
        drive = name[0] - 0x40;
        // Taken from a.name, not the upper-cased copy, so the message shows the drive as typed; it
        // must be set before the check that can refuse it.
        s.substitution[0] = std::string(a.name.substr(0, 2));
        name.erase(0, 2);
        // Bit 0 is A:, so C: is drive 3 and tests bit 2. The range test ahead of the shift keeps
        // its count within 0 to 15.
        std::uint16_t mask = s.devices.by_lpt[a.lpt].shared_drives;
        if (drive < 1 || drive > drive_letters || (mask & (1u << (drive - 1))) == 0)
            return msg::drive_not_shared;
    }

    fcb_text fcb = fcb_name(name);

    int code = request_code(a.letter);
    std::size_t length = a.text_length;
    // Text beyond text_length is cut; shorter text is padded by the zero fill below.
    std::span<const std::uint8_t> text = a.text.first(std::min(a.text.size(), length));
    if (a.letter == 'D' || a.letter == 'P') {
        if (fcb[0] == ' ' || std::find(fcb.begin(), fcb.end(), '\\') != fcb.end()) return msg::name_required;
    } else if (a.letter == 'N') {
        if (length == 0) return msg::name_required;
        if (!path_parts_fit(text)) return msg::invalid_parameter;
    } else if (code < 0) {
        return msg::invalid_parameter;
    }

    char queue = is_blank_or_nul(a.queue) ? '2' : a.queue;
    if (queue < '1' || queue > '3') return msg::invalid_parameter;

    bool template_code = code == 0 || code == 6;
    std::uint8_t notice = a.notice;
    if (template_code) {
        if (notice == ' ' || notice == 0) notice = '4';
        // 3 lies inside the range but is not a choice the form offers.
        if (notice < '0' || notice > '6' || notice == '3') return msg::invalid_parameter;
    }

    // Missing characters stay '0' on the right, so "5" reads as 50 and five days must come as
    // "05".
    std::array<char, 2> days{'0', '0'};
    for (std::size_t i = 0; i < days.size() && i < a.days.size(); ++i)
        days[i] = is_blank_or_nul(a.days[i]) ? '0' : a.days[i];
    if (a.days.size() > days.size() || days[0] < '0' || days[0] > '9' || days[1] < '0' || days[1] > '9')
        return msg::invalid_parameter;
    int days_value = (days[0] - '0') * 10 + (days[1] - '0');

    char page = upper(a.page), form_feed = upper(a.form_feed);
    if ((page != 'Y' && page != 'N') || (form_feed != 'Y' && form_feed != 'N')) return msg::invalid_parameter;

    std::int16_t test_count = 0;
    // The count comes from the program state, not from a, so the caller sets it beforehand; zero
    // sends none.
    if (template_code) console::text_to_int(s.test_count_text.data(), test_count);
    bool with_count = template_code && test_count != 0;
    // The LPT byte keeps the drive in its high four bits: P: would wrap to no drive at all.
    if (template_code && drive * drive_unit + a.lpt > 0xFF) return msg::invalid_parameter;
    // A count takes bytes 18 and 19 and moves the text to 20. Being at least 18, this also makes
    // the size check refuse a block shorter than the header.
    std::size_t text_at = rb::text + (with_count ? 2 : 0);
    // The length word has 15 bits, and the block must hold what it announces.
    if (length > 0x7FFF || text_at + length > block.size()) return msg::invalid_parameter;

    std::fill(block.begin(), block.begin() + static_cast<long>(text_at + length), 0);
    block[rb::code] = static_cast<std::uint8_t>(code);
    block[1] = 0;
    std::copy(fcb.begin(), fcb.end(), block.begin() + rb::name);
    // An empty name goes as two zero bytes and nine blanks.
    if (fcb[0] == ' ') block[rb::name] = block[rb::name + 1] = 0;

    if (template_code)
        block[rb::flags] = static_cast<std::uint8_t>((notice - '0') + option_flags(queue, page, form_feed));
    else if (code == 9)
        block[rb::flags] = flag::non_spooled;
    else
        block[rb::flags] = static_cast<std::uint8_t>(notice + option_flags(queue, page, form_feed));
    block[rb::days] = days_value == 99 ? keep_forever : static_cast<std::uint8_t>(days_value);
    // Written after flags and days because its word covers both bytes.
    if (code == 4) put_u16(block, rb::start_block, a.word);

    int lpt_byte = a.lpt;
    // C: on LPT1 gives 16 x 3 + 1 = 0x31.
    if (template_code) lpt_byte += drive_unit * drive;
    if (code == 5 && s.all_users) lpt_byte += all_users_lpt;
    block[rb::lpt] = static_cast<std::uint8_t>(lpt_byte);

    auto length_word = static_cast<std::uint16_t>(length);
    if (with_count) {
        // The length leaves out the count's own two bytes: 64 bytes of text after a count give
        // 0x8040.
        length_word = static_cast<std::uint16_t>(length_word | rb::count_bit);
        put_u16(block, rb::text, static_cast<std::uint16_t>(test_count));
    }
    put_u16(block, rb::length, length_word);
    std::copy(text.begin(), text.end(), block.begin() + static_cast<long>(text_at));

    int word = s.calls.request(block);
    if (word == 0) return 0;
    return code_of_error_word(word);
}

}  // namespace spool
