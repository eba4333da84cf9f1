#include "news/editor_keys.h"

#include <string>

#include "console/keys.h"
#include "news/news_page.h"
#include "news/news_screen.h"
#include "news/page_edit.h"
#include "news/screen_texts.h"

namespace news {

namespace {

// Any key after a failure screen: F4 ends the program.
bool strike_any_key_ends(vnnews& p) {
    if (p.con.kbd_wait() != console::key::f4) return false;
    p.end(status_failed);
    return true;
}

void next_input_page(vnnews& p) {
    if (news_read_page(p, p.input_handle) < 0) return;
    // The file's end is met: it has nothing more to give.
    if (!p.more) p.close_input();
}

// F1: the page goes to the item, the next one comes from the input file or is blank.
bool send_page(vnnews& p) {
    if (news_write_page(p, p.item_handle) != 0) {
        write_error_screen(p);
        return false;
    }
    ++p.page_number;
    if (p.more) {
        next_input_page(p);
        if (p.ending()) return false;
    } else {
        blank_page(p);
    }
    show_page(p);
    return true;
}

// F2: pages from a text file instead of typed ones. A name that cannot be read leaves the
// page, the item and any file being read as they were.
void read_file(vnnews& p) {
    message(p, 22, texts::filename_prompt);
    news_put_text(p, texts::filename_field, 22, 17, attr_text);
    news_set_cursor(p, 22, 17);
    std::string name;
    if (news_line_input(p, name, 63) < 0) {
        frame_line(p, 22);
        news_set_cursor(p, page_top_row, 0);
        return;
    }
    int h = p.files.dos_open(name, 0);
    if (h < 0) {
        blank_screen(p, attr_text);
        message(p, 23, "fatal error on input file");
        message(p, 24, texts::strike_any_key);
        if (strike_any_key_ends(p)) {
            p.close_item();
            return;
        }
        draw_editor(p);
        return;
    }
    p.close_input();
    p.input_handle = h;
    p.more = true;
    next_input_page(p);
    if (p.ending()) return;
    frame_line(p, 22);
    show_page(p);
}

// F6: true when the item is finished.
bool finish(vnnews& p) {
    if (!page_is_blank(p)) {
        message(p, 23, "current page not blank");
        news_set_cursor(p, page_top_row, 0);
        return false;
    }
    const char end_mark = '\x1A';
    if (p.files.dos_write(p.item_handle, &end_mark, 1) != 1) {
        write_error_screen(p);
        return true;
    }
    p.close_item();
    p.close_input();
    return true;
}

// F4: true when the author confirms; the item is then deleted and the program ends.
bool cancel(vnnews& p) {
    message(p, 22, "do you want to cancel the current news file (y/n)? ( )");
    news_set_cursor(p, 22, 52);
    for (;;) {
        std::uint8_t b = ascii_of(p.con.kbd_wait()) & 0x7F;
        if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 0x20);
        if (b == 'Y') {
            std::string path = p.item_path;
            p.close_item();
            p.close_input();
            p.files.dos_delete(path);
            blank_screen(p, attr_text);
            p.end(status_ok);
            return true;
        }
        if (b == 'N') {
            news_put_text(p, std::string(80, '-'), 22, 0, attr_frame);
            news_set_cursor(p, page_top_row, 0);
            return false;
        }
    }
}

}  // namespace

void draw_editor(vnnews& p) {
    blank_screen(p, attr_text);
    news_put_centred(p, 0, texts::title_centre, texts::titles[0], attr_text);
    news_put_text(p, std::string_view(p.header.data(), p.header.size()), 1, 0, attr_text);
    frame_line(p, 23);
    news_put_text(p, texts::editor_legend, 24, 0, attr_text);
    show_page(p);
}

void write_error_screen(vnnews& p) {
    p.close_item();
    p.close_input();
    blank_screen(p, attr_text);
    message(p, 23, "fatal error while writting news file");
    message(p, 24, texts::strike_any_key);
    strike_any_key_ends(p);
}

void run_editor(vnnews& p) {
    namespace k = console::key;
    while (!p.ending() && p.item_handle != 0) {
        std::uint16_t key = p.con.kbd_wait();
        switch (key) {
            case k::f1:
                send_page(p);
                break;
            case k::f2:
                read_file(p);
                break;
            case k::f4:
                if (cancel(p)) return;
                break;
            case k::f6:
                if (finish(p)) return;
                break;
            default:
                edit_page_key(p, key);
                break;
        }
    }
    // A failure that ends the program leaves the item as it was written, closed.
    p.close_item();
    p.close_input();
}

}  // namespace news
