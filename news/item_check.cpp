#include "news/item_check.h"

#include <algorithm>

namespace news {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool is_news_item(const std::string& name, const char* first_16_bytes) {
    return name.size() == 5 && name[0] == '#' &&
           std::all_of(name.begin() + 1, name.end(), is_digit) &&
           std::all_of(first_16_bytes, first_16_bytes + 16, is_digit);
}

int news_check_item(vnnews& p, const platform::find_entry& entry) {
    if (entry.size == 0) return check_result::empty;
    std::string path = p.news_dir + entry.name;
    int h = p.files.dos_open(path, 0);
    if (h < 0) return check_result::no_open;
    char head[18];
    // Too short to hold both dates: not an item to judge.
    if (p.files.dos_read(h, head, sizeof head) != static_cast<long>(sizeof head)) {
        p.files.dos_close(h);
        return check_result::no_read;
    }
    std::copy_n(head, 8, p.created.begin());
    std::copy_n(head + 8, 8, p.expires.begin());
    if (p.expires < p.today) {
        p.files.dos_close(h);
        // Another reviewer holding it open refuses the delete; it is then simply passed over.
        if (is_news_item(entry.name, head)) p.files.dos_delete(path);
        return check_result::expired;
    }
    if (p.created < p.review_date) {
        p.files.dos_close(h);
        return check_result::too_old;
    }
    p.item_handle = h;
    p.item_name = entry.name;
    p.item_path = path;
    return check_result::show;
}

}  // namespace news
