// Copy and Save: a verified source copied under a new password to a hidden target.
#include "security/copy.h"
#include "security/copy_target.h"
#include "view_fixture.h"

namespace security::testing {
namespace {

class copy : public screen_run {
protected:
    // The answers to both prompts, then extra keys (for a message), then the copy.
    void copy_as(std::string_view source, std::string_view source_pw, std::string_view target,
                 std::string_view target_pw, std::initializer_list<std::uint16_t> then = {}) {
        enter(source);
        enter(source_pw);
        enter(target);
        enter(target_pw);
        press(then);
        copy_security_file(p);
    }
    verify_result verify_file(std::string_view path, std::string_view password) {
        int h = p.files.dos_open(path, 0);
        EXPECT_GT(h, 0);
        password_bytes pw{};
        std::copy(password.begin(), password.end(), pw.begin());
        sec_header out;
        verify_result r = verify(p.files, h, pw, out);
        p.files.dos_close(h);
        return r;
    }
};

image source_file() {
    image img = header_image("OLD");
    add(img, path_record("C:\\A\\B.TXT"));
    add(img, path_record("C:\\GONE\\"), true);
    add(img, user_record("BOB"));
    return img;
}

TEST_F(copy, the_copy_needs_the_new_password_and_the_source_keeps_the_old) {
    write_file("SEC.DAT", source_file());
    copy_as("C:\\SEC.DAT", "old", "C:\\NEW.DAT", "new pw");
    EXPECT_EQ(p.state, state_code::go_on);
    EXPECT_EQ(p.open_handle, 0);
    EXPECT_EQ(s().keys_left(), 0u);

    image copied = on_disk("NEW.DAT");
    image expected = source_file();
    std::fill(expected.begin() + 17, expected.begin() + 25, 0);
    std::copy_n("NEW", 3, expected.begin() + 17);
    expected[21] = 'P';
    expected[22] = 'W';  // the blank inside the entry is a NUL
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(on_disk("SEC.DAT"), source_file());
    EXPECT_EQ(verify_file("C:\\NEW.DAT", std::string_view("NEW\0PW", 6)), verify_result::ok);
    EXPECT_EQ(verify_file("C:\\NEW.DAT", "OLD"), verify_result::bad_password);
    EXPECT_EQ(verify_file("C:\\SEC.DAT", "OLD"), verify_result::ok);
    EXPECT_EQ(s().dos().get_attributes("C:\\NEW.DAT") & 0x22, 0x22);

    EXPECT_EQ(row(0).find("Copy and Save function") != std::string::npos, true);
    EXPECT_EQ(s().row_trimmed(19), "Target file");
    EXPECT_EQ(s().row_trimmed(24), "                F3=HELP F4=QUIT F5=BACK F6=DONE");
}

TEST_F(copy, an_existing_target_is_overwritten) {
    write_file("SEC.DAT", source_file());
    write_file("NEW.DAT", image(3000, 'x'));
    copy_as("C:\\SEC.DAT", "OLD", "C:\\NEW.DAT", "NEW");
    EXPECT_EQ(on_disk("NEW.DAT").size(), source_file().size());
}

TEST_F(copy, onto_itself_is_refused_and_the_file_left_whole) {
    tree_.drive('C');
    std::filesystem::create_directory(tree_.drive('C') / "SUB");
    write_file("SEC.DAT", source_file());
    std::filesystem::create_hard_link(tree_.drive('C') / "SEC.DAT", tree_.drive('C') / "SUB" / "ALIAS.DAT");
    const char* same[] = {"C:\\SEC.DAT", "sec.dat", "C:\\SUB\\..\\.\\Sec.Dat", "C:/SEC.DAT.",
                          "C:\\SUB\\ALIAS.DAT"};
    for (const char* target : same) {
        SCOPED_TRACE(target);
        copy_as("C:\\SEC.DAT", "OLD", target, "NEW", {k::enter});
        EXPECT_EQ(row(console::message_row), "Cannot copy a file onto itself - strike any key");
        EXPECT_EQ(s().keys_left(), 0u);
        EXPECT_EQ(on_disk("SEC.DAT"), source_file());
        EXPECT_EQ(p.state, state_code::go_on);
    }
    EXPECT_FALSE(names_same_file(s().dos(), "C:\\SEC.DAT", "C:\\SUB\\SEC.DAT"));
}

struct refusal {
    const char* name;
    const char* source;
    const char* source_pw;
    bool asks_target;
    const char* message;
};

TEST_F(copy, a_source_that_fails_ends_it_with_nothing_created) {
    write_file("SEC.DAT", source_file());
    write_file("TEXT.TXT", image(100, 'x'));
    const refusal cases[] = {
        {"missing", "C:\\NONE.DAT", "OLD", false, "File not Found - strike any key"},
        {"wrong password", "C:\\SEC.DAT", "WRONG", false, "Invalid Password - strike any key"},
        {"not a security file", "C:\\TEXT.TXT", "OLD", false, "Invalid File Format - strike any key"},
        {"target cannot be made", "C:\\SEC.DAT", "OLD", true, "Error on Create - strike any key"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.source);
        enter(c.source_pw);
        if (c.asks_target) {
            enter("C:\\NODIR\\NEW.DAT");
            enter("NEW");
        }
        press({k::enter});
        copy_security_file(p);
        EXPECT_EQ(row(console::message_row), c.message);
        EXPECT_EQ(s().keys_left(), 0u);
        EXPECT_EQ(p.state, state_code::go_on);
        EXPECT_EQ(on_disk("SEC.DAT"), source_file());
    }
    EXPECT_FALSE(exists("NEW.DAT"));
}

TEST_F(copy, f5_or_f4_at_a_prompt) {
    write_file("SEC.DAT", source_file());
    enter("C:\\SEC.DAT");
    enter("OLD");
    press({k::f5});
    copy_security_file(p);
    EXPECT_EQ(p.state, state_code::go_on);
    press({k::f4});
    copy_security_file(p);
    EXPECT_EQ(p.state, state_code::quit);
    EXPECT_EQ(s().keys_left(), 0u);
}

TEST_F(copy, an_open_changed_file_is_sorted_and_closed_first) {
    image img = source_file();
    open_file(img);
    p.modified = true;
    copy_as("C:\\SEC.DAT", "OLD", "C:\\NEW.DAT", "NEW");
    EXPECT_FALSE(p.modified);
    EXPECT_EQ(on_disk("SEC.DAT").size(), 34u + 80 + 34);
    EXPECT_EQ(on_disk("NEW.DAT").size(), 34u + 80 + 34);
}

}  // namespace
}  // namespace security::testing
