// A superstation's memory stays put however many logins it answers: each connection's state
// goes with it, and the threads that served them keep no growing share of the TLS library's.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "velna/peer/peer_client.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using test_util::resident_kib;

TEST_F(security_lan, TwentyThousandLoginsLeaveTheSuperstationsMemoryAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer resident memory is its quarantine, not the node's";
#endif
    constexpr int at_once = 4, logins = 20000;
    std::vector<std::unique_ptr<node_state>> nodes;
    for (int i = 0; i < at_once; ++i) nodes.push_back(node_like("WS1", "CLERK", "PAY DAY"));
    // Connections that each log in once and go, from several nodes like WS1 at once; how many
    // failed.
    auto log_in_many = [&](int each) {
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (auto& node : nodes)
            threads.emplace_back([&, n = node.get()] {
                for (int k = 0; k < each; ++k) {
                    peer_connection c;
                    if (c.open(*n, "SERVER1") || n->login_results.all()["SERVER1"].word) ++failed;
                }
            });
        for (auto& t : threads) t.join();
        return failed.load();
    };
    const pid_t server = net.pid("SERVER1");
    ASSERT_EQ(log_in_many(50), 0) << "the first logins set the node's threads up";
    const long before = resident_kib(server);
    ASSERT_EQ(log_in_many(logins / at_once), 0) << net.log("SERVER1");
    const long after = resident_kib(server);
    RecordProperty("resident_kib_before", static_cast<int>(before));
    RecordProperty("resident_kib_after", static_cast<int>(after));
    std::cout << logins << " logins: " << before << " KiB resident before, " << after
              << " KiB after\n";
    // A few hundred bytes a login would be several MiB.
    EXPECT_LT(after - before, 1024) << before << " KiB before, " << after << " KiB after";
}

}  // namespace
}  // namespace velna::testing
