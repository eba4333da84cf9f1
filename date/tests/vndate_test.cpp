// VNDATE: its command tail, and every row of its message table through real nodes.
#include "date/vndate.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/dos/clock.h"
#include "platform/dos/testing/test_clocks.h"
#include "velna/testing/lan.h"

namespace {

using velna::testing::env_changes;
using velna::testing::lan;
using velna::testing::node_options;

// The expected outputs have no '$' at the end: print_string stops before the one in the stored
// text.
const std::string usage = "\r\n VNDATE  NODE-ID\r\n      WHERE: NODE-ID IS NODE TO GET DATE/TIME FROM\r\n";
const std::string not_loaded = "\r\n VELNA IS NOT LOADED\r\n";
const std::string not_set = "\r\n YOUR TIME AND DATE COULD NOT BE SET\r\n";
const std::string not_super = "\r\n YOU MUST GET TIME AND DATE FROM A SUPERSTATION\r\n";
const std::string have_set = "\r\n YOUR TIME AND DATE HAVE BEEN SET\r\n";

// Covers the limits of the field: an empty tail, a lone blank, exactly 15 characters, and a 16th
// that is a blank (padding) or a letter (too long). Only the tail without a single character
// counts as empty.
TEST(VndateTail, NodeFieldFromTheCommandTail) {
    const struct {
        std::string tail;
        bool empty, too_long;
        std::string field;  // the 15 characters
    } cases[] = {
        {"", true, false, "               "},
        {" server1", false, false, "SERVER1        "},
        {"  server1", false, false, " SERVER1       "},  // the second blank stays
        {" a{|}~`z", false, false, "A[\\]^`Z        "},   // every byte from 61h up is lowered by 20h
        {" ", false, false, "               "},
        {" ABCDEFGHIJKLMNO", false, false, "ABCDEFGHIJKLMNO"},
        {" ABCDEFGHIJKLMNO   ", false, false, "ABCDEFGHIJKLMNO"},  // blanks past the field: padding
        {" ABCDEFGHIJKLMNOP", false, true, "ABCDEFGHIJKLMNO"},
    };
    for (const auto& c : cases) {
        // parse_tail changes its argument in place, so it works on a copy and the failure messages
        // show the tail as written in the table.
        std::string tail = c.tail;
        auto f = vndate::parse_tail(tail);
        EXPECT_EQ(f.empty_tail, c.empty) << c.tail;
        EXPECT_EQ(f.too_long, c.too_long) << c.tail;
        EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.begin() + 15), c.field) << c.tail;
        EXPECT_EQ(f.bytes[15], 0) << c.tail;
    }
    // Each argument gets a blank of its own in front, so one that already starts with a blank
    // yields two.
    const char* argv[] = {"vndate", " server1", "x"};
    EXPECT_EQ(vndate::command_tail(3, argv), "  server1 x");
    // With the program name alone there is nothing to join, and the empty tail is what later
    // brings up the usage text.
    EXPECT_EQ(vndate::command_tail(1, argv), "");
}

// The superstation's clock: 15 March 1988 10:20:30, or a day of today's years.
using server_clock = platform::testing::test_clock;
const server_clock server_clocks[] = {{"At1988", 1988, 574424430}, {"At2027", 2027, 1799058030}};

// SERVER1 a superstation whose clock stands at one of server_clocks, WS1 a workstation asking it.
struct VndateRun : ::testing::TestWithParam<server_clock> {
    lan net;

    // The superstation's clock at this moment of UTC, as an offset from now.
    void set_server_clock(std::time_t at) {
        net.dir().write("SERVER1.clock", std::to_string(at - std::time(nullptr)) + "\n");
    }

    void SetUp() override {
        set_server_clock(GetParam().at);
        node_options s;
        s.superstation = true;
        s.peers = {"WS1"};
        net.start("SERVER1", s);
        net.start("STRANGER", stranger());
        // Takes connections and never greets: a peer that stays silent.
        silent_fd = listen_on(net.port("SILENT"));
        node_options w;
        w.peers = {"SERVER1", "WS2", "QUIET", "SILENT", "STRANGER"};
        w.node_extra = "peer_timeout_ms = 300";
        net.start("WS1", w);
        node_options w2;
        w2.peers = {"WS1"};
        net.start("WS2", w2);
    }

    void TearDown() override {
        if (silent_fd >= 0) ::close(silent_fd);
    }

    // A superstation of another LAN: its key is not this LAN's.
    node_options stranger() {
        // velnad writes the second key file itself. The file must be there before the node that
        // names it in key_file is started.
        auto r = velna::testing::run_program({velna::testing::bin_path("velnad"), "--new-key", net.dir().path("other.key")});
        EXPECT_EQ(r.status, 0) << r.err;
        node_options o;
        o.superstation = true;
        o.peers = {"WS1"};
        o.key_file = "other.key";
        o.trust = velna::testing::proof::shared_key;
        return o;
    }

    // Nothing ever accepts on this socket: the kernel completes up to the backlog of connections
    // by itself, so a caller connects and then hears nothing. The descriptor is returned even
    // after a failed bind or listen, and TearDown closes it.
    static int listen_on(std::uint16_t port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
            ADD_FAILURE() << "cannot listen on port " << port;
        }
        return fd;
    }

    // -1 means no listener is open, which TearDown tests before it closes.
    int silent_fd = -1;

    // Runs the built program as a child process on WS1. The default settings go in front of the
    // row's own, so a row can name the same variable again: the one that unsets VN_CLOCK counts on
    // the later entry winning.
    velna::testing::run_result vndate(std::vector<std::string> args, env_changes env = {}) {
        args.insert(args.begin(), velna::testing::bin_path("vndate"));
        env.insert(env.begin(), {{"VELNA_SOCKET", net.socket("WS1")}, {"VN_CLOCK", net.clock("WS1")}});
        return velna::testing::run_program(args, env);
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, VndateRun, ::testing::ValuesIn(server_clocks),
                         platform::testing::clock_name);

// The message is the system's; standard error says which of its causes it was.
TEST_P(VndateRun, EveryFailureHasItsMessageAndStatus) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        env_changes env;
        const std::string& text;
        std::string cause;  // in the line on standard error; empty: no such line
    } cases[] = {
        {"no argument", {}, {}, usage, ""},
        {"VELNA not loaded", {"server1"}, {{"VELNA_SOCKET", net.dir().path("none.sock")}}, not_loaded,
         "no velnad answers at " + net.dir().path("none.sock") + " (from VELNA_SOCKET)"},
        {"unknown node", {"nobody"}, {}, not_set, "node NOBODY is not on this LAN"},
        {"node ID with a leading blank", {" server1"}, {}, not_set, "is not on this LAN"},
        {"node ID too long", {"server1xxxxxxxxxx"}, {}, not_set, "at most 15 characters"},
        {"node that is down", {"quiet"}, {}, not_set, "node QUIET gave no answer"},
        {"node that stays silent", {"silent"}, {}, not_set, "node SILENT gave no answer"},
        {"node of another LAN key", {"stranger"}, {}, not_set, "the key refused"},
        {"node that is no superstation", {"ws2"}, {}, not_super, ""},
        {"clock that refuses to be set", {"server1"}, {{"VN_CLOCK", std::nullopt}}, not_set, "VN_CLOCK is unset"},
    };
    for (const auto& c : cases) {
        auto r = vndate(c.args, c.env);
        EXPECT_EQ(r.out, c.text) << c.what;
        EXPECT_EQ(r.status, 255) << c.what;
        if (c.cause.empty()) {
            EXPECT_EQ(r.err, "") << c.what;
        } else {
            EXPECT_EQ(r.err.rfind("vndate: ", 0), 0u) << c.what << ": " << r.err;
            EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.what << ": " << r.err;
        }
        EXPECT_FALSE(std::filesystem::exists(net.clock("WS1"))) << c.what << ": the clock was changed";
    }
}

// WS1's clock then reads what SERVER1's reads, within the seconds the run took.
void expect_same_clock(const std::string& ws_clock, const std::string& server_clock_file, int year) {
    platform::dos_clock ws(ws_clock), server(server_clock_file);
    platform::dos_date wd, sd;
    platform::dos_time wt, st;
    ws.now(wd, wt);
    server.now(sd, st);
    EXPECT_EQ(wd.year, year);
    auto seconds = [](const platform::dos_date& d, const platform::dos_time& t) {
        return ((d.day * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
    };
    EXPECT_EQ(wd.month, sd.month);
    EXPECT_LE(std::abs(seconds(wd, wt) - seconds(sd, st)), 2);
}

TEST_P(VndateRun, SuccessSetsTheClockToTheSuperstations) {
    auto r = vndate({"server1"});
    EXPECT_EQ(r.out, have_set);
    EXPECT_EQ(r.status, 0);
    expect_same_clock(net.clock("WS1"), net.clock("SERVER1"),
                      GetParam().year);  // year byte 8, or 47
}

// A superstation at the edges of DOS's dates: up to the last days of 2107 the clock is taken; a
// year DOS cannot hold leaves it as it was. The nodes start at the 2027 clock.
struct VndateEdges : VndateRun {};
INSTANTIATE_TEST_SUITE_P(From2027, VndateEdges, ::testing::Values(server_clocks[1]),
                         platform::testing::clock_name);

TEST_P(VndateEdges, SuperstationClocksAtTheEdges) {
    const struct {
        std::time_t at;
        int year;
        bool taken;
    } edges[] = {
        {951825600, 2000, true},    // 29 February 2000, 12:00
        {2147483648, 2038, true},   // 19 January 2038, 03:14:08, a second past 32 bits
        {4107578400, 2100, true},   // 1 March 2100, 10:00
        {4354819080, 2107, true},   // 31 December 2107, 23:58
        {4354855200, 2108, false},  // 1 January 2108, 10:00
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.year);
        std::filesystem::remove(net.clock("WS1"));
        set_server_clock(e.at);
        auto r = vndate({"server1"});
        EXPECT_EQ(r.out, e.taken ? have_set : not_set);
        EXPECT_EQ(r.status, e.taken ? 0 : 255);
        if (e.taken) {
            expect_same_clock(net.clock("WS1"), net.clock("SERVER1"), e.year);
        } else {
            EXPECT_NE(r.err.find("2108-01-01 10:00"), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(net.clock("WS1")));
        }
    }
}

}  // namespace
