// vnkeys in a real terminal: keys as a terminal sends them come out as BIOS words.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux_pane.h"

namespace vn_e2e {
namespace {

std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class VnkeysInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        if (bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
        program_ = bin_dir() + "/vnkeys";
    }
    std::string program_;
};

TEST_F(VnkeysInTmux, FunctionKeysEscDigitAndShiftTabThenF4Ends) {
    tmux_pane pane({program_}, {{"TERM", "screen"}});
    ASSERT_TRUE(pane.wait_for("PRESS ANY KEY")) << pane.capture();
    EXPECT_NE(pane.capture().find("════"), std::string::npos) << "CDh drawn as its glyph";

    pane.send_keys({"F1"});
    EXPECT_TRUE(pane.wait_for("3B00")) << pane.capture();
    pane.send_keys({"BTab"});
    EXPECT_TRUE(pane.wait_for("0F00")) << pane.capture();
    pane.send_bytes("\x1b" "1");  // Esc then 1 in one read: F1
    EXPECT_TRUE(pane.wait_until([](const std::string& s) { return count(s, "3B00") == 2; }))
        << pane.capture();
    pane.send_bytes("\x1b[11~");  // F1 in its other form
    EXPECT_TRUE(pane.wait_until([](const std::string& s) { return count(s, "3B00") == 3; }))
        << pane.capture();
    pane.send_keys({"Escape"});
    EXPECT_TRUE(pane.wait_for("011B")) << "a lone Esc after the pause\n" << pane.capture();
    pane.send_keys({"C-c"});
    EXPECT_TRUE(pane.wait_for("2E03")) << "Ctrl-C is a key\n" << pane.capture();
    pane.send_text("\u00e9");
    EXPECT_TRUE(pane.wait_for("0082")) << "typed UTF-8 as its code page byte\n" << pane.capture();

    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

// tmux sends the held keys in xterm's form, as most terminals do.
TEST_F(VnkeysInTmux, ShiftCtrlAltWithFunctionKeysAndCtrlWithCursorKeys) {
    tmux_pane pane({program_}, {{"TERM", "screen"}});
    ASSERT_TRUE(pane.wait_for("PRESS ANY KEY")) << pane.capture();
    const struct {
        const char* key;
        const char* shows;
    } cases[] = {
        {"S-F1", "5400       Shift-F1"}, {"C-F5", "6200       Ctrl-F5"},    {"M-F2", "6900       Alt-F2"},
        {"C-Left", "7300       Ctrl-Left arrow"}, {"C-NPage", "7600       Ctrl-PgDn"}, {"C-Home", "7700       Ctrl-Home"},
    };
    for (const auto& c : cases) {
        pane.send_keys({c.key});
        EXPECT_TRUE(pane.wait_for(c.shows)) << c.key << "\n" << pane.capture();
    }
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

TEST_F(VnkeysInTmux, ColoursUnlessNoColor) {
    tmux_pane colour({program_}, {{"TERM", "screen"}});
    tmux_pane mono({program_}, {{"TERM", "screen"}, {"NO_COLOR", "1"}});
    auto blue = [](const std::string& s) { return s.find("44m") != std::string::npos; };
    EXPECT_TRUE(colour.wait_until(blue, 5s, true)) << colour.capture(true);
    ASSERT_TRUE(mono.wait_for("PRESS ANY KEY")) << mono.capture();
    EXPECT_FALSE(blue(mono.capture(true))) << mono.capture(true);
}

TEST_F(VnkeysInTmux, SmallTerminalGetsANoticeUntilEnlarged) {
    tmux_pane pane({program_}, {{"TERM", "screen"}}, 80, 24);
    ASSERT_TRUE(pane.wait_for("80 x 24")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("80 x 25")) << pane.capture();
    pane.resize(80, 25);
    EXPECT_TRUE(pane.wait_for("PRESS ANY KEY")) << pane.capture();
    pane.resize(80, 24);
    EXPECT_TRUE(pane.wait_for("80 x 24")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 1) << "ended at the notice";
}

// A terminal that cannot place its cursor, or a locale that is not UTF-8, in a real pane.
TEST_F(VnkeysInTmux, DumbTerminalIsRefusedAndAsciiLocaleStillDrawsFrames) {
    tmux_pane dumb({"env", "TERM=dumb", program_});  // tmux sets TERM itself
    EXPECT_EQ(dumb.wait_exit(), 1);
    // The line is longer than the pane; its end is on screen.
    EXPECT_NE(dumb.capture().find("run it in a terminal that can"), std::string::npos) << dumb.capture();

    tmux_pane ascii({program_}, {{"TERM", "screen"}, {"LANG", "C"}, {"LC_ALL", "C"}});
    ASSERT_TRUE(ascii.wait_for("PRESS ANY KEY")) << ascii.capture();
    // tmux keeps the cells in the line-drawing set: shifted in (SO), then the set's letters.
    EXPECT_NE(ascii.capture(true).find("\x0eqqqqqqqq"), std::string::npos) << ascii.capture(true);
    ascii.send_keys({"F4"});
    EXPECT_EQ(ascii.wait_exit(), 0);
}

}  // namespace
}  // namespace vn_e2e
