// The asking side: it greets, says whether it pins the answerer, and holds the answerer to
// the identity it pins for the ID it dialled, or to the shared key. A refusal from the
// answerer comes back as its reason.
#include <string>

#include "platform/link/velna_errors.h"
#include "velna/peer/peer_handshake.h"
#include "velna/peer/peer_wire.h"
#include "velna/peer/sealed_channel.h"
#include "velna/peer/tls_channel.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

namespace pw = peer_wire;

class asking {
public:
    asking(const peer_node& node, int fd, const std::string& peer_id, platform::frame_deadline deadline,
           handshake_failure& failure)
        : node_(node), fd_(fd), peer_id_(peer_id), deadline_(deadline), failure_(failure) {}

    std::unique_ptr<peer_channel> run();

private:
    std::unique_ptr<peer_channel> by_identities(const pw::identities& go);
    std::unique_ptr<peer_channel> by_shared_key(const pw::hello& h, const pw::challenge& c);

    std::nullptr_t fail(std::uint16_t word, const std::string& why) {
        failure_ = {word, why, false};
        return nullptr;
    }
    std::nullptr_t broke(const std::string& why) {
        failure_ = {err_network, why, true};
        return nullptr;
    }
    std::nullptr_t read_failed(platform::frame_status s) {
        return s == platform::frame_status::timeout ? fail(err_time_out, "no answer in time") : broke(pw::frame_fault(s));
    }
    std::nullptr_t refused_by_it(pw::refusal r) {
        return fail(pw::refusal_word(r), std::string("refused the link: ") + pw::refusal_text(r));
    }
    // This node refuses the answerer, and tells it why in the clear (before any proof).
    std::nullptr_t refusing(pw::refusal r, const std::string& why) {
        platform::write_frame(fd_, pw::msg_verdict, pw::encode(pw::verdict{pw::version, r}), deadline_);
        return fail(pw::refusal_word(r), why);
    }
    std::nullptr_t not_the_one(const pw::node_name& answerer) {
        return fail(err_name_not_found, "answers as " + pw::printable(pw::id_of(answerer)) + ", not " + peer_id_);
    }

    const peer_node& node_;
    int fd_;
    const std::string& peer_id_;
    platform::frame_deadline deadline_;
    handshake_failure& failure_;
};

std::unique_ptr<peer_channel> asking::run() {
    const peer_entry& entry = node_.prof.peers.at(peer_id_);
    pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of(node_.prof.node_id),
                pinned(entry) ? pw::proof_mode::identities : pw::proof_mode::shared_key};
    if (!platform::write_frame(fd_, pw::msg_hello, pw::encode(h), deadline_)) return broke("write failed");

    platform::velna_frame f;
    if (auto s = platform::read_frame(fd_, f, deadline_, platform::handshake_frame_cap); s != platform::frame_status::ok) return read_failed(s);
    switch (f.type) {
    case pw::msg_verdict: {
        pw::verdict v;
        switch (pw::decode(f.payload, v)) {
        case pw::decoded::ok: break;
        case pw::decoded::other_version: return fail(err_dialect, "speaks protocol version " + std::to_string(v.version));
        case pw::decoded::malformed: return broke("malformed verdict");
        }
        if (v.reason == pw::refusal::none) return broke("verdict before any proof");
        return refused_by_it(v.reason);
    }
    case pw::msg_challenge: {
        pw::challenge c;
        switch (pw::decode(f.payload, c)) {
        case pw::decoded::ok: break;
        case pw::decoded::other_version: return fail(err_dialect, "speaks protocol version " + std::to_string(c.version));
        case pw::decoded::malformed: return broke("malformed challenge");
        }
        // Never a quiet step down from the pinned identity to the shared key.
        if (pinned(entry))
            return refusing(pw::refusal::pinned_one_side, "refused: pinned on one side only (this node pins it; "
                                                          "it offers only the shared key)");
        return by_shared_key(h, c);
    }
    case pw::msg_identities: {
        pw::identities go;
        switch (pw::decode(f.payload, go)) {
        case pw::decoded::ok: break;
        case pw::decoded::other_version: return fail(err_dialect, "speaks protocol version " + std::to_string(go.version));
        case pw::decoded::malformed: return broke("malformed answer");
        }
        if (!pinned(entry)) return broke("offers TLS though this node asked for the shared key");
        return by_identities(go);
    }
    default: return broke("no challenge");
    }
}

std::unique_ptr<peer_channel> asking::by_identities(const pw::identities& go) {
    if (pw::id_of(go.answerer) != peer_id_) return not_the_one(go.answerer);
    if (!node_.identity) return fail(err_login_security, "this node has no identity");
    tls_channel::failure fault;
    auto tls = tls_channel::open(fd_, tls_channel::role::asker, *node_.identity, deadline_, fault);
    if (!tls) return fault.timed_out ? fail(err_time_out, "no answer in time") : broke(fault.why);

    // First this node says whether the answerer's key gives the pin, then the answerer says
    // the same of this node's.
    bool right = same_identity(tls->peer(), *node_.prof.peers.at(peer_id_).pin);
    pw::verdict ours{pw::version, right ? pw::refusal::none : pw::refusal::wrong_identity};
    if (!tls->send(pw::msg_verdict, pw::encode(ours), deadline_) && right) return broke("write failed");
    if (!right)
        return fail(err_login_security, "refused: wrong identity (its key gives " + identity_text(tls->peer()) +
                                            ", not the identity pinned for " + peer_id_ + ")");
    tls->pin_checked();
    platform::velna_frame f;
    if (auto s = tls->receive(f, deadline_); s != platform::frame_status::ok) return read_failed(s);
    pw::verdict theirs;
    if (f.type != pw::msg_verdict || pw::decode(f.payload, theirs) != pw::decoded::ok) return broke("malformed verdict");
    if (theirs.reason != pw::refusal::none) return refused_by_it(theirs.reason);
    return tls;
}

std::unique_ptr<peer_channel> asking::by_shared_key(const pw::hello& h, const pw::challenge& c) {
    if (!pw::same_mac(c.answerer_mac, pw::answerer_mac(node_.key, h, c.answerer_nonce, c.answerer)))
        return refusing(pw::refusal::wrong_key, "refused: wrong key (it failed the key proof)");
    if (pw::id_of(c.answerer) != peer_id_) return not_the_one(c.answerer);
    auto proof = pw::asker_mac(node_.key, h, c.answerer_nonce, c.answerer);
    if (!platform::write_frame(fd_, pw::msg_proof, pw::encode(proof), deadline_)) return broke("write failed");
    return std::make_unique<sealed_channel>(sealed_channel::for_asker(fd_, node_.key, h, c.answerer_nonce));
}

}  // namespace

std::unique_ptr<peer_channel> ask_handshake(const peer_node& node, int fd, const std::string& peer_id,
                                            platform::frame_deadline deadline, handshake_failure& failure) {
    return asking(node, fd, peer_id, deadline, failure).run();
}

}  // namespace velna
