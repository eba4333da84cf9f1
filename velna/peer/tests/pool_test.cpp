// The connections a node keeps to its peers: closed by the asking node once idle for its
// peer_idle_ms, whether or not another request comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using namespace std::chrono_literals;
using velna::test_util::tcp_end;
using velna::test_util::tcp_states;
using velna::test_util::tcp_table;
using velna::testing::lan;
using velna::testing::node_options;

// The asking ends of connections to port still open: established, or left half closed by the
// answering end.
long open_askers(std::uint16_t port) {
    auto states = tcp_states(port, tcp_end::remote, tcp_table());
    return std::count_if(states.begin(), states.end(), [](int s) {
        return s == velna::test_util::tcp_established || s == velna::test_util::tcp_close_wait;
    });
}

TEST(VelnaPool, AnIdleConnectionIsClosedByTheAskerAfterItsIdleTime) {
    lan net;
    node_options server, ws;
    server.superstation = true;
    server.peers = {"WS1"};
    ws.peers = {"SERVER1"};
    ws.node_extra = "peer_idle_ms = 300\n";
    net.start("SERVER1", server);
    net.start("WS1", ws);
    const std::uint16_t port = net.port("SERVER1");

    ASSERT_TRUE(velna::test_util::node_status(net.socket("WS1"), "SERVER1").ok) << net.log("WS1");
    EXPECT_EQ(open_askers(port), 1) << "the connection is kept for the next request";
    // No further request comes; SERVER1 would keep the connection for two minutes.
    EXPECT_TRUE(vn_test::eventually([&] { return open_askers(port) == 0; }, 5s)) << tcp_table();
    auto states = tcp_states(port, tcp_end::local, tcp_table());
    EXPECT_EQ(std::count(states.begin(), states.end(), velna::test_util::tcp_established), 0)
        << "SERVER1 saw its end";

    // The next request opens a new one.
    EXPECT_TRUE(velna::test_util::node_status(net.socket("WS1"), "SERVER1").ok) << net.log("WS1");
}

}  // namespace
