// Help: a topic's title over the work area, its lines 14 to a page.
#include "security/help.h"

#include "console/keys.h"

namespace security {
namespace {

constexpr std::size_t page_lines = 14;
constexpr console::screen_rect page_rect{0, 5, 79, 18};
constexpr std::string_view more = "For more information - F3";
constexpr std::string_view end_of_help = "End of information -  strike any key";

}  // namespace

void page_help(vnsecu& p, help_text text) {
    auto& con = p.con;
    const std::uint8_t kept = con.cur_attr;
    con.clear_rect(console::work_area);
    con.put_centred(4, con.centre_col, text.title, console::attr_title);
    con.cur_attr = con.mono_attr(console::attr_text);
    for (std::size_t start = 0;; start += page_lines) {
        con.clear_rect(page_rect);
        con.goto_rc(4, 0);
        for (std::size_t i = 0; i < page_lines && start + i < text.lines.size(); ++i)
            con.put_text(5 + static_cast<int>(i), 0, console::attr_text, text.lines[start + i]);
        // The end of the topic fell on this page: a topic of exactly two pages gets an empty third.
        if (start + page_lines > text.lines.size()) {
            con.put_centred(19, con.centre_col, end_of_help, console::attr_title);
            con.wait_key_clock();
            break;
        }
        con.put_centred(19, con.centre_col, more, console::attr_title);
        if (con.wait_key_clock() != console::key::f3) break;
    }
    con.clear_message();
    con.cur_attr = kept;
    p.state = state_code::back;
}

void show_help(vnsecu& p, int topic) { page_help(p, help_text_of(topic)); }

}  // namespace security
