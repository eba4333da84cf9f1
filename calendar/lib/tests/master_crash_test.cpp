// VNCALMAS's way with a year, killed at any moment: the year's master file is absent, holds the
// new year's record, or holds the saved one; never a part of one.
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
#include "calendar/lib/tests/fixtures.h"

namespace cal {
namespace {

using fixture::dir;
const date8 year = to_date8("19880615");

std::string as_bytes(const master_record& rec) {
    master_bytes b = encode_master(rec);
    return std::string(b.begin(), b.end());
}

struct master_crash : ::testing::Test {
    platform::testing::temp_tree tree;
    master_crash() { tree.write_file("drive_C/calendar/.keep", ""); }

    static master_record saved(master_record rec) {
        rec.retention_days = 99;
        rec.workdays = {'X', 'X', 'X', 'X', 'X', 'X', 'X'};
        return rec;
    }

    // In a child: the year made as the form shows it, then saved as F1 saves it. Killed after
    // delay from its start; true when that came before the child was done.
    bool run_killed_after(std::chrono::microseconds delay, std::chrono::microseconds* ran = nullptr) {
        return platform::testing::run_killed_after(
            [&](const std::function<void()>& begun) {
                platform::dos_services dos(tree.config());
                console::dos_files files(dos);
                std::ostringstream out;
                cal_files cf(files, out);
                begun();
                master_record rec;
                if (master_load_or_create(cf, dir, year, rec) != 0) return 2;
                if (master_open(cf, dir, year, 2) != 0 || master_write(cf, saved(rec)) != 0) return 2;
                return master_close(cf) == 0 ? 0 : 2;
            },
            delay, ran);
    }
};

TEST_F(master_crash, a_killed_create_or_save_leaves_no_year_or_a_whole_one) {
    master_record fresh;
    set_master_defaults(fresh);
    fresh.holidays.fill(no_date);
    const std::string made = as_bytes(fresh), recorded = as_bytes(saved(fresh));
    const std::string file = "drive_C/calendar/YEAR1988.MAS";

    std::chrono::microseconds whole{};
    ASSERT_FALSE(run_killed_after(std::chrono::seconds(10), &whole));
    ASSERT_EQ(tree.read_file(file), recorded);

    std::mt19937 rng(16);
    std::uniform_int_distribution<long> at(0, whole.count());
    int killed = 0, absent = 0;
    for (int i = 0; i < 80; ++i) {
        std::filesystem::remove(tree.path(file));
        killed += run_killed_after(std::chrono::microseconds(at(rng)));
        if (!tree.exists(file)) {
            ++absent;
            continue;
        }
        std::string now = tree.read_file(file);
        ASSERT_TRUE(now == made || now == recorded) << "kill " << i << ": " << now.size() << " bytes";
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("absent", absent);
    // Nothing of killed creates is left beside the years.
    for (const auto& e : std::filesystem::directory_iterator(tree.path("drive_C/calendar")))
        EXPECT_TRUE(e.path().filename() == ".keep" || e.path().filename() == "YEAR1988.MAS") << e.path();
}

}  // namespace
}  // namespace cal
