// The keepalive times of a peer socket: a silent link ends within its dead time, on a real
// socket as set.
#include "velna/peer/peer_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "velna/base/profile.h"

namespace {

int option(int fd, int level, int name) {
    int value = -1;
    socklen_t len = sizeof value;
    ::getsockopt(fd, level, name, &value, &len);
    return value;
}

// The kernel ends a silent link at the first probe past the user timeout: the first probe
// must go out by then, and the probes alone end it in about the same time.
TEST(PeerSocket, EveryDeadTimeIsKeptByItsProbes) {
    for (int dead = velna::peer_dead_after_min_s; dead <= velna::peer_dead_after_max_s; ++dead) {
        auto t = velna::keepalive_for(dead);
        ASSERT_GE(t.idle_s, 1) << dead;
        ASSERT_GE(t.interval_s, 1) << dead;
        EXPECT_EQ(t.user_timeout_ms, dead * 1000) << dead;
        EXPECT_LE(t.idle_s + t.interval_s, dead) << dead;
        EXPECT_LE(t.idle_s + t.count * t.interval_s, std::max(dead, 4)) << dead;
    }
    auto usual = velna::keepalive_for(30);
    EXPECT_EQ(usual.idle_s, 15);
    EXPECT_EQ(usual.interval_s, 5);
    EXPECT_EQ(usual.count, 3);
}

TEST(PeerSocket, TheTimesAreSetOnTheSocket) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(velna::set_peer_socket(fd, 30), "");
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_EQ(option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 15);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPINTVL), 5);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 30000);
    ::close(fd);
    // What cannot be set is said, not ignored.
    EXPECT_NE(velna::set_peer_socket(fd, 30), "");
}

}  // namespace
