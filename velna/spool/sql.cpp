#include "velna/spool/sql.h"

#include <sqlite3.h>

namespace velna::spool {

bool sql_error::full() const { return (code_ & 0xFF) == SQLITE_FULL; }

std::int64_t sql_row::integer(int col) const { return sqlite3_column_int64(st_, col); }

std::string sql_row::text(int col) const {
    const unsigned char* p = sqlite3_column_text(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::uint8_t> sql_row::blob(int col) const {
    const void* p = sqlite3_column_blob(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    if (!p || n <= 0) return {};
    const auto* b = static_cast<const std::uint8_t*>(p);
    return std::vector<std::uint8_t>(b, b + n);
}

bool sql_row::is_null(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

sql_db::sql_db(const std::string& path) : path_(path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw sql_error(path + ": " + msg);
    }
    // SQLite falls back to reading only; every later change would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw sql_error(path + ": cannot be written");
    }
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
}

sql_db::~sql_db() { sqlite3_close_v2(db_); }

void sql_finalize::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

void sql_db::fail(const std::string& what) const {
    throw sql_error(path_ + ": " + what + ": " + sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
}

sql_statement sql_db::prepare(const std::string& sql, const std::vector<sql_value>& args) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    sql_statement st(raw);
    if (rc != SQLITE_OK) fail("prepare");
    int i = 1;
    for (const auto& a : args) {
        if (std::holds_alternative<std::nullptr_t>(a)) {
            rc = sqlite3_bind_null(raw, i);
        } else if (auto* n = std::get_if<std::int64_t>(&a)) {
            rc = sqlite3_bind_int64(raw, i, *n);
        } else if (auto* s = std::get_if<std::string>(&a)) {
            rc = sqlite3_bind_text(raw, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            const auto& b = std::get<std::vector<std::uint8_t>>(a);
            rc = sqlite3_bind_blob(raw, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail("bind");
        ++i;
    }
    return st;
}

void sql_db::run(sql_statement st, const std::function<void(const sql_row&)>& each) {
    for (;;) {
        int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            if (each) each(sql_row(st.get()));
            continue;
        }
        if (rc != SQLITE_DONE) fail("step");
        return;
    }
}

void sql_db::query(const std::string& sql, const std::vector<sql_value>& args,
                   const std::function<void(const sql_row&)>& each) {
    if (durability_lost_) durable();
    run(prepare(sql, args), each);
}

void sql_db::exec(const std::string& sql, const std::vector<sql_value>& args) { query(sql, args, {}); }

std::int64_t sql_db::scalar(const std::string& sql, const std::vector<sql_value>& args,
                            std::int64_t fallback) {
    std::int64_t v = fallback;
    bool seen = false;
    query(sql, args, [&](const sql_row& r) {
        if (!seen && !r.is_null(0)) v = r.integer(0);
        seen = true;
    });
    return v;
}

std::int64_t sql_db::last_id() const { return sqlite3_last_insert_rowid(db_); }

void sql_db::rollback() {
    // A rollback confirms nothing, so it runs even while commits are refused. One that fails
    // finds no transaction left: SQLite has ended it itself.
    try {
        run(prepare("ROLLBACK", {}), {});
    } catch (const sql_error&) {
    }
}

void sql_db::relax() { exec("PRAGMA synchronous=NORMAL"); }

void sql_db::durable() {
    // Lost until it is set: a failure leaves every later statement trying again first.
    durability_lost_ = true;
    try {
        run(prepare("PRAGMA synchronous=FULL", {}), {});
    } catch (const sql_error& e) {
        throw sql_error(std::string("commits cannot be made to wait for the disk again: ") + e.what(), e.code());
    }
    durability_lost_ = false;
}

sql_relaxed::sql_relaxed(sql_db& db) : db_(db) { db_.relax(); }

sql_relaxed::~sql_relaxed() {
    if (ended_) return;
    // Already unwinding: the connection itself keeps the failure and refuses what comes next.
    try {
        db_.durable();
    } catch (const sql_error&) {
    }
}

void sql_relaxed::end() {
    ended_ = true;
    db_.durable();
}

sql_transaction::sql_transaction(sql_db& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

sql_transaction::~sql_transaction() {
    if (!done_) db_.rollback();
}

void sql_transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

}  // namespace velna::spool
