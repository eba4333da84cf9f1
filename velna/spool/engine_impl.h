// The engine behind engine.h. Its members are spread over one file per idea: requests,
// spool files, the queue, lists, non-spooled files, captures, the operator's view, retention,
// the workers. One mutex guards the database, the captures' table and the printer states; no
// printer write or disk sync is made while holding it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/link/velna_errors.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine.h"
#include "velna/spool/job_output.h"
#include "velna/spool/records.h"
#include "velna/spool/request_block.h"
#include "velna/spool/store.h"

namespace velna::spool {

inline constexpr std::size_t queue_limit = 254;
inline constexpr int notice_start = 1;
inline constexpr int notice_answer = 2;
inline constexpr int notice_done = 4;
inline constexpr int notice_cut = 8;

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
    std::vector<notice> notices(const std::string& origin_node, std::uint16_t* error) override;
    std::vector<printer_view> printers() override;
    std::string health() override;
    void stop() override;

private:
    enum class condition { idle, printing, failing };
    struct printer_state {
        int lpt = 1;
        std::string sink;
        std::thread thread;
        std::uint16_t current = 0;            // the job at the printer, 0 when idle
        std::atomic<bool> abort{false};       // the job at the printer is given up
        std::atomic<bool> interrupt{false};   // an abort or a stop: the sink gives up now
        std::atomic<std::uint32_t> block{0};  // the data block being printed
        condition state = condition::idle;
        std::uint16_t failed_job = 0;
        std::string error, since;
        std::chrono::milliseconds retry{0};
        std::chrono::steady_clock::time_point next_try{};
    };
    // One capture between its open and its end or cut. Its own spool file row and data file;
    // target is the initiated file it goes into at its end, 0 when none.
    struct capture_state {
        std::mutex mu;  // one write at a time; taken before the engine's lock, never after
        origin from;
        spool_file file;
        std::int64_t target = 0;
        int fd = -1;
        std::uint64_t size = 0;
        std::uint64_t started_to_disk = 0;  // bytes the disk was told to write already
        std::uint16_t failed = 0;  // the error word once it could not be stored
        ~capture_state();
    };
    using lock = std::unique_lock<std::mutex>;

    // requests.cpp
    std::uint16_t dispatch(const origin& o, std::vector<std::uint8_t>& block);
    std::uint16_t abort_printing(const origin& o, std::vector<std::uint8_t>& block);
    std::uint16_t set_template(const origin& o, const request_fields& r);
    // Logs an error of the engine's state and gives the word the caller answers.
    std::uint16_t state_failed(const std::exception& e);
    // A list the operator reads, made by fill under the engine's lock. Without a store, or when
    // reading it fails, the list is empty and *error (when given) says why.
    template <typename List, typename Fill>
    List read_list(std::uint16_t* error, Fill fill) {
        List out;
        std::uint16_t word = 0;
        if (!store_) {
            word = platform::velna_errors::err_spool_control;
        } else {
            lock lk(mu_);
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
    void say(int level, const std::string& line);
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
    // Terminates f into the queue (size from its data file, already on disk).
    std::uint16_t close_spool_file(spool_file f, bool keep_open_when_full);
    void remove_spool_file(const spool_file& f);
    int open_data(const spool_file& f, int flags);
    // captures.cpp
    std::shared_ptr<capture_state> take_capture(std::uint64_t id, bool remove);
    void discard_capture(capture_state& c, int err);
    std::uint16_t end_into_target(capture_state& c, lock& lk);
    void keep_cut(spool_file f, const std::string& why);
    // queue.cpp
    std::uint16_t change_job(const origin& o, const request_fields& r);
    bool queue_full(int lpt);
    void enqueue(job& j, bool top);
    std::vector<job> waiting_jobs(int lpt);
    // lists.cpp
    std::uint16_t list_files(const origin& o, const request_fields& r, std::vector<std::uint8_t>& block);
    std::uint16_t list_queue(const origin& o, const request_fields& r, std::vector<std::uint8_t>& block);
    // nonspooled.cpp
    std::uint16_t queue_plain_file(const origin& o, const request_fields& r);
    // retention.cpp
    void purge();
    std::string now_text() const;
    // worker.cpp
    void run_worker(printer_state& p);
    std::optional<job> next_job(int lpt);
    bool plan_output(const job& j, job_output& out);
    enum class print_result { done, failed, aborted, stopped };
    print_result print(printer_state& p, const job_output& out, std::string& why);
    void finish_job(const job& j, bool test);
    void add_notice(const spool_file& f, const job& j, int kind, bool answered);
    void printer_failed(printer_state& p, const job& j, const std::string& why);
    void printer_works(printer_state& p);

    printer_state* printer(int lpt);

    engine_config cfg_;
    std::unique_ptr<spool_folder> folder_;
    platform::dos_clock clock_;
    std::unique_ptr<store> store_;
    std::mutex mu_;
    std::condition_variable changed_;  // work for the workers, a job leaving the printer
    std::map<int, std::unique_ptr<printer_state>> printers_;
    std::map<std::uint64_t, std::shared_ptr<capture_state>> captures_;
    std::uint64_t next_capture_ = 1;
    bool out_of_room_ = false;         // said once until a capture is stored again
    std::atomic<bool> stopping_{false};
};

}  // namespace velna::spool
