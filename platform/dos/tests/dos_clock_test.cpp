#include <gtest/gtest.h>

#include <chrono>

#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::clock_set_result;
using platform::dos_services;

// A fixed host clock: 2024-03-10 12:00:00 UTC (the tests run with TZ=UTC).
std::chrono::system_clock::time_point fixed_now() {
    return std::chrono::system_clock::from_time_t(1710072000);
}

TEST(dos_clock_service, date_and_time_set_through_the_offset_file) {
    platform::testing::temp_tree tree;
    auto cfg = tree.config();
    {
        dos_services dos(cfg, fixed_now);
        EXPECT_EQ(dos.clock().set_date(2025, 12, 31), clock_set_result::ok);
        EXPECT_EQ(dos.clock().set_time(23, 59, 30, 0), clock_set_result::ok);
        EXPECT_EQ(dos.clock().set_date(2025, 2, 29), clock_set_result::invalid);
    }
    EXPECT_TRUE(tree.exists("node.clock"));
    dos_services later(cfg, fixed_now);  // the node keeps its clock
    auto d = later.clock().date();
    auto t = later.clock().time();
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 30);
}

TEST(dos_clock_service, no_clock_setting_refuses_to_set) {
    platform::testing::temp_tree tree;
    auto cfg = tree.config();
    cfg.clock.clear();
    dos_services dos(cfg, fixed_now);
    EXPECT_EQ(dos.clock().set_date(2025, 1, 1), clock_set_result::refused);
    EXPECT_EQ(dos.clock().set_time(1, 2, 3, 4), clock_set_result::refused);
    EXPECT_EQ(dos.clock().date().year, 2024);
}

}  // namespace
