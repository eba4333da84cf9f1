// Where a printer port's bytes go on the host: a file, a CUPS queue or a command. Public, so
// that both the DOS layer's PRN/LPTn and velnad's print workers print the same way.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class printer_sink {
public:
    virtual ~printer_sink() = default;
    virtual long write(const void* buf, std::size_t count) = 0;  // bytes written or -DOS error
    virtual int close() = 0;                                     // 0 or -DOS error
    // The print is abandoned: a printer that keeps jobs (a CUPS queue) drops this one.
    virtual int cancel() { return close(); }
};

// "file:PATH", "cups:QUEUE", "command:CMD". nullptr and the DOS error when it cannot be opened.
std::unique_ptr<printer_sink> open_printer(const std::string& setting, int& error);

}  // namespace platform
