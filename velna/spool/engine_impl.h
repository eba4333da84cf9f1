// The engine behind engine.h. Its members are spread over one file per idea: requests,
// spool files, the queue, lists, non-spooled files, captures, the operator's view, retention,
// the workers.
//
// Its locks, the outer first: a thread that holds the engine's lock never takes a capture's.
//   capture_state::mu  one capture: its descriptor, size and failure. Held across that
//                      capture's writes and disk syncs, which only its own next call waits for.
//   mu_                the engine's lock: the database (store_ and every statement on it),
//                      captures_, next_capture_, held_places_, repeats_, what printers_ hold that
//                      changes (current, state, failed_job, error, since, retry, next_try), said_,
//                      now_ and wakes_. Every call and every worker takes it, so it is held only
//                      for the database and bookkeeping: never across a printer write, a disk sync,
//                      a copy of data, a look at a share's file, a log line (said_ keeps those
//                      until it is let go) or a read of the clock file (now_ is read before it
//                      is taken). What it still waits on: a database commit's sync, and the
//                      making or removal of a data file's name.
//   SQLite's own mutex (the connection is opened serialized), inside mu_ only.
// Without a lock: what is set before the workers start and never changes (cfg_, folder_, whose
// calls are single system calls on descriptors of its own, clock_, printers_ itself and each
// printer's lpt, sink and thread), and the atomics: stopping_ and each printer's abort,
// interrupt and block, written under mu_ and read by the worker while it prints.
// Functions that need mu_ say so with VN_HOLDS, those that block without it with VN_FREE_OF.
#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/link/velna_errors.h"
#include "velna/spool/checked_mutex.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine.h"
#include "velna/spool/job_output.h"
#include "velna/spool/records.h"
#include "velna/spool/repeated_causes.h"
#include "velna/spool/request_block.h"
#include "velna/spool/store.h"

namespace velna::spool {

inline constexpr std::size_t queue_limit = queue_places;
inline constexpr int notice_start = 1;
inline constexpr int notice_answer = 2;
inline constexpr int notice_done = 4;
inline constexpr int notice_cut = 8;
inline constexpr int notice_lost = 16;

// The DOS drives that queued non-spooled files are printed from: the shares, the first one
// current, and no link followed.
platform::dos_config share_drives(const std::map<char, std::string>& shares, const std::string& clock);

class spool_engine final : public engine {
public:
    spool_engine(engine_config cfg, std::unique_ptr<spool_folder> folder, std::unique_ptr<store> st);
    ~spool_engine() override;
    // Settles what a previous run left and starts the workers.
    void start();

    std::uint16_t request(const origin& o, std::vector<std::uint8_t>& block) override;
    std::uint16_t capture_open(const origin& o, std::uint64_t& capture) override;
    std::uint16_t capture_write(std::uint64_t capture, std::span<const std::uint8_t> bytes) override;
    std::uint16_t capture_end(std::uint64_t capture) override;
    void capture_cut(std::uint64_t capture) override;
    std::vector<job_view> queue(int lpt, std::uint16_t* error) override;
    std::uint16_t answer(std::uint16_t job) override;
    std::uint16_t release(std::uint16_t job) override;
    std::uint16_t cancel(std::uint16_t job, int lpt, const std::string& by) override;
    std::vector<notice> notices(const std::string& origin_node, std::uint16_t* error) override;
    std::vector<printer_view> printers() override;
    std::string health() override;
    file_identity database_file() override { return database_file_; }
    void stop() override;

private:
    enum class condition { idle, printing, failing };
    struct printer_state {
        // Set before its worker starts, then only read.
        int lpt = 1;
        std::string sink;
        std::thread thread;
        // Under mu_.
        std::uint16_t current = 0;            // the job at the printer, 0 when idle
        condition state = condition::idle;
        std::uint16_t failed_job = 0;
        std::string error, since;
        std::chrono::milliseconds retry{0};
        std::chrono::steady_clock::time_point next_try{};
        // Written under mu_, read by the worker while it prints without it.
        std::atomic<bool> abort{false};       // the job at the printer is given up
        std::atomic<bool> interrupt{false};   // an abort or a stop: the sink gives up now
        std::atomic<std::uint32_t> block{0};  // the data block being printed
    };
    // One capture between its open and its end or cut. Its own spool file row and data file;
    // target is the initiated file it goes into at its end, 0 when none: then its data file is
    // named as a part already, and its end makes it the file's next part. A capture whose
    // template names a stored file it is to replace holds a name no user gives until its end,
    // so that a print that never came leaves that file as it was.
    struct capture_state {
        // Set at its open, before any other thread sees it, then only read (but file's name,
        // which its end changes under mu below when it takes the template's name).
        origin from;
        spool_file file;
        std::int64_t target = 0;
        std::string replaces;  // the template's name it takes at its end, "" when none
        // Under mu_: the capture holds one of its printer's queue places until its job has it.
        bool holds_place = false;
        // Guarded by mu, which one call of the capture at a time holds: taken before the
        // engine's lock, never while holding it.
        std::mutex mu;
        int fd = -1;
        std::uint64_t size = 0;
        std::uint64_t started_to_disk = 0;  // bytes the disk was told to write already
        std::uint16_t failed = 0;  // the error word once it could not be stored
        ~capture_state();
    };

    // The engine's lock as every call takes it: the clock is read just before it is taken
    // (unless the caller has no use for it, as a capture's every write), and what was said
    // under it is logged just after it is let go.
    class engine_lock {
    public:
        explicit engine_lock(spool_engine& e, bool with_clock = true)
            : e_(e), with_clock_(with_clock), lk_(e.mu_, std::defer_lock) {
            lock();
        }
        ~engine_lock() {
            if (lk_.owns_lock()) unlock();
        }
        engine_lock(const engine_lock&) = delete;
        engine_lock& operator=(const engine_lock&) = delete;
        void lock();
        void unlock();
        // Waits for a wake() until pred holds, or until at. The lock is let go and taken again
        // on each side of the wait, so the log is written and the clock read as at any other
        // taking; pred sees whatever happened meanwhile.
        template <typename Pred>
        bool wait_until(std::chrono::steady_clock::time_point at, Pred pred) {
            unlock();
            lock();
            bool held = e_.changed_.wait_until(lk_, at, pred);
            unlock();
            lock();
            return held;
        }
        template <typename Pred>
        bool wait_for(std::chrono::milliseconds d, Pred pred) {
            return wait_until(std::chrono::steady_clock::now() + d, pred);
        }

    private:
        spool_engine& e_;
        const bool with_clock_;
        std::unique_lock<checked_mutex> lk_;
    };

    // requests.cpp
    std::uint16_t dispatch(const origin& o, const request_fields& r, std::vector<std::uint8_t>& block,
                           const std::optional<job>& plain);
    std::uint16_t abort_printing(const origin& o, std::vector<std::uint8_t>& block);
    std::uint16_t set_template(const origin& o, const request_fields& r);
    // Logs an error of the engine's state, once per cause until a change is stored again, and
    // gives the word the caller answers.
    std::uint16_t state_failed(const std::exception& e);
    // A change was stored: the state's failures so far have cleared.
    void state_works();
    // A list the operator reads, made by fill under the engine's lock. Without a store, or when
    // reading it fails, the list is empty and *error (when given) says why.
    template <typename List, typename Fill>
    List read_list(std::uint16_t* error, Fill fill) {
        List out;
        std::uint16_t word = 0;
        if (!store_) {
            word = platform::velna_errors::err_spool_control;
        } else {
            engine_lock lk(*this);
            try {
                fill(out);
            } catch (const std::exception& e) {
                word = state_failed(e);
                out.clear();
            }
        }
        if (error) *error = word;
        return out;
    }
    // A line for the log, written once the engine's lock is let go.
    void say(int level, const std::string& line);
    // Work for the workers, or a job that left its printer.
    void wake();
    // A test's hold at a named point of the work; never under the engine's lock.
    void reached(const std::string& point);
    // spool_files.cpp
    std::uint16_t initiate(const origin& o, const request_fields& r);
    std::uint16_t terminate(const origin& o);
    std::uint16_t delete_file(const origin& o, const request_fields& r);
    std::uint16_t print_file(const origin& o, const request_fields& r);
    // The stored file that a D or P names (the owner the text gives, else the caller's), when
    // it is neither open nor queued: 0 and the file, or why not.
    std::uint16_t idle_file(const origin& o, const request_fields& r, std::optional<spool_file>& f);
    // A new open spool file for o; f.id set. Named: f.name, replacing a stored file of that
    // name; else the lowest free default name.
    std::uint16_t open_spool_file(const origin& o, spool_file& f, bool named);
    // Terminates f into the queue (size from its data and its parts, already on disk).
    std::uint16_t close_spool_file(spool_file f, bool keep_open_when_full);
    void remove_spool_file(const spool_file& f);
    // Its own data file: opened (a descriptor or -errno), and its host name.
    int open_data(const spool_file& f, int flags);
    std::string data_name(const spool_file& f) const;
    // The host names of all its data: its own file's, then its parts' in order.
    std::vector<std::string> data_names(const spool_file& f);
    // Bytes of its data and its parts.
    std::uint64_t stored_size(const spool_file& f);
    // captures.cpp
    std::shared_ptr<capture_state> take_capture(std::uint64_t id, bool remove);
    // The spool file row of a new capture: its name and template, or the word it is refused with.
    std::uint16_t start_capture_file(const origin& o, capture_state& c);
    // A capture refused at its open: said once per user and cause until it clears.
    std::uint16_t refuse_capture(const origin& o, std::uint16_t word);
    // A capture of o opened: the refusals of its user on its port have cleared.
    void capture_taken(const origin& o);
    void give_back_place(capture_state& c);
    // At its end: the template's name in place of the stored file it replaces.
    void take_template_name(capture_state& c);
    void discard_capture(capture_state& c, int err);
    std::uint16_t end_into_target(capture_state& c);
    void keep_cut(spool_file f, const std::string& why);
    // queue.cpp
    std::uint16_t change_job(const origin& o, const request_fields& r);
    // Every place of the printer's queue is a job's or held by a capture in progress.
    bool queue_full(int lpt);
    void enqueue(job& j, bool top);
    std::vector<job> waiting_jobs(int lpt);
    // lists.cpp
    std::uint16_t list_files(const origin& o, const request_fields& r, std::vector<std::uint8_t>& block);
    std::uint16_t list_queue(const origin& o, const request_fields& r, std::vector<std::uint8_t>& block);
    // nonspooled.cpp
    // The job of an N request, looked at without the engine's lock: the security's decision and
    // the file on its share. 0 and the job to queue, or why not.
    std::uint16_t plain_file_job(const origin& o, const request_fields& r, std::optional<job>& j);
    std::uint16_t queue_plain_file(const origin& o, job j);
    // retention.cpp
    void purge();
    // The node clock as the engine's lock was taken ("yyyy-mm-dd hh:mm:ss").
    std::string now_text() const;
    // The node clock read now, from its file; never under the engine's lock.
    std::string read_clock() const;
    // adopt.cpp
    // Every data file no spool file names becomes a stored file of its folder's user, kept until
    // deleted and queued nowhere.
    void adopt_data_files();
    // worker.cpp
    void run_worker(printer_state& p);
    std::optional<job> next_job(int lpt);
    // false when the job's spool file has gone; missing names a data file of it that has.
    bool plan_output(const job& j, job_output& out, std::string& missing);
    // A queued job whose spool data has gone (its own file or a part): never printed; taken off
    // the queue, logged, and its node told.
    void lose_job(const job& j, const std::string& missing);

    enum class print_result { done, failed, aborted, stopped, lost };
    // handed: some of the job went to the printer.
    print_result print(printer_state& p, const job_output& out, std::string& why, bool& handed);
    // Where the printer stands before the job's first byte, in the job's record: a cut copy
    // taken back from a printer file first. The text that must open the print (a form feed that
    // ends a cut copy's page), or nullopt when the job was taken off meanwhile.
    std::optional<std::string> begin_job(printer_state& p, const job_output& out);
    void finish_job(const job& j, bool test);
    void add_notice(const spool_file& f, const job& j, int kind, bool answered);
    void printer_failed(printer_state& p, const job& j, const std::string& why);
    void printer_works(printer_state& p);

    printer_state* printer(int lpt);

    engine_config cfg_;
    std::unique_ptr<spool_folder> folder_;
    platform::dos_clock clock_;
    file_identity database_file_;  // set at the open, then only read
    std::map<int, std::unique_ptr<printer_state>> printers_;
    std::atomic<bool> stopping_{false};

    mutable checked_mutex mu_;  // the engine's lock: what follows
    std::unique_ptr<store> store_;     // the pointer is set once; every call on it is under mu_
    std::condition_variable_any changed_;  // signalled by wake(), under mu_
    std::uint64_t wakes_ = 0;          // wake()s so far, for a wait that must miss none
    std::map<std::uint64_t, std::shared_ptr<capture_state>> captures_;
    std::uint64_t next_capture_ = 1;
    std::map<int, std::size_t> held_places_;  // queue places held by captures, per printer
    repeated_causes repeats_;                 // refusals and failures said once until they clear
    std::vector<std::pair<int, std::string>> said_;  // log lines waiting for the lock's release
    std::string now_;                  // the clock as the lock was taken; "" when not read
};

}  // namespace velna::spool
