// View and Modify over files on disk: paging, the block refill, changes and deletions.
#include <string>
#include <vector>

#include "security/view.h"
#include "view_fixture.h"

namespace security::testing {
namespace {

class view : public screen_run {
protected:
    // Runs View or Modify until the queued keys are used up.
    void run_out(bool modify) { EXPECT_THROW(view_records(p, modify), platform::input_closed); }
    std::string spec_shown() { return s().row_trimmed(9).substr(8); }
};

constexpr const char* end_of_file = "End of file - hit F1 to restart; any other key ends session";

// 14 file records after the header: the 13th runs from offset 994 across 1024.
image long_file() {
    image img = header_image();
    for (int i = 0; i < 14; ++i) add(img, path_record("C:\\F" + std::to_string(i) + ".TXT"), i == 3);
    add(img, user_record("BOB"));
    return img;
}

TEST_F(view, pages_through_every_live_record_across_a_block_boundary) {
    open_file(long_file());
    std::vector<std::string> expected;
    for (int i = 0; i < 14; ++i)
        if (i != 3) expected.push_back("C:\\F" + std::to_string(i) + ".TXT");
    for (std::size_t shown = 1; shown <= expected.size(); ++shown) {
        for (std::size_t i = 0; i < shown; ++i) press({k::f1});
        run_out(false);
        EXPECT_EQ(row(4), "File Record Definition");
        EXPECT_EQ(spec_shown(), expected[shown - 1]);
    }
    for (int i = 0; i < 14; ++i) press({k::f1});
    run_out(false);
    EXPECT_EQ(row(4), "Password Record Definition");
    EXPECT_EQ(s().row_trimmed(9).substr(10), "BOB");
    EXPECT_EQ(s().row_trimmed(18).substr(10), "*");

    // Past the last record: the end prompt; F1 starts again with the default record.
    for (int i = 0; i < 15; ++i) press({k::f1});
    run_out(false);
    EXPECT_EQ(row(console::message_row), end_of_file);
    for (int i = 0; i < 15; ++i) press({k::f1});
    press({k::f1});
    run_out(false);
    EXPECT_EQ(row(4), "Default Record Definition");
    EXPECT_EQ(s().row_trimmed(9).substr(5), "255");
    EXPECT_EQ(s().row_trimmed(15).substr(5, 1), "6");
}

TEST_F(view, the_default_screen_legend_and_message_on_entry) {
    open_file(header_image());
    run_out(false);
    EXPECT_EQ(row(4), "Default Record Definition");
    EXPECT_EQ(s().row_trimmed(24), "F1=NEXT   F2=START  F3=HELP   F4=QUIT   F5=BACK   F6=DONE");
    EXPECT_EQ(row(console::message_row), "Please Enter option");
    press({k::f1});
    run_out(true);
    EXPECT_EQ(s().row_trimmed(24),
              "F1=NEXT   F2=START  F3=HELP   F4=QUIT   F5=BACK   F6=DONE   F7=MODIFY F8=DELETE");
    EXPECT_EQ(row(console::message_row), end_of_file);
}

struct exit_case {
    std::vector<std::uint16_t> keys;
    std::int16_t state;
};

TEST_F(view, keys_that_end_it) {
    open_file(header_image());
    const exit_case cases[] = {
        {{k::f4}, state_code::quit},  {{k::f5}, state_code::go_on}, {{k::f6}, state_code::go_on},
        {{k::f1, k::esc}, state_code::go_on},  // any key but F1 at the end of the file
    };
    for (const exit_case& c : cases) {
        p.state = state_code::go_on;
        for (auto key : c.keys) press({key});
        view_records(p, false);
        EXPECT_EQ(p.state, c.state);
        EXPECT_EQ(s().keys_left(), 0u);
    }
    // F7, F8 and other keys only beep in View.
    int beeps = s().beeps();
    press({k::f7, k::f8, k::f10, k::f5});
    view_records(p, false);
    EXPECT_EQ(s().beeps(), beeps + 3);
    EXPECT_EQ(on_disk(), header_image());
}

TEST_F(view, an_unreadable_file_leaves_at_once) {
    image img = header_image();
    img.resize(20);
    open_file(img);
    view_records(p, false);
    EXPECT_EQ(p.state, state_code::go_on);
}

TEST_F(view, help_then_the_record_again) {
    open_file(long_file());
    press({k::f1, k::f1, k::f3, k::esc});
    run_out(false);
    EXPECT_EQ(row(4), "File Record Definition");
    EXPECT_EQ(spec_shown(), "C:\\F1.TXT");
    EXPECT_EQ(p.state, state_code::go_on);
}

TEST_F(view, delete_marks_records_in_place_and_paging_skips_them) {
    image img = header_image();
    add(img, user_record("ANN"));
    add(img, user_record("BOB"));
    add(img, user_record("CAT"));
    open_file(img);
    press({k::f1, k::f1, k::f8});
    run_out(true);
    EXPECT_EQ(row(console::message_row), "Deleted - Please enter option");
    EXPECT_EQ(s().row_trimmed(9).substr(10), "BOB");  // still on the screen
    EXPECT_TRUE(p.modified);
    image after = on_disk();
    ASSERT_EQ(after.size(), img.size());
    EXPECT_EQ(after[68], 0x83);
    after[68] = img[68];
    EXPECT_EQ(after, img);  // nothing else changed, the record keeps its bytes

    press({k::f2, k::f1, k::f1});
    run_out(true);
    EXPECT_EQ(s().row_trimmed(9).substr(10), "CAT");
}

TEST_F(view, deleting_the_default_record_zeroes_it_on_disk_not_on_the_screen) {
    open_file(header_image());
    press({k::f8});
    run_out(true);
    EXPECT_EQ(s().row_trimmed(9).substr(5), "255");
    image after = on_disk();
    EXPECT_EQ(image(after.begin() + 25, after.begin() + 33), image(8, 0));
    image before = header_image();
    EXPECT_EQ(image(after.begin(), after.begin() + 25), image(before.begin(), before.begin() + 25));
    EXPECT_EQ(p.header.defaults.logoff_timeout, 0);
    press({k::f2});
    run_out(true);
    EXPECT_EQ(s().row_trimmed(9).substr(5), "0");
    EXPECT_EQ(s().row_trimmed(15).substr(5, 1), "0");
}

TEST_F(view, modify_turns_a_file_record_into_a_directory_record_in_its_place) {
    image img = header_image();
    add(img, path_record("C:\\A.TXT"));
    add(img, user_record("BOB"));
    open_file(img);
    press({k::f1, k::f7, k::end});
    s().type("\\");
    for (int i = 0; i < 7; ++i) press({k::enter});
    EXPECT_THROW(view_records(p, true), platform::input_closed);
    EXPECT_EQ(row(console::message_row), "Modified - Please enter option");
    EXPECT_TRUE(p.modified);
    image after = on_disk();
    ASSERT_EQ(after.size(), img.size());
    file_record expected = path_record("C:\\A.TXT\\");
    auto b = encode(expected);
    EXPECT_EQ(image(after.begin() + 34, after.begin() + 114), image(b.begin(), b.end()));
    EXPECT_EQ(after[35], 2);  // depth

    // The block is not read again: help redraws the record as it was; F2 reads the file again.
    press({k::f1, k::f7, k::end});
    s().type("X");
    for (int i = 0; i < 7; ++i) press({k::enter});
    press({k::f3, k::esc});
    run_out(true);
    EXPECT_EQ(row(4), "Directory Record Definition");
    EXPECT_EQ(spec_shown(), "C:\\A.TXT\\");
    press({k::f2, k::f1});
    run_out(true);
    EXPECT_EQ(spec_shown(), "C:\\A.TXT\\X\\");  // the directory screen keeps it a directory
}

TEST_F(view, f5_in_a_change_keeps_the_record_and_f4_ends_the_program) {
    image img = header_image();
    add(img, user_record("BOB"));
    open_file(img);
    press({k::f1, k::f7});
    s().type("ZED");
    press({k::enter, k::f5});
    run_out(true);
    EXPECT_EQ(on_disk(), img);
    EXPECT_EQ(p.state, state_code::go_on);
    EXPECT_EQ(row(console::message_row), "");

    // Fields of the default record passed before F5 are not kept in the program either.
    press({k::f7});
    s().type("7");
    press({k::enter, k::f5});
    run_out(true);
    EXPECT_EQ(p.header.defaults.logoff_timeout, 255);
    EXPECT_EQ(on_disk(), img);

    press({k::f7, k::f4});
    view_records(p, true);
    EXPECT_EQ(p.state, state_code::quit);
}

// Define leaves record_saved set after its last record; F5 in a later change still saves nothing.
TEST_F(view, f5_in_a_change_after_records_were_defined_keeps_the_record) {
    image img = header_image();
    add(img, user_record("BOB"));
    open_file(img);
    for (bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "default record" : "password record");
        p.record_saved = true;
        if (!defaults) press({k::f1});
        press({k::f7});
        s().type("7");
        press({k::enter, k::f5});
        run_out(true);
        EXPECT_EQ(on_disk(), img);
        EXPECT_EQ(row(console::message_row), "");
    }
}

TEST_F(view, a_changed_password_record_is_rewritten_where_it_stood) {
    image img = header_image();
    add(img, path_record("C:\\X"));
    add(img, user_record("BOB"));
    open_file(img);
    press({k::f1, k::f1, k::f7, k::enter, k::enter});
    s().type("9");  // user security
    for (int i = 0; i < 3; ++i) press({k::enter});
    run_out(true);
    password_record expected = user_record("BOB");
    expected.user_security = 9;
    auto b = encode(expected);
    image after = on_disk();
    ASSERT_EQ(after.size(), img.size());
    EXPECT_EQ(image(after.begin() + 114, after.end()), image(b.begin(), b.end()));
}

}  // namespace
}  // namespace security::testing
