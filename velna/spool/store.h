// The engine's state in SQLite: spool files, jobs, templates and notices. Every call is one
// statement (and so one transaction) unless the caller holds a sql_transaction around several.
// Every error names what the statement was for. The engine's lock guards every call.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velna/spool/records.h"
#include "velna/spool/sql.h"

namespace velna::spool {

class store {
public:
    // The database file in dir; nullptr and a message naming it when it cannot be read. A
    // database without tables (a new file, or one emptied) is made only when make_blank; else
    // nullptr with *blank set, and the file is left as it was.
    static std::unique_ptr<store> open(const std::string& dir, std::string& error,
                                       bool make_blank = true, bool* blank = nullptr);

    sql_db& db() { return db_; }
    // "ok", or what SQLite's quick check found.
    std::string health();

    std::int64_t insert_file(const spool_file& f);
    void save_file(const spool_file& f);
    void delete_file(std::int64_t id);
    std::optional<spool_file> file(std::int64_t id);
    // The file an initiate opened for (node, user, lpt) and no terminate has closed yet.
    std::optional<spool_file> initiated_file(const std::string& node, const std::string& user, int lpt);
    std::optional<spool_file> file_named(const std::string& owner, const std::string& name);
    // Terminated files, oldest first; owner "" for every user.
    std::vector<spool_file> stored_files(const std::string& owner);
    // Initiated files and the files of captures, open at their last update.
    std::vector<spool_file> open_files();
    // Terminated files out of every queue that some rule of retention may let go.
    std::vector<spool_file> purge_candidates();
    std::vector<std::string> names_of(const std::string& owner);

    // A number no part has had, for the name of its data file.
    std::int64_t next_part();
    // Part numbers from now on above n.
    void parts_above(std::int64_t n);
    // The data file data as the last part of the file; deleting the file deletes its parts.
    void add_part(std::int64_t file_id, const std::string& data);
    // The data files of its parts, in order.
    std::vector<std::string> parts_of(std::int64_t file_id);

    // Gives j an id unused by any job.
    void insert_job(job& j);
    void save_job(const job& j);
    void delete_job(std::uint16_t id);
    std::optional<job> find_job(std::uint16_t id);
    std::optional<job> job_of_file(std::int64_t file_id);
    // The jobs of one printer in print order (the printing one included).
    std::vector<job> jobs_on(int lpt);
    std::vector<job> all_jobs();

    std::optional<spool_template> find_template(const std::string& node, const std::string& user,
                                                int lpt);
    void put_template(const std::string& node, const std::string& user, int lpt,
                      const spool_template& t);

    void add_notice(const stored_notice& n);
    std::vector<stored_notice> notices_for(const std::string& node);
    void mark_answered(std::uint16_t job);

private:
    explicit store(const std::string& path) : db_(path) {}
    // false when the database is blank and make_blank is not set.
    bool create_or_check(bool make_blank);

    sql_db db_;
};

}  // namespace velna::spool
