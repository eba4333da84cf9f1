// A day recorded as VNCAL records it, killed at any moment: the day's file is absent, or whole
// with the line before or after; never a part of a day, which every later look at the day
// would take for a damaged file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <random>
#include <sstream>

#include "calendar/lib/cal_files.h"
#include "calendar/lib/cal_records.h"
#include "platform/dos/testing/killed_child.h"
#include "platform/dos/testing/temp_tree.h"

namespace cal {
namespace {

const std::string dir = "C:\\calendar";
const std::string user = "\\CLERK";
const date8 day = to_date8("19880615");
const std::string file = "drive_C/calendar/CLERK/19880615.ACT";

std::string day_bytes(const schedule_record& line5) {
    std::string bytes;
    for (int n = 0; n < schedule_record_count; ++n) {
        auto b = encode_schedule(n == 5 ? line5 : schedule_record{});
        bytes.append(b.begin(), b.end());
    }
    return bytes;
}

struct schedule_crash : ::testing::Test {
    platform::testing::temp_tree tree;
    schedule_crash() { tree.write_file("drive_C/calendar/CLERK/.keep", ""); }

    // In a child: the day opened (made when absent) and line 5 recorded with text, then closed.
    // Killed after delay from its start; true when that came before the child was done.
    bool run_killed_after(std::string_view text, bool unnamed, std::chrono::microseconds delay,
                          std::chrono::microseconds* ran = nullptr) {
        return platform::testing::run_killed_after(
            [&](const std::function<void()>& begun) {
                platform::dos_config c = tree.config();
                c.unnamed_replacements = unnamed;
                platform::dos_services dos(c);
                console::dos_files files(dos);
                std::ostringstream out;
                cal_files cf(files, out);
                begun();
                if (schedule_open_or_create(cf, dir, day, user, 2) != 0) return 2;
                if (record_line(cf, 5, fixed_text<line_text_size>(text), user, 'I', day, to_time4("1000")) != 0)
                    return 2;
                return schedule_close(cf) == 0 ? 0 : 2;
            },
            delay, ran);
    }

    static schedule_record recorded(std::string_view text) {
        schedule_record rec;
        rec.line_state = 'U';
        rec.line_kind = 'I';
        rec.line_text = fixed_text<line_text_size>(text);
        rec.stamp_date = day;
        rec.stamp_time = to_time4("1000");
        rec.stamp_user = fixed_text<8>("CLERK");
        return rec;
    }
};

TEST_F(schedule_crash, a_killed_record_leaves_no_day_or_a_whole_one) {
    const std::string blank = day_bytes(schedule_record{}), first = day_bytes(recorded("Budget review")),
                      second = day_bytes(recorded("Dentist"));
    std::chrono::microseconds whole{};
    ASSERT_FALSE(run_killed_after("Budget review", true, std::chrono::seconds(10), &whole));
    ASSERT_EQ(tree.read_file(file), first);

    std::mt19937 rng(16);
    std::uniform_int_distribution<long> at(0, whole.count());
    int killed = 0, absent = 0;
    for (int i = 0; i < 80; ++i) {
        // Half made anew, half an update of a day already recorded.
        const bool anew = i % 2 == 0;
        if (anew)
            std::filesystem::remove(tree.path(file));
        else
            tree.write_file(file, first);
        killed += run_killed_after("Dentist", i % 4 < 2, std::chrono::microseconds(at(rng)));
        if (!tree.exists(file)) {
            ASSERT_TRUE(anew) << "kill " << i << ": a recorded day is gone";
            ++absent;
            continue;
        }
        const std::string now = tree.read_file(file);
        if (anew)
            ASSERT_TRUE(now == blank || now == second) << "kill " << i << ": " << now.size() << " bytes";
        else
            ASSERT_TRUE(now == first || now == second) << "kill " << i << ": " << now.size() << " bytes";
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("absent", absent);
    // What killed creates left goes with the next create in the folder.
    std::filesystem::remove(tree.path(file));
    ASSERT_FALSE(run_killed_after("Dentist", false, std::chrono::seconds(10)));
    EXPECT_EQ(tree.read_file(file), second);
    for (const auto& e : std::filesystem::directory_iterator(tree.path("drive_C/calendar/CLERK")))
        EXPECT_TRUE(e.path().filename() == ".keep" || e.path().filename() == "19880615.ACT") << e.path();
}

}  // namespace
}  // namespace cal
