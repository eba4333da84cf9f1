// F7: the report of the open file to PRN, written as a DOS text stream writes it.
#include "security/print.h"

#include <array>
#include <string>
#include <string_view>

#include "security/ask_path.h"
#include "security/print_report.h"
#include "security/file/security_file.h"

namespace security {
namespace {

constexpr std::string_view printing = "Printing - Please wait";
// The printer is a device that may be missing or fail; that is a message, not the end.
constexpr std::string_view printer_error = "Error on printer - strike any key";

// The file as View pages it: the first block read from offset 0, the header at its start, and
// a new block read at a record that would run past the bytes held. Where the blocks start
// decides what an unknown kind byte takes with it, so Print reads them where View does.
std::string report_of(vnsecu& p) {
    std::array<std::uint8_t, block_size> block{};
    long pos = 0;
    auto fill = [&](long at) -> long {
        pos = at;
        if (p.files.dos_seek(p.open_handle, at, 0) < 0) return 0;
        const long n = p.files.coded_read(p.open_handle, block.data(), block.size());
        return n > 0 ? n : 0;
    };
    long n = fill(0);
    if (n < static_cast<long>(header_size)) return {};
    const sec_header h = decode_header(std::span<const std::uint8_t, header_size>(block.data(), header_size));
    std::string out = report_title() + report_default(h.defaults);
    long off = static_cast<long>(header_size);
    while (n > 0) {
        if (off >= n) {
            n = fill(pos + off);
            off = 0;
            continue;
        }
        const auto len = static_cast<long>(record_length(block[static_cast<std::size_t>(off)]));
        if (len == 0) {
            off = n;  // nothing this program writes: the rest of the block is unreadable
            continue;
        }
        if (off + len > n) {
            if (off == 0) break;  // a record cut short at the end of the file
            n = fill(pos + off);
            off = 0;
            continue;
        }
        if (!is_deleted(block[static_cast<std::size_t>(off)]))
            out += report_record(std::span<const std::uint8_t>(block).subspan(static_cast<std::size_t>(off),
                                                                              static_cast<std::size_t>(len)));
        off += len;
    }
    return out;
}

// A text stream ends each line with CR LF on the printer.
std::string as_text_stream(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void blank_row(console::console& con, int row) {
    con.scr_set_cursor(row, 0);
    con.scr_put_char_attr(80, ' ', console::attr_mono);
}

}  // namespace

void print_security_file(vnsecu& p) {
    auto& con = p.con;
    if (p.open_handle == 0) return;
    const int prn = p.files.dos_open("PRN", 1);
    if (prn < 0) {
        refuse(p, printer_error);
        p.state = state_code::go_on;
        return;
    }
    con.clear_rect(console::work_area);
    con.put_centred(console::input_row, con.centre_col, printing, console::attr_notice);
    const std::string text = as_text_stream(report_of(p)) + '\f';
    const long written = p.files.dos_write(prn, text.data(), text.size());
    const int closed = p.files.dos_close(prn);
    p.files.dos_seek(p.open_handle, 0, 2);
    blank_row(con, console::input_row);
    if (written != static_cast<long>(text.size()) || closed < 0) refuse(p, printer_error);
    if (p.state == state_code::back) p.state = state_code::go_on;
}

}  // namespace security
