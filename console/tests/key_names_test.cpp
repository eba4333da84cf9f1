#include "console/key_names.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyNames, HeldFunctionAndCursorKeys) {
    const struct {
        std::uint16_t key;
        const char* name;
    } cases[] = {
        {0x3B00, "F1"},        {0x5400, "Shift-F1"},         {0x5D00, "Shift-F10"}, {0x5E00, "Ctrl-F1"},
        {0x6700, "Ctrl-F10"},  {0x6800, "Alt-F1"},           {0x7100, "Alt-F10"},   {0x7300, "Ctrl-Left arrow"},
        {0x8400, "Ctrl-PgUp"}, {0x9300, "Ctrl-Del"},         {0x2D00, "scan 45"},   {0x1E61, "'a'"},
    };
    for (const auto& c : cases) EXPECT_EQ(console::key_name(c.key), c.name) << std::hex << c.key;
}

}  // namespace
