// A DOS path read as DOS reads it: the one reading that the DOS layer looks names up by and a
// superstation decides by.
#include "platform/dos/dos_path_name.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"

namespace {

using platform::dos_path_name;
using platform::read_dos_path;

TEST(dos_path_name, tricky_names_read_as_dos_reads_them) {
    const struct {
        const char* path;
        const char* read;  // "" when DOS refuses the path
    } cases[] = {
        {"C:\\SECRET\\PLAN.TXT", "C:\\SECRET\\PLAN.TXT"},
        {"c:\\secret\\plan.txt", "C:\\SECRET\\PLAN.TXT"},
        {"C:/Secret/Plan.Txt", "C:\\SECRET\\PLAN.TXT"},
        {"C:\\SECRET \\PLAN.TXT", "C:\\SECRET\\PLAN.TXT"},   // blanks a name ends in
        {"C:\\SECRET\\PLAN .TXT ", "C:\\SECRET\\PLAN.TXT"},  // and before its dot
        {"C:\\SECRET.\\PLAN.TXT.", "C:\\SECRET\\PLAN.TXT"},  // "NAME." is "NAME"
        {"C:\\SECRET. .\\PLAN.TXT", "C:\\SECRET\\PLAN.TXT"},
        {"C:\\SECRETARIES\\PLANNING.TEXT", "C:\\SECRETAR\\PLANNING.TEX"},  // cut to 8.3
        {"C:\\PUB\\..\\SECRET\\.\\PLAN.TXT", "C:\\SECRET\\PLAN.TXT"},
        {"C:\\..\\..\\SECRET\\PLAN.TXT", "C:\\SECRET\\PLAN.TXT"},  // ".." at the root stays
        {"C:\\PUB\\.. \\SECRET\\PLAN.TXT", "C:\\SECRET\\PLAN.TXT"},
        {"SECRET\\PLAN.TXT", "D:\\SECRET\\PLAN.TXT"},  // no drive: the default
        {"\\", "D:\\"},
        {"C:\\SECRET\\", "C:\\SECRET\\"},
        {"C:\\SECRET\\\\PLAN.TXT", ""},  // an empty component inside
        {"C:\\SECRET\\...\\PLAN.TXT", ""},
        {"C:\\SECRET\\PLAN.TAR.GZ", ""},  // a second dot
        {"C:\\SECRET\\.PROFILE", ""},
        {"C:\\   \\PLAN.TXT", ""},
    };
    for (const auto& c : cases) {
        dos_path_name name;
        const int r = read_dos_path(c.path, 'D', {}, name);
        if (*c.read == '\0') {
            EXPECT_EQ(r, -platform::dos_error::path_not_found) << c.path;
        } else {
            EXPECT_EQ(r, 0) << c.path;
            EXPECT_EQ(name.text(), c.read) << c.path;
        }
    }
}

TEST(dos_path_name, a_relative_path_goes_on_from_the_current_directory_as_it_is) {
    dos_path_name name;
    ASSERT_EQ(read_dos_path("..\\x.dat", 'C', {"calendar", "year"}, name), 0);
    EXPECT_EQ(name.text(), "C:\\calendar\\X.DAT")
        << "host names of the current directory stay as they are";
    ASSERT_EQ(read_dos_path("\\x.dat", 'C', {"calendar"}, name), 0);
    EXPECT_EQ(name.text(), "C:\\X.DAT");
}

TEST(dos_path_name, a_host_name_is_a_dos_name_when_dos_reads_it_as_itself) {
    for (const char* name : {"PLAN.TXT", "plan.txt", "A B.TXT", "NOEXT", "12345678.123"})
        EXPECT_TRUE(platform::is_dos_name(name)) << name;
    for (const char* name :
         {"planning.text", "long_name", "a.b.c", ".hidden", "NAME.", "NAME ", ""})
        EXPECT_FALSE(platform::is_dos_name(name)) << name;
}

}  // namespace
