#include "security/tests/vnsecu_fixture.h"

#include <vector>

namespace security::testing {
namespace {

class DefineRecords : public vnsecu_run {
protected:
    // F1 and a new file C:\SEC.DAT with password PW.
    void open_new() {
        press({k::f1});
        open_as("C:\\SEC.DAT", "pw");
    }
    // From the definition menu back to the main menu, then F4.
    void quit() {
        press({k::f5, k::f4});
        EXPECT_EQ(run(), 2);
    }
    void enters(int n) {
        for (int i = 0; i < n; ++i) press({k::enter});
    }

    struct records {
        std::string header;
        std::vector<file_record> paths;
        std::vector<password_record> passwords;
    };
    records read_back() {
        records r;
        std::string bytes = decoded("SEC.DAT");
        r.header = bytes.substr(0, 34);
        std::size_t at = 34;
        while (at < bytes.size()) {
            std::size_t len = record_length(static_cast<std::uint8_t>(bytes[at]));
            if (len == 0 || at + len > bytes.size()) {
                ADD_FAILURE() << "unreadable record at " << at;
                break;
            }
            const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
            if (len == 80)
                r.paths.push_back(decode_file_record(std::span<const std::uint8_t, 80>(b, 80)));
            else
                r.passwords.push_back(decode_password_record(std::span<const std::uint8_t, 34>(b, 34)));
            at += len;
        }
        return r;
    }
    static std::string text(std::span<const std::uint8_t> field) {
        return std::string(field.begin(), field.end());
    }
    static const file_record* find(const records& r, std::string_view spec) {
        for (const auto& f : r.paths) {
            std::string s = text(f.spec);
            if (s.substr(0, s.find('\0')) == spec) return &f;
        }
        return nullptr;
    }
};

TEST_F(DefineRecords, ANewFileIsAHiddenHeaderOfThirtyFourBytes) {
    open_new();
    quit();
    std::string h = decoded("SEC.DAT");
    ASSERT_EQ(h.size(), 34u);
    EXPECT_EQ(h.substr(0, 5), "velna");
    EXPECT_EQ(h.substr(5, 12), nuls(12));
    EXPECT_EQ(h.substr(17, 8), "PW" + nuls(6));
    EXPECT_EQ(h.substr(25, 9), std::string("\0\0\xFF\x06\0\0\0\xFF\0", 9));
    int attrs = s().dos().get_attributes("C:\\SEC.DAT");
    ASSERT_GE(attrs, 0);
    EXPECT_EQ(attrs & 0x22, 0x22);
}

TEST_F(DefineRecords, FileSpecsSetKindAndDepthAndThreeRecordsFollowTheHeader) {
    open_new();
    press({k::f7});
    for (std::string_view spec : {"c:\\data\\", "A:FILE.DAT", "C:\\A\\B.TXT"}) {
        enter(spec);
        enters(6);
    }
    press({k::f5});
    quit();
    records r = read_back();
    EXPECT_EQ(decoded("SEC.DAT").size(), 34u + 3 * 80);
    struct {
        std::string_view spec;
        std::uint8_t kind, depth;
    } expected[] = {{"C:\\DATA\\", 2, 2}, {"A:FILE.DAT", 1, 1}, {"C:\\A\\B.TXT", 1, 2}};
    for (auto e : expected) {
        const file_record* f = find(r, e.spec);
        ASSERT_NE(f, nullptr) << e.spec;
        EXPECT_EQ(f->kind, e.kind) << e.spec;
        EXPECT_EQ(f->depth, e.depth) << e.spec;
        EXPECT_EQ(text(f->spec), std::string(e.spec) + nuls(64 - e.spec.size()));
        EXPECT_EQ(text(f->owner), "        ");
        EXPECT_EQ(f->attribute, 0);
        EXPECT_EQ(f->reserved, 0);
    }
}

TEST_F(DefineRecords, FileRecordFieldsWithRefusedEntriesEditedAgain) {
    open_new();
    press({k::f7, k::up});  // stays on the first field
    enter("C:\\X.DAT");
    enter("x");            // a letter in the attribute: refused
    enter("4");
    enter("bob");
    enter("256");          // refused, edited again
    enter("25");
    press({k::tab});       // write security keeps 0
    enter("1,2,8");
    press({k::up, k::up, k::up});  // back to the owner, which is kept as typed
    press({k::tab, k::tab, k::tab, k::tab});
    press({k::del});       // lock time-out emptied: keeps its value
    press({k::enter, k::f5});
    quit();
    records r = read_back();
    ASSERT_EQ(r.paths.size(), 1u);
    const file_record& f = r.paths[0];
    EXPECT_EQ(text(f.spec).substr(0, 9), std::string("C:\\X.DAT") + '\0');
    EXPECT_EQ(f.kind, 1);
    EXPECT_EQ(f.attribute, 4);
    EXPECT_EQ(text(f.owner), "BOB     ");
    EXPECT_EQ(f.read_security, 25);
    EXPECT_EQ(f.write_security, 0);
    EXPECT_EQ(f.groups, 0x83);
    EXPECT_EQ(f.lock_timeout, 0);
}

TEST_F(DefineRecords, DirectorySpecsEndInABackslash) {
    open_new();
    press({k::f8});
    enter("C:\\DATA  ");
    enters(6);
    enter("C:\\");
    enters(6);
    // 64 characters leave no room for the '\': refused until one is taken off.
    enter(std::string(64, 'A'));
    press({k::end, k::backspace, k::enter});
    enters(6);
    press({k::f5});
    quit();
    records r = read_back();
    ASSERT_EQ(r.paths.size(), 3u);
    const file_record* data = find(r, "C:\\DATA\\");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->kind, 2);
    EXPECT_EQ(data->depth, 2);
    const file_record* root = find(r, "C:\\");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->depth, 1);
    const file_record* longest = find(r, std::string(63, 'A') + "\\");
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->kind, 2);
    EXPECT_EQ(longest->depth, 1);
}

TEST_F(DefineRecords, PasswordRecordBlanksAndAnyNode) {
    open_new();
    press({k::f9});
    enter("bob");
    enter("se cr");
    enter("12");
    enter("1,3");
    press({k::enter});  // node ID left empty
    press({k::f5});
    quit();
    records r = read_back();
    ASSERT_EQ(r.passwords.size(), 1u);
    const password_record& pr = r.passwords[0];
    EXPECT_EQ(pr.kind, 3);
    EXPECT_EQ(text(pr.user_name), "BOB     ");
    EXPECT_EQ(text(pr.user_password), "SE CR   ");
    EXPECT_EQ(pr.user_security, 12);
    EXPECT_EQ(pr.user_groups, 0x05);
    EXPECT_EQ(text(pr.node_id), "*           ");
    EXPECT_EQ(decoded("SEC.DAT").size(), 34u + 34);
}

TEST_F(DefineRecords, UserPasswordIsTypedMasked) {
    open_new();
    press({k::f9});
    enter("bob");
    type("se c");
    run_until_keys_end();
    EXPECT_EQ(s().row(12).substr(10, 8), "....    ");
    EXPECT_EQ(s().row_trimmed(4), std::string(27, ' ') + "Password Record Definition");
}

TEST_F(DefineRecords, DefaultRecordRewritesTheHeader) {
    open_new();
    press({k::f10});
    type("30");
    press({k::del, k::enter});  // over "255": 30 and the 5 deleted
    enter("5");
    press({k::del, k::del});
    press({k::enter});
    enter("2");
    enter("10");
    enter("20");
    enter("1,2,8");
    enter("7");
    enter("3");
    quit();
    std::string h = decoded("SEC.DAT");
    ASSERT_EQ(h.size(), 34u);
    EXPECT_EQ(h.substr(25, 8), std::string("\x07\x04\x1E\x02\x0A\x14\x83\x05", 8));
    EXPECT_EQ(h.substr(17, 8), "PW" + nuls(6));
}

TEST_F(DefineRecords, F5InARecordAbandonsItAndF4EndsTheProgram) {
    open_new();
    press({k::f7});
    enter("C:\\X.DAT");
    press({k::f5});         // abandoned: back at the definition menu
    press({k::f9});
    enter("bob");
    press({k::f4});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(decoded("SEC.DAT").size(), 34u);
}

TEST_F(DefineRecords, DefinitionMenuScreen) {
    open_new();
    press({console::testing::key_for_char('x')});  // beeps and draws the menu again
    run_until_keys_end();
    EXPECT_EQ(s().beeps(), 1);
    EXPECT_EQ(s().row_trimmed(21), std::string(31, ' ') + "Please Enter option");
    EXPECT_EQ(s().row_trimmed(4), std::string(23, ' ') + "Security Record Definition Options");
    EXPECT_EQ(s().row_trimmed(8), std::string(21, ' ') + "F7 = Define File Entries");
    EXPECT_EQ(s().row_trimmed(14), std::string(21, ' ') + "F10 = Define Default Entries");
    EXPECT_EQ(s().row_trimmed(24), std::string(16, ' ') + "F3=HELP F4=QUIT F5=BACK F6=DONE");
    EXPECT_EQ(s().attr(4, 30), 0x74);
}

}  // namespace
}  // namespace security::testing

namespace security::testing {
namespace {

using DefineScreens = vnsecu_run;

TEST_F(DefineScreens, HelpInAFieldRedrawsTheScreenWithTheValuesTyped) {
    press({k::f1});
    open_as("C:\\SEC.DAT", "pw");
    press({k::f6, k::f1});  // the menu drawn again after the prompt names its own message
    press({k::f7});
    enter("c:\\abc");
    enter("3");
    type("ow");
    press({k::f3, k::esc});
    run_until_keys_end();
    EXPECT_EQ(s().row_trimmed(4), std::string(29, ' ') + "File Record Definition");
    EXPECT_EQ(s().row_trimmed(8), std::string(10, ' ') + "File specification(drive:\\[path\\]filename.ext");
    EXPECT_EQ(s().row(9).substr(8, 7), "C:\\ABC ");
    EXPECT_EQ(s().attr(9, 8), 0x74);
    EXPECT_EQ(s().attr(9, 20), 0x70);
    EXPECT_EQ(s().row(12).substr(10, 1), "3");
    EXPECT_EQ(s().row(12).substr(38, 3), "OW ");
    EXPECT_EQ(s().row(15).substr(10, 3), "0  ");
    EXPECT_EQ(s().row_trimmed(21), std::string(31, ' ') + "Please Enter option");
    EXPECT_EQ(s().cursor_row(), 12);
}

TEST_F(DefineScreens, MonochromeMapsTitlesAndText) {
    restart(7);
    press({k::f1});
    open_as("C:\\SEC.DAT", "pw");
    press({k::f9});
    run_until_keys_end();
    EXPECT_EQ(s().attr(4, 30), 0x70);    // title
    EXPECT_EQ(s().attr(8, 10), 0x07);    // label
    EXPECT_EQ(s().attr(9, 10), 0x70);    // the field being edited
    EXPECT_EQ(s().attr(12, 10), 0x70);   // a blank field
    EXPECT_EQ(s().attr(3, 0), 0x07);     // frame line
    EXPECT_EQ(s().attr(21, 35), 0x07);   // message
}

}  // namespace
}  // namespace security::testing
