#include "spool/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "spool/list_fetch.h"
#include "spool/messages.h"
#include "spool/program.h"
#include "spool/spool_devices.h"
#include "spool/spool_report.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

constexpr std::size_t name_max = 49;
constexpr std::size_t text_max = 64;
constexpr std::size_t text_sent = 64;  // I and S send a text as a whole template field
constexpr std::size_t fields_before_text = 8;
constexpr std::size_t field3_at = 7;
constexpr int test_count_max = 9999;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The fields from field 3 on, split at commas.
std::vector<std::string> fields_from(const std::string& line, std::size_t at) {
    std::vector<std::string> fields;
    if (at > line.size()) return fields;
    std::size_t start = at;
    while (true) {
        std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// Hexadecimal digits up to the first other character; false past 16 bits.
bool hex_word(const std::string& field, std::uint16_t& out) {
    unsigned long value = 0;
    for (char c : field) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned long>(digit);
        if (value > 0xFFFF) return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

// A decimal count as the number texts read it (sign, digits up to the first other character).
bool test_count(const std::string& field, int& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > test_count_max) return false;
    }
    if (negative && value != 0) return false;
    out = static_cast<int>(value);
    return true;
}

// A one-character field: its character, the default when empty, false when wider.
bool one_char(const std::string& field, char fallback, char& out) {
    if (field.size() > 1) return false;
    out = field.empty() ? fallback : field[0];
    return true;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A limit of the superstation's spool in words: what holds it and what to do. Empty for any
// other refusal, which its message says well enough.
std::string limit_words(const vnspool& s, int lpt, int result) {
    std::string user = trimmed(std::string(s.user_id.begin(), s.user_id.end()));
    std::string node = lpt >= 1 && lpt <= lpt_count
                           ? trimmed(s.devices.by_lpt[static_cast<std::size_t>(lpt)].node_name)
                           : "";
    if (node.empty()) node = "the superstation";
    std::string port = "LPT" + std::to_string(lpt);
    switch (result) {
        case 0x28:
            return user + " holds 99 spool files at " + node + "; delete some with vnspool " +
                   port + ",R / " + port +
                   ",D,NAME (a kept cut-off holds its name until it is printed or deleted)";
        case 0x2A:
            return "the print queue at " + node +
                   " is full (254 jobs); try again once it has printed some";
        case 0x3D:
            return node + " has no room left for spool files; delete stored ones (vnspool " + port +
                   ",R / " + port + ",D,NAME) or have its spool disk freed";
        default:
            return "";
    }
}

}  // namespace

std::string join_arguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ',';
        for (const char* p = argv[i]; *p; ++p)
            if (!std::isspace(static_cast<unsigned char>(*p))) line += *p;
    }
    return line;
}

int parse_command_line(const std::string& typed, command_request& out) {
    out = command_request{};
    // The text is taken before the line is upper-cased: it keeps its case.
    std::size_t commas = 0, text_at = std::string::npos;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (typed[i] == ',' && ++commas == fields_before_text) {
            text_at = i + 1;
            break;
        }
    std::string text = text_at == std::string::npos ? "" : typed.substr(text_at);
    std::replace(text.begin(), text.end(), ',', ' ');

    std::string line = typed;
    std::transform(line.begin(), line.end(), line.begin(), upper);
    if (line.compare(0, 3, "LPT") != 0) return msg::invalid_parameter;
    out.lpt = line.size() > 3 ? line[3] - '0' : -'0';
    out.letter = line.size() > 5 ? line[5] : '\0';

    std::vector<std::string> f = fields_from(line, field3_at);
    auto field = [&](std::size_t number) -> std::string {
        std::size_t i = number - 3;
        return i < f.size() ? f[i] : std::string();
    };
    out.name = field(3);
    if (out.name.size() > name_max) return msg::invalid_parameter;
    // P and D send the owner instead of the text.
    if (out.letter != 'P' && out.letter != 'D' && text.size() > text_max) return msg::invalid_parameter;
    out.text = text;

    if (out.letter == 'P') {
        if (!hex_word(field(4), out.start_block)) return msg::invalid_parameter;
        return 0;
    }
    char notice = 0;
    if (!one_char(field(4), '4', notice)) return msg::invalid_parameter;
    out.notice = static_cast<std::uint8_t>(notice);
    std::string days = field(5);
    if (days.size() > 2) return msg::invalid_parameter;
    out.days = days.empty() ? "00" : days.size() == 1 ? "0" + days : days;
    if (!one_char(field(6), 'N', out.page) || !one_char(field(7), 'Y', out.form_feed))
        return msg::invalid_parameter;
    if (!test_count(field(8), out.test_count)) return msg::invalid_parameter;
    return 0;
}

std::optional<int> run_command_line(vnspool& s, int argc, const char* const* argv) {
    if (argc <= 1) return std::nullopt;
    command_request r;
    if (int e = parse_command_line(join_arguments(argc, argv), r); e != 0) return msg_fatal(s, e);

    std::snprintf(s.test_count_text.data(), s.test_count_text.size(), "%04d", r.test_count);

    std::string text = r.text;
    std::size_t length = text.size();
    if (r.letter == 'P' || r.letter == 'D') {
        text.assign(s.user_id.begin(), s.user_id.end());
        // OWNER\FILE names another user's file; a drive in front stays with the file name.
        std::size_t drive = r.name.size() >= 2 && r.name[1] == ':' ? 2 : 0;
        if (auto slash = r.name.find('\\', drive); slash != std::string::npos) {
            text = r.name.substr(drive, slash - drive);
            text.resize(user_id_size, ' ');
            r.name = r.name.substr(0, drive) + r.name.substr(slash + 1);
        }
        length = text.size();
    } else if (r.letter == 'N' && text.empty()) {
        // The path alone, as the third field; the request names no spool file then.
        text = r.name;
        r.name.clear();
        length = text.size();
    } else if ((r.letter == 'I' || r.letter == 'S') && !text.empty()) {
        length = text_sent;
    }
    std::vector<std::uint8_t> text_bytes(text.begin(), text.end());

    if (spool_devices(s) == 0) return msg_fatal(s, msg::not_mounted);

    if (r.letter == 'R') {
        std::vector<spool_file_entry> files;
        if (int e = fetch_spool_files(s, r.lpt, files); e != 0) return msg_fatal(s, e);
        s.out += spool_report(s, r.lpt, files);
        return 0;
    }
    spool_args a;
    a.letter = r.letter;
    a.lpt = r.lpt;
    a.name = r.name;
    a.notice = r.notice;
    a.days = r.days;
    a.word = r.start_block;
    a.page = r.page;
    a.form_feed = r.form_feed;
    a.text = text_bytes;
    a.text_length = length;
    std::vector<std::uint8_t> block(request_block::small_size);
    if (int e = spool_submit(s, a, block); e != 0) {
        if (std::string words = limit_words(s, r.lpt, e); !words.empty())
            s.err += "vnspool: " + words + "\n";
        return msg_fatal(s, e);
    }
    s.out += message_text(msg::executed);
    return 0;
}

}  // namespace spool
