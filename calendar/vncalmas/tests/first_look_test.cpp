#include "vncalmas_fixture.h"

namespace vncalmas::testing {
namespace {

const char* const default_1988_form =
    "1988 Calendar Master display\n"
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

TEST_F(VncalmasTest, FirstRunCreatesTheYearWithDefaultsAndShowsIt) {
    EXPECT_EQ(run(), -1);  // waiting for a key on the form
    cal::master_record defaults;
    cal::set_master_defaults(defaults);
    EXPECT_EQ(master(1988), defaults);
    EXPECT_EQ(s->screen_text(), default_1988_form);
    EXPECT_EQ(s->attr(0, 0), 0x1F);   // texts on blue
    EXPECT_EQ(s->attr(2, 15), 0x70);  // fields in reverse video
    EXPECT_EQ(s->attr(14, 25), 0x70);  // holiday 0, empty
    EXPECT_EQ(s->attr(14, 30), 0x07);  // between holidays
    EXPECT_EQ(cursor_row(), 14);       // on holiday 0
    EXPECT_EQ(cursor_col(), 25);
}

TEST_F(VncalmasTest, ModesAndTheirLegends) {
    press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), "1988 Calendar Master update");
    EXPECT_EQ(row(23), "F7:Restore Screen F8:Restore Field F9:Dupl Field F10:Clear field Esc:Edit");
    EXPECT_EQ(row(24), "F1:Display F4:Quit  F6:Return  PgUp:previous year  PgDn:Next year");
}

TEST_F(VncalmasTest, ModeIsKeptAcrossYears) {
    press({key::f1, key::pgdn});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), "1989 Calendar Master update");
    press({key::f1, key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), "1988 Calendar Master display");
    EXPECT_EQ(row(23), "");
}

TEST_F(VncalmasTest, F4AndF6EndTheRunWithABlankScreen) {
    press({key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
    press({key::f6});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
    EXPECT_EQ(s->attr(0, 0), 0x07);
    EXPECT_EQ(out.str(), "");
}

TEST_F(VncalmasTest, PagingCreatesTheNextYearFromThisOne) {
    cal::master_record rec;
    cal::set_master_defaults(rec);
    rec.retention_days = 60;
    rec.workdays = {' ', 'X', 'X', 'X', 'X', ' ', 'X'};
    rec.hours_start = cal::to_time4("0700");
    for (std::size_t slot = 12; slot < cal::slot_count; ++slot) rec.slot_times[slot] = cal::no_time;
    rec.holidays[0] = cal::to_date8("19881225");
    write_master(1988, rec);

    press({key::pgdn});
    EXPECT_EQ(run(), -1);
    cal::master_record next = rec;
    next.holidays.fill(cal::no_date);
    EXPECT_EQ(master(1989), next);
    EXPECT_EQ(row(0), "1989 Calendar Master display");
    EXPECT_EQ(row(5), "    8:30 AM     1:30 PM");
    EXPECT_EQ(row(6), "    9:00 AM");  // slots 12 on are empty
    EXPECT_EQ(row(14), "");
    EXPECT_EQ(field(form.retention), " 60");
    EXPECT_EQ(field(form.holidays[0]), "     ");
    EXPECT_EQ(s->attr(6, 15), 0x70);
}

TEST_F(VncalmasTest, PagingBackCreatesTheYearBefore) {
    press({key::pgup, key::pgdn});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), "1988 Calendar Master display");
    cal::master_record defaults;
    cal::set_master_defaults(defaults);
    EXPECT_EQ(master(1987), defaults);  // no template for 1987
    EXPECT_EQ(master(1988), defaults);  // 1988 was made first, from nothing
}

}  // namespace
}  // namespace vncalmas::testing
