// The user's spool files: two columns and pages, print again from a block, delete, and the
// every-user view with its refetch.
#include "spool/tests/screen_fixture.h"

namespace spool::testing {
namespace {

// Every test here runs at each of spool_clocks.
struct UserFiles : spool_screens_at {
    list_engine stored;
    int fetches = 0;
    int refusal = 0;
    std::vector<int> fetched_lpt_bytes;

    UserFiles() {
        stored.entry_size = 40;
        stored.first_continuation = 0;
        velna.engine = [this](std::vector<std::uint8_t>& b) {
            if (b[0] == 5) {
                if (b[13] == 0) {
                    ++fetches;
                    fetched_lpt_bytes.push_back(b[15]);
                }
                return stored(b);
            }
            return refusal;
        };
    }
    void files(int n, const std::string& owner = "OPERATOR") {
        stored.entries.clear();
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%-7dPRN", i + 1);
            stored.entries.push_back(spool_file_bytes(owner, name, 5, 1, 3, 0, 0));
        }
    }
    std::vector<std::uint8_t> only_request() {
        auto r = requests();
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? std::vector<std::uint8_t>(100) : r[0];
    }
};
INSTANTIATE_TEST_SUITE_P(Clocks, UserFiles, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(UserFiles, OwnFilesLayout) {
    stored.entries = {spool_file_bytes("OPERATOR", "REPORT  PRN", 5, 1, 150, 6, 1),
                      spool_file_bytes("OPERATOR", "QUEUED     ", 5, 1, 0, 0, 0)};
    press({k::f8});
    run_until_keys_end();
    EXPECT_EQ(row(4).substr(0, 67),
              (centred("Spooled Files for OPERATOR at NODE SERVER1        ") + std::string(80, ' '))
                  .substr(0, 67));
    EXPECT_EQ(attr(4, 40), 0x74);
    EXPECT_EQ(row(4).substr(67, 4), "LPT1");
    EXPECT_EQ(row_trimmed(6),
              "   File      Created  Printed Retention     File      Created  Printed Retention");
    for (int c : {0, 11, 13, 19, 22, 28, 30, 38, 41, 52, 54, 60, 63, 69, 71, 79})
        EXPECT_EQ(ch(7, c), 0xCD) << c;
    for (int c : {12, 20, 21, 29, 39, 40, 53}) EXPECT_EQ(ch(7, c), ' ') << c;
    EXPECT_EQ(row_trimmed(8), "REPORT  .PRN  05 Jan   06 Jan     99");
    EXPECT_EQ(row_trimmed(9), "QUEUED        05 Jan              00");
    EXPECT_EQ(attr(8, 0), 0x74);
    EXPECT_EQ(attr(8, 14), 0x17);
    EXPECT_EQ(attr(9, 0), 0x17);
    EXPECT_EQ(row_trimmed(21), centred("Please Select File and Enter Function"));
    EXPECT_EQ(row_trimmed(24), "F1=PRNT F2=DEL  F3=HELP F4=QUIT F5=BACK   F7=ALL");
    EXPECT_EQ(fetched_lpt_bytes, std::vector<int>{1});
}

TEST_P(UserFiles, PrintAgainFromATypedBlock) {
    const struct {
        const char* digits;
        std::uint16_t block;
        const char* message;
    } cases[] = {
        {"", 0, "'F2      .PRN' has been queued for printing. Starting block number is 0"},
        {"2", 2, "'F2      .PRN' has been queued for printing. Starting block number is 2"},
        {"70000", 4464,
         "'F2      .PRN' has been queued for printing. Starting block number is 4464"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        restart();
        velna.sent.clear();
        fetches = 0;
        files(2, "BOB");
        press({k::f8, k::down, k::f1});
        type(c.digits);
        press({k::enter});
        run_until_keys_end();
        auto b = only_request();
        EXPECT_EQ(b[0], 4);
        EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "F2      PRN");
        EXPECT_EQ(u16_at(b, 13), c.block);
        EXPECT_EQ(b[15], 1);
        EXPECT_EQ(u16_at(b, 16), 8);
        EXPECT_EQ(std::string(b.begin() + 18, b.begin() + 26), "BOB     ");  // the owner's file
        EXPECT_EQ(row_trimmed(23), centred(c.message));
        EXPECT_EQ(fetches, 2);
        EXPECT_EQ(attr(8, 0), 0x74);
    }
}

TEST_P(UserFiles, ThePromptAndF5) {
    files(1);
    press({k::f8, k::f1});
    run_until_keys_end();
    EXPECT_EQ(row(23).substr(0, 70),
              "Print file 'F1      .PRN'. Specify the starting block number (F5=BACK)");
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(cursor_col(), 70);
    restart();
    press({k::f8, k::f1, key_for_char('1'), k::f5});
    run_until_keys_end();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(row_trimmed(23), "");
}

TEST_P(UserFiles, DeleteAndARefusal) {
    files(2);
    press({k::f8, k::f2});
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "F1      PRN");
    EXPECT_EQ(std::string(b.begin() + 18, b.begin() + 26), "OPERATOR");
    EXPECT_EQ(row_trimmed(23), centred("'F1      .PRN' has been deleted"));
    EXPECT_EQ(fetches, 2);
    restart();
    fetches = 0;
    refusal = 0x2700;
    press({k::f8, k::down, k::f2});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(23), centred("FILE NOT FOUND ERROR"));
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(attr(9, 0), 0x74);
}

TEST_P(UserFiles, F7ShowsEveryUsersFilesAndBack) {
    stored.entries = {spool_file_bytes("BOB", "REPORT  PRN", 5, 1, 3, 0, 0)};
    press({k::f8, k::f7});
    run_until_keys_end();
    EXPECT_EQ(
        row(4).substr(0, 60),
        (centred("Spooled Files at NODE SERVER1        ") + std::string(80, ' ')).substr(0, 60));
    EXPECT_EQ(row_trimmed(6),
              "   File      CREAT   PRINT  RT USER         File      CREAT   PRINT  RT USER");
    for (int c : {0, 11, 13, 18, 21, 26, 28, 29, 31, 38, 41, 72, 79})
        EXPECT_EQ(ch(7, c), 0xCD) << c;
    for (int c : {12, 19, 20, 27, 30, 39, 40}) EXPECT_EQ(ch(7, c), ' ') << c;
    EXPECT_EQ(row_trimmed(8), "REPORT  .PRN 05 Jan         03 BOB");
    EXPECT_EQ(row(24).substr(42, 7), "F7=USER");
    EXPECT_EQ(fetched_lpt_bytes, (std::vector<int>{1, 9}));

    restart();
    fetched_lpt_bytes.clear();
    press({k::f8, k::f7, k::f2});  // the operator deletes another user's file as its owner
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(std::string(b.begin() + 18, b.begin() + 26), "BOB     ");

    restart();
    fetched_lpt_bytes.clear();
    press({k::f8, k::f7, k::f7});
    run_until_keys_end();
    EXPECT_EQ(fetched_lpt_bytes, (std::vector<int>{1, 9, 1}));
    EXPECT_EQ(row(24).substr(42, 7), "F7=ALL ");
    EXPECT_EQ(row(6).substr(0, 20), "   File      Created");

    restart();
    fetched_lpt_bytes.clear();
    press({k::f8, k::f7, k::f5, k::f8});  // entering again starts with the own files
    run_until_keys_end();
    EXPECT_EQ(fetched_lpt_bytes, (std::vector<int>{1, 9, 1}));
}

TEST_P(UserFiles, ColumnsAndPages) {
    files(13);
    press({k::f8});
    run_until_keys_end();
    EXPECT_EQ(row(19).substr(0, 12), "F12     .PRN");
    EXPECT_EQ(row(8).substr(41, 12), "F13     .PRN");
    EXPECT_EQ(row(8).substr(41 + 14, 6), "05 Jan");
    files(25);
    restart();
    press({k::f8, k::pgdn});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(8).substr(0, 12), "F25     .PRN");
    EXPECT_EQ(row_trimmed(9), "");
    EXPECT_EQ(row(8).substr(41, 12), std::string(12, ' '));
    EXPECT_EQ(row(20).substr(70, 4), "PgUp");
    EXPECT_EQ(attr(8, 0), 0x74);

    const struct {
        const char* what;
        int count;
        std::vector<std::uint16_t> keys;
        int row, col, beeps;
    } cases[] = {
        {"Right from the first: the 13th", 13, {k::right}, 8, 41, 0},
        {"Right from the second: nothing there", 13, {k::down, k::right}, 9, 0, 1},
        {"Left back", 13, {k::right, k::left}, 8, 0, 0},
        {"Left in the left column beeps", 13, {k::left}, 8, 0, 1},
        {"Up from the first: the last entry", 13, {k::up}, 8, 41, 0},
        {"Up from the first of a full page: the 24th", 30, {k::up}, 19, 41, 0},
        {"Down past the last: the first", 2, {k::down, k::down}, 8, 0, 0},
        {"24 entries: PgDn beeps", 24, {k::pgdn}, 8, 0, 1},
        {"PgDn, PgUp", 25, {k::pgdn, k::pgup}, 8, 0, 0},
        {"empty: F1 F2 and the arrows beep",
         0,
         {k::f1, k::f2, k::up, k::down, k::right, k::left, k::pgdn},
         -1,
         -1,
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files(c.count);
        restart();
        velna.sent.clear();
        press({k::f8});
        for (auto key : c.keys) display().push_key(key);
        run_until_keys_end();
        if (c.row >= 0) {
            EXPECT_EQ(attr(c.row, c.col), 0x74);
        }
        EXPECT_EQ(beeps(), c.beeps);
        EXPECT_TRUE(requests().empty());
    }
}

TEST_P(UserFiles, HelpComesBackToTheListRefetched) {
    files(1);
    press({k::f8, k::f3});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("User Spool File Maintenance Help"));
    EXPECT_EQ(row_trimmed(21), centred("All help information displayed - Consult your manual"));
    restart();
    fetches = 0;
    press({k::f8, k::f3, k::f6});
    run_until_keys_end();
    EXPECT_EQ(row(8).substr(0, 12), "F1      .PRN");
    EXPECT_EQ(fetches, 2);
}

}  // namespace
}  // namespace spool::testing
