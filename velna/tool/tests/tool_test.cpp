// The velna tool's own refusals: usage, no daemon, a file or a port it cannot print with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "velna/testing/lan.h"
#include "velna/testing/run_as.h"

namespace {

using velna::testing::run_program;

TEST(VelnaTool, RefusalsSayWhyAndEndWithAStatus) {
    velna::testing::scratch_dir dir;
    dir.write("plain.txt", "hello\r\n");
    std::filesystem::create_directory(dir.root() / "folder");
    const std::string none = dir.path("none.sock");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;
    } cases[] = {
        {{}, 2, "usage: velna print FILE"},
        {{"frobnicate"}, 2, "velna: unknown command frobnicate\nusage:"},
        {{"--frobnicate"}, 2, "velna: unknown option --frobnicate\nusage:"},
        {{"queue", "LPT4"}, 2, "velna: LPT4 is not LPT1, LPT2 or LPT3\nusage:"},
        {{"answer", "x"}, 2, "velna: x is not a job number"},
        {{"answer", "0"}, 2, "velna: 0 is not a job number"},
        {{"release", "70000"}, 2, "velna: 70000 is not a job number"},
        {{"print"}, 2, "velna: print needs FILE [LPTn]\nusage:"},
        {{"notices", "LPT1"}, 2, "velna: notices takes no arguments; LPT1 is one too many"},
        {{"check", "LPT1"}, 2, "velna: check takes no arguments; LPT1 is one too many"},
        {{"print", "x", "--json"}, 2, "velna: --json goes with queue, notices, status, check or cancel, not print\nusage:"},
        {{"--json"}, 2, "velna: unknown option --json\nusage:"},
        {{"status"}, 1, "no velnad answers at " + none},
        {{"print", dir.path("missing.txt")}, 1, "velna: cannot print " + dir.path("missing.txt") + ": No such file or directory\n"},
        {{"print", dir.path("folder")}, 1, "velna: cannot print " + dir.path("folder") + ": it is a directory\n"},
        {{"print", dir.path("plain.txt"), "LPT3"}, 1,
         "velna: cannot print " + dir.path("plain.txt") + ": LPT3 prints nowhere: VN_LPT3 is unset and this node's "
         "velnad does not take LPT3\n"},
        {{"print", dir.path("plain.txt"), "LPT2"}, 1,
         "velna: cannot print " + dir.path("plain.txt") + ": LPT2 (VN_LPT2=file:" + dir.path("no/such/dir") +
             ") cannot be opened: file not found\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {velna::testing::bin_path("velna")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = run_program(argv, {{"VELNA_SOCKET", none}, {"VN_LPT3", std::nullopt},
                                    {"VN_LPT2", "file:" + dir.path("no/such/dir")}});
        std::string what = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.out, "") << what;
    }
    auto help = run_program({velna::testing::bin_path("velna"), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("velna queue"), std::string::npos);
}

// A file the user may not read prints nothing, and the line says so.
TEST(VelnaTool, AnUnreadableFileIsNamedWithItsCause) {
    velna::testing::scratch_dir dir;
    dir.write("secret.txt", "not for you\n");
    ASSERT_EQ(::chmod(dir.path("secret.txt").c_str(), 0), 0);
    std::vector<std::string> argv = {velna::testing::bin_path("velna"), "print", dir.path("secret.txt")};
    std::vector<std::string> env = {"VN_LPT1=file:/dev/null", "VELNA_SOCKET=" + dir.path("none.sock")};
    // Root reads anything; another account cannot even reach the scratch folder.
    uid_t as = ::geteuid() == 0 ? 65534 : ::geteuid();
    auto r = velna::test_util::run_as(argv, env, as, ::geteuid() == 0 ? 65534 : ::getegid());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velna: cannot print " + dir.path("secret.txt") + ": Permission denied\n");
}

}  // namespace
