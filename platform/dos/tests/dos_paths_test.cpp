#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;
namespace fs = std::filesystem;

std::string contents(dos_services& dos, std::string_view path) {
    int h = dos.open(path, 0);
    if (h < 0) return "error " + std::to_string(h);
    std::string out;
    char buf[64];
    long n;
    while ((n = dos.read(h, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    dos.close(h);
    return out;
}

struct dos_paths : ::testing::Test {
    platform::testing::temp_tree tree;
};

TEST_F(dos_paths, names_resolve_with_drive_directory_dots_and_any_case) {
    tree.write_file("drive_C/CAL/Year2024.mas", "master");
    tree.write_file("drive_C/TOP.DAT", "top");
    tree.write_file("drive_C/NOEXT", "noext");
    tree.write_file("drive_D/NEWS/ITEM.TXT", "news");
    tree.drive('D');
    auto cfg = tree.config();
    cfg.cwd = (tree.drive('C') / "CAL").string();
    dos_services dos(cfg);
    ASSERT_EQ(dos.current_drive(), 'C');
    ASSERT_EQ(dos.current_directory('C'), "CAL");
    ASSERT_EQ(dos.current_directory('D'), "");
    struct {
        const char* path;
        const char* expect;
    } cases[] = {
        {"YEAR2024.MAS", "master"},          // relative to the current directory
        {"year2024.mas", "master"},
        {"C:\\CAL\\YEAR2024.MAS", "master"},
        {"C:/cal/./year2024.mas", "master"},
        {"..\\TOP.DAT", "top"},
        {"\\NOEXT.", "noext"},               // a trailing dot is no extension
        {"\\..\\..\\TOP.DAT", "top"},         // `..` at the root stays there
        {"C:..\\..\\..\\top.dat", "top"},
        {"D:NEWS\\ITEM.TXT", "news"},         // D: has its root as current directory
        {"d:\\news\\item.txt", "news"},
        {"C:\\CAL\\NOPE.MAS", "error -2"},
        {"C:\\NOPE\\YEAR2024.MAS", "error -3"},
        {"C:\\TOP.DAT\\X", "error -3"},       // a file where a directory should be
        {"E:\\TOP.DAT", "error -15"},
        {"C:\\CAL\\*.MAS", "error -2"},
    };
    for (const auto& c : cases) EXPECT_EQ(contents(dos, c.path), c.expect) << c.path;
}

TEST_F(dos_paths, names_differing_only_in_case_always_give_the_same_file) {
    tree.write_file("drive_C/notes.txt", "lower");
    tree.write_file("drive_C/Notes.txt", "mixed");
    dos_services dos(tree.config());
    EXPECT_EQ(contents(dos, "NOTES.TXT"), "mixed") << "the host name that sorts first";
    EXPECT_EQ(contents(dos, "nOtEs.TxT"), "mixed");
    EXPECT_EQ(contents(dos, "notes.txt"), "mixed") << "DOS has no case: every spelling is one name";
    platform::find_state st;
    ASSERT_EQ(dos.find_first("*.*", 0, st), 0);
    EXPECT_EQ(st.matches.size(), 1u) << "one DOS name";
    EXPECT_EQ(st.current().size, 5u);
    tree.write_file("drive_C/NOTES.TXT", "upper");
    for (const char* spelling : {"NOTES.TXT", "notes.txt", "Notes.txt"})
        EXPECT_EQ(contents(dos, spelling), "upper")
            << spelling << ": the host name spelt as DOS reads it wins";
}

TEST_F(dos_paths, new_names_are_upper_case) {
    dos_services dos(tree.config());
    int h = dos.create("c:\\newfile.dat", 0);
    ASSERT_GE(h, 0);
    dos.close(h);
    EXPECT_EQ(dos.make_directory("c:\\subdir"), 0);
    EXPECT_EQ(dos.make_directory("C:\\SUBDIR"), -err::access_denied);
    h = dos.create("c:\\subdir\\inner.dat", 0);
    ASSERT_GE(h, 0);
    dos.close(h);
    EXPECT_TRUE(tree.exists("drive_C/NEWFILE.DAT"));
    EXPECT_TRUE(tree.exists("drive_C/SUBDIR/INNER.DAT"));
    EXPECT_EQ(dos.create("C:\\BAD|NAME.DAT", 0), -err::path_not_found);
}

TEST_F(dos_paths, symbolic_links_never_lead_out_of_the_drive) {
    tree.write_file("outside/SECRET.TXT", "secret");
    tree.write_file("drive_C/INSIDE.TXT", "inside");
    auto c = tree.drive('C');
    fs::create_symlink(tree.path("outside"), c / "ABSDIR");
    fs::create_symlink("../outside/SECRET.TXT", c / "REL.TXT");
    fs::create_symlink("/INSIDE.TXT", c / "ROOTED.TXT");  // "/" is the drive root
    fs::create_directory(c / "SUB");
    fs::create_symlink("../INSIDE.TXT", c / "SUB" / "UP.TXT");
    dos_services dos(tree.config());
    EXPECT_LT(dos.open("C:\\ABSDIR\\SECRET.TXT", 0), 0);
    EXPECT_LT(dos.open("C:\\REL.TXT", 0), 0);
    EXPECT_LT(dos.create("C:\\REL.TXT", 0), 0);
    EXPECT_EQ(tree.read_file("outside/SECRET.TXT"), "secret");
    EXPECT_EQ(contents(dos, "C:\\ROOTED.TXT"), "inside");
    EXPECT_EQ(contents(dos, "C:\\SUB\\UP.TXT"), "inside") << "links inside the drive work";
    platform::find_state st;
    EXPECT_EQ(dos.find_first("C:\\ABSDIR\\*.*", 0, st), -err::path_not_found);
}

TEST_F(dos_paths, current_drive_is_the_deepest_root_holding_the_working_directory) {
    auto outer = tree.drive('C');
    fs::create_directories(outer / "NET" / "SHARE" / "DEEP");
    auto cfg = tree.config();
    cfg.drives['F'] = (outer / "NET").string();
    cfg.cwd = (outer / "NET" / "SHARE" / "DEEP").string();
    dos_services in_f(cfg);
    EXPECT_EQ(in_f.current_drive(), 'F');
    EXPECT_EQ(in_f.current_directory('F'), "SHARE\\DEEP");
    EXPECT_EQ(in_f.current_directory('C'), "");

    cfg.cwd = tree.path("elsewhere").string();
    dos_services outside(cfg);
    EXPECT_EQ(outside.current_drive(), 'C');
    EXPECT_EQ(outside.current_directory('C'), "");
    EXPECT_TRUE(outside.drive_exists('F'));
    EXPECT_FALSE(outside.drive_exists('G'));

    platform::dos_config none;
    none.cwd = (outer / "NET").string();
    dos_services plain(none);
    EXPECT_EQ(plain.current_drive(), 'C');
    EXPECT_TRUE(plain.drive_exists('C'));
    EXPECT_EQ(plain.get_attributes("C:\\SHARE"), platform::dos_attr::directory)
        << "with no drives set, C: is the working directory";
}

TEST_F(dos_paths, from_env_reads_drives_and_the_working_directory) {
    tree.write_file("drive_D/WORK/F.TXT", "f");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // In a child, so the environment and working directory of the tests stay as they are.
        setenv("VN_DRIVE_D", tree.drive('D').c_str(), 1);
        if (chdir((tree.drive('D') / "WORK").c_str()) != 0) _exit(2);
        auto dos = dos_services::from_env();
        bool ok = dos->current_drive() == 'D' && dos->current_directory('D') == "WORK" &&
                  contents(*dos, "F.TXT") == "f";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

// A share's links: followed while they stay inside it, and what a name really names is known
// before anything is opened.
struct share_links : dos_paths {
    dos_services shares(platform::link_rule links) {
        auto cfg = tree.config();
        cfg.links = links;
        return dos_services(cfg);
    }
    void SetUp() override {
        tree.write_file("outside/SECRET.TXT", "secret");
        tree.write_file("drive_C/PUB/A.TXT", "public");
        tree.write_file("drive_C/PAY/MAY.TXT", "payroll");
        tree.write_file("drive_C/PAY/JUNE.TXT", "june");
        tree.write_file("drive_C/PAY/payroll_of_june.txt", "long");
        auto pub = tree.drive('C') / "PUB";
        fs::create_symlink("../PAY/MAY.TXT", pub / "LINK.TXT");
        fs::create_symlink("../PAY", pub / "SUB");
        fs::create_symlink("../../outside/SECRET.TXT", pub / "OUT.TXT");
        fs::create_symlink("/PAY/MAY.TXT", pub / "ABS.TXT");
        fs::create_symlink("../PAY/payroll_of_june.txt", pub / "LONG.TXT");
        fs::create_symlink("LOOP", pub / "LOOP");
        fs::create_hard_link(tree.drive('C') / "PAY" / "JUNE.TXT", pub / "HARD.TXT");
    }
};

TEST_F(share_links, a_name_is_known_by_what_it_really_names) {
    dos_services dos = shares(platform::link_rule::beneath);
    const struct {
        const char* path;
        int error;
        const char* names;  // the DOS path of what it names
        bool link;
        unsigned hard_links;
    } cases[] = {
        {"C:\\PUB\\A.TXT", 0, "C:\\PUB\\A.TXT", false, 1},
        {"c:\\pub\\link.txt", 0, "C:\\PAY\\MAY.TXT", true, 1},
        {"C:\\PUB\\SUB\\MAY.TXT", 0, "C:\\PAY\\MAY.TXT", true, 1},
        {"C:\\PUB\\SUB", 0, "C:\\PAY", true, 0},
        {"C:\\PUB\\SUB\\NEW.TXT", 0, "C:\\PAY\\NEW.TXT", true, 0},
        {"C:\\PUB\\HARD.TXT", 0, "C:\\PUB\\HARD.TXT", false, 2},
        {"C:\\PUB\\LONG.TXT", 0, "", true, 1},  // no DOS path names it
        {"C:\\PUB\\OUT.TXT", -err::access_denied, "", true, 0},
        {"C:\\PUB\\ABS.TXT", -err::access_denied, "", true, 0},
        {"C:\\PUB\\LOOP", -err::path_not_found, "", true, 0},
        {"C:\\NOPE\\X.TXT", -err::path_not_found, "", false, 0},
        {"C:\\PUB\\\\A.TXT", -err::path_not_found, "", false, 0},
    };
    for (const auto& c : cases) {
        platform::real_name n = dos.name_of(c.path);
        EXPECT_EQ(n.error, c.error) << c.path;
        if (n.error) continue;
        EXPECT_EQ(n.dos_path, c.names) << c.path;
        EXPECT_EQ(n.through_link, c.link) << c.path;
        EXPECT_EQ(n.names, c.hard_links) << c.path;
    }
    EXPECT_EQ(shares(platform::link_rule::inside_root).name_of("C:\\PUB\\ABS.TXT").dos_path,
              "C:\\PAY\\MAY.TXT")
        << "on other drives \"/\" is the drive's root";
    EXPECT_EQ(shares(platform::link_rule::refused).name_of("C:\\PUB\\LINK.TXT").error,
              -err::access_denied);
    EXPECT_EQ(shares(platform::link_rule::refused).name_of("C:\\PUB\\A.TXT").error, 0);
}

TEST_F(share_links, what_a_link_names_is_what_is_opened_created_and_deleted) {
    dos_services dos = shares(platform::link_rule::beneath);
    EXPECT_EQ(contents(dos, "C:\\PUB\\SUB\\MAY.TXT"), "payroll");
    EXPECT_EQ(contents(dos, "C:\\PUB\\OUT.TXT"), "error -5");
    EXPECT_EQ(dos.create("C:\\PUB\\OUT.TXT", 0), -err::access_denied);
    EXPECT_EQ(tree.read_file("outside/SECRET.TXT"), "secret");
    int h = dos.create("C:\\PUB\\SUB\\NEW.TXT", 0);
    ASSERT_GT(h, 0);
    dos.close(h);
    EXPECT_TRUE(tree.exists("drive_C/PAY/NEW.TXT"));
    EXPECT_EQ(dos.remove("C:\\PUB\\LINK.TXT"), 0);
    EXPECT_FALSE(tree.exists("drive_C/PAY/MAY.TXT")) << "the file the link named went";
    dos_services no_links = shares(platform::link_rule::refused);
    EXPECT_EQ(contents(no_links, "C:\\PUB\\SUB\\JUNE.TXT"), "error -5");
}

// The decision sees the resolution the open then uses: a name swapped for a link, or a folder
// swapped for one, in the moment between them opens nothing the decision did not see.
TEST_F(share_links, a_swap_between_the_decision_and_the_open_cannot_change_the_file) {
    dos_services dos = shares(platform::link_rule::beneath);
    auto pub = tree.drive('C') / "PUB";
    std::string decided;
    int h = dos.open_if("C:\\PUB\\A.TXT", 0, [&](const platform::real_name& n) {
        decided = n.dos_path;
        fs::rename(pub / "A.TXT", pub / "A.OLD");
        fs::create_symlink("../PAY/MAY.TXT", pub / "A.TXT");
        return true;
    });
    EXPECT_EQ(decided, "C:\\PUB\\A.TXT");
    EXPECT_EQ(h, -err::access_denied) << "the link in its place is not followed";

    fs::rename(pub / "A.OLD", pub / "B.TXT");
    tree.write_file("drive_C/PAY/B.TXT", "payroll B");
    h = dos.open_if("C:\\PUB\\B.TXT", 0, [&](const platform::real_name&) {
        fs::rename(pub, tree.drive('C') / "OLD");
        fs::create_symlink("PAY", tree.drive('C') / "PUB");
        return true;
    });
    ASSERT_GT(h, 0);
    char buf[16] = {};
    EXPECT_EQ(dos.read(h, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "public") << "opened in the folder the decision saw";
    dos.close(h);
    EXPECT_EQ(dos.open_if("C:\\PAY\\MAY.TXT", 0, [](const platform::real_name&) { return false; }),
              -err::access_denied);
}

}  // namespace
