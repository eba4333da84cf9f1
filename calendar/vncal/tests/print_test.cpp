// Printed schedules: the page layout, the print screen's range and its failures.
#include "vncal_fixture.h"

namespace vncal::testing {
namespace {

std::vector<std::string> pages(const std::string& printed) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t ff = printed.find('\f'); ff != std::string::npos; ff = printed.find('\f', at)) {
        out.push_back(printed.substr(at, ff + 1 - at));
        at = ff + 1;
    }
    if (at < printed.size()) out.push_back(printed.substr(at));
    return out;
}

void set_field(node& n, int tabs, std::string_view text) {
    n.press({key::home});
    for (int i = 0; i < tabs; ++i) n.press({key::tab});
    n.press({key::f10, key::shift_tab});
    n.type(text);
}

// Every test here runs at each of calendar_clocks; dates are named as on the 1988 clock.
struct PrintScreen : VncalAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, PrintScreen, ::testing::ValuesIn(calendar_clocks), clock_name);

TEST_P(PrintScreen, PrintRangePrintsTheDaysThatHaveFiles) {
    write_day("CLERK", on("19880104"), {{3, line("Budget review")}});
    write_day("CLERK", on("19880106"), {{0, line("Conference")}});
    write_day("CLERK", on("19880108"), {});
    write_day("CLERK", on("19880111"), {});  // past the range
    tree.write_file("drive_C/calendar/CLERK/19881340.ACT", std::string(1554, ' '));  // no date
    tree.write_file("drive_C/calendar/CLERK/NOTES.ACT", "x");
    auto n = make_node();
    n->press({key::f5});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(10), std::string(30, ' ') + "Print schedules for: CLERK");
        EXPECT_EQ(n->row_trimmed(11), std::string(30, ' ') + "From:  " + shown("19880615"));
        EXPECT_EQ(n->row_trimmed(24), std::string(15, ' ') + "F1:Print Schedules  F6:Previous Screen  F4:Quit");
    });
    set_field(*n, 1, month_day("19880104"));
    set_field(*n, 2, month_day("19880108"));
    n->press({key::f1, key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    auto got = pages(printed());
    ASSERT_EQ(got.size(), 3u) << printed();
    for (const auto& page : got) EXPECT_EQ(page.substr(page.size() - 3), "\r\n\f");
    EXPECT_EQ(got[0].substr(0, got[0].find("\r\n")), "Schedule for CLERK " + long_date("19880104"));
    EXPECT_EQ(got[1].substr(0, got[1].find("\r\n")), "Schedule for CLERK " + long_date("19880106"));
    EXPECT_EQ(got[2].substr(0, got[2].find("\r\n")), "Schedule for CLERK " + long_date("19880108"));
}

TEST_P(PrintScreen, PageLayout) {
    write_day("BOB", on("19880615"),
              {{0, line("Conference")},
               {1, line("*dentist")},
               {2, line("Planning", 'M', "ALICE", "19880601", "1400")}});
    auto n = make_node();
    n->press({key::f5});
    set_field(*n, 0, "bob");
    set_field(*n, 2, month_day("19880615"));
    n->press({key::f1, key::f6, key::f3});
    n->then([&] { EXPECT_EQ(n->row(0).substr(0, 8), "BOB     "); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    const std::string page = printed();
    std::vector<std::string> lines;
    for (std::size_t at = 0, e; (e = page.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(page.substr(at, e - at));
    ASSERT_EQ(lines.size(), 3u + 21u + 1u);
    EXPECT_EQ(lines[0], "Schedule for BOB " + long_date("19880615"));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "          Meeting" + std::string(30, ' ') + "Location       Scheduled By   On");
    EXPECT_EQ(lines[3], "  All Conference" + std::string(42, ' ') + " ");
    EXPECT_EQ(lines[4], " 8:00 AM  *time occupied " + std::string(45, ' ') + month_day("19880610") +
                            "  9:15 AM ");
    EXPECT_EQ(lines[5], " 8:30 AM Planning" + std::string(44, ' ') + " ALICE   " +
                            month_day("19880601") + "  2:00 PM ");
    EXPECT_EQ(lines[6], " 9:00 AM ");
    EXPECT_EQ(lines[23], " 5:30 PM ");
    EXPECT_EQ(lines[24], "");
    EXPECT_EQ(page.substr(page.size() - 1), "\f");
}

TEST_P(PrintScreen, OwnPrivateLinePrintsItsText) {
    write_day("CLERK", on("19880615"), {{1, line("*dentist")}});
    auto n = make_node();
    n->press({key::f3, key::f5, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_NE(printed().find(" 8:00 AM *dentist"), std::string::npos) << printed();
}

TEST_P(PrintScreen, DayWithoutFilePrintsTheTimeLabels) {
    auto n = make_node();
    n->press({key::f3, key::f5, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(pages(printed()).size(), 1u);
    EXPECT_NE(printed().find("\r\n 8:00 AM \r\n 8:30 AM \r\n"), std::string::npos);
    EXPECT_FALSE(has_day("CLERK", on("19880615")));
}

TEST_P(PrintScreen, PrintChecksItsFieldsAndSkipsADayHeldElsewhere) {
    write_day("CLERK", on("19880104"), {});
    write_day("CLERK", on("19880105"), {});
    write_day("CLERK", on("19880106"), {});
    platform::dos_services other{config()};
    int held = other.open("C:\\calendar\\CLERK\\" + on("19880105") + ".ACT", 2);
    ASSERT_GT(held, 0);
    auto n = make_node();
    n->press({key::f5, key::f1});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 12), "Invalid date"); });
    set_field(*n, 0, "B*");
    n->press({key::f1});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 15), "Invalid User ID"); });
    set_field(*n, 0, "clerk");
    set_field(*n, 1, month_day("19880104"));
    set_field(*n, 2, month_day("19880103"));
    n->press({key::f1});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(1), "");
        EXPECT_EQ(printed(), "");
    });
    set_field(*n, 2, month_day("19880106"));
    n->press({key::f1});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 11), "File in use"); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    other.close(held);
    EXPECT_EQ(pages(printed()).size(), 2u);
    EXPECT_EQ(printed().find(long_date("19880105")), std::string::npos);
}

TEST_P(PrintScreen, PrinterThatCannotBeOpenedIsNotResponding) {
    auto c = config();
    c.printers[1] = "file:" + (tree.root() / "no" / "such" / "dir" / "lpt1").string();
    node n(c, "CLERK", clock_start());
    n.press({key::f3, key::f5});
    n.then([&] { EXPECT_EQ(n.row(1).substr(0, 22), "Printer Not Responding") << n.screen_text(); });
    n.press({key::f4});
    EXPECT_EQ(n.run(master88), 0);
}

// The slot labels of a printed day are those of its own year.
TEST_P(PrintScreen, SlotLabelsFromThePrintedDaysYear) {
    cal::master_record m89 = master88;
    m89.slot_times[0] = cal::to_time4("0700");
    write_master(year(1989), m89);
    write_day("CLERK", on("19890103"), {});
    auto n = make_node();
    n->press({key::f5});
    set_field(*n, 2, shown("19890103"));
    n->press({key::f1, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_NE(printed().find("\r\n 7:00 AM \r\n"), std::string::npos) << printed();
}

}  // namespace
}  // namespace vncal::testing
