// An author killed at any moment while VNNEWS writes an item: the items already there stay as
// they were, the new item is absent or what was written of it so far (never other bytes), and
// the next author takes a number of his own instead of writing into it.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "news/item_number.h"
#include "news/news_page.h"
#include "platform/dos/testing/killed_child.h"
#include "vnnews_fixture.h"

namespace news::testing {
namespace {

struct item_crash : VnnewsTest {
    const std::string old_item = item_bytes("19880601", "19881231", {"an item already there"});
    item_crash() { tree.write_file("drive_C/MAIL/#0000", old_item); }

    // In a child: a new item of three pages written as the editor writes it, with its end mark.
    // Killed after delay from its start; true when that came before the child was done.
    bool run_killed_after(std::chrono::microseconds delay, std::chrono::microseconds* ran = nullptr) {
        return platform::testing::run_killed_after(
            [&](const std::function<void()>& begun) {
                console::testing::headless_session own(tree.config(), 3, {}, june_15_1988_noon);
                vnnews p(own.con(), own.files(), start);
                begun();
                if (news_new_file(p) != 0) return 2;
                std::string head = "1988061519881231\r\n" + std::string(header_size, 'H');
                if (p.files.dos_write(p.item_handle, head.data(), head.size()) != static_cast<long>(head.size()))
                    return 2;
                for (char page = 'a'; page < 'd'; ++page) {
                    blank_page(p);
                    for (int r = 0; r < page_rows; ++r) p.page[static_cast<std::size_t>(r * page_cols)] = page;
                    if (news_write_page(p, p.item_handle) != 0) return 2;
                }
                const char end_mark = '\x1A';
                if (p.files.dos_write(p.item_handle, &end_mark, 1) != 1) return 2;
                p.close_item();
                return 0;
            },
            delay, ran);
    }
    std::vector<std::string> mail() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tree.drive('C') / "MAIL"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(item_crash, a_killed_author_leaves_the_other_items_and_a_beginning_of_his_own) {
    std::chrono::microseconds whole{};
    ASSERT_FALSE(run_killed_after(std::chrono::seconds(10), &whole));
    const std::string written = tree.read_file("drive_C/MAIL/#0001");
    ASSERT_EQ(written.back(), '\x1A');
    ASSERT_GT(written.size(), 18u + header_size + 3 * page_rows);

    std::mt19937 rng(16);
    std::uniform_int_distribution<long> at(0, whole.count());
    int killed = 0, partial = 0;
    for (int i = 0; i < 40; ++i) {
        std::filesystem::remove(tree.path("drive_C/MAIL/#0001"));
        killed += run_killed_after(std::chrono::microseconds(at(rng)));
        EXPECT_EQ(tree.read_file("drive_C/MAIL/#0000"), old_item) << "kill " << i;
        auto names = mail();
        ASSERT_LE(names.size(), 2u) << "kill " << i;
        if (names.size() < 2) continue;
        ASSERT_EQ(names[1], "#0001");
        const std::string now = tree.read_file("drive_C/MAIL/#0001");
        ASSERT_TRUE(written.starts_with(now)) << "kill " << i << ": " << now.size() << " bytes";
        partial += now != written;
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("partial", partial);

    // Whatever the last one left, the next author's item is another file.
    const std::string left = tree.exists("drive_C/MAIL/#0001") ? tree.read_file("drive_C/MAIL/#0001") : "";
    tree.write_file("drive_C/MAIL/#0001", left);
    ASSERT_FALSE(run_killed_after(std::chrono::seconds(10)));
    EXPECT_EQ(tree.read_file("drive_C/MAIL/#0001"), left);
    EXPECT_EQ(tree.read_file("drive_C/MAIL/#0002"), written);
}

}  // namespace
}  // namespace news::testing
