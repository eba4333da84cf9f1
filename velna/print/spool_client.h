// Spooling for the programs of this node: each request, printed byte and operator question goes
// to the superstation that the port prints to (this node's own engine, or a peer's).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"
#include "velna/node/node_state.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_pool.h"
#include "velna/print/print_routes.h"
#include "velna/print/spool_service.h"

namespace velna {

// A spool request block for the port of route, at that superstation: 0 or the error word, and
// the block as it answered.
std::uint16_t spool_request_at(const node_state& node, const print_route& route,
                               std::vector<std::uint8_t>& block);

// What a program prints on one port, from its open to its end: one capture at the
// superstation that the port prints to, opened when the program opens the port, so that a
// print the superstation cannot take is refused before any of it is sent. A remote capture goes
// over a peer connection of its own; a failure ends the capture for good, and every later write
// and the end answer it, so nothing of a failed print goes into another.
class port_capture {
  public:
    // lpt is this node's port, for the words of a refusal.
    port_capture(const node_state& node, const print_route& route, int lpt)
        : node_(node), route_(route), lpt_(lpt), here_(node) {}
    ~port_capture() { cut(); }
    port_capture(const port_capture&) = delete;
    port_capture& operator=(const port_capture&) = delete;

    // 0, or the superstation's refusal; then refusal() says it in words.
    std::uint16_t open();
    const std::string& refusal() const { return refusal_; }
    std::uint16_t write(std::span<const std::uint8_t> bytes);
    // The explicit end: returns once the superstation holds the print.
    std::uint16_t end();
    // The program's end never came as an end (this node stops, the program broke the
    // protocol): the superstation keeps what arrived unprinted.
    void cut();

  private:
    std::uint16_t open_at_superstation();
    std::uint16_t failed(std::uint16_t word);
    // Reads the answer of the oldest chunk sent to the peer; 0 or its error word.
    std::uint16_t take_answer();

    const node_state& node_;
    print_route route_;
    int lpt_;
    std::string refusal_;
    engine_capture here_;                    // the route is this node's own printer
    std::unique_ptr<peer_connection> peer_;  // the route is a peer's: its own while it captures
    bool started_ = false;
    std::uint16_t failed_ = 0;
    int unanswered_ = 0;  // chunks sent to the peer whose answers are not read yet
};

// What a user is told of a print the superstation refused: what holds the limit and what to do.
// Empty for a refusal that is no limit of the spool.
std::string refusal_words(std::uint16_t word, const std::string& user,
                          const std::string& superstation, int lpt);

// Print chunks sent to the superstation ahead of their answers.
inline constexpr int peer_print_window = 8;

}  // namespace velna
