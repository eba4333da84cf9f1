#include <algorithm>
#include <iterator>
#include <string>

#include "console/keys.h"
#include "news/copy_item.h"
#include "news/news_page.h"
#include "news/news_screen.h"
#include "news/review_news.h"
#include "news/screen_texts.h"

namespace news {

namespace {

constexpr int next_page_label = 14;  // " F1:Next Page "

void blank_next_page_label(vnnews& p) {
    news_put_text(p, std::string(next_page_label, ' '), 24, 0, attr_text);
}

void next_page(vnnews& p) {
    if (news_read_page(p, p.item_handle) < 0) return;
    if (!p.more) blank_next_page_label(p);
    ++p.page_number;
    show_page(p);
}

// The header and the line break that opens the first line.
void read_header(vnnews& p) {
    char head[header_size + 2];
    std::fill(std::begin(head), std::end(head), ' ');
    if (p.files.dos_seek(p.item_handle, 18, 0) >= 0)
        p.files.dos_read(p.item_handle, head, sizeof head);
    std::copy_n(head, header_size, p.header.begin());
}

}  // namespace

int show_item(vnnews& p) {
    namespace k = console::key;
    read_header(p);
    frame_line(p, 23);
    news_put_text(p, texts::item_legend, 24, 0, attr_text);
    news_put_text(p, std::string_view(p.header.data(), p.header.size()), 1, 0, attr_text);
    p.more = true;
    p.page_number = 0;
    next_page(p);
    int exit = item_exit::next_file;
    while (!p.ending()) {
        news_set_cursor(p, 24, 0);
        std::uint16_t key = p.con.kbd_wait();
        if (key == k::f1) {
            if (p.more) next_page(p);
        } else if (key == k::f2) {
            break;
        } else if (key == k::f6) {
            exit = item_exit::menu;
            break;
        } else if (key == k::f4) {
            p.close_item();
            blank_screen(p, attr_plain);
            news_set_cursor(p, 0, 0);
            p.end(status_ok);
        } else if (key == k::f8) {
            p.close_item();
            p.more = false;
            std::fill(p.page.begin(), p.page.begin() + page_size, ' ');
            blank_rows(p, 1, 22, attr_text);
            blank_next_page_label(p);
            copy_item(p);
        }
    }
    p.close_item();
    return exit;
}

}  // namespace news
