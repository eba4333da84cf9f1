// The full-screen programs in a real terminal that is treated badly: resized without pause from
// 1 x 1 to 200 x 80, hung up, stopped and resumed, not a terminal at all. They never crash
// or spin, end with their files closed and give the terminal back as they found it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "tests/e2e/program_under_test.h"

namespace vn_e2e {
namespace {

class terminal_abuse : public ::testing::TestWithParam<program_under_test> {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        if (bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
    }
    std::vector<std::string> argv() const {
        std::vector<std::string> a = {bin_dir() + "/" + GetParam().name};
        a.insert(a.end(), GetParam().args.begin(), GetParam().args.end());
        return a;
    }
    // The program under a shell that says how it ended and then keeps the pane, so the
    // terminal it left can still be looked at.
    std::vector<std::string> kept(const std::vector<std::string>& program) const {
        std::vector<std::string> a = {"sh", "-c", "\"$@\"; echo \"ended with $?.\"; exec sleep 600", "sh"};
        a.insert(a.end(), program.begin(), program.end());
        return a;
    }
    static std::optional<int> ended_with(const tmux_pane& pane) {
        std::string text;
        if (!pane.wait_until([&](const std::string& s) { return (text = s).find("ended with ") != std::string::npos; }))
            return std::nullopt;
        return std::stoi(text.substr(text.find("ended with ") + 11));
    }
    // What it costs to sit at rest for a while: well under a tenth of that time unless it spins.
    static long ticks_at_rest(int pid) {
        long before = cpu_ticks(pid);
        std::this_thread::sleep_for(1s);  // the interval measured, not a wait for anything
        return cpu_ticks(pid) - before;
    }
    static void expect_terminal_given_back(const tmux_pane& pane) {
        EXPECT_EQ(pane.format("#{alternate_on}"), "0") << "still on the alternate screen";
        EXPECT_EQ(pane.format("#{cursor_flag}"), "1") << "the cursor stays hidden";
    }
    program_tree files{GetParam()};
};

TEST_P(terminal_abuse, a_resize_storm_leaves_it_drawn_answering_and_at_rest) {
    tmux_pane pane(kept(argv()), files.environment());
    ASSERT_TRUE(pane.wait_for(GetParam().up_text)) << pane.capture();
    const int pid = pane.pid_of(GetParam().name);
    ASSERT_GT(pid, 0);
    const std::pair<int, int> sizes[] = {{1, 1}, {200, 80}, {2, 1}, {80, 24}, {79, 25}, {1, 80},
                                         {200, 1}, {120, 40}, {3, 3}, {81, 26}, {200, 80}, {1, 1}};
    for (int round = 0; round < 5; ++round)
        for (auto [cols, rows] : sizes) pane.resize(cols, rows);
    pane.resize(40, 12);
    ASSERT_TRUE(pane.wait_for("80")) << "the too-small notice says the size needed\n" << pane.capture();
    pane.resize(80, 25);
    ASSERT_TRUE(pane.wait_for(GetParam().up_text)) << pane.capture();
    EXPECT_LT(ticks_at_rest(pid), sysconf(_SC_CLK_TCK) / 10) << "spins at rest";
    pane.send_keys({GetParam().quit_key});
    EXPECT_TRUE(ended_with(pane).has_value()) << pane.capture();
    expect_terminal_given_back(pane);
}

TEST_P(terminal_abuse, a_hang_up_ends_it_with_its_files_closed) {
    tmux_pane pane(kept(argv()), files.environment());
    ASSERT_TRUE(pane.wait_for(GetParam().up_text)) << pane.capture();
    for (const auto& step : GetParam().open_a_file) {
        if (step.starts_with("text:"))
            pane.send_text(step.substr(5));
        else
            pane.send_keys({step});
    }
    platform::dos_services other(files.config);
    std::string held;
    if (!GetParam().held_file.empty()) {
        ASSERT_TRUE(pane.wait_for(GetParam().file_open_text)) << pane.capture();
        platform::find_state found;
        ASSERT_EQ(other.find_first(GetParam().held_file, platform::dos_attr::hidden, found), 0);
        held = GetParam().held_file.substr(0, GetParam().held_file.rfind('\\') + 1) + found.current().name;
        ASSERT_EQ(other.open(held, 2), -platform::dos_error::sharing_violation) << "held while it runs";
    }

    const int pid = pane.pid_of(GetParam().name);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    auto status = ended_with(pane);
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up\n" << pane.capture();
    EXPECT_LT(*status, 128) << "killed by the signal instead of ending";
    expect_terminal_given_back(pane);
    if (held.empty()) return;
    int h = other.open(held, 2);
    EXPECT_GE(h, 0) << "still held after the end";
    EXPECT_GE(other.seek(h, 0, 2), 34) << "the file is whole";
    other.close(h);
}

TEST_P(terminal_abuse, input_that_is_no_terminal_is_refused_at_once) {
    std::vector<std::string> program = {"sh", "-c", "exec \"$@\" < /dev/null", "sh"};
    for (const auto& arg : argv()) program.push_back(arg);
    tmux_pane pane(kept(program), files.environment());
    auto status = ended_with(pane);
    ASSERT_TRUE(status.has_value()) << pane.capture();
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(pane.wait_for("must be a terminal")) << "says why\n" << pane.capture();
    expect_terminal_given_back(pane);
}

// Ctrl-Z is a key, as on the PC; the shell's job control stops and resumes it by signal.
TEST_P(terminal_abuse, stopped_and_resumed_the_screen_comes_back) {
    tmux_pane pane({"bash", "--norc", "--noprofile", "-i"}, files.environment());
    ASSERT_TRUE(pane.wait_for("bash")) << pane.capture();
    std::string line;
    for (const auto& a : argv()) line += a + " ";
    pane.send_text(line);
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for(GetParam().up_text)) << pane.capture();
    const int pid = pane.pid_of(GetParam().name);
    ASSERT_GT(pid, 0);

    pane.send_keys({"C-z"});
    // The terminal library lets a stop that comes in the middle of a screen update go by, as
    // a busy program may; the job control of a shell asks again.
    bool stopped = false;
    for (int ask = 0; ask < 5 && !stopped; ++ask) {
        ASSERT_EQ(kill(pid, SIGTSTP), 0);
        stopped = pane.wait_for("Stopped", 1s);
    }
    ASSERT_TRUE(stopped) << pane.capture();
    EXPECT_EQ(pane.format("#{alternate_on}"), "0") << "the shell gets its own screen back";
    EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
    pane.send_text("fg");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&](const std::string& s) {
        return s.find(GetParam().up_text) != std::string::npos && s.find("Stopped") == std::string::npos;
    })) << pane.capture();
    // It answers keys again, and ends as always.
    pane.send_keys({GetParam().quit_key});
    ASSERT_TRUE(pane.wait_until([&](const std::string& s) { return s.find(GetParam().up_text) == std::string::npos; }))
        << pane.capture();
    expect_terminal_given_back(pane);
    pane.send_text("exit");
    pane.send_keys({"Enter"});
    EXPECT_TRUE(pane.wait_exit().has_value());
}

INSTANTIATE_TEST_SUITE_P(programs, terminal_abuse, ::testing::ValuesIn(programs_at_each_clock()),
                         [](const auto& p) { return label(p.param); });

}  // namespace
}  // namespace vn_e2e
