// vnspool at WS1 in a real terminal, across two real nodes: WS1 (user ALICE) mounts LPT1 at
// SERVER1, whose LPT1 prints into a file, and whose printer can be held until a gate opens.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "spool/tests/spool_clocks.h"
#include "tests/e2e/tmux_pane.h"
#include "velna/testing/lan.h"
#include "tests/support/eventually.h"

namespace {

using namespace vn_e2e;

// Every test here runs with both nodes' clocks at each of spool_clocks.
struct VnspoolInTmux : ::testing::TestWithParam<spool::testing::spool_clock> {
    velna::testing::lan net;
    velna::testing::node_options server, ws;
    int prints = 0;

    void SetUp() override {
        if (bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        std::filesystem::create_directories(net.dir().path("server1-c"));
        velna::testing::printing_pair(server, ws, "file:lpt1.out", "server1-spool");
        ws.user = "ALICE";
    }
    // printer: the sink of SERVER1's LPT1.
    void start(const std::string& printer) {
        for (const char* id : {"SERVER1", "WS1"})
            net.dir().write(std::string(id) + ".clock",
                            std::to_string(GetParam().at - std::time(nullptr)) + "\n");
        server.tables = "[printers]\nLPT1 = \"" + printer + "\"\n[shares]\nC = \"server1-c\"\n";
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }
    void start_with_file_printer() { start("file:" + out()); }
    // Prints nothing until the gate file exists, so that jobs stay queued.
    void start_with_held_printer() {
        start("command:while [ ! -e '" + net.dir().path("gate") +
              "' ]; do sleep 0.01; done; cat >> '" + out() + "'");
    }
    void open_gate() { net.dir().write("gate", ""); }
    std::string out() const { return net.dir().path("lpt1.out"); }

    tmux_pane::environment env(std::vector<std::pair<std::string, std::string>> more = {}) {
        tmux_pane::environment e{{"TERM", "screen"},
                                 {"VELNA_SOCKET", net.socket("WS1")},
                                 {"VN_CLOCK", net.dir().path("WS1.clock")},
                                 {"VN_LPT1", "file:" + net.dir().path("WS1-local.out")}};
        e.insert(e.end(), more.begin(), more.end());
        return e;
    }
    tmux_pane::environment env_at(const std::string& node) {
        return {{"TERM", "screen"},
                {"VELNA_SOCKET", net.socket(node)},
                {"VN_CLOCK", net.dir().path(node + ".clock")},
                {"VN_LPT1", "file:" + net.dir().path(node + "-local.out")}};
    }
    velna::testing::run_result tool(const std::string& name, std::vector<std::string> args,
                                    const std::string& node = "WS1") {
        args.insert(args.begin(), bin_dir() + "/" + name);
        return velna::testing::run_program(args, {{"VELNA_SOCKET", net.socket(node)},
                                                  {"VN_CLOCK", net.dir().path(node + ".clock")}});
    }
    // Bytes printed on a node's LPT1 as any program prints them.
    void print(const std::string& bytes, const std::string& node = "WS1") {
        std::string name = net.dir().path("print-" + std::to_string(prints++) + ".txt");
        net.dir().write(std::filesystem::path(name).filename().string(), bytes);
        auto r = tool("velna", {"print", name, "LPT1"}, node);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // One spool file of a node's user: initiated with a name, printed, terminated.
    void spool_file(const std::string& name, const std::string& bytes,
                    const std::string& node = "WS1") {
        ASSERT_EQ(tool("vnspool", {"LPT1,I," + name}, node).out, "Your request has been executed");
        print(bytes, node);
        ASSERT_EQ(tool("vnspool", {"LPT1,T"}, node).out, "Your request has been executed");
    }
    std::string printed_now() const {
        return std::filesystem::exists(out()) ? net.dir().read("lpt1.out") : "";
    }
    std::string printed_at_least(std::size_t n) const {
        std::string s;
        vn_test::eventually([&] { return (s = printed_now()).size() >= n; });
        return s;
    }
    // The pane's row r (0 to 24).
    static std::string row(const tmux_pane& pane, int r) {
        std::string text = pane.capture();
        std::size_t at = 0;
        for (int i = 0; i < r && at != std::string::npos; ++i) {
            at = text.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        if (at == std::string::npos) return "";
        return text.substr(at, text.find('\n', at) - at);
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, VnspoolInTmux, ::testing::ValuesIn(spool::testing::spool_clocks),
                         spool::testing::clock_name);

TEST_P(VnspoolInTmux, MenuInitiateAndTerminateThenQuit) {
    start_with_file_printer();
    tmux_pane pane({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    EXPECT_NE(row(pane, 4).find("VELNA Print Spool Maintenance Program"), std::string::npos)
        << pane.capture();
    EXPECT_EQ(row(pane, 0).substr(67, 11), "Jan 5, " + std::to_string(GetParam().year))
        << pane.capture();
    EXPECT_EQ(row(pane, 7).substr(24), "F1 = Initiate Print Spooler");
    EXPECT_EQ(row(pane, 24).substr(0, 31), "F1=INIT F2=TERM F3=HELP F4=QUIT");

    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("Print Spool Initiate Function")) << pane.capture();
    pane.send_text("report.prn");
    pane.send_keys({"F6"});
    ASSERT_TRUE(pane.wait_for("Your request has been executed")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();

    print("hello\r\n");
    pane.send_keys({"F2"});
    ASSERT_TRUE(pane.wait_for("Print Spool Terminate Function")) << pane.capture();
    pane.send_keys({"F6"});
    ASSERT_TRUE(pane.wait_for("Your request has been executed")) << pane.capture();
    EXPECT_NE(printed_at_least(8).find("hello\r\n\f"), std::string::npos);
    auto r = tool("vnspool", {"LPT1,R"});
    EXPECT_NE(r.out.find("REPORT  .PRN"), std::string::npos) << r.out;

    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();

    tmux_pane again({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(again.wait_for("Please Enter Selection")) << again.capture();
    again.send_keys({"F1"});
    ASSERT_TRUE(again.wait_for("Print Spool Initiate Function")) << again.capture();
    again.send_keys({"F4"});
    EXPECT_EQ(again.wait_exit(), 1) << again.capture();
}

TEST_P(VnspoolInTmux, TheTemplateTextGoesBeforeAPrintWithoutInitiate) {
    start_with_file_printer();
    tmux_pane pane({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F10"});
    ASSERT_TRUE(pane.wait_for("Set VOVA Initiate Template")) << pane.capture();
    pane.send_keys({"Up"});  // one device: from the file name to the text
    pane.send_text("ACME");
    pane.send_keys({"F6"});
    ASSERT_TRUE(pane.wait_for("Your request has been executed")) << pane.capture();
    print("data");
    std::string printed = printed_at_least(8);
    auto acme = printed.find("ACME");
    ASSERT_NE(acme, std::string::npos) << printed;
    EXPECT_LT(acme, printed.find("data")) << printed;
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0);
}

TEST_P(VnspoolInTmux, AbortWithNothingPrintingShowsVelnasError) {
    start_with_file_printer();
    tmux_pane pane({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F9"});
    ASSERT_TRUE(pane.wait_for("Abort Printing Function")) << pane.capture();
    EXPECT_EQ(row(pane, 6).substr(5, 6), "Device");
    EXPECT_EQ(row(pane, 6).substr(16, 4), "LPT1");
    pane.send_keys({"F6"});
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    ASSERT_TRUE(pane.wait_until([](const std::string&) { return true; }));
    std::string message = row(pane, 23);
    EXPECT_EQ(message.find("Your request has been executed"), std::string::npos) << pane.capture();
    EXPECT_NE(message.find_first_not_of(' '), std::string::npos) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0);
}

TEST_P(VnspoolInTmux, RequeueAJobWhileThePrinterIsHeld) {
    start_with_held_printer();
    for (const char* name : {"first", "second", "third", "fourth"}) {
        auto r = tool("vnspool", {std::string("LPT1,I,") + name + ".prn"});
        ASSERT_EQ(r.out, "Your request has been executed") << name;
        print(std::string(name) + "|");
        r = tool("vnspool", {"LPT1,T"});
        ASSERT_EQ(r.out, "Your request has been executed") << name;
    }
    tmux_pane pane({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F6"});
    ASSERT_TRUE(pane.wait_for("Interactive Queue Change Function")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("SECOND  .PRN")) << pane.capture();
    // The three waiting jobs, in queue order, behind whatever the printer holds.
    std::string screen = pane.capture();
    auto second = screen.find("SECOND  .PRN"), third = screen.find("THIRD   .PRN"),
         fourth = screen.find("FOURTH  .PRN");
    ASSERT_LT(second, third);
    ASSERT_LT(third, fourth) << screen;
    int second_row = -1;
    for (int r = 8; r < 20; ++r)
        if (row(pane, r).starts_with("SECOND  .PRN")) second_row = r;
    ASSERT_GE(second_row, 8) << screen;
    for (int r = 8; r < second_row; ++r) pane.send_keys({"Down"});
    pane.send_keys({"Down", "F1"});  // the third job
    ASSERT_TRUE(pane.wait_for("'THIRD   .PRN' will be queued")) << pane.capture();
    pane.send_text("1");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("'THIRD   .PRN' has been queued. Queue location is 1"))
        << pane.capture();
    ASSERT_TRUE(pane.wait_until([](const std::string& s) {
        return s.find("THIRD") < s.find("SECOND");
    })) << pane.capture();

    // F2 removes the job selected now, the first of the list.
    std::string top = row(pane, 8).substr(0, 12);
    pane.send_keys({"F2"});
    ASSERT_TRUE(pane.wait_for("'" + top + "' has been removed from print queue")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 1) << pane.capture();

    open_gate();
    std::string printed;
    vn_test::eventually([&] { return (printed = printed_now()).find("fourth|") != std::string::npos; });
    auto t = printed.find("third|"), s = printed.find("second|"), f = printed.find("fourth|");
    ASSERT_NE(f, std::string::npos) << printed;
    if (top.starts_with("THIRD")) {
        EXPECT_EQ(t, std::string::npos) << printed;
        EXPECT_LT(s, f) << printed;
    } else {
        EXPECT_LT(t, s) << printed;
    }
}

TEST_P(VnspoolInTmux, ASmallTerminalGetsTheNoticeAndF4Ends) {
    start_with_file_printer();
    tmux_pane pane({bin_dir() + "/vnspool"}, env(), 80, 24);
    ASSERT_TRUE(pane.wait_for("or press F4 to end")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_TRUE(pane.wait_exit().has_value()) << pane.capture();
}

TEST_P(VnspoolInTmux, NoColourDrawsInMonochrome) {
    start_with_file_printer();
    tmux_pane pane({bin_dir() + "/vnspool"}, env({{"NO_COLOR", "1"}}));
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    std::string styled = pane.capture(true);
    // No colour at all; the title stands out in reverse video.
    EXPECT_FALSE(std::regex_search(styled, std::regex("\x1b\\[([0-9]+;)*[34][0-7](;[0-9]+)*m")))
        << styled;
    auto title = styled.find("VELNA Print Spool Maintenance Program");
    ASSERT_NE(title, std::string::npos);
    EXPECT_NE(styled.rfind("\x1b[7m", title), std::string::npos) << styled;
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0);
}

TEST_P(VnspoolInTmux, NonSpooledFilesFromTheShares) {
    start_with_file_printer();
    net.dir().write("server1-c/NOTES.TXT", "shared notes");
    net.dir().write("secret.txt", "outside every share");
    tmux_pane pane({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F7"});
    ASSERT_TRUE(pane.wait_for("Non-spooled File Queue Function")) << pane.capture();
    EXPECT_EQ(row(pane, 6).substr(42, 12), "NODE SERVER1");
    EXPECT_EQ(row(pane, 8).substr(5), "Shared Drives C");
    pane.send_text("C:\\notes.txt");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("Your request has been executed")) << pane.capture();
    EXPECT_EQ(row(pane, 10), "     Path") << "the field is empty again\n" << pane.capture();
    EXPECT_EQ(printed_at_least(13), "shared notes\f");

    pane.send_text("C:\\NONE.TXT");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("FILE NOT FOUND ERROR")) << pane.capture();
    for (int i = 0; i < 11; ++i) pane.send_keys({"BSpace"});
    pane.send_text("C:\\..\\secret.txt");
    // The typed path stands, and the last message went with the first key.
    ASSERT_TRUE(pane.wait_until([](const std::string& s) {
        return s.find("C:\\..\\secret.txt") != std::string::npos &&
               s.find("FILE NOT FOUND") == std::string::npos;
    })) << pane.capture();
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&](const std::string&) {
        return row(pane, 23).find_first_not_of(' ') != std::string::npos;
    })) << pane.capture();
    EXPECT_EQ(row(pane, 23).find("Your request has been executed"), std::string::npos)
        << pane.capture();
    pane.send_keys({"F6"});
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0);
    EXPECT_EQ(printed_now(), "shared notes\f") << "nothing from outside the shares";
}

TEST_P(VnspoolInTmux, PrintAgainFromABlockThenDeleteTheUsersFile) {
    start_with_file_printer();
    std::string data;
    for (int i = 0; i < 1500; ++i) data += static_cast<char>('A' + i % 26);
    spool_file("again.prn", data);
    ASSERT_EQ(printed_at_least(data.size() + 1), data + "\f");
    std::filesystem::remove(out());

    tmux_pane pane({bin_dir() + "/vnspool"}, env());
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F8"});
    ASSERT_TRUE(pane.wait_for("Spooled Files for ALICE    at NODE SERVER1")) << pane.capture();
    EXPECT_EQ(row(pane, 6).substr(0, 39), "   File      Created  Printed Retention");
    EXPECT_TRUE(row(pane, 8).starts_with("AGAIN   .PRN  05 Jan")) << pane.capture();

    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("Specify the starting block number")) << pane.capture();
    pane.send_keys({"Enter"});
    ASSERT_TRUE(
        pane.wait_for("'AGAIN   .PRN' has been queued for printing. Starting block number is 0"))
        << pane.capture();
    ASSERT_EQ(printed_at_least(data.size() + 1), data + "\f");
    std::filesystem::remove(out());

    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("Specify the starting block number")) << pane.capture();
    pane.send_text("2");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("Starting block number is 2")) << pane.capture();
    EXPECT_EQ(printed_at_least(data.size() - 1024 + 1), data.substr(1024) + "\f");

    pane.send_keys({"F2"});
    ASSERT_TRUE(pane.wait_for("'AGAIN   .PRN' has been deleted")) << pane.capture();
    EXPECT_EQ(row(pane, 8).find_first_not_of(' '), std::string::npos) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 1);
    EXPECT_NE(tool("vnspool", {"LPT1,R"}).out.find("*** NO SPOOLED FILE ***"), std::string::npos);
}

TEST_P(VnspoolInTmux, TheOperatorAtTheSuperstationSeesEveryUsersFiles) {
    start_with_file_printer();
    spool_file("alice.prn", "from alice");
    spool_file("oper.prn", "from the operator", "SERVER1");
    tmux_pane pane({bin_dir() + "/vnspool"}, env_at("SERVER1"));
    ASSERT_TRUE(pane.wait_for("Please Enter Selection")) << pane.capture();
    pane.send_keys({"F8"});
    ASSERT_TRUE(pane.wait_for("Spooled Files for OPERATOR at NODE SERVER1")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("OPER    .PRN")) << pane.capture();
    EXPECT_EQ(pane.capture().find("ALICE   .PRN"), std::string::npos) << pane.capture();

    pane.send_keys({"F7"});
    ASSERT_TRUE(pane.wait_for("F7=USER")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("ALICE   .PRN")) << pane.capture();
    EXPECT_NE(pane.capture().find(" ALICE"), std::string::npos);
    EXPECT_NE(row(pane, 4).find("Spooled Files at NODE SERVER1"), std::string::npos)
        << pane.capture();
    // Select Alice's file and delete it as hers.
    int alice = -1;
    for (int r = 8; r < 20; ++r)
        if (row(pane, r).starts_with("ALICE   .PRN")) alice = r;
    ASSERT_GE(alice, 8) << pane.capture();
    for (int r = 8; r < alice; ++r) pane.send_keys({"Down"});
    pane.send_keys({"F2"});
    ASSERT_TRUE(pane.wait_for("'ALICE   .PRN' has been deleted")) << pane.capture();
    ASSERT_TRUE(pane.wait_until([&](const std::string&) {
        for (int r = 8; r < 20; ++r)
            if (row(pane, r).starts_with("ALICE")) return false;
        return true;
    })) << pane.capture();
    EXPECT_NE(tool("vnspool", {"LPT1,R"}).out.find("*** NO SPOOLED FILE ***"), std::string::npos);

    pane.send_keys({"F7"});
    ASSERT_TRUE(pane.wait_for("F7=ALL")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("Spooled Files for OPERATOR at NODE SERVER1")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 1);
}

}  // namespace
