#include "calendar/lib/cal_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_steps.h"
#include "platform/dos/testing/temp_tree.h"
#include "calendar/lib/tests/fixtures.h"

namespace cal {
namespace {

using fixture::dir;

std::string blank_record_bytes() {
    std::string rec(74, ' ');
    rec.replace(2, 4, "2400");
    rec.replace(6, 8, "00000301");
    return rec;
}

std::string default_master_bytes() {
    std::string b;
    b += '\x1e';
    b += '\0';
    b += " XXXXX ";
    b += ' ';
    b += "08301630";
    for (int s = 0; s < 21; ++s) {
        int m = 480 + 30 * s;
        char t[5];
        std::snprintf(t, sizeof t, "%02d%02d", m / 60, m % 60);
        b += t;
    }
    for (int h = 0; h < 24; ++h) b += "00000301";
    return b;
}

struct CalendarFilesTest : ::testing::Test {
    platform::testing::temp_tree tree;
    CalendarFilesTest() { tree.write_file("drive_C/calendar/CLERK/.keep", ""); }
    platform::dos_services dos{tree.config()};
    console::dos_files files{dos};
    std::ostringstream out;
    cal_files cf{files, out};

    std::string file(std::string_view rel) { return tree.read_file("drive_C/calendar/" + std::string(rel)); }
};

TEST_F(CalendarFilesTest, NewScheduleFileIsTwentyOneBlankRecords) {
    ASSERT_EQ(schedule_open_or_create(cf, dir, to_date8("19880106"), "\\CLERK", 2), 0);
    std::string bytes = file("CLERK/19880106.ACT");
    ASSERT_EQ(bytes.size(), 1554u);
    for (int n = 0; n < 21; ++n) EXPECT_EQ(bytes.substr(74 * n, 74), blank_record_bytes()) << n;
    schedule_record rec;
    ASSERT_EQ(schedule_read(cf, 20, rec), 0);
    EXPECT_EQ(rec, schedule_record{});
    EXPECT_EQ(schedule_close(cf), 0);
    // An existing file is opened as it is.
    tree.write_file("drive_C/calendar/CLERK/19880107.ACT", std::string(1554, 'z'));
    ASSERT_EQ(schedule_open_or_create(cf, dir, to_date8("19880107"), "\\CLERK", 0), 0);
    ASSERT_EQ(schedule_read(cf, 1, rec), 0);
    EXPECT_EQ(rec.line_state, 'z');
    EXPECT_EQ(schedule_close(cf), 0);
    // A user directory that is missing cannot hold a file.
    EXPECT_EQ(schedule_open_or_create(cf, dir, to_date8("19880106"), "\\NOBODY", 2), err_io);
}

TEST_F(CalendarFilesTest, RecordLineRules) {
    ASSERT_EQ(schedule_open_or_create(cf, dir, to_date8("19880106"), "\\CLERK", 2), 0);
    const auto text = fixed_text<52>("Staff meeting");
    ASSERT_EQ(record_line(cf, 3, text, "\\BOSS", 'M', to_date8("19880104"), to_time4("0915")), 0);
    std::string line = file("CLERK/19880106.ACT").substr(74 * 3, 74);
    EXPECT_EQ(line, "UM091519880104BOSS    " + as_string(text));

    // The same text in other letter case is no change: the meeting's stamp and kind stay.
    ASSERT_EQ(record_line(cf, 3, fixed_text<52>("STAFF MEETING"), "\\CLERK", 'I', to_date8("19880106"),
                          to_time4("1000")),
              0);
    EXPECT_EQ(file("CLERK/19880106.ACT").substr(74 * 3, 74), line);

    // A blank text clears the line and keeps the rest in the file.
    ASSERT_EQ(record_line(cf, 3, fixed_text<52>(""), "\\CLERK", 'I', to_date8("19880106"), to_time4("1000")), 0);
    line[0] = 'C';
    EXPECT_EQ(file("CLERK/19880106.ACT").substr(74 * 3, 74), line);

    // The old text on a cleared line is written again with a new stamp.
    ASSERT_EQ(record_line(cf, 3, text, "\\CLERK", 'I', to_date8("19880106"), to_time4("1000")), 0);
    EXPECT_EQ(file("CLERK/19880106.ACT").substr(74 * 3, 74), "UI100019880106CLERK   " + as_string(text));
    EXPECT_EQ(file("CLERK/19880106.ACT").substr(0, 74), blank_record_bytes());
    EXPECT_EQ(schedule_close(cf), 0);
}

TEST_F(CalendarFilesTest, MasterCreateWithoutTemplateWritesDefaults) {
    master_record rec;
    ASSERT_EQ(master_load_or_create(cf, dir, to_date8("19880615"), rec), 0);
    EXPECT_EQ(file("YEAR1988.MAS"), default_master_bytes());
    // Loading again reads the file.
    master_record again;
    ASSERT_EQ(master_load_or_create(cf, dir, to_date8("19880101"), again), 0);
    EXPECT_EQ(again, rec);
}

TEST_F(CalendarFilesTest, MasterCreateCopiesThePreviousYearWithoutHolidays) {
    std::string prev = default_master_bytes();
    prev[0] = '\xF6';  // -10 days
    prev[1] = '\xFF';
    prev.replace(2, 8, "XX    X*");
    prev.replace(10, 8, "09001700");
    for (int slot = 12; slot < 21; ++slot) prev.replace(18 + 4 * slot, 4, "2400");
    prev.replace(102, 16, "1987122519871226");
    tree.write_file("drive_C/calendar/YEAR1987.MAS", prev);
    master_record rec;
    ASSERT_EQ(master_load_or_create(cf, dir, to_date8("19880615"), rec), 0);
    std::string expect = prev;
    expect.replace(102, 16, "0000030100000301");
    EXPECT_EQ(file("YEAR1988.MAS"), expect);
    EXPECT_EQ(rec.retention_days, -10);
    EXPECT_EQ(rec.unused, '*');
}

TEST_F(CalendarFilesTest, ShortTemplateOrMasterIsNotUsed) {
    tree.write_file("drive_C/calendar/YEAR1987.MAS", "short");
    master_record rec;
    ASSERT_EQ(master_load_or_create(cf, dir, to_date8("19880615"), rec), 0);
    EXPECT_EQ(file("YEAR1988.MAS"), default_master_bytes());
    EXPECT_EQ(master_load_or_create(cf, dir, to_date8("19870615"), rec), err_io);
}

TEST_F(CalendarFilesTest, MasterLoadOfAMissingYear) {
    master_record rec;
    EXPECT_EQ(master_load(cf, dir, to_date8("19880615"), rec), master_missing);
    EXPECT_EQ(out.str(), "No master file, Use vncalmas to create C:\\calendar\\YEAR1988.MAS\n");
    EXPECT_FALSE(tree.exists("drive_C/calendar/YEAR1988.MAS"));
}

TEST_F(CalendarFilesTest, PrevDayAcrossTheYearEndLoadsTheOldYear) {
    std::string y1987 = default_master_bytes();
    y1987[0] = 7;
    tree.write_file("drive_C/calendar/YEAR1987.MAS", y1987);
    master_record master;
    set_master_defaults(master);
    date8 date = to_date8("19880102");
    EXPECT_EQ(prev_day(cf, dir, date, master), 0);
    EXPECT_EQ(as_string(date), "19880101");
    EXPECT_EQ(master.retention_days, 30);
    EXPECT_EQ(prev_day(cf, dir, date, master), 0);
    EXPECT_EQ(as_string(date), "19871231");
    EXPECT_EQ(master.retention_days, 7);
    EXPECT_EQ(next_day(cf, dir, date, master), master_missing);
    EXPECT_EQ(as_string(date), "19880101");
}

TEST_F(CalendarFilesTest, UserDirectories) {
    tree.write_file("drive_C/calendar/PLAIN", "not a directory");
    EXPECT_EQ(user_dir_exists(cf, dir, "CLERK"), 0);
    EXPECT_EQ(user_dir_exists(cf, dir, "clerk"), 0);
    EXPECT_EQ(user_dir_exists(cf, dir, "PLAIN"), err_invalid_user);
    EXPECT_EQ(user_dir_exists(cf, dir, "NOBODY"), err_invalid_user);
    std::string name;
    EXPECT_EQ(find_first(cf, "C:\\calendar", 0x10, name), 0x10);
    EXPECT_EQ(name, "CALENDAR");
}

TEST_F(CalendarFilesTest, SearchForFiles) {
    tree.write_file("drive_C/calendar/CLERK/19880106.ACT", "a");
    tree.write_file("drive_C/calendar/CLERK/19880107.ACT", "b");
    std::string name;
    std::vector<std::string> found;
    for (int r = find_first(cf, "C:\\calendar\\CLERK\\*.ACT", 1, name); r; r = find_next(cf, name)) {
        EXPECT_EQ(r, 1);
        found.push_back(name);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"19880106.ACT", "19880107.ACT"}));
    EXPECT_EQ(find_first(cf, "C:\\calendar\\CLERK\\*.MAS", 1, name), 0);
    EXPECT_EQ(find_next(cf, name), 0);
    // A directory is no file.
    EXPECT_EQ(find_first(cf, "C:\\calendar\\CLERK", 1, name), 0);
}

TEST(CalendarErrors, CatalogueAndFatalLine) {
    EXPECT_EQ(cal_error_text(0), "OK");
    EXPECT_EQ(cal_error_text(7), "File in use");
    EXPECT_EQ(cal_error_text(10), "Invalid date - Weekend / Holiday");
    EXPECT_EQ(cal_error_text(11), "Printer Not Responding");
    EXPECT_EQ(cal_error_text(12), "");
    std::ostringstream out;
    EXPECT_FALSE(fatal_if(out, 0));
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(fatal_if(out, 6));
    EXPECT_EQ(out.str(), "Invalid device: I/O error (calendar error 6)\n");
}

}  // namespace
}  // namespace cal
