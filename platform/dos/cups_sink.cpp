// A CUPS queue as a printer, through the CUPS library: one job per open, its data sent as it
// is written, finished at the close; an abort cancels the job in CUPS.
#include <cups/cups.h>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

class cups_sink final : public printer_sink {
public:
    cups_sink(http_t* http, std::string queue, int job) : http_(http), queue_(std::move(queue)), job_(job) {}
    ~cups_sink() override { cancel(); }

    long write(const void* buf, std::size_t count) override {
        if (!http_) return -dos_error::access_denied;
        if (cupsWriteRequestData(http_, static_cast<const char*>(buf), count) != HTTP_STATUS_CONTINUE)
            return -dos_error::access_denied;
        return static_cast<long>(count);
    }

    int close() override {
        if (!http_) return 0;
        bool ok = cupsFinishDocument(http_, queue_.c_str()) == IPP_STATUS_OK;
        httpClose(http_);
        http_ = nullptr;
        return ok ? 0 : -dos_error::access_denied;
    }

    int cancel() override {
        if (!http_) return 0;
        httpClose(http_);  // the document is never finished
        http_ = nullptr;
        // A connection of its own: the one that sent the data is in the middle of a request.
        http_t* http = connect();
        if (http) {
            cupsCancelJob2(http, queue_.c_str(), job_, 0);
            httpClose(http);
        }
        return 0;
    }

    static http_t* connect() {
        return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    }

private:
    http_t* http_;
    std::string queue_;
    int job_;
};

}  // namespace

std::unique_ptr<printer_sink> open_cups_queue(const std::string& queue, int& error) {
    error = dos_error::access_denied;
    http_t* http = cups_sink::connect();
    if (!http) return nullptr;
    int job = cupsCreateJob(http, queue.c_str(), "VELNA print", 0, nullptr);
    if (job <= 0 || cupsStartDocument(http, queue.c_str(), job, "VELNA print", CUPS_FORMAT_RAW, 1) !=
                        HTTP_STATUS_CONTINUE) {
        if (job > 0) cupsCancelJob2(http, queue.c_str(), job, 0);
        httpClose(http);
        return nullptr;
    }
    return std::make_unique<cups_sink>(http, queue, job);
}

}  // namespace platform::dos_detail
