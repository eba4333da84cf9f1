#include "velna/spool/store.h"

namespace velna::spool {

namespace {

constexpr int schema_version = 4;

const char* const schema[] = {
    "CREATE TABLE spool_file(id INTEGER PRIMARY KEY, owner TEXT NOT NULL, name TEXT NOT NULL,"
    " origin_node TEXT NOT NULL, lpt INTEGER NOT NULL, open INTEGER NOT NULL,"
    " automatic INTEGER NOT NULL, flags INTEGER NOT NULL, days INTEGER NOT NULL, text BLOB,"
    " test_count INTEGER NOT NULL, created TEXT NOT NULL, printed TEXT NOT NULL,"
    " size INTEGER NOT NULL, superseded INTEGER NOT NULL, data TEXT NOT NULL DEFAULT '',"
    " UNIQUE(owner, name))",
    "CREATE TABLE job(id INTEGER PRIMARY KEY, lpt INTEGER NOT NULL, rank INTEGER NOT NULL,"
    " file_id INTEGER NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL,"
    " start_block INTEGER NOT NULL, state TEXT NOT NULL, test_count INTEGER NOT NULL,"
    " started INTEGER NOT NULL, answered INTEGER NOT NULL, created TEXT NOT NULL DEFAULT '',"
    " begun_at INTEGER, begun_on TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE template(node TEXT NOT NULL, user TEXT NOT NULL, lpt INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, days INTEGER NOT NULL, name TEXT NOT NULL, text BLOB,"
    " test_count INTEGER NOT NULL, PRIMARY KEY(node, user, lpt))",
    "CREATE TABLE notice(id INTEGER PRIMARY KEY, node TEXT NOT NULL, job INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, user TEXT NOT NULL, name TEXT NOT NULL, lpt INTEGER NOT NULL,"
    " at TEXT NOT NULL, answered INTEGER NOT NULL)",
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "INSERT INTO meta VALUES('next_job', 1)",
    "INSERT INTO meta VALUES('next_part', 1)",
};

// What version 3 added: the data file's own name, the parts of initiated files.
const char* const parts_schema[] = {
    "CREATE TABLE spool_part(file_id INTEGER NOT NULL, seq INTEGER NOT NULL, data TEXT NOT NULL,"
    " PRIMARY KEY(file_id, seq))",
    // A file's parts go with it, in the same statement.
    "CREATE TRIGGER spool_part_of_deleted_file AFTER DELETE ON spool_file"
    " BEGIN DELETE FROM spool_part WHERE file_id=old.id; END",
};

// What version 4 added: where a job's printer stood when it began.
const char* const begun_schema[] = {
    "ALTER TABLE job ADD COLUMN begun_at INTEGER",
    "ALTER TABLE job ADD COLUMN begun_on TEXT NOT NULL DEFAULT ''",
};

const char* const file_columns =
    "id, owner, name, origin_node, lpt, open, automatic, flags, days, text, test_count, created,"
    " printed, size, superseded, data";

spool_file file_of(const sql_row& r) {
    spool_file f;
    f.id = r.integer(0);
    f.owner = r.text(1);
    f.name = r.text(2);
    f.origin_node = r.text(3);
    f.lpt = static_cast<int>(r.integer(4));
    f.open = r.integer(5) != 0;
    f.automatic = r.integer(6) != 0;
    f.flags = static_cast<std::uint8_t>(r.integer(7));
    f.days = static_cast<int>(r.integer(8));
    f.text = r.blob(9);
    f.test_count = static_cast<int>(r.integer(10));
    f.created = r.text(11);
    f.printed = r.text(12);
    f.size = static_cast<std::uint64_t>(r.integer(13));
    f.superseded = r.integer(14) != 0;
    f.data_name = r.text(15);
    return f;
}

std::vector<sql_value> file_values(const spool_file& f) {
    return {f.owner, f.name, f.origin_node, std::int64_t{f.lpt}, std::int64_t{f.open},
            std::int64_t{f.automatic}, std::int64_t{f.flags}, std::int64_t{f.days}, f.text,
            std::int64_t{f.test_count}, f.created, f.printed, static_cast<std::int64_t>(f.size),
            std::int64_t{f.superseded}, f.data_name,
            f.id ? sql_value{f.id} : sql_value{nullptr}};
}

const char* const job_columns =
    "id, lpt, rank, file_id, path, size, start_block, state, test_count, started, answered, "
    "created,"
    " begun_at, begun_on";

job job_of(const sql_row& r) {
    job j;
    j.id = static_cast<std::uint16_t>(r.integer(0));
    j.lpt = static_cast<int>(r.integer(1));
    j.rank = static_cast<int>(r.integer(2));
    j.file_id = r.integer(3);
    j.path = r.text(4);
    j.size = static_cast<std::uint64_t>(r.integer(5));
    j.start_block = static_cast<std::uint16_t>(r.integer(6));
    j.state = r.text(7);
    j.test_count = static_cast<int>(r.integer(8));
    j.started = r.integer(9) != 0;
    j.answered = r.integer(10) != 0;
    j.created = r.text(11);
    if (!r.is_null(12)) j.begun_at = r.integer(12);
    j.begun_on = r.text(13);
    return j;
}

std::vector<sql_value> job_values(const job& j) {
    return {std::int64_t{j.lpt},
            std::int64_t{j.rank},
            j.file_id,
            j.path,
            static_cast<std::int64_t>(j.size),
            std::int64_t{j.start_block},
            j.state,
            std::int64_t{j.test_count},
            std::int64_t{j.started},
            std::int64_t{j.answered},
            j.created,
            j.begun_at ? sql_value{*j.begun_at} : sql_value{nullptr},
            j.begun_on,
            std::int64_t{j.id}};
}

}  // namespace

std::unique_ptr<store> store::open(const std::string& dir, std::string& error, bool make_blank,
                                   bool* blank) {
    std::string path = dir + "/spool.db";
    try {
        std::unique_ptr<store> s(new store(path));
        if (!s->create_or_check(make_blank)) {
            if (blank) *blank = true;
            error = "spool database " + path + " is missing or empty";
            return nullptr;
        }
        return s;
    } catch (const std::exception& e) {
        error = "spool database " + std::string(e.what());
        return nullptr;
    }
}

bool store::create_or_check(bool make_blank) {
    // A file that is no database fails here, before anything is written to it.
    std::string check;
    db_.query("PRAGMA quick_check", {}, [&](const sql_row& r) {
        if (check.empty()) check = r.text(0);
    });
    if (check != "ok") throw sql_error("damaged: " + check);
    std::int64_t version = db_.scalar("PRAGMA user_version", {}, 0);
    std::int64_t tables = db_.scalar("SELECT count(*) FROM sqlite_master", {}, 0);
    if (version == 0 && tables == 0 && !make_blank) return false;
    db_.exec("PRAGMA journal_mode=WAL");
    db_.exec("PRAGMA synchronous=FULL");
    if (version == schema_version) return true;
    if (version == 0 && tables == 0) {
        sql_transaction t(db_);
        for (const char* s : schema) db_.exec(s);
        for (const char* s : parts_schema) db_.exec(s);
        db_.exec("PRAGMA user_version=" + std::to_string(schema_version));
        t.commit();
        return true;
    }
    if (version < 1 || version > 3)
        throw sql_error("not a spool database of this version (" + std::to_string(version) + ")");
    // Each step of an older database, in one transaction.
    sql_transaction t(db_);
    // Jobs queued before jobs kept their creation time show none.
    if (version == 1) db_.exec("ALTER TABLE job ADD COLUMN created TEXT NOT NULL DEFAULT ''");
    if (version < 3) {
        // Every data file so far is under its spool file's name; no file has parts yet.
        db_.exec("ALTER TABLE spool_file ADD COLUMN data TEXT NOT NULL DEFAULT ''");
        for (const char* s : parts_schema) db_.exec(s);
        db_.exec("INSERT INTO meta VALUES('next_part', 1)");
    }
    // Jobs queued before had not begun, as far as anyone knows.
    for (const char* s : begun_schema) db_.exec(s);
    db_.exec("PRAGMA user_version=" + std::to_string(schema_version));
    t.commit();
    return true;
}

std::int64_t store::insert_file(const spool_file& f) {
    return sql_doing("record a new spool file", [&] {
        db_.exec("INSERT INTO spool_file(owner, name, origin_node, lpt, open, automatic, flags, days,"
                 " text, test_count, created, printed, size, superseded, data, id)"
                 " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 file_values(f));
        return db_.last_id();
    });
}

void store::save_file(const spool_file& f) {
    return sql_doing("update a spool file", [&] {
        db_.exec("UPDATE spool_file SET owner=?, name=?, origin_node=?, lpt=?, open=?, automatic=?,"
                 " flags=?, days=?, text=?, test_count=?, created=?, printed=?, size=?, superseded=?,"
                 " data=? WHERE id=?",
                 file_values(f));
    });
}

void store::delete_file(std::int64_t id) {
    return sql_doing("delete a spool file", [&] {
        db_.exec("DELETE FROM spool_file WHERE id=?", {id});
    });
}

std::optional<spool_file> store::file(std::int64_t id) {
    return sql_doing("look up a spool file", [&] {
        std::optional<spool_file> out;
        db_.query(std::string("SELECT ") + file_columns + " FROM spool_file WHERE id=?", {id},
                  [&](const sql_row& r) { out = file_of(r); });
        return out;
    });
}

std::optional<spool_file> store::initiated_file(const std::string& node, const std::string& user,
                                           int lpt) {
    return sql_doing("look up an open spool file", [&] {
        std::optional<spool_file> out;
        db_.query(std::string("SELECT ") + file_columns +
                      " FROM spool_file WHERE open=1 AND automatic=0 AND origin_node=? AND owner=? AND lpt=?",
                  {node, user, std::int64_t{lpt}}, [&](const sql_row& r) { out = file_of(r); });
        return out;
    });
}

std::optional<spool_file> store::file_named(const std::string& owner, const std::string& name) {
    return sql_doing("look up a spool file by name", [&] {
        std::optional<spool_file> out;
        db_.query(std::string("SELECT ") + file_columns + " FROM spool_file WHERE owner=? AND name=?",
                  {owner, name}, [&](const sql_row& r) { out = file_of(r); });
        return out;
    });
}

std::vector<spool_file> store::stored_files(const std::string& owner) {
    return sql_doing("list stored spool files", [&] {
        std::vector<spool_file> out;
        std::string sql = std::string("SELECT ") + file_columns + " FROM spool_file WHERE open=0";
        std::vector<sql_value> args;
        if (!owner.empty()) {
            sql += " AND owner=?";
            args.push_back(owner);
        }
        db_.query(sql + " ORDER BY id", args, [&](const sql_row& r) { out.push_back(file_of(r)); });
        return out;
    });
}

std::string store::health() {
    return sql_doing("check the database", [&] {
        std::string check;
        db_.query("PRAGMA quick_check", {}, [&](const sql_row& r) {
            if (!check.empty()) check += "; ";
            check += r.text(0);
        });
        return check;
    });
}

std::vector<spool_file> store::open_files() {
    return sql_doing("list open spool files", [&] {
        std::vector<spool_file> out;
        db_.query(std::string("SELECT ") + file_columns + " FROM spool_file WHERE open=1 ORDER BY id",
                  {}, [&](const sql_row& r) { out.push_back(file_of(r)); });
        return out;
    });
}

std::vector<spool_file> store::purge_candidates() {
    return sql_doing("list spool files past their retention", [&] {
        std::vector<spool_file> out;
        db_.query(std::string("SELECT ") + file_columns +
                      " FROM spool_file WHERE open=0"
                      " AND ((days=0 AND superseded=1) OR days NOT IN (0, 99, 255))"
                      " AND id NOT IN (SELECT file_id FROM job) ORDER BY id",
                  {}, [&](const sql_row& r) { out.push_back(file_of(r)); });
        return out;
    });
}

std::vector<std::string> store::names_of(const std::string& owner) {
    return sql_doing("list a user's spool file names", [&] {
        std::vector<std::string> out;
        db_.query("SELECT name FROM spool_file WHERE owner=?", {owner},
                  [&](const sql_row& r) { out.push_back(r.text(0)); });
        return out;
    });
}

std::int64_t store::next_part() {
    return sql_doing("number a part", [&] {
        std::int64_t n = db_.scalar("SELECT value FROM meta WHERE key='next_part'", {}, 1);
        db_.exec("UPDATE meta SET value=? WHERE key='next_part'", {n + 1});
        return n;
    });
}

void store::parts_above(std::int64_t n) {
    return sql_doing("number the parts", [&] {
        db_.exec("UPDATE meta SET value=max(value, ?) WHERE key='next_part'", {n + 1});
    });
}

void store::add_part(std::int64_t file_id, const std::string& data) {
    return sql_doing("add a part to a spool file", [&] {
        db_.exec("INSERT INTO spool_part(file_id, seq, data)"
                 " SELECT ?, coalesce(max(seq), 0) + 1, ? FROM spool_part WHERE file_id=?",
                 {file_id, data, file_id});
    });
}

std::vector<std::string> store::parts_of(std::int64_t file_id) {
    return sql_doing("list the parts of a spool file", [&] {
        std::vector<std::string> out;
        db_.query("SELECT data FROM spool_part WHERE file_id=? ORDER BY seq", {file_id},
                  [&](const sql_row& r) { out.push_back(r.text(0)); });
        return out;
    });
}

void store::insert_job(job& j) {
    return sql_doing("queue a job", [&] {
        std::int64_t next = db_.scalar("SELECT value FROM meta WHERE key='next_job'", {}, 1);
        for (int tries = 0; tries < 65535; ++tries) {
            if (next < 1 || next > 65535) next = 1;
            if (db_.scalar("SELECT count(*) FROM job WHERE id=?", {next}, 0) == 0) break;
            ++next;
        }
        j.id = static_cast<std::uint16_t>(next);
        db_.exec(
            "INSERT INTO job(lpt, rank, file_id, path, size, start_block, state, test_count,"
            " started, answered, created, begun_at, begun_on, id) "
            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            job_values(j));
        db_.exec("UPDATE meta SET value=? WHERE key='next_job'", {next + 1});
    });
}

void store::save_job(const job& j) {
    return sql_doing("update a job", [&] {
        db_.exec(
            "UPDATE job SET lpt=?, rank=?, file_id=?, path=?, size=?, start_block=?, state=?,"
            " test_count=?, started=?, answered=?, created=?, begun_at=?, begun_on=? WHERE id=?",
            job_values(j));
    });
}

void store::delete_job(std::uint16_t id) {
    return sql_doing("take a job off the queue", [&] {
        db_.exec("DELETE FROM job WHERE id=?", {std::int64_t{id}});
    });
}

std::optional<job> store::find_job(std::uint16_t id) {
    return sql_doing("look up a job", [&] {
        std::optional<job> out;
        db_.query(std::string("SELECT ") + job_columns + " FROM job WHERE id=?", {std::int64_t{id}},
                  [&](const sql_row& r) { out = job_of(r); });
        return out;
    });
}

std::optional<job> store::job_of_file(std::int64_t file_id) {
    return sql_doing("look up the job of a spool file", [&] {
        std::optional<job> out;
        db_.query(std::string("SELECT ") + job_columns + " FROM job WHERE file_id=?", {file_id},
                  [&](const sql_row& r) { out = job_of(r); });
        return out;
    });
}

std::vector<job> store::jobs_on(int lpt) {
    return sql_doing("list a printer's queue", [&] {
        std::vector<job> out;
        db_.query(std::string("SELECT ") + job_columns + " FROM job WHERE lpt=? ORDER BY rank, id",
                  {std::int64_t{lpt}}, [&](const sql_row& r) { out.push_back(job_of(r)); });
        return out;
    });
}

std::vector<job> store::all_jobs() {
    return sql_doing("list every queue", [&] {
        std::vector<job> out;
        db_.query(std::string("SELECT ") + job_columns + " FROM job ORDER BY lpt, rank, id", {},
                  [&](const sql_row& r) { out.push_back(job_of(r)); });
        return out;
    });
}

std::optional<spool_template> store::find_template(const std::string& node,
                                                   const std::string& user, int lpt) {
    return sql_doing("look up a spool template", [&] {
        std::optional<spool_template> out;
        db_.query("SELECT flags, days, name, text, test_count FROM template"
                  " WHERE node=? AND user=? AND lpt=?",
                  {node, user, std::int64_t{lpt}}, [&](const sql_row& r) {
                      spool_template t;
                      t.flags = static_cast<std::uint8_t>(r.integer(0));
                      t.days = static_cast<int>(r.integer(1));
                      t.name = r.text(2);
                      t.text = r.blob(3);
                      t.test_count = static_cast<int>(r.integer(4));
                      out = t;
                  });
        return out;
    });
}

void store::put_template(const std::string& node, const std::string& user, int lpt,
                         const spool_template& t) {
    return sql_doing("store a spool template", [&] {
        db_.exec("INSERT OR REPLACE INTO template(node, user, lpt, flags, days, name, text, test_count)"
                 " VALUES(?,?,?,?,?,?,?,?)",
                 {node, user, std::int64_t{lpt}, std::int64_t{t.flags}, std::int64_t{t.days}, t.name,
                  t.text, std::int64_t{t.test_count}});
    });
}

void store::add_notice(const stored_notice& n) {
    return sql_doing("record a notice", [&] {
        db_.exec("INSERT INTO notice(node, job, kind, user, name, lpt, at, answered)"
                 " VALUES(?,?,?,?,?,?,?,?)",
                 {n.node, std::int64_t{n.job}, std::int64_t{n.kind}, n.user, n.name,
                  std::int64_t{n.lpt}, n.when, std::int64_t{n.answered}});
    });
}

std::vector<stored_notice> store::notices_for(const std::string& node) {
    return sql_doing("list a node's notices", [&] {
        std::vector<stored_notice> out;
        db_.query("SELECT node, job, kind, user, name, lpt, at, answered FROM notice WHERE node=?"
                  " ORDER BY id",
                  {node}, [&](const sql_row& r) {
                      stored_notice n;
                      n.node = r.text(0);
                      n.job = static_cast<std::uint16_t>(r.integer(1));
                      n.kind = static_cast<int>(r.integer(2));
                      n.user = r.text(3);
                      n.name = r.text(4);
                      n.lpt = static_cast<int>(r.integer(5));
                      n.when = r.text(6);
                      n.answered = r.integer(7) != 0;
                      out.push_back(n);
                  });
        return out;
    });
}

void store::mark_answered(std::uint16_t job) {
    return sql_doing("record an answer", [&] {
        db_.exec("UPDATE notice SET answered=1 WHERE job=? AND kind=2 AND answered=0",
                 {std::int64_t{job}});
    });
}

}  // namespace velna::spool
