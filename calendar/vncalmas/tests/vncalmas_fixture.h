// A VNCALMAS run on a temporary drive, today 15 June 1988, keys queued before it starts.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "calendar/lib/cal_records.h"
#include "calendar/vncalmas/program.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"

namespace vncalmas::testing {

namespace key = console::key;
using namespace std::chrono_literals;

inline std::chrono::system_clock::time_point june_15_1988() {
    return std::chrono::system_clock::from_time_t(582379200);
}

struct VncalmasTest : ::testing::Test {
    platform::testing::temp_tree tree;
    std::ostringstream out;
    std::unique_ptr<console::testing::headless_session> s;
    cal::master_form_fields form;  // the layout, for finding fields
    bool keys_ran_out = false;

    VncalmasTest() {
        std::filesystem::create_directories(tree.drive('C') / "calendar");
        s = std::make_unique<console::testing::headless_session>(tree.config(), 3,
                                                                 console::console_config{},
                                                                 june_15_1988);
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

    std::string master_file(int year) {
        return tree.read_file("drive_C/calendar/YEAR" + std::to_string(year) + ".MAS");
    }
    cal::master_record master(int year) {
        std::string bytes = master_file(year);
        cal::master_bytes b{};
        EXPECT_EQ(bytes.size(), b.size());
        std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
        return cal::decode_master(b);
    }
    void write_master(int year, const cal::master_record& rec) {
        auto b = cal::encode_master(rec);
        tree.write_file("drive_C/calendar/YEAR" + std::to_string(year) + ".MAS",
                        std::string(b.begin(), b.end()));
    }
    std::string row(int r) const { return s->row_trimmed(r); }
    int cursor_row() { return s->machine().screen.cursor_row(); }
    int cursor_col() { return s->machine().screen.cursor_col(); }
    std::string field(const cal::field_desc& f) const {
        return s->row(f.row).substr(static_cast<std::size_t>(f.col), static_cast<std::size_t>(f.width));
    }
};

}  // namespace vncalmas::testing
