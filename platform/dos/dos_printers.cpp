// Where a printer port's output goes: appended to a file, sent to a CUPS queue, or piped to a
// command (command_sink.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_impl.h"
#include "platform/error_text.h"

namespace platform::dos_detail {

namespace {

class file_sink final : public printer_sink {
public:
    explicit file_sink(unique_fd fd) : fd_(std::move(fd)) {}
    long write(const void* buf, std::size_t count) override {
        const char* p = static_cast<const char*>(buf);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::write(fd_.get(), p + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure_ = std::string("cannot write: ") + platform::error_text(n < 0 ? errno : EIO);
                return done ? static_cast<long>(done) : -dos_error::access_denied;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<long>(done);
    }
    int close() override {
        if (fd_ && ::close(fd_.release()) != 0) {
            failure_ = std::string("cannot write: ") + platform::error_text(errno);
            return -dos_error::access_denied;
        }
        return 0;
    }

private:
    unique_fd fd_;
};

}  // namespace

}  // namespace platform::dos_detail

namespace platform {

using namespace dos_detail;

std::unique_ptr<printer_sink> open_printer(const std::string& setting, int& error, std::string* why,
                                           const printer_limits& limits) {
    error = dos_error::access_denied;
    std::string ignored;
    std::string& reason = why ? *why : ignored;
    auto colon = setting.find(':');
    std::string kind = setting.substr(0, colon);
    std::string target = colon == std::string::npos ? std::string() : setting.substr(colon + 1);
    if (target.empty()) {
        reason = "not a printer: " + setting;
        return nullptr;
    }
    if (kind == "file") {
        int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = dos_error_of(errno);
            reason = "cannot open " + target + ": " + platform::error_text(errno);
            return nullptr;
        }
        return std::make_unique<file_sink>(unique_fd(fd));
    }
    if (kind == "cups") return open_cups_queue(target, error, reason, limits);
    if (kind == "command") return open_command(target, error, &reason, limits);
    reason = "not a printer: " + setting;
    return nullptr;
}

}  // namespace platform
