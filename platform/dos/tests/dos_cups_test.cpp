// Printing to a CUPS queue of a private print server, through the CUPS library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/dos/printer_sink.h"
#include "platform/dos/testing/private_cupsd.h"
#include "platform/dos/testing/temp_tree.h"
#include "tests/support/eventually.h"

namespace {

struct dos_cups : ::testing::Test {
    platform::testing::private_cupsd cupsd;
    void SetUp() override {
        if (!cupsd.available()) GTEST_SKIP() << "no private print server: " << cupsd.why();
        ::setenv("CUPS_SERVER", cupsd.server().c_str(), 1);
    }
    std::string printed_at_least(std::size_t n) {
        std::string out;
        vn_test::eventually([&] { return (out = cupsd.printed()).size() >= n; });
        return out;
    }
};

TEST_F(dos_cups, PrnOnACupsQueueArrivesByteForByte) {
    platform::testing::temp_tree tree;
    auto config = tree.config();
    config.printers[1] = "cups:" + cupsd.queue();
    platform::dos_services dos(config);
    std::string bytes = "report\r\n\x1b" "E";
    bytes += std::string("\0\xff\x0c", 3);
    int h = dos.open("PRN", 1);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.write(h, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(printed_at_least(bytes.size()), bytes);
}

TEST_F(dos_cups, AnUnknownQueueCannotBeOpened) {
    int error = 0;
    EXPECT_EQ(platform::open_printer("cups:no-such-queue", error), nullptr);
    EXPECT_GT(error, 0);
}

TEST_F(dos_cups, ACancelledPrintIsDroppedByTheServer) {
    int error = 0;
    auto sink = platform::open_printer("cups:" + cupsd.queue(), error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_EQ(sink->write("half a job", 10), 10);
    EXPECT_EQ(sink->cancel(), 0);
    std::string done;
    vn_test::eventually([&] { return (done = cupsd.jobs("completed")).find(cupsd.queue() + "-") != std::string::npos; });
    EXPECT_NE(done.find(cupsd.queue() + "-1"), std::string::npos) << "the job ended: " << done;
    EXPECT_EQ(cupsd.printed(), "") << "nothing printed";
}

}  // namespace
