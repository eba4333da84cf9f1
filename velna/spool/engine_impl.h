// The engine behind engine.h. Its members are spread over one file per idea: requests,
// spool files, the queue, lists, non-spooled files, capture, the operator's view, retention, the
// workers. One mutex guards the database and the printer states; no printer write is made
// while holding it.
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
#include "velna/spool/data_files.h"
#include "velna/spool/engine.h"
#include "velna/spool/job_output.h"
#include "velna/spool/records.h"
#include "velna/spool/request_block.h"
#include "velna/spool/store.h"

namespace velna::spool {

inline constexpr std::size_t queue_limit = 254;

// The DOS drives that non-spooled files are found on: the shares, the first one current.
platform::dos_config share_drives(const std::map<char, std::string>& shares, const std::string& clock);

class spool_engine final : public engine {
public:
    spool_engine(engine_config cfg, std::unique_ptr<directory_lock> held, std::unique_ptr<store> st);
    ~spool_engine() override;
    // Settles what a previous run left and starts the workers.
    void start();

    std::uint16_t request(const origin& o, std::vector<std::uint8_t>& block) override;
    std::uint16_t capture_write(const origin& o, std::span<const std::uint8_t> bytes) override;
    std::uint16_t capture_close(const origin& o) override;
    std::vector<job_view> queue(int lpt) override;
    std::uint16_t answer(std::uint16_t job) override;
    std::uint16_t release(std::uint16_t job) override;
    std::vector<notice> notices(const std::string& origin_node) override;
    void stop() override;

private:
    struct printer_state {
        int lpt = 1;
        std::string sink;
        std::thread thread;
        std::uint16_t current = 0;            // the job at the printer, 0 when idle
        std::atomic<bool> abort{false};
        std::atomic<std::uint32_t> block{0};  // the data block being printed
        // The last job an abort stopped, and the block it had reached: the worker may have
        // printed the next job already by the time the abort's caller looks.
        std::uint16_t aborted_job = 0;
        std::uint32_t aborted_block = 0;
    };
    using lock = std::unique_lock<std::mutex>;

    // requests.cpp
    std::uint16_t dispatch(const origin& o, std::vector<std::uint8_t>& block, lock& lk);
    std::uint16_t abort_printing(const origin& o, std::vector<std::uint8_t>& block, lock& lk);
    std::uint16_t set_template(const origin& o, const request_fields& r);
    // spool_files.cpp
    std::uint16_t initiate(const origin& o, const request_fields& r);
    std::uint16_t terminate(const origin& o);
    std::uint16_t delete_file(const origin& o, const request_fields& r);
    std::uint16_t print_file(const origin& o, const request_fields& r);
    // The stored file that a D or P names (the owner the text gives, else the caller's), when
    // it is neither open nor queued: 0 and the file, or why not.
    std::uint16_t idle_file(const origin& o, const request_fields& r, std::optional<spool_file>& f);
    std::uint16_t open_spool_file(const origin& o, spool_file f, bool named);
    std::uint16_t close_spool_file(spool_file f, bool keep_open_when_full);
    void remove_spool_file(const spool_file& f);
    std::string data_path(const spool_file& f) const;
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
    print_result print(printer_state& p, const job_output& out);
    void finish_job(const job& j, bool test);
    void add_notice(const spool_file& f, const job& j, int kind, bool answered);

    printer_state* printer(int lpt);

    engine_config cfg_;
    std::unique_ptr<directory_lock> held_;
    platform::dos_clock clock_;
    std::unique_ptr<store> store_;
    std::mutex mu_;
    std::condition_variable changed_;  // work for the workers, a job leaving the printer
    std::map<int, std::unique_ptr<printer_state>> printers_;
    std::atomic<bool> stopping_{false};
};

}  // namespace velna::spool
