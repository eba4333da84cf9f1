// Start-up against real VELNA nodes, and the main menu.
#include <sstream>

#include "news/start.h"
#include "velna/testing/lan.h"
#include "vnnews_fixture.h"

namespace news::testing {
namespace {

// Every test of VnnewsStart runs at each of news_clocks.
struct VnnewsStart : VnnewsAt {
    velna::testing::lan net;
    int beeps = 0;

    VnnewsStart() {
        velna::testing::node_options clerk;
        clerk.user = "CLERK";
        net.start("WS1", clerk);
    }
    // The node name selects the socket, so a name that was not started, such as NONE, stands for a
    // machine without the network. The text in out is replaced on each call and does not pile up
    // over the cases.
    int check(const std::vector<std::string>& args, std::string& out, start_info& info,
              const std::string& node = "WS1") {
        network::net_state velna{platform::velna_link(net.socket(node)), network::unbound_vector};
        std::ostringstream text;
        int status = check_start(
            args, velna, s->dos(), text, [this] { ++beeps; }, info);
        out = text.str();
        return status;
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, VnnewsStart, ::testing::ValuesIn(news_clocks), clock_name);

TEST_P(VnnewsStart, ArgumentAndDirectoryChecks) {
    tree.drive('D');
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{}, 4, "No device ID specified\n"},
        {{"c", "d"}, 1, "Too many arguments\n"},
        {{"cd"}, 2, "Invalid device ID\n"},
        {{"1"}, 2, "Invalid device ID\n"},
        {{":"}, 2, "Invalid device ID\n"},
        {{"d"}, 255, "No NEWS directory on device d\n"},
        {{"q:"}, 255, "No NEWS directory on device q\n"},
        {{"c"}, 0, ""},
        {{"c:"}, 0, ""},
        {{"c:\\"}, 0, ""},
        {{"C"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        start_info info;
        EXPECT_EQ(check(c.args, out, info), c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.args);
        if (c.status == 0) {
            EXPECT_EQ(info.drive, c.args[0][0]) << "the letter as typed";
            EXPECT_EQ(info.user, "CLERK");
            EXPECT_EQ(text_of(info.today), day("0615"));
        }
    }
    EXPECT_EQ(beeps, 0);
}

TEST_P(VnnewsStart, WithoutFullVelnaEndsWithThreeBeforeTheArgument) {
    velna::testing::node_options rdr;
    rdr.user = "CLERK";
    rdr.node_extra = "edition = \"redirector\"";
    net.start("RDR", rdr);
    std::string out;
    start_info info;
    EXPECT_EQ(check({}, out, info, "NONE"), status_no_velna);
    EXPECT_EQ(out, "velna not loaded.");
    EXPECT_EQ(check({}, out, info, "RDR"), status_no_velna);
    EXPECT_EQ(out, "VNNews Not Supported with VNRDR");
    EXPECT_EQ(beeps, 2);
}

// The ignored keys come first, so a menu still on the screen proves that none of them started a
// function.
TEST_F(VnnewsTest, MainMenuIgnoresOtherKeysAndF4EndsWithZero) {
    press({key::f3, key::f10, key::enter});
    type("x");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0).substr(0, 6), "VNNEWS");
    EXPECT_EQ(row(10), "To select a function, press the corresponding function key");
    EXPECT_EQ(row(24), " F1:Edit News   F2:Review News   F4:Quit");
    EXPECT_EQ(row(4), std::string(80, '\xCD'));
    EXPECT_EQ(row(23), std::string(80, '\xCD'));
    EXPECT_EQ(s->attr(4, 0), 0x14);
    EXPECT_EQ(s->attr(24, 1), 0x17);
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_col(), 0);

    restart();
    press({key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(s->attr(0, 0), 0x07);
}

TEST_F(VnnewsTest, MonochromeShowsEveryAttributeAsPlain) {
    // Mode 7 is the monochrome text mode; the session made by the fixture is replaced before any
    // key is queued, since the keys belong to the session in use.
    s = std::make_unique<console::testing::headless_session>(
        tree.config(), 7, console::console_config{}, june_15_1988_noon);
    press({key::f1});
    type("06");
    EXPECT_EQ(run(), -1);
    for (int r : {0, 4, 10, 12, 24}) EXPECT_EQ(s->attr(r, 0), 0x07) << r;
    // On a colour screen this column has the field attribute 0x74, as the next test shows.
    EXPECT_EQ(s->attr(12, 29), 0x07) << "the typed characters too";
}

// The field takes ten characters from column 29. Backspace in the empty field does nothing and the
// X is refused as the eleventh; the next backspace therefore removes the 9, and Y takes its place.
// The cursor ends at 29 + 10 = 39.
TEST_F(VnnewsTest, LineInputTakesUpToItsMaximum) {
    press({key::f1, key::backspace});
    type("0123456789X");
    press({key::backspace});
    type("Y");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(s->row(12).substr(29, 11), "012345678Y ");
    EXPECT_EQ(s->attr(12, 29), 0x74);
    EXPECT_EQ(s->attr(12, 38), 0x74);
    EXPECT_EQ(cursor_col(), 39);
}

}  // namespace
}  // namespace news::testing
