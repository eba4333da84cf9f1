// A printer port that the node's VELNA captures: the bytes go to velnad, which spools them at
// the superstation that the port prints to.
#include "platform/dos/dos_impl.h"
#include "platform/link/velna_link.h"

namespace platform::dos_detail {

namespace {

class captured_port final : public printer_sink {
public:
    explicit captured_port(velna_link link) : link_(std::move(link)) {}
    ~captured_port() override { close(); }
    long write(const void* buf, std::size_t count) override {
        if (closed_) return -dos_error::access_denied;
        auto* p = static_cast<const std::uint8_t*>(buf);
        if (link_.print({p, count}) != 0) return -dos_error::access_denied;
        return static_cast<long>(count);
    }
    // Returns once the superstation holds the spool file.
    int close() override {
        if (closed_) return 0;
        closed_ = true;
        return link_.end_print() == 0 ? 0 : -dos_error::access_denied;
    }

private:
    velna_link link_;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<printer_sink> open_captured_port(const std::string& socket, int lpt) {
    if (socket.empty()) return nullptr;
    velna_link link(socket);
    if (!link.capture(static_cast<std::uint8_t>(lpt))) return nullptr;
    return std::make_unique<captured_port>(std::move(link));
}

}  // namespace platform::dos_detail
