#include <gtest/gtest.h>

#include "tests/e2e/tmux_pane.h"

namespace vn_e2e {
namespace {

TEST(TmuxPane, RunsACommandTypesIntoItAndReadsItsStatus) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    tmux_pane pane({"sh", "-c", "echo \"READY $E2E_VALUE $(tput cols)x$(tput lines)\"; read line; "
                                "echo \"GOT:$line\"; exit 3"},
                   {{"E2E_VALUE", "it's set"}});
    ASSERT_TRUE(pane.wait_for("READY it's set 80x25")) << pane.capture();
    EXPECT_FALSE(pane.exit_status());
    pane.send_text("a b");
    pane.send_bytes("c\r");
    EXPECT_TRUE(pane.wait_for("GOT:a bc")) << pane.capture();
    EXPECT_EQ(pane.wait_exit(), 3);
}

}  // namespace
}  // namespace vn_e2e
