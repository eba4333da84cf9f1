// Attributes shared with a real Samba server: what a Windows client sets through it, our
// directory search sees, and what we set, its clients see.
#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/dos/testing/private_smbd.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

namespace attr = platform::dos_attr;
using platform::testing::private_smbd;

std::string listed(platform::dos_services& dos, std::uint8_t search) {
    platform::find_state st;
    std::string names;
    for (int r = dos.find_first("C:\\*.TXT", search, st); r == 0; r = dos.find_next(st)) names += st.current().name + " ";
    return names;
}

TEST(DosAttribWithSamba, HiddenThroughSambaIsHiddenHereAndHiddenHereShowsThere) {
    if (auto why = private_smbd::missing(); !why.empty()) GTEST_SKIP() << why;
    platform::testing::temp_tree tree;
    for (const char* f : {"THEIRS.TXT", "OURS.TXT", "PLAIN.TXT"}) tree.write_file(std::string("drive_C/") + f, "data");
    private_smbd smbd(tree.drive('C'));
    platform::dos_services dos(tree.config());

    auto set = smbd.client("setmode THEIRS.TXT +h");
    ASSERT_EQ(set.status, 0) << set.out;
    ASSERT_EQ(smbd.attributes_listed("THEIRS.TXT"), "H");
    EXPECT_EQ(listed(dos, 0), "OURS.TXT PLAIN.TXT ");
    EXPECT_EQ(listed(dos, attr::hidden), "OURS.TXT PLAIN.TXT THEIRS.TXT ");
    EXPECT_EQ(dos.get_attributes("C:\\THEIRS.TXT"), attr::hidden);

    ASSERT_EQ(dos.set_attributes("C:\\OURS.TXT", attr::hidden), 0);
    EXPECT_EQ(smbd.attributes_listed("OURS.TXT"), "H");

    // Unhidden here, in Samba's own form: the server agrees, and a system bit set there stays.
    ASSERT_EQ(smbd.client("setmode THEIRS.TXT +s").status, 0);
    ASSERT_EQ(dos.set_attributes("C:\\THEIRS.TXT", attr::system | attr::archive), 0);
    EXPECT_EQ(smbd.attributes_listed("THEIRS.TXT"), "AS");
    EXPECT_EQ(dos.get_attributes("C:\\THEIRS.TXT"), attr::system | attr::archive);
    EXPECT_EQ(smbd.attributes_listed("PLAIN.TXT"), "N");
}

}  // namespace
