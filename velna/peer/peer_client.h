// Asking another node of the LAN over TCP: one proven, sealed connection that can carry many
// requests (a spool file's data goes over one), and the status call built on it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "velna/peer/peer_channel.h"
#include "velna/peer/peer_node.h"
#include "velna/peer/status_block.h"

namespace velna {

// How far a request got on a connection that failed it, which says whether another connection
// may carry it again: never sent whole because the connection had been reset (the peer cannot
// have it), or sent but the connection closed before any byte of its answer came (the peer
// may have carried it out), or anything else (no answer in time, an answer cut or broken).
enum class request_loss { none, unsent, unanswered, other };

class peer_connection {
public:
    peer_connection() = default;
    ~peer_connection();
    peer_connection(const peer_connection&) = delete;
    peer_connection& operator=(const peer_connection&) = delete;

    // How often the pool had been cleared when it opened this connection (peer_pool::clear).
    std::uint64_t opened_after_clears = 0;

    // 0 once the peer has proven its pinned identity or the shared key, or the error word: 01h
    // no answer in time (or nobody listening, or its name cannot be resolved), 07h it proved
    // another identity or key, or it refused this node's, 34h it speaks another protocol
    // version, 3Eh another node answers at that address (or none is known, or it does not
    // list this node), 02h it broke the protocol.
    std::uint16_t open(const peer_node& node, const std::string& peer_id);
    bool is_open() const { return channel_ != nullptr; }
    // Open, and nothing has come from the peer since the last answer: a kept connection the
    // peer has closed meanwhile (or broken) is not.
    bool idle_and_open();
    // One request and its answer (the request's type with bit 7 set): 0 or the error word.
    // Any failure closes the connection, and loss() says how far the request got. Never sent
    // again here: peer_lease::exchange decides that.
    std::uint16_t exchange(std::uint8_t type, std::span<const std::uint8_t> payload,
                           std::vector<std::uint8_t>& answer);
    request_loss loss() const { return loss_; }
    // The same in two halves, for requests that stream: the peer answers in order, so several
    // may be sent before their answers are read.
    std::uint16_t send_request(std::uint8_t type, std::span<const std::uint8_t> payload);
    std::uint16_t receive_answer(std::uint8_t type, std::vector<std::uint8_t>& answer);
    void close();
    // Logs how the peer broke the protocol, closes, and gives 02h.
    std::uint16_t broke(const std::string& why);
    // Why the last open or exchange failed, as the log says it ("refused the link: not
    // listed"); empty after a success.
    const std::string& failure() const { return failure_; }

private:
    const peer_node* node_ = nullptr;
    std::string peer_id_, address_;
    int fd_ = -1;
    std::unique_ptr<peer_channel> channel_;
    std::string failure_;
    // While exchange waits: the bytes the connection had received before its request went out.
    std::optional<std::uint64_t> asked_at_;
    request_loss loss_ = request_loss::none;
};

// 0 and the block, or the error word of peer_connection; why, on a failure, says what failed.
std::uint16_t ask_peer_status(const peer_node& node, const std::string& peer_id,
                              status_block& out);
std::uint16_t ask_peer_status(const peer_node& node, const std::string& peer_id,
                              status_block& out, std::string& why);

}  // namespace velna
