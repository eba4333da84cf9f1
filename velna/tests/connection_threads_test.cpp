// The threads that serve connections: a finished one serves the next connection, connections
// at once each have their own, and beyond a few the idle ones end after a while.
#include "velna/connection_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "tests/support/eventually.h"

namespace {

using velna::connection_threads;

TEST(ConnectionThreads, AThreadThatIsDoneServesTheNextConnection) {
    std::set<std::thread::id> seen;
    connection_threads threads(4, std::chrono::minutes(1));
    for (int i = 0; i < 5; ++i) {
        threads.run([&] { seen.insert(std::this_thread::get_id()); });
        threads.wait_all();
    }
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(threads.threads(), 1u);
}

TEST(ConnectionThreads, ConnectionsAtOnceEachHaveAThreadAndOnlyAFewIdleOnesStay) {
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    connection_threads threads(2, std::chrono::milliseconds(20));
    for (int i = 0; i < 6; ++i)
        threads.run([&] {
            ++started;
            while (!release) std::this_thread::yield();
        });
    EXPECT_TRUE(vn_test::eventually([&] { return started == 6; }))
        << "none waits for another to end";
    EXPECT_EQ(threads.threads(), 6u);
    release = true;
    threads.wait_all();
    EXPECT_TRUE(vn_test::eventually([&] { return threads.threads() == 2u; }));
    // The kept ones take the next connections.
    started = 0;
    release = false;
    for (int i = 0; i < 2; ++i)
        threads.run([&] {
            ++started;
            while (!release) std::this_thread::yield();
        });
    EXPECT_TRUE(vn_test::eventually([&] { return started == 2; }));
    EXPECT_EQ(threads.threads(), 2u);
    release = true;
    threads.wait_all();
}

}  // namespace
