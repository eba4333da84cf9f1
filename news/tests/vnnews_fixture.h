// A VNNEWS run on a temporary drive C: with its MAIL directory, user CLERK, today 15 June 1988
// 12:00 or, for the tests run at each of news_clocks, 15 June of today's years; keys are queued
// before it starts.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/testing/headless_session.h"
#include "news/news_dates.h"
#include "news/program.h"
#include "news/tests/news_clocks.h"
#include "platform/dos/testing/temp_tree.h"
#include "platform/screen/display.h"

namespace news::testing {

namespace key = console::key;

inline std::chrono::system_clock::time_point june_15_1988_noon() {
    return std::chrono::system_clock::from_time_t(582379200);
}

inline std::string text_of(const date_text& d) {
    return std::string(d.begin(), d.end());
}

// The bytes of an item file: the dates, the header and the lines, then the end mark.
inline std::string item_bytes(const std::string& created, const std::string& expires,
                              const std::vector<std::string>& lines, bool end_mark = true,
                              const std::string& header = std::string(66, 'H')) {
    std::string b = created + expires + "\r\n" + header;
    for (const auto& l : lines) b += "\r\n" + l;
    if (end_mark) b += '\x1A';
    return b;
}

// n lines "line 1" to "line n".
inline std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

struct VnnewsTest : ::testing::Test {
    const news_clock clock;
    const int year;  // the clock's
    platform::testing::temp_tree tree;
    std::unique_ptr<console::testing::headless_session> s;
    start_info start{'c', "CLERK", date_of(year, 6, 15)};
    bool keys_ran_out = false;

    explicit VnnewsTest(std::uint8_t mode = 3, console::console_config config = {},
                        news_clock at = news_clocks[0])
        : clock(at), year(at.year) {
        std::filesystem::create_directories(tree.drive('C') / "MAIL");
        s = std::make_unique<console::testing::headless_session>(tree.config(), mode, config,
                                                                 now());
    }
    platform::dos_clock::host_now now() const {
        return [at = clock.at] { return std::chrono::system_clock::from_time_t(at); };
    }
    // The date text of a day of the clock's year ("0615" gives yyyy0615), the entry a user
    // types for it ("06/15" gives 06/15/yy) and the display form (06/15/yyyy).
    std::string day(std::string_view mmdd) const {
        return std::to_string(year) + std::string(mmdd);
    }
    std::string typed(std::string_view mm_dd) const {
        return std::string(mm_dd) + "/" + std::to_string(year).substr(2);
    }
    std::string shown(std::string_view mm_dd) const {
        return std::string(mm_dd) + "/" + std::to_string(year);
    }

    // Runs until the program ends, or until the keys run out (the screen then shows the last
    // wait). The status, or -1 when the keys ran out.
    int run() {
        try {
            return run_vnnews(s->con(), s->files(), start);
        } catch (const platform::input_closed&) {
            keys_ran_out = true;
            return -1;
        }
    }

    // A fresh start of the program on an empty MAIL directory.
    void restart() {
        keys_ran_out = false;
        std::filesystem::remove_all(tree.drive('C') / "MAIL");
        std::filesystem::create_directories(tree.drive('C') / "MAIL");
        s = std::make_unique<console::testing::headless_session>(tree.config(), 3,
                                                                 console::console_config{}, now());
    }

    // One function of the program on p, until it returns or the keys run out; p lives on, so
    // what it still holds open can be seen.
    template <class F>
    void run_part(vnnews& p, F function) {
        try {
            function(p);
        } catch (const platform::input_closed&) {
            keys_ran_out = true;
        }
    }

    void press(std::initializer_list<std::uint16_t> keys) { s->press(keys); }
    void type(std::string_view text) { s->type(text); }
    void enter(std::string_view text) {
        s->type(text);
        s->press(key::enter);
    }
    // From the main menu into the editor of a new item expiring on date, or today.
    void start_item(std::string_view date) {
        press({key::f1});
        enter(date);
    }
    void start_item() { start_item(typed("06/15")); }

    std::string mail(std::string_view name) const { return "drive_C/MAIL/" + std::string(name); }
    std::string item(std::string_view name) const { return tree.read_file(mail(name)); }
    bool has_item(std::string_view name) const { return tree.exists(mail(name)); }
    void write_item(std::string_view name, const std::string& bytes) {
        tree.write_file(mail(name), bytes);
    }

    // Whether another program could open the file for writing now: nobody here holds it.
    bool free_elsewhere(std::string_view path) {
        platform::dos_services other{tree.config()};
        int h = other.open(path, 2);
        if (h > 0) other.close(h);
        return h > 0;
    }

    std::string row(int r) const { return s->row_trimmed(r); }
    int cursor_row() { return s->machine().screen.cursor_row(); }
    int cursor_col() { return s->machine().screen.cursor_col(); }
};

// The same tests at each of news_clocks.
struct VnnewsAt : ::testing::WithParamInterface<news_clock>, VnnewsTest {
    VnnewsAt() : VnnewsTest(3, {}, GetParam()) {}
};

}  // namespace news::testing
