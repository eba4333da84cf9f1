#include "news/copy_item.h"

#include <string>

#include "news/news_screen.h"
#include "news/screen_texts.h"

namespace news {

namespace {

constexpr std::size_t block_size = 128;

enum class copy_outcome { complete, read_failed, write_failed };

copy_outcome copy_blocks(vnnews& p, int from, int to) {
    for (;;) {
        long n = p.files.dos_read(from, p.page.data(), block_size);
        if (n < 0) return copy_outcome::read_failed;
        if (n == 0) return copy_outcome::complete;
        if (p.files.dos_write(to, p.page.data(), static_cast<std::size_t>(n)) != n)
            return copy_outcome::write_failed;
    }
}

}  // namespace

void copy_item(vnnews& p) {
    message(p, 22, texts::filename_prompt);
    news_put_text(p, texts::filename_field, 22, 17, attr_text);
    frame_line(p, 23);
    news_set_cursor(p, 22, 17);
    std::string target;
    int n = news_line_input(p, target, 63);
    frame_line(p, 22);
    if (n < 0) {
        message(p, 22, "Copy Aborted");
        return;
    }
    // The item is opened before the target is made, and a target that is the item itself is
    // refused: creating it would empty the item.
    int in = p.files.dos_open(p.item_path, 0);
    if (in < 0) {
        message(p, 22, "error on open of input news file");
        return;
    }
    if (p.files.services().same_file(target, p.item_path) == 1) {
        p.files.dos_close(in);
        message(p, 22, "error on open of copy file");
        return;
    }
    int out = p.files.dos_create(target, 0);
    if (out < 0) {
        p.files.dos_close(in);
        message(p, 22, "Error during News File Creation");
        return;
    }
    message(p, 22, "Copying");
    copy_outcome outcome = copy_blocks(p, in, out);
    p.files.dos_close(in);
    p.files.dos_close(out);
    switch (outcome) {
        case copy_outcome::complete:
            message(p, 22, "copy complete" + target);
            break;
        case copy_outcome::read_failed:
            message(p, 22, "read - error copy not performed");
            p.files.dos_delete(target);
            break;
        case copy_outcome::write_failed:
            message(p, 22, "write error - copy not performed");
            p.files.dos_delete(target);
            break;
    }
}

}  // namespace news
