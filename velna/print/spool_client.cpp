#include "velna/print/spool_client.h"

#include <utility>

#include "platform/link/velna_errors.h"
#include "velna/peer/peer_wire.h"
#include "velna/print/spool_service.h"
#include "velna/spool/names.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

spool::origin origin_at(const node_state& node, int lpt) {
    return {node.prof.node_id, node.prof.user, lpt};
}

peer_wire::port_of port_at(const node_state& node, int lpt) {
    return {peer_wire::user_of(node.prof.user), static_cast<std::uint8_t>(lpt)};
}

// The two list fetches (codes 5, R, and 8, X) only read; every other spool request changes
// something at the superstation (N queues a file, D deletes one), which must not happen twice.
resend resend_of_spool(const std::vector<std::uint8_t>& block) {
    constexpr std::uint8_t list_files = 5, list_queue = 8;
    return !block.empty() && (block[0] == list_files || block[0] == list_queue) ? resend::safe
                                                                                : resend::once;
}

std::uint16_t forward_request(const node_state& node, const print_route& route,
                              std::vector<std::uint8_t>& block) {
    peer_lease peer(node, route.node);
    if (std::uint16_t e = peer.error()) return e;
    std::vector<std::uint8_t> payload;
    peer_wire::spool_request q{port_at(node, route.lpt), block};
    if (std::uint16_t e = peer.exchange(resend_of_spool(block), peer_wire::msg_spool,
                                        peer_wire::encode(q), payload))
        return e;
    peer_wire::spool_answer a;
    if (!peer_wire::decode(payload, a) || a.block.size() != block.size())
        return peer->broke("malformed spool answer");
    block = std::move(a.block);
    return a.error;
}

}  // namespace

std::string refusal_words(std::uint16_t word, const std::string& user,
                          const std::string& superstation, int lpt) {
    const std::string port = "LPT" + std::to_string(lpt);
    switch (word) {
        case err_no_more_files:
            return user + " holds " + std::to_string(spool::default_name_count) +
                   " spool files at " + superstation + "; delete some with vnspool " + port +
                   ",R / " + port +
                   ",D,NAME (a kept cut-off holds its name "
                   "until it is printed or deleted)";
        case err_queue_full:
            return "the print queue at " + superstation + " is full (" +
                   std::to_string(spool::queue_places) +
                   " jobs); print again once it has printed some, or cancel waiting jobs (velna "
                   "queue " +
                   port + ", velna cancel JOB " + port + ")";
        case err_no_space:
            return superstation +
                   " has no room left for spool files; delete stored ones (vnspool " + port +
                   ",R / " + port + ",D,NAME) or have its spool disk freed";
        default:
            return "";
    }
}

std::uint16_t spool_request_at(const node_state& node, const print_route& route,
                               std::vector<std::uint8_t>& block) {
    return route.local ? spool_request_here(node, origin_at(node, route.lpt), block)
                       : forward_request(node, route, block);
}

std::uint16_t port_capture::failed(std::uint16_t word) {
    failed_ = word;
    unanswered_ = 0;
    peer_.reset();  // closed: the superstation cuts what it has
    here_.cut();
    return word;
}

std::uint16_t port_capture::open() {
    std::uint16_t e = open_at_superstation();
    if (e) refusal_ = refusal_words(e, node_.prof.user, route_.node, lpt_);
    return e;
}

std::uint16_t port_capture::open_at_superstation() {
    started_ = true;
    if (route_.local) {
        if (std::uint16_t e = here_.open(origin_at(node_, route_.lpt))) return failed(e);
        return 0;
    }
    peer_lease peer(node_, route_.node);
    if (std::uint16_t e = peer.error()) return failed(e);
    std::vector<std::uint8_t> answer;
    std::uint16_t word = 0;
    // An open whose connection ends before its answer leaves nothing behind: the superstation
    // drops a capture cut off before its first byte.
    if (std::uint16_t e = peer.exchange(resend::safe, peer_wire::msg_capture,
                                        peer_wire::encode(port_at(node_, route_.lpt)), answer))
        return failed(e);
    if (!peer_wire::decode_word(answer, word))
        return failed(peer->broke("malformed capture answer"));
    // Refused at the superstation: the connection, given back, is still good for the next
    // request. Taken: the capture's own until its end.
    if (word) return failed(word);
    peer_ = peer.release();
    return 0;
}

std::uint16_t port_capture::write(std::span<const std::uint8_t> bytes) {
    if (failed_) return failed_;
    if (bytes.empty()) return 0;
    if (!started_) return err_invalid_function;
    if (route_.local) {
        std::uint16_t e = here_.write(bytes);
        return e ? failed(e) : 0;
    }
    // A program's print data message holds one chunk, which a sealed peer frame takes whole.
    static_assert(vw::print_chunk <= peer_channel::payload_cap);
    if (unanswered_ >= peer_print_window)
        if (std::uint16_t e = take_answer()) return e;
    if (std::uint16_t e = peer_->send_request(peer_wire::msg_print_data, bytes)) return failed(e);
    ++unanswered_;
    return 0;
}

std::uint16_t port_capture::take_answer() {
    --unanswered_;
    std::vector<std::uint8_t> answer;
    std::uint16_t word = 0;
    if (std::uint16_t e = peer_->receive_answer(peer_wire::msg_print_data, answer))
        return failed(e);
    if (!peer_wire::decode_word(answer, word))
        return failed(peer_->broke("malformed print answer"));
    return word ? failed(word) : 0;
}

std::uint16_t port_capture::end() {
    if (failed_) return failed_;
    if (!started_) return 0;
    started_ = false;
    if (route_.local) return here_.end();
    while (unanswered_ > 0)
        if (std::uint16_t e = take_answer()) return e;
    std::vector<std::uint8_t> answer;
    std::uint16_t word = 0;
    // Sent once, on the capture's own connection: a lost answer may follow a queued print.
    if (std::uint16_t e = peer_->exchange(peer_wire::msg_print_close, {}, answer)) return failed(e);
    if (!peer_wire::decode_word(answer, word))
        return failed(peer_->broke("malformed print answer"));
    // The capture is over: the connection serves the next request.
    node_.pool.give_back(route_.node, std::move(peer_));
    return word;
}

void port_capture::cut() {
    started_ = false;
    unanswered_ = 0;
    // A peer learns it from the connection's end.
    peer_.reset();
    here_.cut();
}

}  // namespace velna
