// Delete: a verified file is removed, hidden or not; anything else leaves it.
#include "security/delete_file.h"
#include "view_fixture.h"

namespace security::testing {
namespace {

using delete_file = screen_run;

TEST_F(delete_file, a_hidden_file_is_removed_with_its_password) {
    write_file("SEC.DAT", header_image("PW"));
    // Hidden goes on after the write, so the delete has to find and remove a file that a plain DOS
    // search would skip.
    s().dos().set_attributes("C:\\SEC.DAT", platform::dos_attr::hidden | platform::dos_attr::archive);
    enter("C:\\SEC.DAT");
    // The header holds PW; lower case matches because the entry field turns typed letters into
    // capitals.
    enter("pw");
    delete_security_file(p);
    EXPECT_FALSE(exists("SEC.DAT"));
    EXPECT_EQ(p.state, state_code::go_on);
    // No key is left and the message row is empty, so success asks for no extra keystroke.
    EXPECT_EQ(s().keys_left(), 0u);
    EXPECT_EQ(row(4), "Delete function");
    EXPECT_EQ(row(console::message_row), "");
}

TEST_F(delete_file, anything_but_a_verified_file_is_left) {
    write_file("SEC.DAT", header_image("PW"));
    s().dos().set_attributes("C:\\SEC.DAT", platform::dos_attr::hidden);
    write_file("TEXT.TXT", image(10, 'x'));
    const struct {
        const char* path;
        const char* password;
        const char* message;
    } cases[] = {
        {"C:\\SEC.DAT", "WRONG", "Invalid Password - strike any key"},
        {"C:\\TEXT.TXT", "PW", "Invalid File Format - strike any key"},
        {"C:\\NONE.DAT", "PW", "File not Found - strike any key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        enter(c.path);
        enter(c.password);
        // This Enter answers "strike any key". If a case gave no message, the key would stay
        // queued and the keys_left check below would fail.
        press({k::enter});
        delete_security_file(p);
        EXPECT_EQ(row(console::message_row), c.message);
        EXPECT_EQ(s().keys_left(), 0u);
        EXPECT_EQ(p.state, state_code::go_on);
    }
    // Contents and hidden bit are both compared, so a refused delete may not leave the file
    // changed or visible.
    EXPECT_EQ(on_disk("SEC.DAT"), header_image("PW"));
    EXPECT_EQ(s().dos().get_attributes("C:\\SEC.DAT") & platform::dos_attr::hidden, platform::dos_attr::hidden);
    EXPECT_TRUE(exists("TEXT.TXT"));
}

TEST_F(delete_file, the_open_file_is_closed_first_and_can_then_be_deleted) {
    open_file(header_image("PW"));
    enter("C:\\SEC.DAT");
    enter("PW");
    delete_security_file(p);
    // Handle 0 means that no security file is open; the program must not keep a handle to a file
    // that is gone.
    EXPECT_EQ(p.open_handle, 0);
    EXPECT_FALSE(exists("SEC.DAT"));
}

}  // namespace
}  // namespace security::testing
