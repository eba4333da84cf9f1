#include <memory>
#include <utility>

#include "platform/link/velna_errors.h"
#include "velna/base/address.h"
#include "velna/operator/operator_answers.h"
#include "velna/peer/peer_server.h"
#include "velna/peer/peer_wire.h"
#include "velna/peer/status_block.h"
#include "velna/print/spool_service.h"
#include "velna/security/peer_logins.h"
#include "velna/security/security_service.h"
#include "velna/servers.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

// The answer to one request of a proven peer; false when the request is malformed. The
// connection's capture is in capture; capturing says a capture holds the connection.
// Requests that act here are decided by the connection's logins; the node's status is not.
bool answer_peer(const node_state& node, const std::string& asker, const platform::velna_frame& f,
                 engine_capture& capture, std::atomic<bool>* capturing, peer_logins& logins,
                 std::vector<std::uint8_t>& out) {
    switch (f.type) {
        case peer_wire::msg_status: {
            if (!f.payload.empty()) return false;
            peer_wire::status_answer a;
            if (!own_status_block(node, a.block)) a.error = err_internal;
            out = peer_wire::encode(a);
            return true;
        }
        case peer_wire::msg_spool: {
            peer_wire::spool_request q;
            if (!peer_wire::decode(f.payload, q)) return false;
            peer_wire::spool_answer a;
            const std::string user = peer_wire::id_of(q.port.user);
            if (!(a.error = logins.admit(user)))
                a.error = spool_request_here(node, {asker, user, q.port.lpt}, q.block);
            a.block = std::move(q.block);
            out = peer_wire::encode(a);
            return true;
        }
        case peer_wire::msg_capture: {
            peer_wire::port_of p;
            if (!peer_wire::decode(f.payload, p) || capture.is_open()) return false;
            const std::string user = peer_wire::id_of(p.user);
            std::uint16_t word = logins.admit(user);
            if (!word) word = capture.open({asker, user, p.lpt});
            if (capturing && capture.is_open()) capturing->store(true);
            out = peer_wire::encode_word(word);
            return true;
        }
        case peer_wire::msg_print_data: {
            peer_wire::print_data d;
            if (!peer_wire::decode(f.payload, d) || !capture.is_open()) return false;
            out = peer_wire::encode_word(capture.write(d.bytes));
            return true;
        }
        case peer_wire::msg_print_close: {
            if (!f.payload.empty() || !capture.is_open()) return false;
            out = peer_wire::encode_word(capture.end());
            if (capturing) capturing->store(false);
            return true;
        }
        case peer_wire::msg_operator: {
            peer_wire::operator_request q;
            if (!peer_wire::decode(f.payload, q)) return false;
            peer_wire::operator_answer refused;
            if ((refused.error = logins.admit_login_user()))
                out = peer_wire::encode(refused);
            else
                out = peer_wire::encode(operator_here(node, asker, q));
            return true;
        }
        case peer_wire::msg_login:  // answered with its reason beside the word
            return answer_login(logins, f, out);
        default:
            return answer_security_request(node, logins, f, out);
    }
}

// One proven peer's requests: its capture (cut off when the connection ends before its end)
// and its logins.
class node_peer_requests final : public peer_requests {
  public:
    node_peer_requests(const node_state& node, std::string asker, login_source source,
                       std::atomic<bool>* capturing)
        : node_(node),
          asker_(std::move(asker)),
          capturing_(capturing),
          capture_(node),
          logins_(node, asker_, std::move(source)) {}

    bool answer(const platform::velna_frame& f, std::vector<std::uint8_t>& out) override {
        return answer_peer(node_, asker_, f, capture_, capturing_, logins_, out);
    }
    bool capturing() const override { return capture_.is_open(); }

  private:
    const node_state& node_;
    const std::string asker_;
    std::atomic<bool>* capturing_;
    engine_capture capture_;
    peer_logins logins_;
};

}  // namespace

void serve_peer(const node_state& node, int fd, const std::string& remote,
                handshake_progress& progress, std::atomic<bool>* capturing) {
    auto make = [&](const std::string& id, bool pinned) {
        // A claim of a node ID is only as good as the address it comes from.
        login_source source{id, pinned ? std::string() : host_of(remote)};
        return std::make_unique<node_peer_requests>(node, id, std::move(source), capturing);
    };
    serve_peer(static_cast<const peer_node&>(node), fd, remote, progress, make);
}

}  // namespace velna
