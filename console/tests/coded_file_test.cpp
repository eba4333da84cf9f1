#include <gtest/gtest.h>

#include <array>

#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

TEST(CodedFile, RoundTripOfEveryByteValueAndStoredCoding) {
    platform::testing::temp_tree tree;
    console::testing::headless_session s(tree.config());
    auto& f = s.files();
    std::array<std::uint8_t, 256> buf;
    for (int i = 0; i < 256; ++i) buf[i] = static_cast<std::uint8_t>(i);
    int h = f.dos_create("C:\\SECURE.DAT", 0);
    ASSERT_GT(h, 0);
    ASSERT_EQ(f.coded_write(h, buf.data(), buf.size()), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(buf[i], i) << "caller's buffer changed";
    ASSERT_EQ(f.dos_seek(h, 0, 2), 256);
    ASSERT_EQ(f.dos_seek(h, 0, 0), 0);
    std::array<std::uint8_t, 256> back{};
    ASSERT_EQ(f.coded_read(h, back.data(), back.size()), 256);
    EXPECT_EQ(back, buf);
    EXPECT_EQ(f.coded_read(h, back.data(), back.size()), 0);
    // A zero-byte write at the start empties the file.
    ASSERT_EQ(f.dos_seek(h, 0, 0), 0);
    EXPECT_EQ(f.dos_write(h, buf.data(), 0), 0);
    EXPECT_EQ(f.dos_seek(h, 0, 2), 0);
    EXPECT_EQ(f.dos_close(h), 0);

    std::string stored;
    h = f.dos_create("C:\\SECURE.DAT", 0);
    f.coded_write(h, buf.data(), 3);
    f.dos_close(h);
    stored = tree.read_file("drive_C/SECURE.DAT");
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(stored[i]),
                  static_cast<std::uint8_t>(i - console::code_offset));
}

}  // namespace
