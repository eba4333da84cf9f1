// A small SQLite connection: statements with bound parameters only, rows read by column.
// Every statement is finalized however its run ends, a row callback that throws included.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velna::spool {

using sql_value = std::variant<std::nullptr_t, std::int64_t, std::string, std::vector<std::uint8_t>>;

class sql_row {
public:
    explicit sql_row(sqlite3_stmt* st) : st_(st) {}
    std::int64_t integer(int col) const;
    std::string text(int col) const;
    std::vector<std::uint8_t> blob(int col) const;
    bool is_null(int col) const;

private:
    sqlite3_stmt* st_;
};

class sql_error : public std::runtime_error {
public:
    explicit sql_error(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
    // SQLite's extended result code, 0 when the error is ours.
    int code() const { return code_; }
    // The disk (or the database's limit) is full.
    bool full() const;

private:
    int code_;
};

// What a statement was for, put in front of any error it raises: "queue a job: ... disk is full".
template <typename F>
auto sql_doing(const char* purpose, F&& f) {
    try {
        return f();
    } catch (const sql_error& e) {
        throw sql_error(std::string(purpose) + ": " + e.what(), e.code());
    }
}

// Finalizes a statement.
struct sql_finalize {
    void operator()(sqlite3_stmt* st) const;
};
using sql_statement = std::unique_ptr<sqlite3_stmt, sql_finalize>;

class sql_db {
public:
    // Opens an existing database or makes a new one; throws sql_error naming the path.
    explicit sql_db(const std::string& path);
    ~sql_db();
    sql_db(const sql_db&) = delete;
    sql_db& operator=(const sql_db&) = delete;

    void exec(const std::string& sql, const std::vector<sql_value>& args = {});
    void query(const std::string& sql, const std::vector<sql_value>& args,
               const std::function<void(const sql_row&)>& each);
    // The first column of the first row, or fallback when there is none.
    std::int64_t scalar(const std::string& sql, const std::vector<sql_value>& args,
                        std::int64_t fallback);
    std::int64_t last_id() const;

    // Undoes the open transaction; never refused, never throws.
    void rollback();
    // Commits from now on wait for no disk sync, until durable() is called.
    void relax();
    // Every commit waits for the disk again. When that cannot be set, it throws, and every later
    // statement refuses to run (throwing why) until it can: nothing is confirmed as safe that a
    // power failure could take.
    void durable();

    // The connection itself, for tests that look at SQLite's own state.
    sqlite3* handle() const { return db_; }

private:
    sql_statement prepare(const std::string& sql, const std::vector<sql_value>& args);
    void run(sql_statement st, const std::function<void(const sql_row&)>& each);
    [[noreturn]] void fail(const std::string& what) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    bool durability_lost_ = false;  // a durable() failed: statements wait until one succeeds
};

// Writes that need not reach the disk before the call returns: while one lives, commits wait
// for no disk sync (the next durable commit takes them along). What they write survives a kill
// of the process, not a power failure. end() makes commits durable again and throws when that
// fails; left without end() (an exception on its way), the destructor tries, and a failure
// there leaves the connection refusing every statement until durability is back.
class sql_relaxed {
public:
    explicit sql_relaxed(sql_db& db);
    ~sql_relaxed();
    sql_relaxed(const sql_relaxed&) = delete;
    sql_relaxed& operator=(const sql_relaxed&) = delete;
    void end();

private:
    sql_db& db_;
    bool ended_ = false;
};

// One transaction: committed by commit(), rolled back when left without it.
class sql_transaction {
public:
    explicit sql_transaction(sql_db& db);
    ~sql_transaction();
    sql_transaction(const sql_transaction&) = delete;
    sql_transaction& operator=(const sql_transaction&) = delete;
    void commit();

private:
    sql_db& db_;
    bool done_ = false;
};

}  // namespace velna::spool
