// The README's "Several machines, step by step", run as it is printed there on three machines:
// SERVER1, WS1 and WS2, each a network namespace of the test's own with a folder of its own,
// on one link. Every command and every line the test relies on is first found word for word in
// the README, so that a changed README breaks this test rather than drifting from it; only the
// README's placeholders are filled. The share's "mounted folder" is the superstation's share
// folder itself, which the namespaces see through the one file system they have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/link/velna_link.h"
#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/netns.h"

namespace velna::testing {
namespace {

using vn_test::eventually;

const std::vector<std::string> machines = {"SERVER1", "WS1", "WS2"};
const std::map<std::string, std::string> users = {
    {"SERVER1", "OPERATOR"}, {"WS1", "ALICE"}, {"WS2", "BOB"}};
constexpr const char* port = "7101";

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The README's section under heading, to the next heading of its level or above, its lines
// joined where the text wraps them (a line break and its indentation read as one space).
std::string readme_section(const std::string& heading) {
    const std::string text = file_text(std::filesystem::path(VN_SOURCE_DIR) / "README.md");
    const auto at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return {};
    const std::string level = heading.substr(0, heading.find(' '));
    std::string body;
    bool in_code = false;  // where "# " starts a comment, not a heading
    std::istringstream lines(text.substr(at + heading.size() + 2));
    for (std::string line; std::getline(lines, line);) {
        const std::string text_of_line =
            line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (text_of_line.starts_with("```")) in_code = !in_code;
        const auto hashes = line.find_first_not_of('#');
        if (!in_code && hashes > 0 && hashes != std::string::npos && hashes <= level.size() &&
            line[hashes] == ' ')
            break;
        body += " " + text_of_line;
    }
    return body;
}

// The parts of a command as printed, each placeholder replaced by its value.
using fills = std::map<std::string, std::string>;
std::vector<std::string> filled_words(const std::string& printed, const fills& with) {
    std::vector<std::string> words;
    std::istringstream in(printed);
    for (std::string w; in >> w;) words.push_back(with.count(w) ? with.at(w) : w);
    return words;
}

// The three machines of the walk-through, their folders and their running velnads.
class walkthrough {
  public:
    const std::string steps = readme_section("### Several machines, step by step");
    network_namespaces nets{machines, "10.212.0"};
    scratch_dir dir;

    walkthrough() {
        for (const auto& m : machines) std::filesystem::create_directories(folder(m));
    }

    std::filesystem::path folder(const std::string& m) const { return dir.root() / m; }
    std::string in(const std::string& m, const std::string& name) const {
        return (folder(m) / name).string();
    }
    std::string listen(const std::string& m) const { return nets.address(m) + ":" + port; }
    std::string log(const std::string& m) const { return file_text(in(m, "velnad.log")); }

    // What the README prints, found there (in the walk-through unless another section is
    // named), so that the test runs nothing the README does not say.
    void printed(const std::string& text, const std::string& where = {}) const {
        const std::string section = where.empty() ? steps : readme_section(where);
        EXPECT_NE(section.find(text), std::string::npos)
            << "the README no longer prints `" << text << "`" << (where.empty() ? "" : " in ")
            << where;
    }
    // A variable as the README prints it ("VELNA_SOCKET=..."), its "..." filled.
    env_changes::value_type variable(const std::string& text, const std::string& value) const {
        printed(text);
        return {text.substr(0, text.find('=')), value};
    }

    // A user's environment at machine m: the suite's programs first on its PATH, the node's
    // socket and clock as the README has them named, and no drive or port of the test's own.
    env_changes user_env(const std::string& m) const {
        const char* path = std::getenv("PATH");
        env_changes env = {{"PATH", bin_path("") + ":" + (path ? path : "/usr/bin:/bin")},
                           variable("VELNA_SOCKET=...", in(m, "node.sock")),
                           variable("VN_CLOCK=...", in(m, "node.clock"))};
        for (char l = 'A'; l <= 'Z'; ++l) env.push_back({std::string("VN_DRIVE_") + l, {}});
        for (int n = 1; n <= 3; ++n) env.push_back({"VN_LPT" + std::to_string(n), {}});
        return env;
    }
    std::vector<std::string> at(const std::string& m, const std::string& command,
                                const fills& with) const {
        std::vector<std::string> argv = {"env", "-C", folder(m).string()};
        for (auto& w : filled_words(command, with)) argv.push_back(w);
        return argv;
    }
    // The command as printed, run at machine m in its folder, as its user there would.
    run_result run(const std::string& m, const std::string& command, const fills& with = {},
                   const std::string& where = {}) const {
        printed(command, where);
        return nets.run_in(m, at(m, command, with), user_env(m));
    }

    // Step 4's start, and a stop for a changed profile; true once it answers.
    bool start(const std::string& m) {
        const std::string command = "velnad --profile FILE";
        printed(command);
        daemons[m] = std::make_unique<process_in>(nets, m, at(m, command, {{"FILE", "node.toml"}}),
                                                  in(m, "velnad.log"), user_env(m));
        return eventually([&] { return platform::velna_link(in(m, "node.sock")).int2a_ah() != 0; });
    }
    void stop(const std::string& m) { daemons.erase(m); }

  private:
    std::map<std::string, std::unique_ptr<process_in>> daemons;
};

// Steps 2 and 3: the profile of m, its peers pinned with the identities step 1 printed.
std::string profile_of(const walkthrough& w, const std::string& m,
                       const std::map<std::string, std::string>& identities,
                       const std::string& drives = "") {
    const bool superstation = m == "SERVER1";
    std::ostringstream t;
    t << "[node]\nid = \"" << m << "\"\nuser = \"" << users.at(m) << "\"\n"
      << "superstation = " << (superstation ? "true" : "false") << "\n"
      << "socket = \"node.sock\"\nlisten = \"" << w.listen(m) << "\"\n"
      << "identity_file = \"node.id\"\nclock = \"node.clock\"\n";
    if (superstation)
        t << "spool_dir = \"spool\"\n\n[shares]\nC = \"c\"\n\n[printers]\nLPT1 = "
             "\"file:lpt1.out\"\n";
    t << "\n[peers]\n";
    for (const auto& other : machines)
        if (other != m && (superstation || other == "SERVER1"))
            t << other << " = { address = \"" << w.listen(other) << "\", identity = \""
              << identities.at(other) << "\" }\n";
    if (!superstation) t << "\n[mounts]\nLPT1 = \"SERVER1\"\n" << drives;
    return t.str();
}

// A line of text that starts with head and ends with tail, or "".
std::string line_between(const std::string& text, const std::string& head,
                         const std::string& tail) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head) && line.ends_with(tail)) return line;
    return {};
}

// The DOS layer of m's programs: its drives as its velnad's [drives] give them.
std::unique_ptr<platform::dos_services> dos_at(const walkthrough& w, const std::string& m) {
    platform::dos_config cfg;
    cfg.velna_socket = w.in(m, "node.sock");
    cfg.cwd = w.folder(m).string();
    platform::add_node_drives(cfg);
    return std::make_unique<platform::dos_services>(std::move(cfg));
}

// 0 once text is the file's, written at m, or what failed.
int write_at(const walkthrough& w, const std::string& m, const std::string& path,
             const std::string& text) {
    auto dos = dos_at(w, m);
    const int handle = dos->create(path, 0);
    if (handle < 0) return handle;
    const long wrote = dos->write(handle, text.data(), text.size());
    const int closed = dos->close(handle);
    return wrote == static_cast<long>(text.size()) ? closed : -1;
}

// The file as m reads it, or "" when it cannot.
std::string read_at(const walkthrough& w, const std::string& m, const std::string& path) {
    auto dos = dos_at(w, m);
    const int handle = dos->open(path, 0);
    if (handle < 0) return {};
    std::string text(512, '\0');
    const long got = dos->read(handle, text.data(), text.size());
    dos->close(handle);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

TEST(ReadmeWalkthrough, SeveralMachinesStepByStepOnThreeNetworkNamespaces) {
    walkthrough w;
    if (!w.nets.made()) GTEST_SKIP() << w.nets.why_not();
    ASSERT_FALSE(w.steps.empty()) << "the README has no section \"Several machines, step by step\"";

    // Step 1: each machine makes its identity and prints the line its peers pin.
    std::map<std::string, std::string> identities;
    for (const auto& m : machines) {
        auto made = w.run(m, "velnad --new-identity node.id");
        ASSERT_EQ(made.status, 0) << m << ": " << made.err;
        identities[m] = made.out.substr(0, made.out.find('\n'));
    }

    // Steps 2 and 3, and the superstation's clock a day in 1988, for vndate to carry across.
    for (const auto& m : machines) w.dir.write(m + "/node.toml", profile_of(w, m, identities));
    std::filesystem::create_directories(w.folder("SERVER1") / "c");
    std::tm june{};
    june.tm_year = 88, june.tm_mon = 5, june.tm_mday = 1, june.tm_hour = 9;
    const long long offset = static_cast<long long>(timegm(&june)) - std::time(nullptr);
    w.dir.write("SERVER1/node.clock", std::to_string(offset) + "\n");

    // Step 4: every velnad in its namespace; vndate and velna status at each.
    for (const auto& m : machines) ASSERT_TRUE(w.start(m)) << m << ":\n" << w.log(m);
    for (const auto& m : machines) {
        SCOPED_TRACE(m);
        auto date = w.run(m, "vndate SERVER1");
        EXPECT_EQ(date.status, 0) << date.out << date.err << w.log(m);
        const std::string set = file_text(w.in(m, "node.clock"));
        EXPECT_LT(std::llabs(std::atoll(set.c_str()) - offset), 5)
            << "the clock is SERVER1's: " << set;
        auto status = w.run(m, "velna status");
        EXPECT_EQ(status.status, 0) << status.err;
        for (const auto& other : machines) {
            if (other == m || (m != "SERVER1" && other != "SERVER1")) continue;
            EXPECT_NE(
                line_between(status.out,
                             "PEER     " + other + " " + w.listen(other) + ", pinned, answered in",
                             " ms"),
                "")
                << status.out;
        }
    }

    // Step 5: the share's folder named in the workstations' [drives]; a profile is read only
    // at start, so each starts again.
    const std::string share = (w.folder("SERVER1") / "c").string();
    const std::string drive_line =
        "F = { node = \"SERVER1\", share = \"C\", path = \"/mnt/server1-c\" }";
    w.printed(drive_line);
    std::string drives = drive_line;
    drives.replace(drives.find("/mnt/server1-c"), 14, share);
    for (const std::string m : {"WS1", "WS2"}) {
        w.stop(m);
        w.dir.write(m + "/node.toml", profile_of(w, m, identities, "\n[drives]\n" + drives + "\n"));
        ASSERT_TRUE(w.start(m)) << m << ":\n" << w.log(m);
    }
    EXPECT_EQ(write_at(w, "WS1", "F:\\FROMWS1.TXT", "WRITTEN AT WS1\r\n"), 0) << w.log("WS1");
    EXPECT_EQ(file_text(std::filesystem::path(share) / "FROMWS1.TXT"), "WRITTEN AT WS1\r\n")
        << "what WS1 writes on its F: is in SERVER1's share";
    EXPECT_EQ(read_at(w, "WS2", "F:\\FROMWS1.TXT"), "WRITTEN AT WS1\r\n") << "and on WS2's F:";

    // Step 6: velna check at every machine passes. The workstations' drive lines are those the
    // README shows, but for what the folder is: the share's own folder on this host (the
    // namespaces' one file system), where the README's example has a cifs mount.
    const std::string probe_line =
        "ok   drive F: /mnt/server1-c: a cifs mount of SERVER1's C:; a probe written here is seen "
        "there";
    const std::string locks_line =
        "ok   drive F: locks: a lock held here keeps SERVER1's out, and is seen let go";
    w.printed(probe_line);
    w.printed(locks_line);
    const std::string probe_head = "ok   drive F: " + share + ": ";
    const std::string probe_tail = probe_line.substr(probe_line.find(';'));
    for (const auto& m : machines) {
        SCOPED_TRACE(m);
        auto check = w.run(m, "velna check");
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_EQ(check.out.find("FAIL"), std::string::npos) << check.out;
        if (m == "SERVER1") continue;
        EXPECT_EQ(line_between(check.out, probe_head, probe_tail),
                  probe_head + "a local folder that SERVER1 shares itself as C: (on this host)" +
                      probe_tail)
            << check.out;
        EXPECT_NE(line_between(check.out, locks_line, ""), "") << check.out;
    }

    // The LAN end to end: a print at WS1, through its mounted LPT1, on SERVER1's printer.
    w.dir.write("WS1/report.txt", "QUARTERLY REPORT\r\n");
    auto print = w.run("WS1", "velna print report.txt LPT1", {}, "## Printing and spooling");
    EXPECT_EQ(print.status, 0) << print.out << print.err;
    EXPECT_TRUE(eventually([&] {
        return file_text(w.in("SERVER1", "lpt1.out")).find("QUARTERLY REPORT\r\n") !=
               std::string::npos;
    })) << w.log("SERVER1");
}

}  // namespace
}  // namespace velna::testing
