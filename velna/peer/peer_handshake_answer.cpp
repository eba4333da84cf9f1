// The answering side: the greeting says who the asker claims to be; [peers] says what it must
// prove, or that it may not connect at all.
#include <algorithm>
#include <string>

#include "velna/base/log.h"
#include "velna/peer/peer_handshake.h"
#include "velna/peer/peer_wire.h"
#include "velna/peer/sealed_channel.h"
#include "velna/peer/tls_channel.h"

namespace velna {

namespace {

namespace pw = peer_wire;

class answering {
public:
    answering(const peer_node& node, int fd, const std::string& remote, handshake_progress* progress)
        : node_(node), fd_(fd), remote_(remote), progress_(progress),
          deadline_(platform::deadline_in(
              std::min(std::chrono::milliseconds(node.prof.peer_timeout_ms), handshake_limit))) {}

    std::optional<proven_peer> run();

private:
    std::optional<proven_peer> pinned_peer(const pw::hello& h, const identity_digest& pin);
    std::optional<proven_peer> shared_key_peer(const pw::hello& h);

    void greeted() const {
        if (progress_) progress_->greeted.store(true);
    }
    std::string who() const { return claimed_.empty() ? "peer at " + remote_ : "peer " + claimed_ + " at " + remote_; }
    void line(const std::string& text) const { node_.refusals->line(node_.prof.node_id, text); }
    std::nullopt_t dropped(const std::string& why) const {
        line(who() + ": " + why + ", dropped");
        return std::nullopt;
    }
    std::nullopt_t refused(pw::refusal r, const std::string& detail = {}) const {
        line(who() + " refused: " + pw::refusal_text(r) + (detail.empty() ? "" : " (" + detail + ")"));
        return std::nullopt;
    }
    // Refused before any proof: the asker is told why, in the clear. A short wait: it may be gone.
    std::nullopt_t refused_telling(pw::refusal r, const std::string& detail = {}) const {
        refused(r, detail);
        platform::write_frame(fd_, pw::msg_verdict, pw::encode(pw::verdict{pw::version, r}),
                              platform::deadline_in(std::chrono::milliseconds(100)));
        return std::nullopt;
    }
    // Once TLS has begun, a plain frame would only garble it: then the log alone says why.
    std::nullopt_t read_failed(platform::frame_status s, bool in_clear) const {
        if (s != platform::frame_status::timeout) return dropped(pw::frame_fault(s));
        return in_clear ? refused_telling(pw::refusal::no_proof_in_time) : refused(pw::refusal::no_proof_in_time);
    }

    const peer_node& node_;
    int fd_;
    const std::string& remote_;
    handshake_progress* progress_;
    // One deadline for the whole handshake: a stranger cannot hold a slot by trickling.
    platform::frame_deadline deadline_;
    std::string claimed_;
};

std::optional<proven_peer> answering::run() {
    platform::velna_frame f;
    if (auto s = platform::read_frame(fd_, f, deadline_, platform::handshake_frame_cap); s != platform::frame_status::ok) return read_failed(s, true);
    if (f.type != pw::msg_hello) return dropped("no greeting");
    pw::hello h;
    switch (pw::decode(f.payload, h)) {
    case pw::decoded::ok: break;
    case pw::decoded::other_version: {
        claimed_ = pw::printable(pw::id_of(h.asker));
        // A challenge is what every version reads first: it says which version we speak.
        pw::challenge c{pw::version, {}, pw::name_of(node_.prof.node_id), {}};
        platform::write_frame(fd_, pw::msg_challenge, pw::encode(c), deadline_);
        return refused(pw::refusal::other_version, "it speaks protocol version " + std::to_string(h.version));
    }
    case pw::decoded::malformed: return dropped("malformed greeting");
    }
    std::string id = pw::id_of(h.asker);
    claimed_ = pw::printable(id);
    auto entry = node_.prof.peers.find(id);
    if (entry == node_.prof.peers.end() || id == node_.prof.node_id) return refused_telling(pw::refusal::not_listed);
    if (pinned(entry->second)) {
        if (h.mode != pw::proof_mode::identities)
            return refused_telling(pw::refusal::pinned_one_side, "this node pins it; it does not pin this node");
        greeted();
        return pinned_peer(h, *entry->second.pin);
    }
    if (h.mode != pw::proof_mode::shared_key)
        return refused_telling(pw::refusal::pinned_one_side, "it pins this node; this node does not pin it");
    greeted();
    return shared_key_peer(h);
}

std::optional<proven_peer> answering::pinned_peer(const pw::hello& h, const identity_digest& pin) {
    if (!node_.identity) return refused_telling(pw::refusal::pinned_one_side, "this node has no identity");
    pw::identities go{pw::version, pw::name_of(node_.prof.node_id)};
    if (!platform::write_frame(fd_, pw::msg_identities, pw::encode(go), deadline_)) return dropped("write failed");
    tls_channel::failure fault;
    auto tls = tls_channel::open(fd_, tls_channel::role::answerer, *node_.identity, deadline_, fault);
    if (!tls) return fault.timed_out ? refused(pw::refusal::no_proof_in_time) : dropped(fault.why);

    // Each says whether the other's key gives its pin: first the asker, then this node.
    platform::velna_frame f;
    if (auto s = tls->receive(f, deadline_); s != platform::frame_status::ok) return read_failed(s, false);
    pw::verdict theirs;
    if (f.type != pw::msg_verdict || pw::decode(f.payload, theirs) != pw::decoded::ok) return dropped("malformed verdict");
    if (theirs.reason != pw::refusal::none) {
        line(who() + " refused this node: " + pw::refusal_text(theirs.reason));
        return std::nullopt;
    }
    bool right = same_identity(tls->peer(), pin);
    pw::verdict ours{pw::version, right ? pw::refusal::none : pw::refusal::wrong_identity};
    if (!tls->send(pw::msg_verdict, pw::encode(ours), deadline_) && right) return dropped("write failed");
    if (!right)
        return refused(pw::refusal::wrong_identity,
                       "its key gives " + identity_text(tls->peer()) + ", not the identity pinned for " + claimed_);
    tls->pin_checked();
    return proven_peer{std::move(tls), pw::id_of(h.asker), true};
}

std::optional<proven_peer> answering::shared_key_peer(const pw::hello& h) {
    pw::challenge c{pw::version, pw::fresh_nonce(), pw::name_of(node_.prof.node_id), {}};
    c.answerer_mac = pw::answerer_mac(node_.key, h, c.answerer_nonce, c.answerer);
    if (!platform::write_frame(fd_, pw::msg_challenge, pw::encode(c), deadline_)) return dropped("write failed");

    platform::velna_frame f;
    if (auto s = platform::read_frame(fd_, f, deadline_, platform::handshake_frame_cap); s != platform::frame_status::ok) return read_failed(s, true);
    if (f.type == pw::msg_verdict) {
        // The asker found our proof wrong: the two hold different keys.
        pw::verdict theirs;
        if (pw::decode(f.payload, theirs) != pw::decoded::ok || theirs.reason == pw::refusal::none)
            return dropped("malformed verdict");
        line(who() + " refused this node: " + pw::refusal_text(theirs.reason));
        return std::nullopt;
    }
    pw::mac proof{};
    if (f.type != pw::msg_proof || !pw::decode(f.payload, proof)) return dropped("malformed proof");
    if (!pw::same_mac(proof, pw::asker_mac(node_.key, h, c.answerer_nonce, c.answerer)))
        return refused_telling(pw::refusal::wrong_key, "it failed the key proof");
    auto channel = std::make_unique<sealed_channel>(sealed_channel::for_answerer(fd_, node_.key, h, c.answerer_nonce));
    return proven_peer{std::move(channel), pw::id_of(h.asker)};
}

}  // namespace

std::optional<proven_peer> answer_handshake(const peer_node& node, int fd, const std::string& remote,
                                            handshake_progress* progress) {
    return answering(node, fd, remote, progress).run();
}

}  // namespace velna
