// A printer port that the node's VELNA captures: the bytes go to velnad, which spools them at
// the superstation that the port prints to.
#include "platform/dos/dos_impl.h"
#include "platform/link/velna_link.h"

#include <vector>

namespace platform::dos_detail {

namespace {

// Small writes (a report's lines) are gathered into chunks, so a print costs a round trip per
// chunk, not per line; a failure shows on the write that sends, or at the close.
class captured_port final : public printer_sink {
public:
    explicit captured_port(velna_link link) : link_(std::move(link)) {}
    ~captured_port() override { close(); }
    long write(const void* buf, std::size_t count) override {
        if (closed_ || failed_) return -dos_error::access_denied;
        auto* p = static_cast<const std::uint8_t*>(buf);
        pending_.insert(pending_.end(), p, p + count);
        if (pending_.size() >= velna_wire::print_chunk && !flush()) return -dos_error::access_denied;
        return static_cast<long>(count);
    }
    // Returns once the superstation holds the spool file.
    int close() override {
        if (closed_) return 0;
        closed_ = true;
        bool sent = flush();
        return link_.end_print() == 0 && sent ? 0 : -dos_error::access_denied;
    }

private:
    bool flush() {
        if (!failed_ && !pending_.empty()) failed_ = link_.print(pending_) != 0;
        pending_.clear();
        return !failed_;
    }

    velna_link link_;
    std::vector<std::uint8_t> pending_;
    bool closed_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<printer_sink> open_captured_port(const std::string& socket, int lpt) {
    if (socket.empty()) return nullptr;
    velna_link link(socket);
    if (!link.capture(static_cast<std::uint8_t>(lpt))) return nullptr;
    return std::make_unique<captured_port>(std::move(link));
}

}  // namespace platform::dos_detail
