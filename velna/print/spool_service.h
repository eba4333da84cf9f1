// What a superstation answers for spooling, whoever asks: a program of its own or a peer on
// behalf of its program. Each call is 0 or an error word.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"
#include "velna/node/node_state.h"
#include "velna/spool/engine.h"

namespace velna {

// 0 when this node can spool on lpt, else why not.
std::uint16_t can_spool(const node_state& node, int lpt);

// An N, I, T or other spool request of a program here or of a peer's.
std::uint16_t spool_request_here(const node_state& node, const spool::origin& o,
                                 std::vector<std::uint8_t>& block);

// One capture at this superstation's engine, for a program of its own or a peer's; cut off
// when it is dropped before its end.
class engine_capture {
  public:
    explicit engine_capture(const node_state& node) : node_(node) {}
    ~engine_capture() { cut(); }
    engine_capture(const engine_capture&) = delete;
    engine_capture& operator=(const engine_capture&) = delete;

    bool is_open() const { return open_; }
    std::uint16_t open(const spool::origin& o);
    std::uint16_t write(std::span<const std::uint8_t> bytes);
    // The explicit end: queued (or gone into the user's initiated file) before this returns.
    std::uint16_t end();
    // The end never came: kept unprinted, its user told.
    void cut();

  private:
    const node_state& node_;
    std::uint64_t id_ = 0;
    bool open_ = false;
};

}  // namespace velna
