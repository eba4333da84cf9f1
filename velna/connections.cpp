#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "platform/error_text.h"
#include "platform/link/velna_frame.h"
#include "platform/link/velna_socket.h"
#include "platform/link/velna_wire.h"
#include "velna/base/address.h"
#include "velna/base/log.h"
#include "velna/daemon_state.h"
#include "velna/functions.h"
#include "velna/peer/peer_socket.h"
#include "velna/servers.h"

namespace velna {

namespace {

// Programs and peers each have their own share, so connections from the network can never
// lock this node's programs out. A connection from the network holds an unproven slot until
// it proves the LAN key or its pinned identity, and no longer than its handshake may take. One
// that has greeted as a node of [peers] is counted apart from silent ones: strangers at an
// address cannot crowd out a peer there. An address holds only a few silent slots, and when it
// wants another its own oldest gives way; when all unproven slots are taken the oldest silent
// one gives way, else the oldest greeted one. A proven connection that carries a capture counts
// among the captures; requests have room of their own beside the most captures the node takes,
// so long prints never take the slots that requests need. An idle program or capture costs
// only its thread, so the node takes many.
constexpr std::size_t max_local_connections = 1024;
constexpr std::size_t max_proven_peers = 32;  // beside the captures
constexpr std::size_t max_captures = 1024;
constexpr std::size_t max_unproven_peers = 32;
constexpr std::size_t max_silent_per_host = 8;
// A handshake's own deadline ends it; past this its slot is taken back whatever its thread does.
constexpr auto handshake_overdue = handshake_limit + std::chrono::seconds(1);
// A node out of descriptors waits before it takes connections again.
constexpr int first_accept_pause_ms = 50;
constexpr int last_accept_pause_ms = 1000;
constexpr auto refusal_log_interval = std::chrono::minutes(1);

// A program that finds the node full is told so, with the installation answer, rather than
// taking the node for absent.
void answer_busy(const node_state& node, int fd) {
    namespace vw = platform::velna_wire;
    platform::write_frame(fd, vw::msg_busy, vw::encode(installation(node)),
                          platform::deadline_in(std::chrono::milliseconds(100)));
}

void let_go(connection& c) {
    ::shutdown(c.fd, SHUT_RDWR);
    c.let_go = true;
}

bool older(const connection* a, const connection* b) {
    return !b || a->since < b->since;
}

// The peer connections being served, by the slots they hold.
struct peer_slots {
    std::size_t proven = 0, captures = 0, unproven = 0, silent_from_host = 0;
    connection* oldest_silent = nullptr;
    connection* oldest_silent_from_host = nullptr;
    connection* oldest_greeted = nullptr;
};

// Counts them for a connection from host; the unproven ones past their handshake's time are
// let go on the way.
peer_slots count_peer_slots(daemon_state& d, const std::string& host) {
    peer_slots s;
    const auto overdue = std::chrono::steady_clock::now() - handshake_overdue;
    for (auto& c : d.connections) {
        if (c.local || c.let_go || c.done->load()) continue;
        if (c.capturing->load()) {
            ++s.captures;
            continue;
        }
        if (c.progress->proven.load()) {
            ++s.proven;
            continue;
        }
        if (c.since < overdue) {
            let_go(c);
            continue;
        }
        ++s.unproven;
        if (c.progress->greeted.load()) {
            if (older(&c, s.oldest_greeted)) s.oldest_greeted = &c;
            continue;
        }
        if (older(&c, s.oldest_silent)) s.oldest_silent = &c;
        if (c.host != host) continue;
        ++s.silent_from_host;
        if (older(&c, s.oldest_silent_from_host)) s.oldest_silent_from_host = &c;
    }
    return s;
}

// Whether a peer connection from host may take a slot; an unproven one gives way to it when
// that kind is full.
bool admit_peer(daemon_state& d, const std::string& host, const std::string& remote) {
    peer_slots s = count_peer_slots(d, host);
    const std::string& me = d.node.prof.node_id;
    // A new connection may become either kind; it is counted once it is proven, and turns
    // into a capture with its first message.
    if (s.captures >= max_captures || s.proven + s.captures >= max_captures + max_proven_peers) {
        d.node.refusals->line(me, "too many peer connections; " + remote + " refused");
        return false;
    }
    // One leaves for each that comes, so neither kind ever holds more than its share.
    connection* gives_way = nullptr;
    if (s.silent_from_host >= max_silent_per_host) {
        gives_way = s.oldest_silent_from_host;
        d.node.refusals->line(me, "too many unproven connections from " + host +
                                      "; the oldest gives way to " + remote);
    } else if (s.unproven >= max_unproven_peers) {
        gives_way = s.oldest_silent ? s.oldest_silent : s.oldest_greeted;
        d.node.refusals->line(me, "too many unproven connections; the oldest, from " +
                                      gives_way->host + ", gives way to " + remote);
    }
    if (gives_way) let_go(*gives_way);
    return true;
}

uid_t caller_uid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return static_cast<uid_t>(-1);
    return cred.uid;
}

// Only the accounts of node.unix_users may call; anyone else is told why, so that the program
// can say so, and is logged.
bool admit_local(daemon_state& d, int fd) {
    const auto& users = d.node.prof.unix_users;
    uid_t uid = caller_uid(fd);
    if (std::find(users.begin(), users.end(), uid) != users.end()) return true;
    std::string who = platform::login_name(uid) + " (user id " + std::to_string(uid) + ")";
    auto now = std::chrono::steady_clock::now();
    auto last = d.refusal_logged.find(uid);
    if (last == d.refusal_logged.end() || now - last->second > refusal_log_interval) {
        d.refusal_logged[uid] = now;
        d.node.refusals->line(d.node.prof.node_id,
                              "local caller " + who + " refused: not one of node.unix_users");
    }
    std::string text = who + " is not one of node " + d.node.prof.node_id + "'s unix_users";
    text.resize(std::min(text.size(), platform::velna_wire::refusal_text_max));
    platform::write_frame(
        fd, platform::velna_wire::msg_refused,
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        platform::deadline_in(std::chrono::milliseconds(100)));
    return false;
}

}  // namespace

void reap(daemon_state& d, bool all) {
    if (all) {
        for (auto& c : d.connections) ::shutdown(c.fd, SHUT_RDWR);
        d.threads.wait_all();
    }
    for (auto it = d.connections.begin(); it != d.connections.end();) {
        if (all || it->done->load()) {
            ::close(it->fd);
            it = d.connections.erase(it);
        } else {
            ++it;
        }
    }
}

void accept_one(daemon_state& d, int listener, bool local) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = local ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)
                   : ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    const std::string& me = d.node.prof.node_id;
    if (fd < 0) {
        if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM) return;
        // The connection stays pending; listening again at once would only spin.
        if (d.accept_pause_ms == 0)
            log_warning(me, std::string("cannot take connections: ") + platform::error_text(errno) +
                                "; pausing until descriptors are free");
        d.accept_pause_ms =
            std::clamp(d.accept_pause_ms * 2, first_accept_pause_ms, last_accept_pause_ms);
        d.accept_again =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(d.accept_pause_ms);
        return;
    }
    if (d.accept_pause_ms != 0) {
        log_line(me, "takes connections again");
        d.accept_pause_ms = 0;
    }
    if (!local) {
        // Small frames answered at once; a peer that vanishes without a word is noticed.
        if (std::string bad = set_peer_socket(fd, d.node.prof.peer_dead_after_s); !bad.empty())
            log_warning(me, "peer socket: " + bad);
    }
    if (local && !admit_local(d, fd)) {
        ::close(fd);
        return;
    }
    std::string remote =
        local ? "local" : format_address(reinterpret_cast<const sockaddr*>(&peer), len);
    std::string host = host_of(remote);
    if (local) {
        auto programs =
            std::count_if(d.connections.begin(), d.connections.end(),
                          [](const connection& c) { return c.local && !c.done->load(); });
        if (static_cast<std::size_t>(programs) >= max_local_connections) {
            d.node.refusals->line(me,
                                  "too many programs connected; one more told the node is busy");
            answer_busy(d.node, fd);
            ::close(fd);
            return;
        }
    } else if (!admit_peer(d, host, remote)) {
        ::close(fd);
        return;
    }
    connection& c = d.connections.emplace_back();
    c.fd = fd;
    c.local = local;
    c.host = host;
    auto done = c.done;
    auto progress = c.progress;
    auto capturing = c.capturing;
    const node_state& node = d.node;
    d.threads.run([&node, fd, local, remote, done, progress, capturing] {
        if (local)
            serve_local(node, fd);
        else
            serve_peer(node, fd, remote, *progress, capturing.get());
        // The other end learns at once; the descriptor itself stays ours until it is reaped.
        ::shutdown(fd, SHUT_RDWR);
        done->store(true);
    });
}

}  // namespace velna
