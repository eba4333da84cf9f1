// user.DOSATTRIB in the text form and in every version of Samba's binary form: what the DOS
// layer reads from each, and what a change of attributes leaves of it.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dosattrib_value.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

namespace attr = platform::dos_attr;
using bytes = std::vector<std::uint8_t>;

bytes hex(std::string_view h) {
    bytes b;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}

const std::string create_time = "3e1dd698fb91dd01";
// As a Samba 4.17 server writes it for a hidden file: empty hex string, version 5.
const bytes samba_v5_hidden = hex("0000" "0500" "0500" "0000" "11000000" "02000000" + create_time);

const struct {
    const char* what;
    bytes value;
    int dos_bits;  // hidden, system, archive as read
} read_cases[] = {
    {"text", {'0', 'x', '2', '6'}, attr::hidden | attr::system | attr::archive},
    {"text with Windows' bits", {'0', 'x', '8', '2'}, attr::hidden},
    {"version 5", samba_v5_hidden, attr::hidden},
    {"version 5, attribute not marked valid", hex("0000" "0500" "0500" "0000" "10000000" "02000000" + create_time), 0},
    {"version 4", hex("0000" "0400" "0400" "0000" "01000000" "04000000" "0000000000000000" + create_time), attr::system},
    {"version 3 after a hex string", hex("3078323000" "00" "0300" "0300" "0000" "11000000" "20000000" "00000000"
                                         "0000000000000000" "0000000000000000" + create_time + create_time),
     attr::archive},
    {"version 2", hex("3078323200" "00" "0200" "0200" "0000" "00000000" "22000000" "00000000"), attr::hidden | attr::archive},
    {"version 1", hex("00" "00" "0100" "0100" "0000" "06000000" "00000000"), attr::hidden | attr::system},
    {"unknown version: the hex string", hex("3078323000" "00" "0900" "0900" "0000" "01000000"), attr::archive},
    {"cut short: the hex string", hex("307832" "00" "0500"), attr::hidden},
    {"cut short, no hex string", hex("00" "00" "0500" "05"), 0},
    {"neither form", {'h', 'i'}, 0},
};

TEST(DosAttribValue, EveryFormAndVersionReads) {
    for (const auto& c : read_cases) {
        auto v = platform::dos_detail::parse_dosattrib(c.value);
        EXPECT_EQ(v ? static_cast<int>(v->attrib & 0x26) : 0, c.dos_bits) << c.what;
    }
}

struct DosAttribOnDisk : ::testing::Test {
    platform::testing::temp_tree tree;
    std::unique_ptr<platform::dos_services> dos;

    void SetUp() override {
        tree.write_file("drive_C/PLAIN.TXT", "x");
        if (!platform::testing::user_xattrs_work(tree.path("drive_C/PLAIN.TXT")))
            GTEST_SKIP() << "no user extended attributes under " << tree.root();
        dos = std::make_unique<platform::dos_services>(tree.config());
    }

    void put(const char* name, const bytes& value) {
        tree.write_file(std::string("drive_C/") + name, "x");
        ASSERT_EQ(setxattr(tree.path(std::string("drive_C/") + name).c_str(), "user.DOSATTRIB", value.data(),
                           value.size(), 0), 0);
    }

    bytes value_of(const char* name) {
        bytes b(512);
        ssize_t n = getxattr(tree.path(std::string("drive_C/") + name).c_str(), "user.DOSATTRIB", b.data(), b.size());
        b.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return b;
    }

    std::string listed(std::uint8_t search) {
        platform::find_state st;
        std::string names;
        for (int r = dos->find_first("C:\\*.*", search, st); r == 0; r = dos->find_next(st))
            names += st.current().name + " ";
        return names;
    }
};

TEST_F(DosAttribOnDisk, HiddenInSambasFormIsHiddenToTheSearch) {
    put("SAMBA.TXT", samba_v5_hidden);
    EXPECT_EQ(listed(0), "PLAIN.TXT ");
    EXPECT_EQ(listed(attr::hidden), "PLAIN.TXT SAMBA.TXT ");
    EXPECT_EQ(dos->get_attributes("C:\\SAMBA.TXT"), attr::hidden);
}

// A change keeps the version, the valid flags and the creation time; only the attribute
// field changes (read-only there follows the DOS attribute too).
TEST_F(DosAttribOnDisk, ChangingAttributesKeepsSambasFormAndItsOtherFields) {
    put("SAMBA.TXT", samba_v5_hidden);
    ASSERT_EQ(dos->set_attributes("C:\\SAMBA.TXT", attr::system | attr::read_only), 0);
    EXPECT_EQ(value_of("SAMBA.TXT"), hex("0000" "0500" "0500" "0000" "11000000" "05000000" + create_time));
    EXPECT_EQ(dos->get_attributes("C:\\SAMBA.TXT"), attr::system | attr::read_only);
    ASSERT_EQ(dos->set_attributes("C:\\SAMBA.TXT", 0), 0);
    EXPECT_EQ(value_of("SAMBA.TXT"), hex("0000" "0500" "0500" "0000" "11000000" "00000000" + create_time))
        << "no attributes: the form stays, with its creation time";

    // An older version with its hex string: the string tells the new value too.
    put("OLD.TXT", hex("3078323000" "00" "0300" "0300" "0000" "10000000" "20000000" "07000000"));
    ASSERT_EQ(dos->set_attributes("C:\\OLD.TXT", attr::hidden | attr::archive), 0);
    EXPECT_EQ(value_of("OLD.TXT"), hex("3078323200" "00" "0300" "0300" "0000" "11000000" "22000000" "07000000"));

    // A file of our own keeps the text form.
    ASSERT_EQ(dos->set_attributes("C:\\PLAIN.TXT", attr::hidden), 0);
    EXPECT_EQ(value_of("PLAIN.TXT"), (bytes{'0', 'x', '2'}));
}

// An attribute the file system refuses to keep is a refusal, not a silent success; only a file
// system without extended attributes keeps nothing quietly. An immutable file refuses even root.
TEST_F(DosAttribOnDisk, AnAttributeTheFileSystemRefusesIsAnError) {
    std::string file = tree.path("drive_C/PLAIN.TXT").string();
    if (std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot make a file immutable under " << tree.root() << " (chattr, root and ext4 needed)";
    int r = dos->set_attributes("C:\\PLAIN.TXT", attr::hidden);
    EXPECT_EQ(std::system(("chattr -i '" + file + "'").c_str()), 0);
    EXPECT_EQ(r, -platform::dos_error::access_denied);
    EXPECT_EQ(dos->get_attributes("C:\\PLAIN.TXT"), 0);
}

}  // namespace
