// Links inside a share judged by what they really name, on real nodes: the N request, a
// workstation's drive and `velna rights` agree on every tricky spelling of a path, a link to a
// file or a folder is ruled by the record of its target, one out of the share and a file of
// more than one name are refused.
#include <sys/stat.h>

#include "network/net.h"
#include "network/net_error_text.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

namespace fs = std::filesystem;
using vn_test::eventually;

constexpr const char* queued_text = "Your request has been queued_text";

class links_lan : public security_lan {
  protected:
    void SetUp() override {
        security_lan::SetUp();
        if (HasFatalFailure()) return;
        const auto& d = net.dir();
        fs::create_directories(d.root() / "c/ACCOUNTS");
        fs::create_directories(d.root() / "c/OPEN");
        d.write("c/ACCOUNTS/LEDGER.DAT", "ledger\r\n");
        d.write("c/OPEN/NOTE.TXT", "c/OPEN/NOTE.TXT\r\n");
        auto pub = d.root() / "c/PUBLIC";
        fs::create_symlink("../SECRET/PLAN.TXT", pub / "LINK.TXT");
        fs::create_symlink("../SECRET", pub / "SUB");
        fs::create_symlink("../PAYROLL/JUNE.DAT", pub / "JUNE.LNK");
        fs::create_symlink("../OPEN", pub / "OPENDIR");
        fs::create_symlink("../../right.pw", pub / "OUT.TXT");  // the node's password file
        d.write("c/SECRET/MEMO.TXT", "memo\r\n");
        fs::create_hard_link(d.root() / "c/SECRET/MEMO.TXT", pub / "HARD.TXT");
        secu->add(security::testing::path_entry("C:\\ACCOUNTS\\", {90, 90, 0}));
        ASSERT_TRUE(eventually(
            [&] { return read_said(rights("CLERK", "C:\\ACCOUNTS\\LEDGER.DAT")) != queued_text; }));
    }

    // The N request as a program sends it, byte for byte, blanks and all: what VNSPOOL would
    // show for its answer.
    std::string queue_raw(const std::string& node, const std::string& path) {
        network::net_state n{platform::velna_link(net.socket(node))};
        std::uint8_t edition = 0;
        if (network::net_locate(n, edition) <= 0) return "no VELNA";
        std::vector<std::uint8_t> block(100, 0);
        block[0] = 9;
        for (int i = 2; i < 13; ++i) block[static_cast<std::size_t>(i)] = ' ';
        block[13] = 0xFF;
        block[15] = 1;
        block[16] = static_cast<std::uint8_t>(path.size());
        std::copy(path.begin(), path.end(), block.begin() + 18);
        const int e = network::net_request(n, block);
        return e == 0 ? queued_text
                      : std::string(network::net_error_text(static_cast<std::int8_t>(e >> 8)));
    }
    std::string rights(const std::string& user, const std::string& path) {
        return run("WS1", "velna", {"rights", "SERVER1", user, path}).out;
    }
    // "read: no (1DH READ SEC NOT PASSED)" as VNSPOOL would say it: the text, or queued_text.
    static std::string read_said(const std::string& explanation) {
        const std::string line = explanation.substr(0, explanation.find('\n'));
        if (line == "read: yes") return queued_text;
        const auto open = line.find(' ', line.find('(')), close = line.rfind(')');
        return open == std::string::npos ? line : line.substr(open + 1, close - open - 1);
    }
};

TEST_F(links_lan, TheNRequestAndVelnaRightsReadEveryPathAlike) {
    const struct {
        const char* path;
        std::string said;
    } cases[] = {
        {"C:\\SECRET\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"C:\\SECRET \\PLAN.TXT", "READ SEC NOT PASSED"},  // blanks a name ends in
        {"C:\\SECRET\\PLAN .TXT ", "READ SEC NOT PASSED"},
        {"C:\\SECRET.\\PLAN.TXT.", "READ SEC NOT PASSED"},  // and dots
        {"c:\\secret\\plan.txt", "READ SEC NOT PASSED"},
        {"C:/SECRET/PLAN.TXT", "READ SEC NOT PASSED"},
        {"SECRET\\PLAN.TXT", "READ SEC NOT PASSED"},  // no drive: the first share
        {"C:\\PUBLIC\\..\\SECRET\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"C:\\..\\SECRET\\.\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"C:\\SECRET\\\\PLAN.TXT", "PATH NOT FOUND"},          // DOS finds no such path
        {"C:\\ACCOUNTSX\\LEDGER.DAT", "READ SEC NOT PASSED"},  // cut to 8.3: ACCOUNTS
        {"C:\\PUBLIC\\P.TXTX", queued_text},                   // P.TXT
        {"C:\\PUBLIC\\LINK.TXT", "READ SEC NOT PASSED"},       // a link: its target's record
        {"C:\\PUBLIC\\SUB\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"C:\\PUBLIC\\JUNE.LNK", queued_text},
        {"C:\\PUBLIC\\OPENDIR\\NOTE.TXT", queued_text},
        {"C:\\PUBLIC\\OUT.TXT", "FILE NOT FOUND ERROR"},   // out of the share
        {"C:\\PUBLIC\\HARD.TXT", "FILE NOT FOUND ERROR"},  // more than one name
        {"C:\\SECRET\\MEMO.TXT", "FILE NOT FOUND ERROR"},  // by either of them
        {"C:\\PUBLIC\\P.TXT", queued_text},
        {"C:\\SECRET\\NONE\\X.TXT", "READ SEC NOT PASSED"},  // what is there is not told
        {"C:\\PUBLIC\\NONE\\X.TXT", "PATH NOT FOUND"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(queue_raw("WS1", c.path), c.said) << c.path;
        EXPECT_EQ(read_said(rights("CLERK", c.path)), c.said) << c.path;
    }
    // TEMP, with no record, is refused the payroll by its groups, through the link too.
    EXPECT_EQ(queue_raw("WS4", "C:\\PUBLIC\\JUNE.LNK"), "GROUP SECURITY NOT PASSED");
    EXPECT_EQ(read_said(rights("TEMP", "C:\\PUBLIC\\JUNE.LNK")), "GROUP SECURITY NOT PASSED");
    // What the link named is what printed; nothing refused did.
    EXPECT_TRUE(eventually(
        [&] { return test_util::count_of(net.dir().read("lpt1.out"), "c/PUBLIC/P.TXT") == 2; }));
    const std::string printed = net.dir().read("lpt1.out");
    EXPECT_EQ(test_util::count_of(printed, "c/PAYROLL/JUNE.DAT"), 1u) << printed;
    EXPECT_EQ(test_util::count_of(printed, "c/OPEN/NOTE.TXT"), 1u) << printed;
    EXPECT_EQ(printed.find("c/SECRET"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("ledger"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("pay day"), std::string::npos) << printed;
}

TEST_F(links_lan, VelnaRightsSaysALinkAndTheRecordThatRuledItsTarget) {
    EXPECT_EQ(rights("CLERK", "C:\\PUBLIC\\SUB\\PLAN.TXT"),
              "read: no (1DH READ SEC NOT PASSED)\n"
              "write: no (1EH WRITE SEC NOT PASSED)\n"
              "link: C:\\PUBLIC\\SUB\\PLAN.TXT leads to C:\\SECRET\\PLAN.TXT\n"
              "record: directory C:\\SECRET\\\n"
              "levels: read 90, write 90\n"
              "groups: none\n"
              "owner: none\n"
              "attribute: 6 DOS file sharing\n"
              "code 6: DOS file sharing: one writer, or any number of readers\n"
              "user: CLERK, level 10, groups 1, from its password record\n");
    EXPECT_EQ(rights("CLERK", "C:\\PUBLIC\\OUT.TXT"),
              "read: no (27H FILE NOT FOUND ERROR)\n"
              "write: no (27H FILE NOT FOUND ERROR)\n"
              "record: none (a link on the way leads out of the share)\n"
              "user: CLERK, level 10, groups 1, from its password record\n");
    const std::string hard = rights("CLERK", "C:\\PUBLIC\\HARD.TXT");
    EXPECT_TRUE(test_util::has_line(
        hard, {"record: none (the file has 2 names: one name's record cannot rule the others)"}))
        << hard;
}

TEST_F(links_lan, AWorkstationDriveOpensCreatesDeletesAndRenamesWhatALinkNames) {
    auto dos = drives_of("WS1");
    const int denied = -platform::dos_error::access_denied;
    EXPECT_EQ(dos->open("F:\\PUBLIC\\LINK.TXT", 0), denied);
    EXPECT_EQ(dos->open("F:\\PUBLIC\\SUB\\PLAN.TXT", 2), denied);
    EXPECT_EQ(dos->create("F:\\PUBLIC\\SUB\\NEW.TXT", 0), denied);
    EXPECT_EQ(dos->remove("F:\\PUBLIC\\SUB\\PLAN.TXT"), denied);
    EXPECT_EQ(dos->create_replacement("F:\\PUBLIC\\LINK.TXT"), denied);
    EXPECT_EQ(dos->open("F:\\PUBLIC\\OUT.TXT", 0), denied);
    EXPECT_EQ(dos->open("F:\\PUBLIC\\HARD.TXT", 0), denied);
    EXPECT_EQ(net.dir().read("c/SECRET/PLAN.TXT"), "c/SECRET/PLAN.TXT\r\n");
    EXPECT_FALSE(fs::exists(net.dir().root() / "c/SECRET/NEW.TXT"));

    // Allowed where the target's record allows: the payroll read, not written.
    int h = dos->open("F:\\PUBLIC\\JUNE.LNK", 0);
    EXPECT_GT(h, 0);
    dos->close(h);
    EXPECT_EQ(dos->open("F:\\PUBLIC\\JUNE.LNK", 2), denied);
    // A folder with no record: made, replaced and deleted through the link, in the folder.
    h = dos->create("F:\\PUBLIC\\OPENDIR\\NEW.TXT", 0);
    ASSERT_GT(h, 0);
    dos->close(h);
    EXPECT_TRUE(fs::exists(net.dir().root() / "c/OPEN/NEW.TXT"));
    h = dos->create_replacement("F:\\PUBLIC\\OPENDIR\\NEW.TXT");
    ASSERT_GT(h, 0);
    EXPECT_EQ(dos->write(h, "whole\r\n", 7), 7);
    EXPECT_EQ(dos->install_replacement(h, "F:\\PUBLIC\\OPENDIR\\NEW.TXT"), 0);
    dos->close(h);
    EXPECT_EQ(net.dir().read("c/OPEN/NEW.TXT"), "whole\r\n");
    EXPECT_EQ(dos->remove("F:\\PUBLIC\\OPENDIR\\NEW.TXT"), 0);
    EXPECT_FALSE(fs::exists(net.dir().root() / "c/OPEN/NEW.TXT"));
}

}  // namespace
}  // namespace velna::testing
