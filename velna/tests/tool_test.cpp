// The velna tool's own refusals: usage, no daemon, a file it cannot read.
#include <gtest/gtest.h>

#include "velna/testing/lan.h"

namespace {

using velna::testing::run_program;

TEST(VelnaTool, RefusalsSayWhyAndEndWithAStatus) {
    velna::testing::scratch_dir dir;
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;
    } cases[] = {
        {{}, 2, "usage: velna print FILE"},
        {{"frobnicate"}, 2, "usage:"},
        {{"queue", "LPT4"}, 2, "usage:"},
        {{"answer", "x"}, 2, "usage:"},
        {{"answer", "0"}, 2, "usage:"},
        {{"release", "70000"}, 2, "usage:"},
        {{"print"}, 2, "usage:"},
        {{"status"}, 1, "no velnad answers at " + dir.path("none.sock")},
        {{"print", dir.path("missing.txt")}, 1, "cannot read"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {velna::testing::bin_path("velna")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = run_program(argv, {{"VELNA_SOCKET", dir.path("none.sock")}});
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << what << ": " << r.err;
    }
    auto help = run_program({velna::testing::bin_path("velna"), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("velna queue"), std::string::npos);
}

}  // namespace
