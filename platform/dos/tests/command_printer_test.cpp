// A command as a printer: what it says when it fails, a give-up while it takes nothing, and
// a print abandoned or left by its writer never reaching the command as a whole one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "platform/dos/printer_sink.h"
#include "platform/dos/testing/temp_tree.h"
#include "tests/support/eventually.h"

namespace {

using namespace std::chrono_literals;

using vn_test::eventually;

struct command_printer : ::testing::Test {
    platform::testing::temp_tree tree;
    std::string path(const std::string& name) const { return tree.path(name).string(); }
    std::unique_ptr<platform::printer_sink> open(const std::string& command, const platform::printer_limits& limits = {}) {
        int error = 0;
        std::string why;
        auto sink = platform::open_printer("command:" + command, error, &why, limits);
        EXPECT_TRUE(sink) << why;
        return sink;
    }
    // A process that has ended but is not yet reaped counts as gone.
    bool alive(pid_t pid) const {
        if (::kill(pid, 0) != 0) return false;
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }
    pid_t pid_in(const std::string& name) const {
        std::string text;
        if (!eventually([&] { return (text = tree.read_file(name)).find('\n') != std::string::npos; })) return -1;
        return std::atoi(text.c_str());
    }
};

TEST_F(command_printer, AWholePrintReachesTheCommandAndItsEnd) {
    auto sink = open("cat > '" + path("out") + "'");
    std::string data(300000, 'p');
    ASSERT_EQ(sink->write(data.data(), data.size()), static_cast<long>(data.size()));
    EXPECT_EQ(sink->close(), 0);
    EXPECT_EQ(tree.read_file("out"), data);
}

TEST_F(command_printer, AFailingCommandSaysHowItEnded) {
    struct row {
        const char* command;
        const char* says;
    } rows[] = {
        {"exit 3", "the command exited with status 3"},
        {"cat > /dev/null; exit 4", "the command exited with status 4"},
        {"kill -9 $$", "the command was ended by signal 9"},
    };
    for (const auto& r : rows) {
        auto sink = open(r.command);
        std::string data(200000, 'f');
        long w = sink->write(data.data(), data.size());
        int c = w < 0 ? -1 : sink->close();
        EXPECT_TRUE(w < 0 || c < 0) << r.command;
        EXPECT_EQ(sink->failure(), r.says) << r.command;
    }
    // A command that ends with success has taken what it was given.
    auto sink = open("true");
    std::string data(200000, 't');
    EXPECT_EQ(sink->write(data.data(), data.size()), static_cast<long>(data.size()));
    EXPECT_EQ(sink->close(), 0);
}

// A command that reads nothing holds the print; a give-up ends the wait at once, and the
// command with all it started goes, never seeing the end of its input.
TEST_F(command_printer, AGiveUpEndsTheWaitAndTheCommandsWholeGroup) {
    std::atomic<bool> give_up{false};
    platform::printer_limits limits;
    limits.give_up = &give_up;
    auto sink = open("echo $$ > '" + path("sh.pid") + "'; (echo $$ > /dev/null; sleep 600) & echo $! > '" +
                         path("child.pid") + "'; sleep 600; touch '" + path("ended") + "'",
                     limits);
    pid_t sh = pid_in("sh.pid"), child = pid_in("child.pid");
    ASSERT_GT(sh, 0);
    ASSERT_GT(child, 0);
    auto writing = std::async(std::launch::async, [&] {
        std::string data(8 << 20, 'w');
        return sink->write(data.data(), data.size());
    });
    EXPECT_EQ(writing.wait_for(300ms), std::future_status::timeout) << "the command took the print";
    give_up = true;
    ASSERT_EQ(writing.wait_for(5s), std::future_status::ready);
    EXPECT_LT(writing.get(), 0);
    EXPECT_EQ(sink->failure(), "print given up");
    sink->cancel();
    EXPECT_TRUE(eventually([&] { return !alive(sh); }));
    EXPECT_TRUE(eventually([&] { return !alive(child); })) << "a process the command started outlived it";
    EXPECT_FALSE(tree.exists("ended"));
}

TEST_F(command_printer, AWriteThatWaitsTooLongFails) {
    platform::printer_limits limits;
    limits.write_timeout = 200ms;
    auto sink = open("sleep 600", limits);
    std::string data(8 << 20, 'x');
    EXPECT_LT(sink->write(data.data(), data.size()), 0);
    EXPECT_EQ(sink->failure(), "the command took no data for 0 s");
}

// The writer dies in the middle of a print: the command is ended rather than handed the end
// of its input, so a command that prints on its input's end prints nothing.
TEST_F(command_printer, AWriterThatDiesTakesTheCommandWithIt) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int error = 0;
        auto sink = platform::open_printer("command:echo $$ > '" + path("sh.pid") + "'; cat > '" + path("part") +
                                               "'; mv '" + path("part") + "' '" + path("printed") + "'",
                                           error);
        if (!sink) _exit(2);
        std::string data(1000, 'd');
        sink->write(data.data(), data.size());
        for (;;) pause();
    }
    pid_t sh = pid_in("sh.pid");
    ASSERT_GT(sh, 0);
    ASSERT_TRUE(eventually([&] { return tree.read_file("part").size() == 1000; }));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return !alive(sh); }));
    EXPECT_FALSE(tree.exists("printed")) << "the cut print was taken for a whole one";
}

}  // namespace
