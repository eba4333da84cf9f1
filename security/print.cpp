// F7: the report of the open file to PRN, written as a DOS text stream writes it.
#include "security/print.h"

#include <string>
#include <string_view>

#include "security/ask_path.h"
#include "security/print_report.h"
#include "security/security_file.h"

namespace security {
namespace {

constexpr std::string_view printing = "Printing - Please wait";
// The printer is a device that may be missing or fail; that is a message, not the end.
constexpr std::string_view printer_error = "Error on printer - strike any key";

std::string report_of(vnsecu& p) {
    sec_header h;
    if (!read_header(p.files, p.open_handle, h)) return {};
    std::string out = report_title() + report_default(h.defaults);
    record_scan scan(p.files, p.open_handle);
    scanned_record r;
    while (scan.next_live(r)) out += report_record(r.bytes);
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
