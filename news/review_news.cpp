#include "news/review_news.h"

#include <string>
#include <string_view>

#include "console/keys.h"
#include "news/item_check.h"
#include "news/news_dates.h"
#include "news/news_screen.h"
#include "news/screen_texts.h"
#include "platform/dos/dos.h"

namespace news {

namespace {

// False after Esc, the screen then blank.
bool ask_review_date(vnnews& p) {
    for (;;) {
        news_put_text(p, "news items created prior to the news review date will not be displayed",
                      10, 0, attr_text);
        news_put_text(p, "enter news review date: (mm/dd/yy)", 12, 0, attr_text);
        news_set_cursor(p, 12, 25);
        std::string entry;
        int n = news_line_input(p, entry, 10);
        if (n < 0) {
            blank_screen(p, attr_text);
            return false;
        }
        if (n == 0) {
            p.review_date = no_review_date;
            return true;
        }
        if (news_parse_date(p.con.config, entry, year_of(p.today), p.review_date) ==
            date_result::ok)
            return true;
        message(p, 22, "review date is invalid");
    }
}

void end_screen(vnnews& p, std::string_view text) {
    blank_screen(p, attr_text);
    news_put_centred(p, 0, texts::title_centre, texts::titles[0], attr_text);
    frame_line(p, 1);
    frame_line(p, 22);
    news_put_text(p, texts::end_legend, 23, 0, attr_text);
    news_put_text(p, text, 4, 22, attr_text);
    news_set_cursor(p, 23, 0);
    for (;;) {
        std::uint16_t key = p.con.kbd_wait();
        if (key == console::key::f6) return;
        if (key == console::key::f4) {
            blank_screen(p, attr_plain);
            news_set_cursor(p, 0, 0);
            p.end(status_ok);
            return;
        }
    }
}

}  // namespace

void review_news(vnnews& p) {
    if (!ask_review_date(p)) return;
    blank_rows(p, 1, 24, attr_text);
    auto& dos = p.files.services();
    platform::find_state search;
    if (dos.find_first(p.news_dir + "#????.*", 0, search) < 0) {
        end_screen(p, "*** no news files in directory ***");
        return;
    }
    do {
        if (news_check_item(p, search.current()) != check_result::show) continue;
        if (show_item(p) == item_exit::menu || p.ending()) return;
    } while (dos.find_next(search) >= 0);
    end_screen(p, "*** all news has been displayed ***");
}

}  // namespace news
