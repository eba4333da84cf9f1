// The security file's logoff time-out on real nodes: a login whose minutes pass without a
// request ends, velna status shows it gone, a request on it is answered 08h, and a workstation
// that keeps its connection logs in again with its stored password, once, without its user
// seeing anything but the answer. Time passes by the superstation's own clock file.
#include <fstream>

#include "platform/link/velna_errors.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_login.h"
#include "velna/peer/peer_wire.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using namespace platform::velna_errors;
using test_util::count_of;
using test_util::has_line;

struct logoff : security_lan {
    // SERVER1's clock moved on by minutes (its offset file, as VN_CLOCK names it).
    void later_at_server(int minutes) {
        long long offset = 0;
        std::ifstream(net.clock("SERVER1")) >> offset;
        std::ofstream(net.clock("SERVER1"), std::ios::trunc) << offset + minutes * 60LL << "\n";
    }
    std::string server_status() { return run("SERVER1", "velna", {"status"}).out; }
};

TEST_F(logoff, ALapsedLoginIsRenewedOnceWithTheStoredPassword) {
    EXPECT_EQ(queue_file("WS1", "C:\\PUBLIC\\P.TXT"), executed);
    EXPECT_TRUE(has_line(server_status(), {"LOGIN    CLERK from WS1"})) << server_status();

    // Six minutes without a request: the login has ended, as velna status shows.
    later_at_server(6);
    EXPECT_FALSE(has_line(server_status(), {"LOGIN    CLERK from WS1"})) << server_status();
    // WS1 asks again on the connection it kept: refused 08h there, logged in again, answered.
    EXPECT_EQ(queue_file("WS1", "C:\\PUBLIC\\P.TXT"), executed);
    EXPECT_TRUE(has_line(server_status(), {"LOGIN    CLERK from WS1"})) << server_status();
    const std::string log = test_util::text_with([&] { return net.log("SERVER1"); }, {"renewed"});
    EXPECT_EQ(count_of(log, "login of CLERK from WS1 lapsed: 5 minutes without a request"), 1u) << log;
    EXPECT_EQ(count_of(log, "login of CLERK from WS1 renewed after it lapsed"), 1u) << log;
    // A request within the minutes keeps it: nothing more is said.
    later_at_server(3);
    EXPECT_EQ(queue_file("WS1", "C:\\PUBLIC\\P.TXT"), executed);
    EXPECT_EQ(count_of(net.log("SERVER1"), "lapsed:"), 1u) << net.log("SERVER1");
}

TEST_F(logoff, ARequestOnALapsedLoginIsAnsweredNotLoggedIn) {
    auto node = node_like("WS1", "CLERK", "PAY DAY");
    peer_connection c;
    ASSERT_EQ(c.open(*node, "SERVER1"), 0) << c.failure();
    peer_wire::operator_request q;
    q.op = platform::velna_wire::operator_op::queue;
    std::vector<std::uint8_t> answer;
    ASSERT_EQ(c.exchange(peer_wire::msg_operator, peer_wire::encode(q), answer), 0);
    EXPECT_EQ(peer_wire::answer_word(answer), 0);
    later_at_server(6);
    ASSERT_EQ(c.exchange(peer_wire::msg_operator, peer_wire::encode(q), answer), 0);
    EXPECT_EQ(peer_wire::answer_word(answer), err_not_logged_in);
    // Until it logs in again, which a lapsed connection may.
    ASSERT_EQ(c.exchange(peer_wire::msg_operator, peer_wire::encode(q), answer), 0);
    EXPECT_EQ(peer_wire::answer_word(answer), err_not_logged_in);
    ASSERT_EQ(log_in_at(*node, "SERVER1", c), 0);
    ASSERT_EQ(c.exchange(peer_wire::msg_operator, peer_wire::encode(q), answer), 0);
    EXPECT_EQ(peer_wire::answer_word(answer), 0);
}

}  // namespace
}  // namespace velna::testing
