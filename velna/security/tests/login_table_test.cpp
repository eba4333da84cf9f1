// Who is logged in: a login lasts until logoff_timeout minutes pass without a request (0 never,
// 255 at once), and a refused login ends the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "velna/security/login_table.h"

namespace {

using velna::login_table;
using namespace std::chrono_literals;

TEST(LoginTable, ALoginLastsUntilItsTimeoutPassesWithoutARequest) {
    const login_table::clock::time_point t0{};
    login_table five;
    five.request("WS1", "CLERK", 5, "09:00", t0);
    five.request("WS1", "CLERK", 5, "09:04", t0 + 4min);
    auto now = five.current(5, t0 + 8min);
    ASSERT_EQ(now.size(), 1u) << "four minutes since its last request";
    EXPECT_EQ(now[0].since, "09:00");
    EXPECT_EQ(now[0].last, "09:04");
    EXPECT_TRUE(five.current(5, t0 + 9min).empty()) << "five minutes without a request";
    five.request("WS1", "CLERK", 5, "09:20", t0 + 20min);
    EXPECT_EQ(five.current(5, t0 + 20min).at(0).since, "09:20") << "a new login";
    five.refused("WS1", "CLERK");
    EXPECT_TRUE(five.current(5, t0 + 20min).empty());

    login_table never, at_once;
    never.request("WS1", "CLERK", 0, "09:00", t0);
    EXPECT_EQ(never.current(0, t0 + 1000h).size(), 1u);
    at_once.request("WS1", "CLERK", 255, "09:00", t0);
    EXPECT_TRUE(at_once.current(255, t0).empty()) << "each request its own login";
}

// Users without a record log in under any name: the table sweeps out what lapsed without anyone
// asking for it, and keeps its bound when nothing lapses.
TEST(LoginTable, MadeUpNamesCannotGrowItWithoutEnd) {
    const login_table::clock::time_point t0{};
    login_table five;
    for (int i = 0; i < 1000; ++i) five.request("WS1", "U" + std::to_string(i), 5, "09:00", t0);
    five.request("WS1", "LATE", 5, "09:10", t0 + 10min);
    EXPECT_EQ(five.size(), 1u) << "the lapsed ones went as a new one came";

    login_table never;
    const std::size_t most = login_table::most_logins;
    for (std::size_t i = 0; i < most + 100; ++i)
        never.request("WS1", "U" + std::to_string(i), 0, "09:00", t0 + std::chrono::seconds(i));
    EXPECT_EQ(never.size(), most);
    auto kept = never.current(0, t0 + 1000h);
    EXPECT_TRUE(std::none_of(kept.begin(), kept.end(), [](const auto& e) { return e.user == "U0"; }))
        << "the one longest without a request went";
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const auto& e) { return e.user == "U" + std::to_string(most + 99); }));
}

}  // namespace
