// Help pages: 14 lines a page from row 6, F3 to turn the page, round to the first again.
#include "spool/help.h"

#include "console/keys.h"
#include "spool/screen.h"

namespace spool {

namespace {

constexpr std::size_t page_lines = 14;
constexpr int first_line_row = 6;

// The titles must follow the order of help_topic without gaps: terminate has value 2 and takes the
// title two after help_general_title.
std::size_t title_of(help_topic topic) {
    return item::help_general_title + static_cast<std::size_t>(topic);
}

}  // namespace

void help_show(vnspool& s, help_topic topic) {
    namespace k = console::key;
    auto& con = *s.con;
    auto lines = help_lines(topic);
    s.redraw = true;
    std::size_t first = 0;
    for (;;) {
        clear_work_area(s);
        draw_centred(s, title_of(topic));
        std::size_t i = 0;
        for (; i < page_lines && first + i < lines.size(); ++i)
            con.put_text(first_line_row + static_cast<int>(i), 0, console::attr_text,
                         lines[first + i]);
        bool more = first + i < lines.size();
        draw(s, item::done_keys);
        draw_centred(s, more ? item::help_more : item::help_end);
        // A refused key stays in this inner loop, so the page is redrawn only when F3 turns it.
        for (;;) {
            std::uint16_t key = read_key(s, false);
            if (key == k::f3) {
                first = more ? first + page_lines : 0;
                break;
            }
            if (key == k::f4) return quit_program(s, 1);
            if (key == k::f5 || key == k::f6) return;
            refuse_key(s);
        }
    }
}

}  // namespace spool
