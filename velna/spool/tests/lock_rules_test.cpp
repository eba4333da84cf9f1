// The lock rules the engine states with VN_HOLDS and VN_FREE_OF stop a checked build at once
// when they are broken, naming the rule.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "velna/spool/checked_mutex.h"

namespace velna::spool {
namespace {

#if defined(VN_LOCK_CHECKS) && VN_LOCK_CHECKS
constexpr bool checked = true;
#else
constexpr bool checked = false;
#endif

TEST(lock_rules, AMutexKnowsWhetherThisThreadHoldsIt) {
    checked_mutex mu;
    EXPECT_FALSE(mu.held());
    std::unique_lock lk(mu);
    EXPECT_TRUE(mu.held());
    bool elsewhere = true;
    std::thread([&] { elsewhere = mu.held(); }).join();
    EXPECT_FALSE(elsewhere) << "held by another thread is not held here";
    lk.unlock();
    EXPECT_FALSE(mu.held());
}

TEST(lock_rules, ABrokenRuleStopsACheckedBuild) {
    if (!checked) GTEST_SKIP() << "lock checks are off in this build (VN_LOCK_CHECKS)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    checked_mutex mu;
    EXPECT_DEATH(VN_HOLDS(mu), "lock rule broken: mu is held");
    std::lock_guard g(mu);
    EXPECT_DEATH(VN_FREE_OF(mu), "lock rule broken: mu is not held");
    VN_HOLDS(mu);
}

}  // namespace
}  // namespace velna::spool
