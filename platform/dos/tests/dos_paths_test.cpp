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
        EXPECT_EQ(contents(dos, spelling), "upper") << spelling << ": the host name spelt as DOS reads it wins";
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
