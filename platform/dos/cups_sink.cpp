// A CUPS queue as a printer, through the CUPS library: one job per open, its data sent as it
// is written, finished at the close; an abort cancels the job in CUPS. A server that takes
// nothing for the write time-out, or a give-up, ends the wait.
#include <chrono>

#include "platform/dos/cups_library.h"
#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

constexpr double wait_slice_s = 0.25;

// Loaded before any sink exists.
const cups_library& cups() {
    const char* why = nullptr;
    return *load_cups_library(why);
}

// What the library asks each time a wait on the server has lasted a slice: 1 waits on.
struct patience {
    printer_limits limits;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    static int more(http_t*, void* self) {
        auto* p = static_cast<patience*>(self);
        if (p->limits.given_up()) return 0;
        return std::chrono::steady_clock::now() - p->since < p->limits.write_timeout ? 1 : 0;
    }
};

std::string cups_failure(const char* what) { return std::string(what) + ": " + cups().cupsLastErrorString(); }

class cups_sink final : public printer_sink {
public:
    cups_sink(http_t* http, std::string queue, int job, std::unique_ptr<patience> wait)
        : http_(http), queue_(std::move(queue)), job_(job), wait_(std::move(wait)) {}
    ~cups_sink() override { cancel(); }

    long write(const void* buf, std::size_t count) override {
        if (!http_) return -dos_error::access_denied;
        wait_->since = std::chrono::steady_clock::now();
        if (cups().cupsWriteRequestData(http_, static_cast<const char*>(buf), count) != HTTP_STATUS_CONTINUE) {
            failure_ = cups_failure("the print server took no more data");
            return -dos_error::access_denied;
        }
        return static_cast<long>(count);
    }

    int close() override {
        if (!http_) return 0;
        wait_->since = std::chrono::steady_clock::now();
        bool ok = cups().cupsFinishDocument(http_, queue_.c_str()) == IPP_STATUS_OK;
        if (!ok) failure_ = cups_failure("the print server refused the job");
        cups().httpClose(http_);
        http_ = nullptr;
        return ok ? 0 : -dos_error::access_denied;
    }

    int cancel() override {
        if (!http_) return 0;
        cups().httpClose(http_);  // the document is never finished
        http_ = nullptr;
        // A connection of its own: the one that sent the data is in the middle of a request.
        http_t* http = connect();
        if (http) {
            cups().cupsCancelJob2(http, queue_.c_str(), job_, 0);
            cups().httpClose(http);
        }
        return 0;
    }

    static http_t* connect() {
        return cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1, 30000, nullptr);
    }

private:
    http_t* http_;
    std::string queue_;
    int job_;
    std::unique_ptr<patience> wait_;
};

}  // namespace

std::unique_ptr<printer_sink> open_cups_queue(const std::string& queue, int& error, std::string& why,
                                              const printer_limits& limits) {
    error = dos_error::access_denied;
    const char* missing = nullptr;
    if (!load_cups_library(missing)) {
        why = missing;
        return nullptr;
    }
    http_t* http = cups_sink::connect();
    if (!http) {
        why = cups_failure("no print server");
        return nullptr;
    }
    auto wait = std::make_unique<patience>();
    wait->limits = limits;
    cups().httpSetTimeout(http, wait_slice_s, &patience::more, wait.get());
    int job = cups().cupsCreateJob(http, queue.c_str(), "VELNA print", 0, nullptr);
    if (job <= 0 || cups().cupsStartDocument(http, queue.c_str(), job, "VELNA print", CUPS_FORMAT_RAW, 1) !=
                        HTTP_STATUS_CONTINUE) {
        why = cups_failure(("queue " + queue + " refused the job").c_str());
        if (job > 0) cups().cupsCancelJob2(http, queue.c_str(), job, 0);
        cups().httpClose(http);
        return nullptr;
    }
    return std::make_unique<cups_sink>(http, queue, job, std::move(wait));
}

}  // namespace platform::dos_detail
