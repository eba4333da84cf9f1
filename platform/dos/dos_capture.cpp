// A printer port that the node's VELNA captures: the bytes go to velnad, which spools them at
// the superstation that the port prints to. The open asks the superstation, so a print it
// cannot take (no spool file name, no place in its queue, no room) fails at the open, before
// any of it is sent.
#include <vector>

#include "platform/dos/dos_impl.h"
#include "platform/link/velna_errors.h"
#include "platform/link/velna_link.h"

namespace platform::dos_detail {

namespace {

// Small writes (a report's lines) are gathered into chunks, so a print costs a round trip per
// chunk, not per line; a failure shows on the write that sends, or at the close.
class captured_port final : public printer_sink {
public:
  captured_port(velna_link link, std::shared_ptr<dos_services::print_refusal> refusal)
      : link_(std::move(link)), refusal_(std::move(refusal)) {}
  ~captured_port() override { close(); }
  long write(const void* buf, std::size_t count) override {
      if (closed_) return -dos_error::access_denied;
      if (failed_) return -dos_error_of_print_word(failed_);
      auto* p = static_cast<const std::uint8_t*>(buf);
      pending_.insert(pending_.end(), p, p + count);
      if (pending_.size() >= velna_wire::print_chunk && !flush())
          return -dos_error_of_print_word(failed_);
      return static_cast<long>(count);
    }
    // Returns once the superstation holds the spool file.
    int close() override {
        if (closed_) return 0;
        closed_ = true;
        flush();
        std::uint16_t word = link_.end_print();
        if (!failed_ && word) fail(word);
        // What a print sent is its own: the buffer goes with the print.
        std::vector<std::uint8_t>().swap(pending_);
        return failed_ ? -dos_error_of_print_word(failed_) : 0;
    }

private:
    bool flush() {
        if (!failed_ && !pending_.empty())
            if (std::uint16_t word = link_.print(pending_)) fail(word);
        pending_.clear();
        return !failed_;
    }
    void fail(std::uint16_t word) {
        failed_ = word;
        *refusal_ = {word, ""};
    }

    velna_link link_;
    std::shared_ptr<dos_services::print_refusal> refusal_;
    std::vector<std::uint8_t> pending_;
    bool closed_ = false;
    std::uint16_t failed_ = 0;
};

}  // namespace

int dos_error_of_print_word(std::uint16_t word) {
    switch (word) {
        case velna_errors::err_no_more_files:
            return dos_error::too_many_open_files;
        case velna_errors::err_queue_full:
            return dos_error::print_queue_full;
        case velna_errors::err_no_space:
            return dos_error::no_spool_space;
        default:
            return dos_error::access_denied;
    }
}

std::unique_ptr<printer_sink> open_captured_port(
    const std::string& socket, int lpt, int& error,
    const std::shared_ptr<dos_services::print_refusal>& refusal) {
    error = 0;
    if (socket.empty()) return nullptr;
    velna_link link(socket);
    auto a = link.capture(static_cast<std::uint8_t>(lpt));
    if (!a.taken) return nullptr;
    if (a.error) {
        *refusal = {a.error, a.why};
        error = -dos_error_of_print_word(a.error);
        return nullptr;
    }
    return std::make_unique<captured_port>(std::move(link), refusal);
}

}  // namespace platform::dos_detail
