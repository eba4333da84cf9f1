// A sort killed at any moment: the file on disk is the old one or the sorted one, whole, and
// nothing of killed sorts piles up in the shared folder.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <random>

#include "platform/dos/testing/killed_child.h"
#include "security/sort.h"
#include "security/sort_order.h"
#include "view_fixture.h"

namespace security::testing {
namespace {

class sort_crash : public screen_run {
protected:
    std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(tree_.drive('C')))
            if (e.path().filename() != "SEC.DAT") out.push_back(e.path().filename());
        return out;
    }

    // Forks a sort of C:\SEC.DAT on its own DOS services and kills it after delay from the start
    // of its sort; true when it was killed before it finished. ran: how long the sort had.
    bool sort_killed_after(std::chrono::microseconds delay, bool unnamed,
                           std::chrono::microseconds* ran = nullptr) {
        return platform::testing::run_killed_after(
            [&](const std::function<void()>& begun) {
                platform::dos_config c = tree_.config();
                c.unnamed_replacements = unnamed;
                console::testing::headless_session s(c);
                vnsecu q(s.con(), s.files());
                std::string_view path = "C:\\SEC.DAT";
                std::copy(path.begin(), path.end(), q.path_buf.begin());
                q.open_handle = q.files.dos_open(path, 2);
                q.modified = true;
                begun();
                return q.open_handle > 0 && sort_security_file(q) ? 0 : 2;
            },
            delay, ran);
    }
};

TEST_F(sort_crash, a_killed_sort_leaves_the_old_or_the_sorted_file_and_nothing_beside_it) {
    std::mt19937 rng(16);
    const image unsorted = random_image(rng, 3000, false);
    const image sorted = sorted_image(unsorted);
    ASSERT_NE(unsorted, sorted);

    // How long a whole sort takes here, so the kills fall all over it.
    write_file("SEC.DAT", unsorted);
    std::chrono::microseconds whole{};
    ASSERT_FALSE(sort_killed_after(std::chrono::seconds(10), true, &whole)) << "an unkilled sort ends by itself";
    ASSERT_EQ(on_disk(), sorted);

    int killed = 0, old_seen = 0, new_seen = 0;
    for (int i = 0; i < 60; ++i) {
        const bool unnamed = i % 2 == 0;
        write_file("SEC.DAT", unsorted);
        std::uniform_int_distribution<long> at(0, whole.count());
        killed += sort_killed_after(std::chrono::microseconds(at(rng)), unnamed);
        image now = on_disk();
        ASSERT_TRUE(now == unsorted || now == sorted) << "kill " << i << ": " << now.size() << " bytes";
        (now == sorted ? new_seen : old_seen)++;
        // At most the killed sort's own file (unnamed: only between its link and its rename);
        // each sort clears what the one before it left.
        EXPECT_LE(leftovers().size(), 1u) << "kill " << i;
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("old", old_seen);
    RecordProperty("new", new_seen);

    // What the last killed sort left goes with the next sort in the folder.
    write_file("SEC.DAT", unsorted);
    open_file(unsorted);
    p.modified = true;
    ASSERT_TRUE(sort_security_file(p));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(on_disk(), sorted);
}

}  // namespace
}  // namespace security::testing
