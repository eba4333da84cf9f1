// VNNEWS's display set-up, main menu and end.
#include "console/keys.h"
#include "news/edit_news.h"
#include "news/news_screen.h"
#include "news/program.h"
#include "news/review_news.h"
#include "news/screen_texts.h"

namespace news {

namespace {

// The mode is found and set again; the menu blanks the screen itself.
void init_display(vnnews& p) {
    auto& con = p.con;
    con.cur_attr = attr_plain;
    auto mode = static_cast<std::uint8_t>(con.scr_get_mode() & 0xFF);
    if (mode == 3) {
        con.display_kind = 1;
        con.cur_attr = attr_text;
    } else {
        con.display_kind = 7;
    }
    std::uint16_t m = con.scr_set_mode(mode);
    con.last_col = (m >> 8) - 1;
}

void draw_menu(vnnews& p) {
    blank_screen(p, attr_text);
    news_set_cursor(p, 0, 0);
    news_put_text(p, texts::program_name, 0, 0, attr_text);
    for (int r = 0; r < 3; ++r)
        news_put_centred(p, r, texts::title_centre, texts::titles[static_cast<std::size_t>(r)],
                         attr_text);
    frame_line(p, 4);
    frame_line(p, 23);
    news_put_text(p, texts::menu_prompt, 10, 0, attr_text);
    news_put_text(p, texts::menu_legend, 24, 0, attr_text);
    news_set_cursor(p, 24, 0);
}

}  // namespace

int run_vnnews(console::console& con, console::dos_files& files, const start_info& start) {
    namespace k = console::key;
    vnnews p(con, files, start);
    init_display(p);
    while (!p.ending()) {
        draw_menu(p);
        for (;;) {
            std::uint16_t key = con.kbd_wait();
            if (key == k::f1) {
                edit_news(p);
                break;
            }
            if (key == k::f2) {
                review_news(p);
                break;
            }
            if (key == k::f4) {
                blank_screen(p, attr_plain);
                news_set_cursor(p, 0, 0);
                p.end(status_ok);
                break;
            }
        }
    }
    return *p.exit_status;
}

}  // namespace news
