#include "news/edit_news.h"

#include <algorithm>
#include <string>

#include "console/keys.h"
#include "news/editor_keys.h"
#include "news/item_number.h"
#include "news/news_dates.h"
#include "news/news_page.h"
#include "news/news_screen.h"
#include "news/screen_texts.h"

namespace news {

namespace {

// True with p.expires set; false after Esc, once the key after it has been taken.
bool ask_expiration_date(vnnews& p) {
    const auto& config = p.con.config;
    news_put_text(p, std::string(80, ' '), 10, 0, attr_frame);
    for (;;) {
        char today[10];
        news_show_date(config, today, p.today);
        news_put_text(p, "current system date is " + std::string(today, 10), 10, 0, attr_text);
        news_put_text(p, "enter news expiration date: (mm/dd/yy)", 12, 0, attr_text);
        news_set_cursor(p, 12, 29);
        std::string entry;
        int n = news_line_input(p, entry, 10);
        if (n < 0) {
            blank_screen(p, attr_text);
            if (p.con.kbd_wait() == console::key::f4) {
                blank_screen(p, attr_text);
                p.end(status_ok);
            }
            return false;
        }
        if (n == 0) {
            message(p, 22, "expiration date is required-----------");
            continue;
        }
        if (news_parse_date(config, entry, year_of(p.today), p.expires) != date_result::ok) {
            message(p, 22, "invalid expiration date----------------");
            continue;
        }
        if (p.expires < p.today) {
            message(p, 22, "expiration date less than system date---");
            continue;
        }
        return true;
    }
}

// The header from the user, today, the time now, the item's name and the expiration date.
void fill_header(vnnews& p) {
    const auto& config = p.con.config;
    std::copy(texts::header_template.begin(), texts::header_template.end(), p.header.begin());
    std::string user = p.user.substr(0, 8);
    user.resize(8, ' ');
    std::copy(user.begin(), user.end(), p.header.begin() + 3);
    news_show_date(config, p.header.data() + 15, p.today);
    news_show_time(p.con, p.header.data() + 27);
    std::copy(p.item_name.begin(), p.item_name.end(), p.header.begin() + 39);
    news_show_date(config, p.header.data() + 56, p.expires);
}

}  // namespace

void edit_news(vnnews& p) {
    if (!ask_expiration_date(p)) return;
    if (news_new_file(p) != 0) {
        if (p.con.kbd_wait() == console::key::f4) {
            blank_screen(p, attr_text);
            p.end(status_failed);
        }
        return;
    }
    // The file made by the exclusive create is the item's: it is never created a second time.
    p.created = p.today;
    fill_header(p);
    p.page_number = 1;
    p.close_input();
    p.more = false;
    blank_page(p);
    draw_editor(p);
    std::string head(p.today.begin(), p.today.end());
    head.append(p.expires.begin(), p.expires.end());
    head += "\r\n";
    head.append(p.header.begin(), p.header.end());
    if (p.files.dos_write(p.item_handle, head.data(), head.size()) !=
        static_cast<long>(head.size())) {
        write_error_screen(p);
        return;
    }
    run_editor(p);
}

}  // namespace news
