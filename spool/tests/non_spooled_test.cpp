// Queueing a non-spooled file: the screen, the path field's keys, and one N request a path.
#include "spool/tests/screen_fixture.h"

namespace spool::testing {
namespace {

// Every test here runs at each of spool_clocks.
struct NonSpooled : spool_screens_at {
    int refusal = 0;
    NonSpooled() {
        velna.engine = [this](std::vector<std::uint8_t>&) { return refusal; };
    }
    std::vector<std::uint8_t> only_request() {
        auto r = requests();
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? std::vector<std::uint8_t>(100) : r[0];
    }
    static std::string text_of_request(const std::vector<std::uint8_t>& b) {
        return std::string(b.begin() + 18, b.begin() + 18 + u16_at(b, 16));
    }
};
INSTANTIATE_TEST_SUITE_P(Clocks, NonSpooled, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(NonSpooled, Layout) {
    press({k::f7});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Non-spooled File Queue Function"));
    EXPECT_EQ(row_trimmed(6), "     Device     LPT1                      NODE SERVER1");
    EXPECT_EQ(row_trimmed(8), "     Shared Drives A C");
    EXPECT_EQ(row_trimmed(10), "     Path");
    for (int c = 16; c < 51; ++c) EXPECT_EQ(attr(10, c), 0x74) << c;
    EXPECT_EQ(attr(10, 51), 0x17);
    EXPECT_EQ(row_trimmed(21), centred("Please Enter Path Name"));
    EXPECT_EQ(row_trimmed(24), "F1=PROCESS F3=HELP F4=QUIT F5=BACK F6=DONE");
    EXPECT_EQ(cursor_row(), 10);
    EXPECT_EQ(cursor_col(), 16);
    EXPECT_TRUE(cursor_visible());
}

TEST_P(NonSpooled, EachEnterQueuesThePathAndTheScreenStaysEmptied) {
    press({k::f7});
    type("C:\\Docs\\Notes.txt");
    press({k::enter});
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[13], 0xFF);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(text_of_request(b), "C:\\Docs\\Notes.txt");  // as typed
    EXPECT_EQ(row_trimmed(23), centred("Your request has been executed"));
    EXPECT_EQ(row_trimmed(4), centred("Non-spooled File Queue Function"));
    EXPECT_EQ(row(10).substr(16, 35), std::string(35, ' '));
    EXPECT_EQ(cursor_col(), 16);
}

TEST_P(NonSpooled, WhatIsSentOfThePath) {
    const struct {
        const char* what;
        std::string typed;
        std::string sent;
    } cases[] = {
        {"up to a blank", "C:\\A.TXT B", "C:\\A.TXT"},
        {"35 characters whole",
         "C:\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" + std::string(8, 'F') +
             "\\ABCDE",
         "C:\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" + std::string(8, 'F') +
             "\\ABCDE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        velna.sent.clear();
        press({k::f7});
        type(c.typed);
        press({k::f1});
        run_until_keys_end();
        EXPECT_EQ(text_of_request(only_request()), c.sent);
    }
}

TEST_P(NonSpooled, PathKeys) {
    const struct {
        const char* what;
        std::string typed;
        std::vector<std::uint16_t> keys;
        const char* shown;
        int col, beeps;
    } cases[] = {
        {"typing at 51 beeps", std::string(36, 'X'), {}, nullptr, 51, 1},
        {"Backspace at 16 beeps", "", {k::backspace}, "", 16, 1},
        {"Backspace and Del", "ABCD", {k::backspace, k::left, k::left, k::del}, "AC", 17, 0},
        {"Right stops at 51, Left at 16", "", {k::right, k::left, k::left}, "", 16, 1},
        {"overwrite", "ABC", {k::left, k::left, key_for_char('x')}, "AxC", 18, 0},
        {"Del at 51 beeps", std::string(35, 'Y'), {k::del}, nullptr, 51, 1},
        {"Home beeps", "", {k::home}, "", 16, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        press({k::f7});
        type(c.typed);
        for (auto key : c.keys) display().push_key(key);
        run_until_keys_end();
        if (c.shown) {
            std::string want =
                std::string(c.shown) + std::string(35 - std::string(c.shown).size(), ' ');
            EXPECT_EQ(row(10).substr(16, 35), want);
        }
        EXPECT_EQ(cursor_col(), c.col);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

TEST_P(NonSpooled, RefusalsKeepThePathAndF6StillReturns) {
    const struct {
        std::string path;
        int word;
        const char* message;
    } cases[] = {
        {"", 0, "File name must be specified"},
        {"C:\\ABCDEFGHIJKLM.TXT", 0, "INVALID PARAMETER"},
        {"C:\\NONE.TXT", 0x2700, "FILE NOT FOUND ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        restart();
        refusal = c.word;
        press({k::f7});
        type(c.path);
        press({k::enter});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(23), centred(c.message));
        EXPECT_EQ(beeps(), 1);
        EXPECT_EQ(row(10).substr(16, c.path.size()), c.path);
        EXPECT_EQ(cursor_col(), 16 + static_cast<int>(c.path.size()));
        restart();
        press({k::f7});
        type(c.path);
        press({k::f6});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(23), centred(c.message));
        EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    }
}

TEST_P(NonSpooled, HelpAndDeviceKeysKeepThePath) {
    velna.nodes = {"SERVER1", "SERVER2"};
    velna.mounted["SERVER2"] = {{'2', '1'}};
    velna.answering["SERVER2"] = 0;
    press({k::f7});
    type("C:\\A.TXT");
    press({k::f3});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Queue Non-spooled File Function Help"));
    restart();
    press({k::f7});
    type("C:\\A.TXT");
    press({k::f3, k::f5, k::f9});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Non-spooled File Queue Function"));
    EXPECT_EQ(row(10).substr(16, 8), "C:\\A.TXT");
    EXPECT_EQ(cursor_col(), 24);
    EXPECT_EQ(row_trimmed(6), "     Device     LPT1  LPT2                NODE SERVER2");
    EXPECT_EQ(attr(6, 22), 0x74);
    EXPECT_EQ(row_trimmed(8), "     Shared Drives");  // SERVER2 shares nothing
    EXPECT_EQ(row(24).substr(50, 16), "F8=LPT1 F9=LPT2 ");
    velna.sent.clear();
    restart();
    press({k::f7, k::f9});
    type("C:\\B.TXT");
    press({k::enter});
    run_until_keys_end();
    EXPECT_EQ(only_request()[15], 2);
}

}  // namespace
}  // namespace spool::testing
