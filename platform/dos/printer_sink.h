// Where a printer port's bytes go on the host: a file, a CUPS queue or a command. Public, so
// that both the DOS layer's PRN/LPTn and velnad's print workers print the same way.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// How long a printer may keep a print waiting, and what makes it give up at once.
struct printer_limits {
    // A write that the printer takes nothing of for this long fails.
    std::chrono::milliseconds write_timeout{60000};
    // Set by another thread to give up now (an abort, a stop); nullptr for never.
    const std::atomic<bool>* give_up = nullptr;
    bool given_up() const { return give_up && give_up->load(); }
};

class printer_sink {
public:
    virtual ~printer_sink() = default;
    virtual long write(const void* buf, std::size_t count) = 0;  // bytes written or -DOS error
    virtual int close() = 0;                                     // 0 or -DOS error
    // The print is abandoned: a printer that keeps jobs (a CUPS queue) drops this one, and a
    // command is ended before it can take what it was given for a whole print.
    virtual int cancel() { return close(); }
    // Why the last write or close failed, in a few words for a log line.
    const std::string& failure() const { return failure_; }

protected:
    std::string failure_;
};

// "file:PATH", "cups:QUEUE", "command:CMD". nullptr, the DOS error and why when it cannot be
// opened.
std::unique_ptr<printer_sink> open_printer(const std::string& setting, int& error,
                                           std::string* why = nullptr, const printer_limits& limits = {});

}  // namespace platform
