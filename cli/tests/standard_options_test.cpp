// Every binary answers --help and --version before it looks at a terminal (none here: the
// tests run with pipes), and refuses an unknown option with its usage and status 2.
#include <gtest/gtest.h>

#include "velna/testing/lan.h"

namespace {

using velna::testing::bin_path;
using velna::testing::run_program;

const char* const binaries[] = {"vnsecu", "vncalmas", "vndate", "vnkeys", "velnad", "velna"};

TEST(StandardOptions, HelpVersionAndUnknownOptionInEveryBinary) {
    for (const char* name : binaries) {
        auto help = run_program({bin_path(name), "--help"});
        EXPECT_EQ(help.status, 0) << name << ": " << help.err;
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + name, 0), 0u) << name << ": " << help.out;
        EXPECT_EQ(help.err, "") << name;

        auto version = run_program({bin_path(name), "--version"});
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.out.rfind(std::string(name) + " ", 0), 0u) << name << ": " << version.out;
        EXPECT_NE(version.out.find("VELNA"), std::string::npos) << name;

        auto bad = run_program({bin_path(name), "--no-such-option"});
        EXPECT_EQ(bad.status, 2) << name;
        EXPECT_EQ(bad.out, "") << name << ": the usage belongs on standard error";
        EXPECT_NE(bad.err.find("usage: "), std::string::npos) << name << ": " << bad.err;
        EXPECT_NE(bad.err.find("unknown option --no-such-option"), std::string::npos) << name << ": " << bad.err;
    }
}

// A program without arguments takes "-x" as an option; one whose words are DOS arguments
// hands it to the program.
TEST(StandardOptions, SingleDashIsAnOptionOnlyWhereTheProgramTakesNoArguments) {
    for (const char* name : {"vnsecu", "vnkeys"}) {
        auto r = run_program({bin_path(name), "-x"});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("unknown option -x"), std::string::npos) << name << ": " << r.err;
    }
    auto date = run_program({bin_path("vndate"), "-x"}, {{"VELNA_SOCKET", "/nonexistent/velna.sock"}});
    EXPECT_EQ(date.status, 255);
    EXPECT_EQ(date.out, "\r\n VELNA IS NOT LOADED\r\n");
}

TEST(StandardOptions, VelnadTakesItsOwnOptionsInAnyOrder) {
    velna::testing::scratch_dir dir;
    auto made = run_program({bin_path("velnad"), "--log-level", "debug", "--new-key", dir.path("k.key")});
    EXPECT_EQ(made.status, 0) << made.err;
    for (std::vector<std::string> args : {std::vector<std::string>{"--log-level", "loud", "--profile", "x.toml"},
                                          {"--profile", "a", "--profile", "b"},
                                          {"--profile", "a", "--new-key", "b"},
                                          {"--profile"},
                                          {}}) {
        args.insert(args.begin(), bin_path("velnad"));
        auto r = run_program(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_NE(r.err.find("usage: velnad"), std::string::npos) << r.err;
    }
    // What is wrong comes first, naming the word.
    for (auto [arg, said] : {std::pair{"--frobnicate", "velnad: unknown option --frobnicate\n"},
                            std::pair{"frobnicate", "velnad: unexpected argument frobnicate\n"}}) {
        auto r = run_program({bin_path("velnad"), "--profile", "x.toml", arg});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    }
}

// The programs' own texts stay on standard output; the line that names what was tried is
// extra, on standard error.
TEST(StartupHints, NameWhatWasTriedOnThisHost) {
    velna::testing::scratch_dir dir;
    auto cal = run_program({bin_path("vncalmas"), "Q"}, {{"VN_DRIVE_Q", dir.path("gone")}});
    EXPECT_EQ(cal.status, 3);
    EXPECT_EQ(cal.out, " CALENDAR directory does not exist\n");
    EXPECT_NE(cal.err.find("Q:\\calendar"), std::string::npos) << cal.err;
    EXPECT_NE(cal.err.find(dir.path("gone") + ", which is no directory (VN_DRIVE_Q)"), std::string::npos) << cal.err;

    auto unset = run_program({bin_path("vncalmas"), "R"}, {{"VN_DRIVE_R", std::nullopt}});
    EXPECT_NE(unset.err.find("VN_DRIVE_R is unset"), std::string::npos) << unset.err;

    auto tool = run_program({bin_path("velna"), "status"}, {{"VELNA_SOCKET", dir.path("none.sock")}});
    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find(dir.path("none.sock") + " (from VELNA_SOCKET): nothing is there"), std::string::npos)
        << tool.err;
    dir.write("plain", "");
    auto not_socket = run_program({bin_path("velna"), "status"}, {{"VELNA_SOCKET", dir.path("plain")}});
    EXPECT_NE(not_socket.err.find("it is no socket"), std::string::npos) << not_socket.err;
}

}  // namespace
