// velnad's log: journal priorities under systemd, the time elsewhere, and --log-level.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <regex>

#include "velna/base/log.h"
#include "velna/testing/lan.h"

namespace {

TEST(VelnaLog, LineFormats) {
    EXPECT_EQ(velna::format_log_line(velna::log_level::warning, true, "WS1", "peer\x1b[2J refused"),
              "<4>velnad[WS1]: peer?[2J refused\n");
    EXPECT_EQ(velna::format_log_line(velna::log_level::error, true, "", "x"), "<3>velnad: x\n");
    std::string plain = velna::format_log_line(velna::log_level::notice, false, "WS1", "up");
    EXPECT_TRUE(std::regex_match(plain, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z velnad\[WS1\]: up\n)")))
        << plain;
    for (auto [name, level] : {std::pair{"error", velna::log_level::error}, {"warn", velna::log_level::warning},
                               {"notice", velna::log_level::notice}, {"debug", velna::log_level::debug}})
        EXPECT_EQ(velna::parse_log_level(name), level) << name;
    EXPECT_FALSE(velna::parse_log_level("loud"));
}

// The daemon's standard error is its log file; JOURNAL_STREAM naming that file is what
// systemd does for a unit with the journal as its standard error.
struct VelnaLogRun : ::testing::Test {
    velna::testing::lan net;

    std::string run_node_with(const char* journal_stream_for, const char* level) {
        std::string log_path = net.dir().path(std::string("WS1.log"));
        net.dir().write("WS1.log", "");
        struct stat st {};
        ::stat(log_path.c_str(), &st);
        std::string stream = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        if (journal_stream_for) ::setenv("JOURNAL_STREAM", stream.c_str(), 1);
        if (level) ::setenv(velna::log_level_variable, level, 1);
        velna::testing::node_options o;
        net.start("WS1", o);
        net.stop("WS1");
        ::unsetenv("JOURNAL_STREAM");
        ::unsetenv(velna::log_level_variable);
        return net.log("WS1");
    }
};

TEST_F(VelnaLogRun, JournalPrioritiesUnderSystemdTimesElsewhereAndTheLevel) {
    std::string journal = run_node_with("yes", nullptr);
    EXPECT_EQ(journal.rfind("<5>velnad[WS1]: up:", 0), 0u) << journal;
    EXPECT_NE(journal.find("<5>velnad[WS1]: stopped\n"), std::string::npos) << journal;

    std::string quiet = run_node_with(nullptr, "warning");
    EXPECT_EQ(quiet, "");

    std::string plain = run_node_with(nullptr, nullptr);
    EXPECT_TRUE(std::regex_search(plain, std::regex(R"(^\d{4}-\d\d-\d\dT[0-9:.]+Z velnad\[WS1\]: up:)"))) << plain;
}

}  // namespace

namespace {

// A refused profile under systemd: the refusal reaches the journal as an error.
TEST(VelnaLogRefusal, StartUpRefusalsAreErrorsInTheJournal) {
    velna::testing::scratch_dir dir;
    dir.write("bad.toml", "[node]\nid = 7\n");
    dir.write("err.log", "");
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("err.log").c_str(), &st), 0);
    std::string stream = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    // The shell opens the same file again as velnad's standard error: the inode systemd would name.
    auto r = velna::testing::run_program(
        {"/bin/sh", "-c", "exec \"$0\" --profile \"$1\" 2>>\"$2\"", velna::testing::bin_path("velnad"),
         dir.path("bad.toml"), dir.path("err.log")},
        {{"JOURNAL_STREAM", stream}});
    EXPECT_EQ(r.status, 2);
    std::string log = dir.read("err.log");
    EXPECT_EQ(log.rfind("<3>velnad: ", 0), 0u) << log;
    EXPECT_EQ(log.find("\n<3>\n"), std::string::npos) << log;
}

}  // namespace
