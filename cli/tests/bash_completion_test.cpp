// The bash completion as a shell uses it: the file sourced, the function that `complete` names
// for the command called with the words typed so far, and what it offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "velna/testing/lan.h"

namespace velna::testing {
namespace {

// Sources the completion file and completes the last of words as bash would: prints one
// offered word per line.
const char* const complete_script = R"(
source "$1" || exit 3
shift
spec=$(complete -p "$1") || exit 4
fn=${spec#*-F }
fn=${fn%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"$fn" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

std::string bash_path() {
    for (const char* p : {"/bin/bash", "/usr/bin/bash"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

struct completion : ::testing::Test {
    scratch_dir home;
    std::string bash = bash_path();

    void SetUp() override {
        if (bash.empty()) GTEST_SKIP() << "bash is not installed";
        // A user's own node profile, whose peers and drives the completion offers.
        std::filesystem::create_directories(home.root() / ".config" / "velna");
        home.write(".config/velna/WS1.toml",
                   "[node]\nid = \"WS1\"\nuser = \"ALICE\"\n\n[peers]   # pinned\n"
                   "SERVER1 = { address = \"192.0.2.10:7101\", identity = \"X\" }\n\"WS2\" = "
                   "\"192.0.2.12:7102\"\n"
                   "[mounts]\nLPT1 = \"SERVER1\"\n[drives]\nG = { node = \"SERVER1\", share = "
                   "\"C\", path = \"/mnt\" }\n");
        home.write("report.txt", "");
    }
    std::vector<std::string> complete(const std::vector<std::string>& words,
                                      const env_changes& env = {}) {
        std::vector<std::string> argv = {bash,
                                         "--norc",
                                         "--noprofile",
                                         "-c",
                                         complete_script,
                                         "complete",
                                         std::string(VN_SOURCE_DIR) + "/cli/bash-completion/velna"};
        argv.insert(argv.end(), words.begin(), words.end());
        env_changes all = {{"HOME", home.root().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
        for (char l = 'A'; l <= 'Z'; ++l)
            all.push_back({std::string("VN_DRIVE_") + l, std::nullopt});
        all.insert(all.end(), env.begin(), env.end());
        auto r = run_program(argv, all);
        EXPECT_EQ(r.status, 0) << r.err;
        auto offered = lines_of(r.out);
        std::sort(offered.begin(), offered.end());
        return offered;
    }
};

using words = std::vector<std::string>;

TEST_F(completion, VelnaCommandsFlagsPortsAndFiles) {
    EXPECT_EQ(complete({"velna", ""}),
              (words{"--help", "--version", "answer", "cancel", "check", "notices", "print",
                     "queue", "release", "rights", "status"}));
    EXPECT_EQ(complete({"velna", "qu"}), (words{"queue"}));
    EXPECT_EQ(complete({"velna", "queue", ""}), (words{"--json", "LPT1", "LPT2", "LPT3"}));
    EXPECT_EQ(complete({"velna", "--json", "queue", "LPT1", ""}), (words{}))
        << "--json once, anywhere";
    EXPECT_EQ(complete({"velna", "status", ""}), (words{"--json"}));
    EXPECT_EQ(complete({"velna", "print", home.path("rep")}), (words{home.path("report.txt")}));
    EXPECT_EQ(complete({"velna", "print", "report.txt", "L"}), (words{"LPT1", "LPT2", "LPT3"}));
    EXPECT_EQ(complete({"velna", "release", "7", ""}), (words{"LPT1", "LPT2", "LPT3"}));
    EXPECT_EQ(complete({"velna", "cancel", "7", ""}), (words{"--json", "LPT1", "LPT2", "LPT3"}));
    EXPECT_EQ(complete({"velna", "cancel", "7", "LPT2", ""}), (words{"--json"}));
    EXPECT_EQ(complete({"velna", "cancel", "7", "--json", ""}), (words{"LPT1", "LPT2", "LPT3"}));
    auto nodes = complete({"velna", "rights", ""});
    EXPECT_TRUE(std::count(nodes.begin(), nodes.end(), "SERVER1")) << "the profile's peers";
}

TEST_F(completion, VelnadOptionsAndLogLevels) {
    EXPECT_EQ(complete({"velnad", "--p"}), (words{"--profile"}));
    EXPECT_EQ(complete({"velnad", "--a"}), (words{"--adopt-spool"}));
    EXPECT_EQ(complete({"velnad", "--log-level", ""}),
              (words{"debug", "error", "info", "notice", "warning"}));
    EXPECT_EQ(complete({"velnad", "--profile", home.path("rep")}),
              (words{home.path("report.txt")}));
}

// vnspool's one request, as its command line reads it: any case, a comma after the letters
// that take fields, and the old form with blanks between the fields.
TEST_F(completion, VnspoolPortThenRequestLetter) {
    EXPECT_EQ(complete({"vnspool", ""}), (words{"LPT1,", "LPT2,", "LPT3,"}));
    EXPECT_EQ(complete({"vnspool", "lpt2,"}), (words{"LPT2,A", "LPT2,D,", "LPT2,I,", "LPT2,N,",
                                                     "LPT2,P,", "LPT2,R", "LPT2,S,", "LPT2,T"}));
    EXPECT_EQ(complete({"vnspool", "LPT1,n"}), (words{"LPT1,N,"}));
    EXPECT_EQ(complete({"vnspool", "LPT1", "t"}), (words{"T"}));
    EXPECT_EQ(complete({"vnspool", "LPT1,I,REPORT.PRN", ""}), (words{}))
        << "the file and the rest are the user's";
}

TEST_F(completion, DriveLettersAndNodeIds) {
    // The drives set in the environment and the profile's [drives]; with none set, C: too.
    EXPECT_EQ(complete({"vnnews", ""}), (words{"C", "G"}));
    EXPECT_EQ(complete({"vncalmas", ""}, {{"VN_DRIVE_F", "/srv/f"}, {"VN_DRIVE_D", "/srv/d"}}),
              (words{"D", "F", "G"}));
    EXPECT_EQ(complete({"vncal", "f"}, {{"VN_DRIVE_F", "/srv/f"}}), (words{"F"}));
    EXPECT_EQ(complete({"vncal", "--i"}), (words{"--ics"}));
    if (std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) {
        EXPECT_EQ(complete({"vncal", "--ics", "--tz", "Europe/Berl"}), (words{"Europe/Berlin"}));
    }
    auto peers = complete({"vndate", ""});
    for (const char* id : {"SERVER1", "WS2"})
        EXPECT_TRUE(std::count(peers.begin(), peers.end(), id))
            << id << " is a peer of the profile";
    for (const char* other : {"LPT1", "G", "id"})
        EXPECT_FALSE(std::count(peers.begin(), peers.end(), other)) << other << " is no peer";
    EXPECT_EQ(complete({"vndate", "SER"}), (words{"SERVER1"}));
}

}  // namespace
}  // namespace velna::testing
