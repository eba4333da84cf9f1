#include "news/news_page.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "news/news_screen.h"

namespace news {

void blank_page(vnnews& p) {
    std::fill(p.page.begin(), p.page.begin() + page_size, ' ');
    p.page[page_size] = '\0';
}

bool page_is_blank(const vnnews& p) {
    return std::all_of(p.page.begin(), p.page.begin() + page_size, [](char c) { return c == ' '; });
}

int news_write_page(vnnews& p, int handle) {
    for (int r = 0; r < page_rows; ++r) {
        const char* row = p.page.data() + r * page_cols;
        int last = page_cols - 1;
        while (last > 0 && row[last] == ' ') --last;
        std::string line = "\r\n";
        line.append(row, static_cast<std::size_t>(last + 1));
        if (p.files.dos_write(handle, line.data(), line.size()) != static_cast<long>(line.size()))
            return -1;
    }
    return 0;
}

int news_read_page(vnnews& p, int handle) {
    blank_page(p);
    int row = 0, col = 0, index = 0;
    long start = p.files.dos_seek(handle, 0, 1);
    long taken = 0;
    std::vector<char> buf(page_size);
    // A page of long lines takes more than 1600 bytes: reading goes on until the page is full
    // or the data end.
    for (bool data_end = false; !data_end;) {
        long n = start < 0 ? -1 : p.files.dos_read(handle, buf.data(), buf.size());
        if (n < 0) {
            message(p, 22, "Fatal error on read");
            p.end(status_failed);
            return -1;
        }
        data_end = n == 0;
        for (long i = 0; i < n && !data_end; ++i) {
            char b = buf[static_cast<std::size_t>(i)];
            ++taken;
            if (b == '\n') {
                ++row;
                col = 0;
                index = page_cols * row;
            } else if (b == '\x1A') {
                data_end = true;
            } else if (b != '\r') {
                p.page[static_cast<std::size_t>(index++)] = b;
                if (++col == page_cols) {
                    ++row;
                    col = 0;
                }
            }
            if (index > page_size - 1) {
                p.files.dos_seek(handle, start + taken, 0);
                return 0;
            }
        }
    }
    message(p, 23, "*** End of File ***");
    p.more = false;
    return 0;
}

std::string page_number_text(int number) {
    std::string digits = std::to_string(number);
    return digits.size() < 2 ? "0" + digits : digits;
}

void show_page(vnnews& p) {
    news_put_text(p, "Page", 1, 69, attr_text);
    news_put_text(p, page_number_text(p.page_number), 1, 74, attr_text);
    news_put_text(p, std::string_view(p.page.data(), page_size), page_top_row, 0, attr_text);
    news_set_cursor(p, page_top_row, 0);
}

}  // namespace news
