// Any bytes as a news item file, read as a review reads it: judged by its dates, its header
// taken, then page after page until the end. Each page moves on, the pages hold every byte of
// the text up to the end mark and nothing else but blanks, and the item is closed at the end.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/keys.h"
#include "console/testing/headless_session.h"
#include "news/item_check.h"
#include "news/news_page.h"
#include "news/review_news.h"
#include "platform/dos/testing/temp_tree.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string without_blanks(std::string s, bool line_breaks) {
    std::erase_if(s, [&](char c) { return c == ' ' || (line_breaks && (c == '\r' || c == '\n')); });
    return s;
}

std::chrono::system_clock::time_point june_15_1988_noon() {
    return std::chrono::system_clock::from_time_t(582379200);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::testing::temp_tree tree;
    tree.write_file("drive_C/MAIL/#0001", bytes);
    console::testing::headless_session s(tree.config(), 3, {}, june_15_1988_noon);
    news::start_info start{'c', "CLERK", {'1', '9', '8', '8', '0', '6', '1', '5'}};

    platform::find_state found;
    FUZZ_CHECK(s.dos().find_first("C:\\MAIL\\#0001", 0, found) >= 0);
    {
        news::vnnews p(s.con(), s.files(), start);
        const int judged = news::news_check_item(p, found.current());
        FUZZ_CHECK(judged == news::check_result::show || p.item_handle == 0);
        if (size < 18) FUZZ_CHECK(judged != news::check_result::show);
        if (judged != news::check_result::show) return 0;

        // The pages alone: past the dates, the header and its line break.
        const long text_at = std::min<long>(static_cast<long>(size), 18 + news::header_size + 2);
        FUZZ_CHECK(s.files().dos_seek(p.item_handle, text_at, 0) == text_at);
        std::string text = bytes.substr(static_cast<std::size_t>(text_at));
        text = text.substr(0, text.find('\x1A'));
        std::string shown;
        p.more = true;
        for (long pages = 0; p.more; ++pages) {
            const long before = s.files().dos_seek(p.item_handle, 0, 1);
            FUZZ_CHECK(news::news_read_page(p, p.item_handle) == 0);
            FUZZ_CHECK(p.page[news::page_size] == '\0');
            shown.append(p.page.data(), news::page_size);
            FUZZ_CHECK(!p.more || s.files().dos_seek(p.item_handle, 0, 1) > before);
            FUZZ_CHECK(pages <= static_cast<long>(size));
        }
        FUZZ_CHECK(without_blanks(shown, false) == without_blanks(text, true));
        p.close_item();
    }

    // The review's own way through it, with a key for each page and one to go on.
    news::vnnews p(s.con(), s.files(), start);
    FUZZ_CHECK(news::news_check_item(p, found.current()) == news::check_result::show);
    for (std::size_t page = 0; page <= size / news::page_cols + 1; ++page) s.press(console::key::f1);
    s.press(console::key::f2);
    FUZZ_CHECK(news::show_item(p) == news::item_exit::next_file);
    FUZZ_CHECK(p.item_handle == 0 && !p.ending());
    return 0;
}
