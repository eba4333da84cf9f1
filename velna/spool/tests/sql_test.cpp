// The SQLite wrapper: no statement outlives its run however the run ends, and commits that
// cannot be made to wait for the disk again are an error the caller meets, never a silence.
#include "velna/spool/sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

#include "platform/dos/testing/temp_tree.h"

namespace velna::spool {
namespace {

struct sql_test : ::testing::Test {
    platform::testing::temp_tree tree;
    sql_db db{tree.path("test.db").string()};

    sql_test() {
        db.exec("CREATE TABLE t(n INTEGER)");
        db.exec("INSERT INTO t VALUES(1), (2), (3)");
    }
    bool no_statement_left() const { return sqlite3_next_stmt(db.handle(), nullptr) == nullptr; }
    std::int64_t synchronous() { return db.scalar("PRAGMA synchronous", {}, -1); }
    std::int64_t rows() { return db.scalar("SELECT count(*) FROM t", {}, -1); }
};

// Refuses the one statement that makes commits durable again, as a full or broken database
// would refuse any statement.
int refuse_full_sync(void*, int action, const char* name, const char* value, const char*,
                     const char*) {
    bool full_sync = action == SQLITE_PRAGMA && name && std::strcmp(name, "synchronous") == 0 &&
                     value && strcasecmp(value, "FULL") == 0;
    return full_sync ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(sql_test, ARunThatEndsInAnyWayLeavesNoStatement) {
    EXPECT_THROW(db.query("SELECT n FROM t", {},
                          [](const sql_row&) { throw std::runtime_error("row refused"); }),
                 std::runtime_error);
    EXPECT_TRUE(no_statement_left()) << "a throwing row callback";
    EXPECT_THROW(db.exec("INSERT INTO t VALUES(?, ?)", {std::int64_t{1}, std::int64_t{2}}),
                 sql_error);
    EXPECT_TRUE(no_statement_left()) << "a parameter it has no place for";
    EXPECT_THROW(db.exec("INSERT INTO none VALUES(1)"), sql_error);
    EXPECT_TRUE(no_statement_left()) << "a statement that does not prepare";
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(no_statement_left());
}

TEST_F(sql_test, RelaxedCommitsThatCannotBeMadeDurableAgainAreAnError) {
    sqlite3_set_authorizer(db.handle(), refuse_full_sync, nullptr);
    {
        sql_relaxed soon(db);
        db.exec("INSERT INTO t VALUES(4)");
        try {
            soon.end();
            ADD_FAILURE() << "the end of a relaxed stretch that could not end said nothing";
        } catch (const sql_error& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be made to wait for the disk again"),
                      std::string::npos)
                << e.what();
        }
    }
    // Nothing more is confirmed while commits would not wait for the disk.
    EXPECT_THROW(db.exec("INSERT INTO t VALUES(5)"), sql_error);
    EXPECT_THROW(rows(), sql_error);
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(synchronous(), 2) << "FULL again";
}

// Left by an exception: the destructor cannot throw, so the connection keeps the refusal.
TEST_F(sql_test, ARelaxedStretchLeftByAnExceptionStillRefusesWhatFollows) {
    sqlite3_set_authorizer(db.handle(), refuse_full_sync, nullptr);
    try {
        sql_relaxed soon(db);
        sql_transaction t(db);
        db.exec("INSERT INTO t VALUES(4)");
        throw std::runtime_error("given up");
    } catch (const std::runtime_error&) {
    }
    EXPECT_THROW(db.exec("INSERT INTO t VALUES(5)"), sql_error);
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    EXPECT_EQ(rows(), 3) << "the transaction was rolled back while commits were refused";
    EXPECT_EQ(synchronous(), 2);
    sql_transaction t(db);
    db.exec("INSERT INTO t VALUES(6)");
    t.commit();
    EXPECT_EQ(rows(), 4);
}

}  // namespace
}  // namespace velna::spool
