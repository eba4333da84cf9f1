// The list fetches: continuation from reply to reply, the caps, the entries as read.
#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "spool/list_fetch.h"
#include "spool/program.h"
#include "spool/tests/fake_velna.h"

namespace {

using spool::testing::fake_velna;
using spool::testing::list_engine;
using spool::testing::spool_file_bytes;
using spool::testing::u16_at;

// Queue and spool file lists are fetched from a fake engine that hands out prepared entries reply
// by reply, and the parsed results are checked against the bytes put in. A test fills lists, sets
// its entry size and first continuation to suit the list being fetched, then calls the fetch and
// inspects both the result and the requests recorded in velna.sent. Byte 13 of a request carries
// the continuation, byte 15 the printer and bytes 16 and 17 a length, low byte first; the data
// begins at byte 18. Tests of failures replace the engine with one that returns error words or odd
// replies.
std::vector<std::uint8_t> job_bytes(int n) {
    // The name must come to 11 characters: JOB, three digits, two blanks and PRN. The digits stay
    // at three while n is below 900.
    auto e = spool_file_bytes("USER" + std::to_string(n % 10), "JOB" + std::to_string(100 + n) + "  PRN", 5, 1, 7, 0, 0, 104);
    e[30] = 1;
    // The job id is stored low byte first with 0x1000 added: n = 29 gives 0x1D, 0x10, read back as
    // 0x101D. Carrying n >> 8 into the high byte keeps ids distinct past 255.
    e[37] = static_cast<std::uint8_t>(n & 0xFF);
    e[38] = static_cast<std::uint8_t>(0x10 + (n >> 8));
    std::string d = "job " + std::to_string(n);
    std::copy(d.begin(), d.end(), e.begin() + 40);
    return e;
}

struct ListFetch : ::testing::Test {
    fake_velna velna;
    platform::dos_clock clock{""};
    spool::vnspool s{velna, clock};
    list_engine lists;

    void SetUp() override {
        // Going through lists here lets a test install its own engine for one reply and still hand
        // the others to lists.
        velna.engine = [this](std::vector<std::uint8_t>& b) { return lists(b); };
    }
    std::vector<int> continuations_sent() const {
        std::vector<int> c;
        for (const auto& b : velna.sent) c.push_back(b[13]);
        return c;
    }
};

TEST_F(ListFetch, QueueListAcrossRepliesUntilTheEmptyLastOne) {
    for (int i = 0; i < 30; ++i) lists.entries.push_back(job_bytes(i));
    auto non_spooled = std::vector<std::uint8_t>(104, 0);
    // 0xFF in the first byte marks a non-spooled entry. Its printer then stands in byte 1 and its
    // path starts at byte 2.
    non_spooled[0] = 0xFF;
    non_spooled[1] = 2;
    std::string path = "C:\\DATA\\LONG.TXT";
    std::copy(path.begin(), path.end(), non_spooled.begin() + 2);
    lists.entries.push_back(non_spooled);

    std::vector<spool::queue_entry> q;
    ASSERT_EQ(spool::fetch_queue_list(s, 1, q), 0);
    ASSERT_EQ(q.size(), 31u);
    // A 1500-byte reply holds 14 entries of 104 bytes, so 31 entries arrive as 14, 14 and 3. The
    // fourth request gets the empty reply that ends the list.
    EXPECT_EQ(continuations_sent(), (std::vector<int>{1, 2, 3, 4}));
    for (const auto& b : velna.sent) {
        EXPECT_EQ(b[0], 8);
        EXPECT_EQ(b[15], 1);
        EXPECT_EQ(b.size(), 18u + 1500);
    }
    EXPECT_EQ(std::string(q[29].file.name.begin(), q[29].file.name.end()), "JOB129  PRN");
    EXPECT_EQ(q[29].job_id, 0x1000 + 29);
    EXPECT_EQ(q[29].lpt, 1);
    EXPECT_EQ(q[29].file.retention, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q[29].description.data())), "job 29");
    EXPECT_FALSE(q[29].non_spooled);
    EXPECT_TRUE(q[30].non_spooled);
    EXPECT_EQ(q[30].non_spooled_lpt, 2);
    EXPECT_EQ(q[30].path, path);
}

TEST_F(ListFetch, QueueListStopsBeforeTheReplyThatWouldPassItsCap) {
    for (int i = 0; i < 300; ++i) lists.entries.push_back(job_bytes(i));
    std::vector<spool::queue_entry> q;
    ASSERT_EQ(spool::fetch_queue_list(s, 1, q), 0);
    EXPECT_EQ(q.size(), 252u);  // 18 replies of 14; the 19th would pass 26502 bytes
    // The request for the 19th reply is sent before its size is known, and that reply is then
    // dropped whole: 252 entries make 26208 bytes and 14 more would make 27664. Reaching the cap
    // still returns 0.
    EXPECT_EQ(velna.sent.size(), 19u);
}

TEST_F(ListFetch, SpoolFilesDropNonSpooledEntriesAndStartAtZero) {
    // Entries of this list are 40 bytes, 37 to a reply, and its continuation starts at 0 where the
    // queue list starts at 1.
    lists.entry_size = 40;
    lists.first_continuation = 0;
    for (int i = 0; i < 40; ++i) {
        auto e = spool_file_bytes("CLERK", "FILE" + std::to_string(10 + i) + "  PRN", 3, 2, 0, 0, 0);
        // Entries 0, 10, 20 and 30 become non-spooled, which leaves 36 of the 40 and makes FILE11
        // the first one kept.
        if (i % 10 == 0) e[0] = 0xFF;
        lists.entries.push_back(e);
    }
    std::vector<spool::spool_file_entry> f;
    ASSERT_EQ(spool::fetch_spool_files(s, 2, f), 0);
    EXPECT_EQ(f.size(), 36u);
    EXPECT_EQ(continuations_sent(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(velna.sent[0][0], 5);
    EXPECT_EQ(velna.sent[0][15], 2);
    EXPECT_EQ(u16_at(velna.sent[0], 16), 1500);
    EXPECT_EQ(std::string(f[0].name.begin(), f[0].name.end()), "FILE11  PRN");
    EXPECT_EQ(std::string(f[0].owner.begin(), f[0].owner.end()), "CLERK   ");
    EXPECT_EQ(f[0].created_day, 3);
    EXPECT_EQ(f[0].created_month, 2);
}

TEST_F(ListFetch, SpoolFilesCapCountsKeptEntriesOnly) {
    lists.entry_size = 40;
    lists.first_continuation = 0;
    for (int i = 0; i < 300; ++i) lists.entries.push_back(spool_file_bytes("A", "F          ", 1, 1, 0, 0, 0));
    std::vector<spool::spool_file_entry> f;
    ASSERT_EQ(spool::fetch_spool_files(s, 1, f), 0);
    // The 222 entries take 8880 bytes at 40 each, and another 37 would bring that to 10360.
    EXPECT_EQ(f.size(), 222u);  // 6 replies of 37; a 7th would pass 10182 bytes
}

TEST_F(ListFetch, FailureOnALaterReplyGivesItsErrorAndNoList) {
    for (int i = 0; i < 30; ++i) lists.entries.push_back(job_bytes(i));
    // The error is the high byte of the returned word, so 0x22FF comes back as 0x22. It strikes on
    // the second request, after 14 entries have arrived, and those must not be handed out.
    velna.engine = [this](std::vector<std::uint8_t>& b) { return b[13] == 2 ? 0x22FF : lists(b); };
    std::vector<spool::queue_entry> q;
    EXPECT_EQ(spool::fetch_queue_list(s, 1, q), 0x22);
    EXPECT_TRUE(q.empty());

    lists.entry_size = 40;
    lists.first_continuation = 0;
    // Fifty entries exceed the 37 of one reply, so the fetch has to send continuation 1, the one
    // that fails below.
    lists.entries.assign(50, spool_file_bytes("A", "F          ", 1, 1, 0, 0, 0));
    velna.engine = [this](std::vector<std::uint8_t>& b) { return b[13] == 1 ? 0x01FF : lists(b); };
    std::vector<spool::spool_file_entry> f;
    EXPECT_EQ(spool::fetch_spool_files(s, 1, f), 0x01);
    EXPECT_TRUE(f.empty());
}

TEST_F(ListFetch, RepliesThatCannotBeRightEndTheFetch) {
    // A length past the reply area is not read.
    velna.engine = [](std::vector<std::uint8_t>& b) {
        b[16] = 0xE0, b[17] = 0x05;  // 1500 + 4
        // The reply asks to be continued, so a single request shows that the bad length alone
        // ended the fetch.
        b[13] = 2;
        return 0;
    };
    std::vector<spool::queue_entry> q;
    EXPECT_EQ(spool::fetch_queue_list(s, 1, q), 0);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(velna.sent.size(), 1u);

    // A list that never ends and never grows: the fetch still ends.
    velna.sent.clear();
    velna.engine = [](std::vector<std::uint8_t>& b) {
        std::fill(b.begin() + 18, b.end(), 0);
        // The one entry in the reply is non-spooled and gets dropped. The list therefore stays at
        // zero entries, and a cap on its size could not stop the loop.
        b[18] = 0xFF;
        b[16] = 40, b[17] = 0;
        b[13] = 1;
        return 0;
    };
    std::vector<spool::spool_file_entry> f;
    EXPECT_EQ(spool::fetch_spool_files(s, 1, f), 0);
    EXPECT_TRUE(f.empty());
    // The fetch gives up after 256 requests and reports success with an empty list.
    EXPECT_EQ(velna.sent.size(), 256u);
}

}  // namespace
