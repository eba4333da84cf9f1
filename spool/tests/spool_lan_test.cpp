// Spooling across two real nodes: WS1's requests and prints reach SERVER1's engine and printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "network/net.h"
#include "spool/tests/spool_lan.h"

namespace {

using spool_test::spool_lan_at;

const std::string id_page_alice_report =
    "*** VELNA SPOOL ***\r\nUSER    ALICE   \r\nFILE    REPORT  .PRN\r\nNODE    WS1\r\n\f";

// Every test here runs at each of spool_clocks.
struct SpoolLan : spool_lan_at {};
INSTANTIATE_TEST_SUITE_P(Clocks, SpoolLan, ::testing::ValuesIn(spool_test::spool_clocks),
                         spool::testing::clock_name);

// The printer gets CR LF, as a PC's printer did; the report on standard output ends its lines
// as the host does.
TEST_P(SpoolLan, InitiatePrintTerminateGivesIdPageFileAndFormFeed) {
    executed(vnspool("WS1", {"LPT1,I,report.prn,4,00,Y,Y"}), "initiate");
    print_at("WS1", "hello\r\n");
    executed(vnspool("WS1", {"LPT1", "T"}), "terminate");
    std::string want = id_page_alice_report + "hello\r\n\f";
    EXPECT_EQ(printed_at_least(want.size()), want);

    auto r = vnspool("WS1", {"LPT1,R"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Jan 5, " + std::to_string(clock.year) + " ***\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("FILE         CREATED  PRINTED RETENTION (USER)\n\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("REPORT  .PRN  05 Jan   05 Jan     00\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
}

TEST_P(SpoolLan, ReportOfNoFiles) {
    auto r = vnspool("WS1", {"LPT1,R"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("*** NO SPOOLED FILE ***\n"), std::string::npos) << r.out;
}

TEST_P(SpoolLan, TextGoesBeforeTheDataAndNoFormFeedWhenAskedSo) {
    executed(vnspool("WS1", {"LPT1,I,,1,07,N,N,0000,HELLO,WORLD"}), "initiate");
    print_at("WS1", "ABC");
    executed(vnspool("WS1", {"LPT1,T"}), "terminate");
    EXPECT_EQ(printed_at_least(14), "HELLO WORLDABC");
}

TEST_P(SpoolLan, RefusalsEndWithTheirTextAndStatusOne) {
    auto r = vnspool("WS1", {"LPT4,T"});
    EXPECT_EQ(r.out, "INVALID PARAMETER");
    EXPECT_EQ(r.status, 1);
    executed(vnspool("WS1", {"LPT1,I,A.PRN"}), "first initiate");
    r = vnspool("WS1", {"LPT1,I,B.PRN"});
    EXPECT_EQ(r.out, "CURRENTLY SPOOLING TO NAMED DEVICE");
    EXPECT_EQ(r.status, 1);
    r = vnspool("WS1", {"LPT1,D,NOFILE.PRN"});
    EXPECT_EQ(r.out, "FILE NOT FOUND ERROR");
    EXPECT_EQ(r.status, 1);
}

TEST_P(SpoolLan, PrintingWithoutInitiateSpoolsAFileOfItsOwn) {
    print_at("WS1", "automatic");
    EXPECT_EQ(printed_at_least(10), "automatic\f");
    auto r = vnspool("WS1", {"LPT1,R"});
    EXPECT_NE(r.out.find("PRNT--01"), std::string::npos) << r.out;
}

TEST_P(SpoolLan, PrintAgainFromABlockThenDelete) {
    std::string data;
    for (int i = 0; i < 1500; ++i) data += static_cast<char>('A' + i % 26);
    executed(vnspool("WS1", {"LPT1,I,again.prn,4,99"}), "initiate");
    print_at("WS1", data);
    executed(vnspool("WS1", {"LPT1,T"}), "terminate");
    ASSERT_EQ(printed_at_least(data.size() + 1), data + "\f");
    std::filesystem::remove(net.dir().path("lpt1.out"));

    executed(vnspool("WS1", {"LPT1,P,AGAIN.PRN,2"}), "print from block 2");
    EXPECT_EQ(printed_at_least(data.size() - 1024 + 1), data.substr(1024) + "\f");
    auto r = vnspool("WS1", {"LPT1,P,AGAIN.PRN,3"});
    EXPECT_EQ(r.out, "INVALID PARAMETER") << "block 3 starts past the end";

    executed(vnspool("WS1", {"LPT1,D,AGAIN.PRN"}), "delete");
    r = vnspool("WS1", {"LPT1,R"});
    EXPECT_NE(r.out.find("*** NO SPOOLED FILE ***"), std::string::npos) << r.out;
}

TEST_P(SpoolLan, NonSpooledFilesComeOnlyFromTheShares) {
    net.dir().write("server1-c/NOTES.TXT", "shared notes");
    net.dir().write("secret.txt", "outside every share");
    std::filesystem::create_symlink(net.dir().path("secret.txt"), net.dir().path("server1-c/LINK.TXT"));
    executed(vnspool("WS1", {"LPT1,N,C:\\notes.txt"}), "a shared file");
    EXPECT_EQ(printed_at_least(13), "shared notes\f");
    for (const char* path : {"C:\\..\\secret.txt", "C:\\LINK.TXT", "D:\\X.TXT"}) {
        auto r = vnspool("WS1", {std::string("LPT1,N,") + path});
        EXPECT_EQ(r.status, 1) << path << ": " << r.out;
    }
    EXPECT_EQ(printed(), "shared notes\f") << "nothing from outside the shares";
}

TEST_P(SpoolLan, ALostSuperstationIsAPrinterErrorNotAHang) {
    net.stop("SERVER1");
    net.dir().write("lost.txt", "nobody to print this");
    auto r = velna("WS1", {"print", net.dir().path("lost.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("printer error"), std::string::npos) << r.err;
    // vnspool finds the device gone before it asks; a request that goes anyway times out.
    r = vnspool("WS1", {"LPT1,T"});
    EXPECT_EQ(r.out, "DEVICE NOT MOUNTED");
    EXPECT_EQ(r.status, 1);
    network::net_state ws1{platform::velna_link(net.socket("WS1")), network::unbound_vector};
    std::uint8_t edition = 0;
    ASSERT_GT(network::net_locate(ws1, edition), 0);
    std::vector<std::uint8_t> block(100, 0);
    block[0] = 2;  // terminate
    block[15] = 1;
    EXPECT_EQ(network::net_request(ws1, block), 0x01FF);  // TIME OUT ON RESPONSE
}

}  // namespace
