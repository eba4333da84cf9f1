#include <chrono>
#include <future>
#include <memory>
#include <span>
#include <string_view>

#include "platform/link/velna_errors.h"
#include "platform/link/velna_frame.h"
#include "platform/link/velna_wire.h"
#include "velna/base/log.h"
#include "velna/functions.h"
#include "velna/operator/operator_answers.h"
#include "velna/print/print_routes.h"
#include "velna/print/spool_client.h"
#include "velna/security/security_client.h"
#include "velna/servers.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

constexpr auto answer_wait = std::chrono::seconds(10);
// While an operator answer is being made, an empty part this often keeps the program waiting.
constexpr auto still_working_every = std::chrono::seconds(5);

bool send_part(int fd, std::string_view piece) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(piece.data()),
                                        piece.size());
    return platform::write_frame(fd,
                                 static_cast<std::uint8_t>(vw::msg_operator_part | vw::answer_bit),
                                 bytes, platform::deadline_in(answer_wait));
}

// The operator's answer, made on a thread of its own, so that a long one (a check of many
// silent peers) can tell the program meanwhile that it is coming; then its text in parts of at
// most a frame's share, the last in the answer itself. False when the program has gone.
bool answer_operator(const node_state& node, int fd, const vw::operator_request& q) {
    auto making =
        std::async(std::launch::async, [&node, &q] { return operator_from_here(node, q); });
    bool there = true;
    while (making.wait_for(still_working_every) != std::future_status::ready)
        if (there) there = send_part(fd, {});
    vw::operator_answer a = making.get();
    if (!there) return false;
    std::string_view text = a.text;
    for (; text.size() > vw::operator_part_max; text.remove_prefix(vw::operator_part_max))
        if (!send_part(fd, text.substr(0, vw::operator_part_max))) return false;
    a.text = std::string(text);
    return platform::write_frame(fd, static_cast<std::uint8_t>(vw::msg_operator | vw::answer_bit),
                                 vw::encode(a), platform::deadline_in(answer_wait));
}

// The answer to one well-formed request; false drops the connection. A connection that a
// printer port opened carries that port's bytes in capture.
bool answer(const node_state& node, int fd, const platform::velna_frame& f,
            std::unique_ptr<port_capture>& capture, std::string& why) {
    std::vector<std::uint8_t> out;
    switch (f.type) {
    case vw::msg_capture: {
        print_route route;
        if (f.payload.size() != 1 || capture) return why = "malformed capture query", false;
        vw::capture_answer a;
        a.taken = route_of(node.prof, f.payload[0], route);
        if (a.taken) {
            // Opened now: a print the superstation cannot take fails at the program's open.
            auto c = std::make_unique<port_capture>(node, route, f.payload[0]);
            if ((a.error = c->open()))
                a.why = c->refusal();
            else
                capture = std::move(c);
        }
        out = vw::encode(a);
        break;
    }
    case vw::msg_print_data:
        if (!capture || f.payload.empty() || f.payload.size() > vw::print_chunk)
            return why = "print data without a captured port", false;
        out = vw::encode_word(capture->write(f.payload));
        break;
    case vw::msg_print_close:
        if (!capture || !f.payload.empty()) return why = "print close without a captured port", false;
        out = vw::encode_word(capture->end());
        capture.reset();
        break;
    case vw::msg_operator: {
        vw::operator_request q;
        if (!vw::decode(f.payload, q)) return why = "malformed operator request", false;
        return answer_operator(node, fd, q);
    }
    case vw::msg_install:
        if (!f.payload.empty()) return why = "malformed installation query", false;
        out = vw::encode(installation(node));
        break;
    case vw::msg_call: {
        vw::call_request c;
        if (!vw::decode(f.payload, c)) return why = "malformed call", false;
        out = vw::encode(velna_call(node, c));
        break;
    }
    case vw::msg_redirection: {
        std::uint16_t index = 0;
        if (!vw::decode_redirection(f.payload, index)) return why = "malformed redirection query", false;
        out = vw::encode(redirection_entry(node, index));
        break;
    }
    default:
        if (!answer_security_local(node, f, out, why)) return false;
        break;
    }
    if (!platform::write_frame(fd, static_cast<std::uint8_t>(f.type | vw::answer_bit), out,
                               platform::deadline_in(answer_wait)))
        return why = "", false;
    return true;
}

}  // namespace

void serve_local(const node_state& node, int fd) {
    const std::string& me = node.prof.node_id;
    platform::velna_frame f;
    auto s = platform::read_frame(fd, f, platform::deadline_in(std::chrono::seconds(10)), platform::handshake_frame_cap);
    std::uint16_t version = 0;
    if (s != platform::frame_status::ok || f.type != vw::msg_hello || !vw::decode_hello(f.payload, version)) {
        if (s != platform::frame_status::closed) log_warning(me, "local caller: no valid greeting, dropped");
        return;
    }
    auto ours = vw::encode_hello(vw::version);
    if (!platform::write_frame(fd, vw::msg_hello | vw::answer_bit, ours,
                               platform::deadline_in(std::chrono::seconds(10))))
        return;
    if (version != vw::version) {
        log_warning(me, "local caller speaks protocol version " + std::to_string(version) + ", dropped");
        return;
    }
    // A program that goes away mid-print has ended its print as this node sees it; a capture
    // left when this node stops, or when the program breaks the protocol, is cut off.
    std::unique_ptr<port_capture> capture;
    for (;;) {
        s = platform::read_frame(fd, f, platform::no_deadline());
        if (s == platform::frame_status::closed) {
            if (capture && !node.stopping.load()) capture->end();
            return;
        }
        if (s != platform::frame_status::ok) {
            log_warning(me, s == platform::frame_status::bad_length ? "local caller: frame of bad length, dropped"
                                                                  : "local caller: read failed, dropped");
            return;
        }
        std::string why;
        if (!answer(node, fd, f, capture, why)) {
            if (!why.empty()) log_warning(me, "local caller: " + why + ", dropped");
            return;
        }
        // A chunk's room is given back once it is passed on: a print that pauses holds none.
        std::vector<std::uint8_t>().swap(f.payload);
    }
}

}  // namespace velna
