#include "vncalmas_fixture.h"

namespace vncalmas::testing {
namespace {

// Every test here runs at each of year_clocks.
struct FirstLook : VncalmasAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, FirstLook, ::testing::ValuesIn(year_clocks), clock_name);

// Below the year heading.
const char* const default_form =
    "          Sun Mon Tue Wed Thu Fri Sat  Working Hours\n"
    "Workdays       X   X   X   X   X        8:30 AM to  4:30 PM\n"
    "Schedule Slots\n"
    "    8:00 AM     1:00 PM\n"
    "    8:30 AM     1:30 PM\n"
    "    9:00 AM     2:00 PM\n"
    "    9:30 AM     2:30 PM\n"
    "   10:00 AM     3:00 PM\n"
    "   10:30 AM     3:30 PM\n"
    "   11:00 AM     4:00 PM\n"
    "   11:30 AM     4:30 PM\n"
    "   12:00 PM     5:00 PM\n"
    "   12:30 PM     5:30 PM  Holidays (mm/dd)\n"
    "                6:00 PM\n"
    "\n\n\n"
    "How long are past schedules to be kept (days) ?  30\n"
    "\n\n\n\n\n"
    "F1:Update  F4:Quit  F6:Return  PgUp:previous year  PgDn:Next year";

TEST_P(FirstLook, FirstRunCreatesTheYearWithDefaultsAndShowsIt) {
    EXPECT_EQ(run(), -1);  // waiting for a key on the form
    cal::master_record defaults;
    cal::set_master_defaults(defaults);
    EXPECT_EQ(master(year), defaults);
    EXPECT_EQ(s->screen_text(), std::to_string(year) + " Calendar Master display\n" + default_form);
    EXPECT_EQ(s->attr(0, 0), 0x1F);   // texts on blue
    EXPECT_EQ(s->attr(2, 15), 0x70);  // fields in reverse video
    EXPECT_EQ(s->attr(14, 25), 0x70);  // holiday 0, empty
    EXPECT_EQ(s->attr(14, 30), 0x07);  // between holidays
    EXPECT_EQ(cursor_row(), 14);       // on holiday 0
    EXPECT_EQ(cursor_col(), 25);
}

TEST_P(FirstLook, ModesAndTheirLegends) {
    press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year) + " Calendar Master update");
    EXPECT_EQ(row(23), "F7:Restore Screen F8:Restore Field F9:Dupl Field F10:Clear field Esc:Edit");
    EXPECT_EQ(row(24), "F1:Display F4:Quit  F6:Return  PgUp:previous year  PgDn:Next year");
}

TEST_P(FirstLook, ModeIsKeptAcrossYears) {
    press({key::f1, key::pgdn});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year + 1) + " Calendar Master update");
    press({key::f1, key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year) + " Calendar Master display");
    EXPECT_EQ(row(23), "");
}

TEST_P(FirstLook, F4AndF6EndTheRunWithABlankScreen) {
    press({key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
    press({key::f6});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
    EXPECT_EQ(s->attr(0, 0), 0x07);
    EXPECT_EQ(out.str(), "");
}

TEST_P(FirstLook, PagingCreatesTheNextYearFromThisOne) {
    cal::master_record rec;
    cal::set_master_defaults(rec);
    rec.retention_days = 60;
    rec.workdays = {' ', 'X', 'X', 'X', 'X', ' ', 'X'};
    rec.hours_start = cal::to_time4("0700");
    for (std::size_t slot = 12; slot < cal::slot_count; ++slot) rec.slot_times[slot] = cal::no_time;
    rec.holidays[0] = cal::to_date8(day("1225"));
    write_master(year, rec);

    press({key::pgdn});
    EXPECT_EQ(run(), -1);
    cal::master_record next = rec;
    next.holidays.fill(cal::no_date);
    EXPECT_EQ(master(year + 1), next);
    EXPECT_EQ(row(0), std::to_string(year + 1) + " Calendar Master display");
    EXPECT_EQ(row(5), "    8:30 AM     1:30 PM");
    EXPECT_EQ(row(6), "    9:00 AM");  // slots 12 on are empty
    EXPECT_EQ(row(14), "");
    EXPECT_EQ(field(form.retention), " 60");
    EXPECT_EQ(field(form.holidays[0]), "     ");
    EXPECT_EQ(s->attr(6, 15), 0x70);
}

TEST_P(FirstLook, PagingBackCreatesTheYearBefore) {
    press({key::pgup, key::pgdn});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year) + " Calendar Master display");
    cal::master_record defaults;
    cal::set_master_defaults(defaults);
    EXPECT_EQ(master(year - 1), defaults);  // no template for the year before
    EXPECT_EQ(master(year), defaults);      // this year was made first, from nothing
}

// The years stay within DOS's: at 2107 PgDn and at 1980 PgUp beep and make no file.
TEST_F(VncalmasTest, PagingStaysWithinDosYears) {
    const struct {
        std::time_t at;
        std::uint16_t key;
        const char *shown, *never;
    } ends[] = {
        {4337582400, key::pgdn, "2107 Calendar Master display", "YEAR2108.MAS"},  // 15 June 2107
        {329918400, key::pgup, "1980 Calendar Master display", "YEAR1979.MAS"}};  // 15 June 1980
    for (const auto& e : ends) {
        s = std::make_unique<console::testing::headless_session>(
            tree.config(), 3, console::console_config{},
            [at = e.at] { return std::chrono::system_clock::from_time_t(at); });
        press({e.key});
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(row(0), e.shown);
        EXPECT_EQ(s->beeps(), 1) << e.shown;
        EXPECT_FALSE(tree.exists(std::string("drive_C/calendar/") + e.never));
    }
}

}  // namespace
}  // namespace vncalmas::testing
