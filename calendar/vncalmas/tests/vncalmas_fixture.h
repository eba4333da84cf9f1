// A VNCALMAS run on a temporary drive, keys queued before it starts; today 15 June 1988 or, for
// the tests run at each of the clocks, a day of today's years.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "calendar/lib/cal_records.h"
#include "calendar/vncalmas/program.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "platform/dos/testing/test_clocks.h"

namespace vncalmas::testing {

namespace key = console::key;
using namespace std::chrono_literals;

inline std::chrono::system_clock::time_point june_15_1988() {
    return std::chrono::system_clock::from_time_t(582379200);
}

// What the form shows does not depend on the weekday: each clock is a year's day at noon.
using year_clock = platform::testing::test_clock;
using platform::testing::clock_name;
inline constexpr year_clock year_clocks[] = {
    {"At1988", 1988, 582379200},   // Wednesday 15 June 1988
    {"At2027", 2027, 1799064000},  // Monday 4 January 2027
};

struct VncalmasTest : ::testing::Test {
    const year_clock clock;
    const int year;  // the clock's
    platform::testing::temp_tree tree;
    std::ostringstream out;
    std::unique_ptr<console::testing::headless_session> s;
    cal::master_form_fields form;  // the layout, for finding fields
    bool keys_ran_out = false;

    explicit VncalmasTest(year_clock at = year_clocks[0]) : clock(at), year(at.year) {
        std::filesystem::create_directories(tree.drive('C') / "calendar");
        s = std::make_unique<console::testing::headless_session>(tree.config(), 3,
                                                                 console::console_config{}, now());
    }
    platform::dos_clock::host_now now() const {
        return [at = clock.at] { return std::chrono::system_clock::from_time_t(at); };
    }
    // A day of the clock's year, or of a year near it: "1225" gives yyyy1225.
    std::string day(std::string_view mmdd, int years_on = 0) const {
        return std::to_string(year + years_on) + std::string(mmdd);
    }
    std::string master_name(int years_on = 0) const {
        return "YEAR" + std::to_string(year + years_on) + ".MAS";
    }

    // Runs until F4 or F6 ends it, or until the keys run out (the screen then shows where it
    // stopped). The status, or -1 when the keys ran out.
    int run(cal::retry_policy retry = {1ms, 0ms, {}, {}}) {
        try {
            return run_vncalmas(s->machine(), "C:\\calendar", out, retry);
        } catch (const platform::input_closed&) {
            keys_ran_out = true;
            return -1;
        }
    }

    void press(std::initializer_list<std::uint16_t> keys) { s->press(keys); }
    void type(std::string_view text) { s->type(text); }

    // Home, then Tab to the field: editable fields in screen order.
    void go_to(const cal::field_desc& field) {
        std::vector<int> starts;
        auto add = [&](const cal::field_desc& f) { starts.push_back(f.row * 80 + f.col); };
        for (const auto& f : form.workdays) add(f);
        add(form.hours_start);
        add(form.hours_end);
        for (const auto& f : form.slots) add(f);
        for (const auto& f : form.holidays) add(f);
        add(form.retention);
        std::sort(starts.begin(), starts.end());
        auto at = std::find(starts.begin(), starts.end(), field.row * 80 + field.col);
        s->press(key::home);
        for (auto it = starts.begin(); it != at; ++it) s->press(key::tab);
    }
    // Replaces the field's text: clear it, come back, type.
    void set_field(const cal::field_desc& field, std::string_view text) {
        go_to(field);
        s->press({key::f10, key::shift_tab});
        s->type(text);
    }

    std::string master_file(int of_year) {
        return tree.read_file("drive_C/calendar/YEAR" + std::to_string(of_year) + ".MAS");
    }
    cal::master_record master(int of_year) {
        std::string bytes = master_file(of_year);
        cal::master_bytes b{};
        EXPECT_EQ(bytes.size(), b.size());
        std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
        return cal::decode_master(b);
    }
    void write_master(int of_year, const cal::master_record& rec) {
        auto b = cal::encode_master(rec);
        tree.write_file("drive_C/calendar/YEAR" + std::to_string(of_year) + ".MAS",
                        std::string(b.begin(), b.end()));
    }
    std::string row(int r) const { return s->row_trimmed(r); }
    int cursor_row() { return s->machine().screen.cursor_row(); }
    int cursor_col() { return s->machine().screen.cursor_col(); }
    std::string field(const cal::field_desc& f) const {
        return s->row(f.row).substr(static_cast<std::size_t>(f.col), static_cast<std::size_t>(f.width));
    }
};

// The same tests at each of year_clocks.
struct VncalmasAt : ::testing::WithParamInterface<year_clock>, VncalmasTest {
    VncalmasAt() : VncalmasTest(GetParam()) {}
};

}  // namespace vncalmas::testing
