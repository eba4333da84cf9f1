// Meeting scheduling: set-up, validation, the first-free-time search, booking, update, cancel.
#include "calendar/vncal/meeting_state.h"
#include "meeting_keys.h"

namespace vncal::testing {
namespace {

// Every test here runs at each of calendar_clocks; dates are named as on the 1988 clock.
struct Meeting : VncalAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, Meeting, ::testing::ValuesIn(calendar_clocks), clock_name);

TEST_P(Meeting, SetupScreenShowsTheMeetingAfterEsc) {
    auto n = make_node("ALICE");
    n->press({key::f2});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0), "  Setup of meeting scheduled by ALICE");
        EXPECT_EQ(n->row_trimmed(2), "  Date   Time    Duration     Activity Description             Place");
        EXPECT_EQ(n->row_trimmed(4), "Name    Status");
        EXPECT_EQ(n->row(5).substr(40, 37), "Esc: Show status for this date & time");
        EXPECT_EQ(n->row(6).substr(40, 19), "F5:  Cancel meeting");
        EXPECT_EQ(n->row_trimmed(7), "");  // no more help until the meeting has a date and time
        EXPECT_EQ(n->row_trimmed(24), "F4: Quit F6 Prev screen F7:Restore Screen F8:Restore line");
    });
    fill_meeting(*n, month_day("19880616"), "9:15", "1:00", {"BOB"});
    n->press({key::esc});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0),
                  "  Setup of meeting scheduled by ALICE    for " + long_date("19880616"));
        EXPECT_EQ(n->row(3).substr(0, 24), shown("19880616") + "  9:15 AM   1:00");
        EXPECT_EQ(n->row(5).substr(9, 21), "available for meeting");
        EXPECT_EQ(n->row(7).substr(40, 21), "F1:  Schedule meeting");
        EXPECT_EQ(n->row(11).substr(40, 35), "PgDn: Look at next work day or time");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
}

TEST_P(Meeting, MeetingBookedInEveryAttendeesFile) {
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:15", "1:00", {"BOB", "carol"});
    n->press({key::esc, key::f1});
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(0, 37), "Display of meeting scheduled by ALICE") << n->screen_text();
        EXPECT_EQ(n->row(5).substr(0, 36), "BOB      scheduled to attend meeting");
        EXPECT_EQ(n->row(6).substr(0, 36), "CAROL    scheduled to attend meeting");
        EXPECT_EQ(n->row_trimmed(1), "");
        EXPECT_EQ(n->row(3).substr(27, 52), meeting_text("Budget", "Room 4"));
    });
    n->press({key::f6, key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    for (const char* user : {"BOB", "CAROL"}) {
        const std::string bytes = day_bytes(user, on("19880616"));
        ASSERT_EQ(bytes.size(), 1554u);
        for (int k = 0; k < 21; ++k) {
            auto rec = record(user, on("19880616"), k);
            if (k >= 3 && k <= 5) {
                EXPECT_EQ(bytes.substr(74 * static_cast<std::size_t>(k), 74),
                          "UM1000" + on("19880615") + "ALICE   " + meeting_text("Budget", "Room 4"))
                    << user << k;
            } else {
                EXPECT_EQ(rec.line_state, ' ') << user << k;
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(tree.drive('C') / "calendar" / "ALICE"));
}

TEST_P(Meeting, SetupValidationInOrderWritesNothing) {
    struct probe {
        std::string date;
        const char *time, *length, *what, *name;
        const char* says;
    };
    const std::string thursday = month_day("19880616");
    const probe cases[] = {
        {month_day("19880618"), "9:00", "1:00", "Budget", "BOB",
         "Invalid date - Weekend / Holiday"},
        {"6/31", "9:00", "1:00", "Budget", "BOB", "Invalid date"},
        {thursday, "7:30", "1:00", "Budget", "BOB", "not schedulable"},
        {thursday, "23:00", "1:00", "Budget", "BOB", "not schedulable"},
        {thursday, "25", "1:00", "Budget", "BOB", "Invalid time"},
        {thursday, "5:30 pm", "0:45", "Budget", "BOB", "runs past end of schedule"},
        {thursday, "5:30 pm", "7:00", "Budget", "BOB", "runs past midnight"},
        {thursday, "9:00", "0:00", "Budget", "BOB", "Invalid time"},
        {thursday, "9:00", "1:00", "", "BOB", "missing activity description"},
        {thursday, "9:00", "1:00", "Budget", "NOBODY", "Not a calendar system user"},
    };
    for (const auto& c : cases) {
        auto n = make_node("ALICE");
        n->press({key::f2});
        fill_meeting(*n, c.date, c.time, c.length, {c.name}, c.what, "");
        // F1 is offered once Esc has shown a date and time; the description counts only then.
        n->press({key::esc});
        if (std::string_view(c.what).empty()) n->press({key::f1});
        n->then([&] { EXPECT_EQ(n->row_trimmed(1), c.says) << c.date << " " << c.time; });
        n->press({key::f4});
        EXPECT_EQ(n->run(master88), 0) << c.says << "\n" << n->screen_text();
    }
    EXPECT_TRUE(std::filesystem::is_empty(tree.drive('C') / "calendar" / "BOB"));
}

TEST_P(Meeting, FindFirstFreeTimeMovesPastABusyMorning) {
    write_day("BOB", on("19880616"),
              {{3, line("a")},
               {4, line("b")},
               {5, line("c")},
               {6, line("d")},
               {7, line("e")},
               {8, line("f")}});
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:00", "1:00", {"BOB"});
    n->press({key::esc});
    n->then([&] { EXPECT_EQ(n->row(5).substr(9, 24), "other activity scheduled"); });
    n->press({key::f2});
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19880616") + " 12:00 PM") << n->screen_text();
        EXPECT_EQ(n->row(5).substr(9, 21), "available for meeting");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_P(Meeting, FindFirstFreeTimeSkipsABusyDay) {
    write_day("BOB", on("19880616"), {{0, line("Conference")}});
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:00", "1:00", {"BOB"});
    n->press({key::esc, key::f2});
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19880617") + "  8:30 AM") << n->screen_text();
        EXPECT_EQ(n->row_trimmed(0).substr(41), "for " + long_date("19880617"));
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

// The search stops at a year without a master file and leaves the meeting where it was.
TEST_P(Meeting, FindFirstFreeTimeStopsAtAYearWithoutMaster) {
    write_day("BOB", on("19881230"), {{0, line("Holidays")}});
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19881230"), "9:00", "1:00", {"BOB"});
    n->press({key::esc, key::f2});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(1), no_master_for(1989));
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19881230") + "  9:00 AM") << n->screen_text();
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_P(Meeting, MeetingLongerThanTheWorkingHoursIsNotSearched) {
    write_day("BOB", on("19880616"), {{1, line("Early")}});
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "8:00", "9:00", {"BOB"});
    n->press({key::esc, key::f2});
    n->then([&] { EXPECT_EQ(n->row_trimmed(1), "not schedulable"); });
    n->press({key::pgdn});
    n->then([&] { EXPECT_EQ(n->row_trimmed(1), "not schedulable"); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_P(Meeting, BusyAttendeeIsLeftOutAndNamed) {
    write_day("CAROL", on("19880616"), {{4, line("Dentist")}});
    const std::string carol_before = day_bytes("CAROL", on("19880616"));
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:15", "1:00", {"BOB", "CAROL"});
    n->press({key::esc, key::f1});
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(1), "Not scheduled: CAROL") << n->screen_text();
        EXPECT_EQ(n->row(5).substr(0, 36), "BOB      scheduled to attend meeting");
        EXPECT_EQ(n->row(6).substr(0, 36), std::string(36, ' '));
    });
    n->press({key::f6, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(day_bytes("CAROL", on("19880616")), carol_before);
    EXPECT_EQ(record("BOB", on("19880616"), 4).line_kind, 'M');
}

// Esc showed BOB free; another node takes one of his periods before F1. Booking checks again
// with the file held: BOB's file stays as the other node wrote it, and the screen says so.
TEST_P(Meeting, PeriodTakenAfterEscIsNotOverwritten) {
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:15", "1:00", {"BOB"});
    n->press({key::esc});
    n->then([&] {
        EXPECT_EQ(n->row(5).substr(9, 21), "available for meeting");
        write_day("BOB", on("19880616"), {{5, line("Taken meanwhile", 'I', "BOB")}});
    });
    std::string other_wrote;
    n->then([&] { other_wrote = day_bytes("BOB", on("19880616")); });
    n->press({key::esc, key::f1});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row_trimmed(1), "Meeting not recorded") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(day_bytes("BOB", on("19880616")), other_wrote);
}

// The same race with a second attendee: CAROL is booked, BOB is named.
TEST_P(Meeting, RaceLeavesTheOneAttendeeOutAndNamesHim) {
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:15", "1:00", {"BOB", "CAROL"});
    n->press({key::esc});
    n->then([&] { write_day("BOB", on("19880616"), {{4, line("Taken meanwhile", 'I', "BOB")}}); });
    n->press({key::f1});
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(1), "Not scheduled: BOB") << n->screen_text();
        EXPECT_EQ(n->row(5).substr(0, 36), "CAROL    scheduled to attend meeting");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(record("BOB", on("19880616"), 3).line_state, ' ');
    EXPECT_EQ(record("BOB", on("19880616"), 5).line_state, ' ');
    EXPECT_EQ(record("CAROL", on("19880616"), 3).line_kind, 'M');
}

// An attendee's day that another node holds cannot be cleared: the cancel names him.
TEST_P(Meeting, CancelNamesTheAttendeeItCouldNotReach) {
    const auto booked = line(meeting_text("Budget", "Room 4"), 'M', "ALICE", "19880615", "0900");
    write_day("BOB", on("19880616"), {{3, booked}});
    write_day("CAROL", on("19880616"), {{3, booked}});
    write_day("ALICE", on("19880616"), {{3, booked}});
    auto n = make_node("ALICE");
    n->press({key::f3, key::home, key::tab, key::f10, key::shift_tab});
    n->type(month_day("19880616"));
    n->press({key::f3, key::home, key::enter, key::enter, key::enter, key::f2, key::f1});
    platform::dos_services other{config()};
    int held = -1;
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(0, 6), "Update") << n->screen_text();
        held = other.open("C:\\calendar\\CAROL\\" + on("19880616") + ".ACT", 0);
    });
    n->press({key::f5});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 20), "Not canceled: CAROL ") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    ASSERT_GT(held, 0);
    other.close(held);
    EXPECT_EQ(record("BOB", on("19880616"), 3).line_state, 'C');
    EXPECT_EQ(record("ALICE", on("19880616"), 3).line_state, 'C');
    EXPECT_EQ(record("CAROL", on("19880616"), 3).line_state, 'U');
}

TEST_P(Meeting, UpdateRemovesAnAttendeeAndCancelClearsTheRest) {
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:15", "1:00", {"BOB", "CAROL"});
    n->press({key::esc, key::f1});
    n->type("y");
    n->press({key::f1});  // update mode
    n->then([&] { EXPECT_EQ(n->row(0).substr(0, 7), "Update ") << n->screen_text(); });
    n->press({key::down, key::f10, key::f1});  // CAROL erased, recorded
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(0, 7), "Display") << n->screen_text();
        EXPECT_EQ(n->row(5).substr(0, 3), "BOB");
        EXPECT_EQ(n->row(6).substr(0, 36), std::string(36, ' '));
    });
    n->press({key::f1, key::f5});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    for (const char* user : {"CAROL", "BOB"})
        for (int k = 3; k <= 5; ++k) {
            auto rec = record(user, on("19880616"), k);
            EXPECT_EQ(rec.line_state, 'C') << user << k;
            EXPECT_EQ(rec.line_text, cal::fixed_text<52>(meeting_text("Budget", "Room 4"))) << user;
            EXPECT_EQ(rec.stamp_user, cal::fixed_text<8>("ALICE"));
        }
}

TEST_P(Meeting, OnlyTheSchedulerUpdatesAMeeting) {
    const auto booked = line(meeting_text("Budget", "Room 4"), 'M', "ALICE", "19880615", "1000");
    write_day("CAROL", on("19880616"), {{3, booked}, {4, booked}});
    write_day("BOB", on("19880616"), {{3, booked}, {4, booked}});
    auto n = make_node("CAROL");
    n->press({key::f3, key::home, key::tab, key::f10, key::shift_tab});
    n->type(month_day("19880616"));
    n->press({key::f3, key::home, key::enter, key::enter, key::enter, key::f2});
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(0, 37), "Display of meeting scheduled by ALICE") << n->screen_text();
        EXPECT_EQ(n->row(3).substr(0, 24), shown("19880616") + "  9:00 AM   1:00");
        EXPECT_EQ(n->row(5).substr(0, 36), "BOB      scheduled to attend meeting");
        EXPECT_EQ(n->row(6).substr(0, 36), "CAROL    scheduled to attend meeting");
    });
    n->press({key::f1});
    n->then([&] { EXPECT_EQ(n->row_trimmed(1), "Update of meeting scheduled by another not allowed"); });
    n->press({key::f6});
    n->then([&] { EXPECT_EQ(n->row(0).substr(0, 5), "CAROL") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

// A new meeting set up from another's meeting is the running user's own.
TEST_P(Meeting, NewMeetingFromAnExistingOneIsScheduledByMe) {
    const auto booked = line(meeting_text("Budget", "Room 4"), 'M', "ALICE", "19880615", "1000");
    write_day("CAROL", on("19880616"), {{3, booked}});
    auto n = make_node("CAROL");
    n->press({key::f3, key::home, key::tab, key::f10, key::shift_tab});
    n->type(month_day("19880616"));
    n->press({key::f3, key::home, key::enter, key::enter, key::enter, key::f2, key::f2});
    n->then([&] { EXPECT_EQ(n->row_trimmed(0), "  Setup of meeting scheduled by CAROL") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

// Two meetings of one scheduler in one minute: the second waits for the next minute.
TEST_P(Meeting, TwoMeetingsInOneMinuteGetDifferentStamps) {
    auto n = make_node("ALICE");
    int pauses = 0;
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "9:00", "0:30", {"BOB"});
    n->press({key::esc, key::f1});
    n->type("y");
    n->press({key::f2});
    n->then([&] {
        n->p->stamp_pause = [&] {
            ++pauses;
            EXPECT_EQ(n->row_trimmed(1), "Please Wait");
            n->advance += std::chrono::seconds(20);
        };
    });
    fill_meeting(*n, month_day("19880616"), "10:00", "0:30", {"BOB"});
    n->press({key::esc, key::f1});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(record("BOB", on("19880616"), 3).stamp_time, cal::to_time4("1000"));
    EXPECT_EQ(record("BOB", on("19880616"), 5).stamp_time, cal::to_time4("1001"));
}

}  // namespace
}  // namespace vncal::testing

namespace vncal::testing {
namespace {

TEST_P(Meeting, PageKeysMoveTheTimeOrTheDay) {
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, month_day("19880616"), "4:00 pm", "0:30", {"BOB"});
    n->press({key::esc});
    setup_field(*n, name_tab, "BOB");  // the cursor off the date field
    n->press({key::pgdn});
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19880617") + "  8:30 AM") << n->screen_text();
    });
    n->press({key::pgup});
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19880616") + "  4:00 PM") << n->screen_text();
    });
    n->press({key::home, key::pgdn});  // on the date field: the next work day, the time kept
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19880617") + "  4:00 PM") << n->screen_text();
    });
    n->press({key::pgdn});
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), shown("19880620") + "  4:00 PM") << n->screen_text();
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_P(Meeting, UsersBeyondTheNinetyNinthAreNotCalendarUsers) {
    for (int i = 0; i < 100; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "U%03d", i);
        std::filesystem::create_directories(tree.drive('C') / "calendar" / name);
    }
    auto n = make_node("ALICE");
    std::vector<std::string> listed;
    n->press({key::f2});
    n->then([&] {
        meeting_state m(*n->p);
        build_user_list(m);
        EXPECT_EQ(m.users.size(), 99u);
        for (const auto& e : m.users) listed.push_back(trimmed_name(e.name));
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    ASSERT_EQ(listed.size(), 99u);
}

}  // namespace
}  // namespace vncal::testing
