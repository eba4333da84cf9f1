#include "velna/daemon.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_socket.h"
#include "platform/link/velna_wire.h"
#include "velna/base/address.h"
#include "velna/base/log.h"
#include "velna/functions.h"
#include "velna/listeners.h"
#include "velna/node/node_state.h"
#include "velna/security/security_service.h"
#include "velna/security/security_setup.h"
#include "velna/servers.h"

namespace velna {

namespace {

// Programs and peers each have their own share, so connections from the network can never
// lock this node's programs out. A connection from the network holds an unproven slot until
// it proves the LAN key: one address holds only a few of those, and when strangers fill them
// all the oldest gives way, so a real peer always gets through. A proven connection that
// carries a capture counts among the captures; requests have room of their own beside the
// most captures the node takes, so long prints never take the slots that requests need. An
// idle program or capture costs only its thread, so the node takes many.
constexpr std::size_t max_local_connections = 1024;
constexpr std::size_t max_proven_peers = 32;  // beside the captures
constexpr std::size_t max_captures = 1024;
constexpr std::size_t max_unproven_peers = 32;
constexpr std::size_t max_unproven_per_host = 8;
// A node out of descriptors waits before it takes connections again.
constexpr int first_accept_pause_ms = 50;
constexpr int last_accept_pause_ms = 1000;
constexpr auto refusal_log_interval = std::chrono::minutes(1);

struct connection {
    int fd = -1;
    bool local = false;
    std::string host;  // a peer's address without its port
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> proven = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> capturing = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
};

// The node's running state: its listeners and the connections being served.
struct daemon_state {
    node_state node;
    std::vector<std::string> local_paths;
    std::vector<int> local_fds;  // one per path
    int tcp_fd = -1;
    int signal_fd = -1;
    std::list<connection> connections;
    // After a failed accept (no descriptors left): when to listen again, and for how long the
    // next failure pauses.
    std::chrono::steady_clock::time_point accept_again{};
    int accept_pause_ms = 0;
    // When each refused account was last logged: a program asks more than once (its start-up
    // hint asks again), and the user may try again, yet one line says it.
    std::map<uid_t, std::chrono::steady_clock::time_point> refusal_logged;

    explicit daemon_state(profile p) : node(std::move(p)) {}
};

void reap(daemon_state& d, bool all) {
    for (auto it = d.connections.begin(); it != d.connections.end();) {
        if (all) ::shutdown(it->fd, SHUT_RDWR);
        if (all || it->done->load()) {
            it->worker.join();
            ::close(it->fd);
            it = d.connections.erase(it);
        } else {
            ++it;
        }
    }
}

// A program that finds the node full is told so, with the installation answer, rather than
// taking the node for absent.
void answer_busy(const node_state& node, int fd) {
    namespace vw = platform::velna_wire;
    platform::write_frame(fd, vw::msg_busy, vw::encode(installation(node)),
                          platform::deadline_in(std::chrono::milliseconds(100)));
}

// Whether a peer connection from host may take a slot; the oldest unproven one gives way
// when strangers hold them all.
bool admit_peer(daemon_state& d, const std::string& host, const std::string& remote) {
    std::size_t proven = 0, unproven = 0, from_host = 0, captures = 0;
    connection* oldest = nullptr;
    for (auto& c : d.connections) {
        if (c.local || c.done->load()) continue;
        if (c.capturing->load()) {
            ++captures;
            continue;
        }
        if (c.proven->load()) {
            ++proven;
            continue;
        }
        ++unproven;
        if (c.host == host) ++from_host;
        if (!oldest || c.since < oldest->since) oldest = &c;
    }
    const std::string& me = d.node.prof.node_id;
    if (from_host >= max_unproven_per_host) {
        d.node.refusals->line(me, "too many unproven connections from " + host + "; " + remote + " refused");
        return false;
    }
    // A new connection may become either kind; it is counted once it is proven, and turns
    // into a capture with its first message.
    if (captures >= max_captures || proven + captures >= max_captures + max_proven_peers) {
        d.node.refusals->line(me, "too many peer connections; " + remote + " refused");
        return false;
    }
    if (unproven >= max_unproven_peers && oldest) {
        d.node.refusals->line(me, "too many unproven connections; the oldest, from " + oldest->host +
                                      ", gives way to " + remote);
        ::shutdown(oldest->fd, SHUT_RDWR);
    }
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
        d.node.refusals->line(d.node.prof.node_id, "local caller " + who + " refused: not one of node.unix_users");
    }
    std::string text = who + " is not one of node " + d.node.prof.node_id + "'s unix_users";
    text.resize(std::min(text.size(), platform::velna_wire::refusal_text_max));
    platform::write_frame(fd, platform::velna_wire::msg_refused,
                          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          platform::deadline_in(std::chrono::milliseconds(100)));
    return false;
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
            log_warning(me, std::string("cannot take connections: ") + std::strerror(errno) +
                                "; pausing until descriptors are free");
        d.accept_pause_ms = std::clamp(d.accept_pause_ms * 2, first_accept_pause_ms, last_accept_pause_ms);
        d.accept_again = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.accept_pause_ms);
        return;
    }
    if (d.accept_pause_ms != 0) {
        log_line(me, "takes connections again");
        d.accept_pause_ms = 0;
    }
    if (!local) {
        // Small frames answered at once; a peer that vanishes without a word is noticed.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    }
    if (local && !admit_local(d, fd)) {
        ::close(fd);
        return;
    }
    std::string remote = local ? "local" : format_address(reinterpret_cast<const sockaddr*>(&peer), len);
    std::string host = remote.substr(0, remote.rfind(':'));
    if (local) {
        auto programs = std::count_if(d.connections.begin(), d.connections.end(),
                                      [](const connection& c) { return c.local && !c.done->load(); });
        if (static_cast<std::size_t>(programs) >= max_local_connections) {
            d.node.refusals->line(me, "too many programs connected; one more told the node is busy");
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
    auto proven = c.proven;
    auto capturing = c.capturing;
    const node_state& node = d.node;
    c.worker = std::thread([&node, fd, local, remote, done, proven, capturing] {
        if (local)
            serve_local(node, fd);
        else
            serve_peer(node, fd, remote, *proven, capturing.get());
        // The other end learns at once; the descriptor itself stays ours until it is reaped.
        ::shutdown(fd, SHUT_RDWR);
        done->store(true);
    });
}

// SIGHUP asks the node to read again what it may read again while it runs: its security file.
void reload(daemon_state& d) { log_line(d.node.prof.node_id, reload_security(d.node)); }

// True when the signal ends the node.
bool take_signal(daemon_state& d) {
    signalfd_siginfo info{};
    if (::read(d.signal_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return false;
    if (info.ssi_signo != SIGHUP) return true;
    reload(d);
    return false;
}

int serve(daemon_state& d) {
    for (;;) {
        bool paused = d.accept_pause_ms != 0 && std::chrono::steady_clock::now() < d.accept_again;
        std::vector<pollfd> p;
        p.push_back({d.signal_fd, POLLIN, 0});
        if (d.tcp_fd >= 0) p.push_back({paused ? -1 : d.tcp_fd, POLLIN, 0});
        const std::size_t first_local = p.size();
        for (int fd : d.local_fds) p.push_back({paused ? -1 : fd, POLLIN, 0});
        // Wake now and then to join finished connections, and soon after a pause.
        int r = ::poll(p.data(), p.size(), paused ? d.accept_pause_ms : 1000);
        if (r < 0 && errno != EINTR) return 1;
        if (r > 0 && (p[0].revents & POLLIN) && take_signal(d)) return 0;
        for (std::size_t i = 1; r > 0 && i < p.size(); ++i)
            if (p[i].revents & POLLIN) accept_one(d, p[i].fd, i >= first_local);
        reap(d, false);
    }
}

void close_local(daemon_state& d) {
    for (int fd : d.local_fds) ::close(fd);
    for (const auto& path : d.local_paths) ::unlink(path.c_str());
    d.local_fds.clear();
}

// The profile as read, so that its check can tell a profile changed since.
void note_profile(node_state& node, const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    node.profile_path = ec ? path : absolute.lexically_normal().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    node.profile_mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    node.profile_size = static_cast<std::int64_t>(st.st_size);
}

// Whether accounts other than velnad's own may call, so that its sockets must let them connect.
bool admits_other_accounts(const profile& p) {
    return std::any_of(p.unix_users.begin(), p.unix_users.end(), [](uid_t u) { return u != ::geteuid(); });
}

}  // namespace

int run_node(const std::string& profile_path) {
    // Before any thread: the library is safe from many threads only once started, and a node
    // whose peers are all pinned loads no LAN key, which would have started it.
    if (sodium_init() < 0) {
        std::cerr << "velnad: cannot start the crypto library\n";
        return 1;
    }
    profile prof;
    std::string error;
    if (!load_profile(profile_path, prof, error)) {
        std::cerr << "velnad: " << profile_path << ": " << error << "\n";
        return 2;
    }
    daemon_state d(std::move(prof));
    const profile& p = d.node.prof;
    note_profile(d.node, profile_path);
    if (!p.key_file.empty() && !load_key(p.key_file, d.node.key, error)) {
        std::cerr << "velnad: " << profile_path << ": " << error << "\n";
        return 2;
    }
    if (!p.identity_file.empty() && !(d.node.identity = node_identity::load(p.identity_file, error))) {
        std::cerr << "velnad: " << profile_path << ": " << error << "\n";
        return 2;
    }
    if (!d.node.clock.check(error)) {
        std::cerr << "velnad: " << profile_path << ": node.clock: " << error << "\n";
        return 2;
    }

    // Every program and peer holds a descriptor: take all the process may have.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals are taken through a descriptor; every thread started later inherits the mask.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    d.signal_fd = ::signalfd(-1, &mask, SFD_CLOEXEC);
    if (d.signal_fd < 0) {
        std::cerr << "velnad: cannot take signals: " << std::strerror(errno) << "\n";
        return 1;
    }

    // After the signal mask, as the engine's workers: the file's watch must not take SIGTERM.
    if (!start_security(d.node, error)) {
        std::cerr << "velnad: " << profile_path << ": " << error << "\n";
        ::close(d.signal_fd);
        return 2;
    }

    // After the signal mask: the engine's print workers must not take SIGTERM themselves.
    if (p.superstation && !p.spool_dir.empty()) {
        spool::engine_config ec;
        ec.node_id = p.node_id;
        ec.spool_dir = p.spool_dir;
        ec.printers = p.printers;
        ec.shares = p.shares;
        ec.clock = p.clock;
        ec.plain_file_access = [&node = d.node](const spool::origin& o, const std::string& path) {
            return plain_file_access(node, o.user, path);
        };
        ec.log = [id = p.node_id](int level, const std::string& line) {
            log_at(static_cast<log_level>(level), id, line);
        };
        d.node.spool = spool::engine::open(ec, error);
        if (!d.node.spool) {
            std::cerr << "velnad: " << profile_path << ": " << error << "\n";
            ::close(d.signal_fd);
            return 2;
        }
    }

    std::vector<std::string> paths = local_socket_paths(p, error);
    if (paths.empty()) {
        std::cerr << "velnad: " << error << "\n";
        return 1;
    }
    d.node.sockets = paths;
    for (const auto& path : paths) {
        if (live_node_at(path)) {
            std::cerr << "velnad: another velnad answers at " << path << "\n";
            return 1;
        }
    }
    if (!p.listen.empty() && (d.tcp_fd = listen_tcp(p.listen, error)) < 0) {
        std::cerr << "velnad: " << error << "\n";
        return 1;
    }
    // The local sockets come last: once they answer, the whole node is ready.
    std::string at;
    for (const auto& path : paths) {
        int fd = listen_local(path, admits_other_accounts(p), error);
        if (fd < 0) {
            std::cerr << "velnad: " << error << "\n";
            close_local(d);
            if (d.tcp_fd >= 0) ::close(d.tcp_fd);
            return 1;
        }
        d.local_fds.push_back(fd);
        d.local_paths.push_back(path);
        at += (at.empty() ? "" : ", ") + path;
    }
    log_line(p.node_id, "up: programs at " + at + (p.listen.empty() ? std::string() : ", peers at " + p.listen));
    if (d.node.identity) log_line(p.node_id, "identity " + d.node.identity->text());
    for (const auto& [id, entry] : p.peers)
        if (!pinned(entry))
            log_warning(p.node_id, "peer " + id + " is not pinned: its ID is not proven, only the shared LAN key");

    int status = serve(d);

    // From here a connection that ends was ended by us: its capture is cut off, not queued.
    d.node.stopping = true;
    close_local(d);
    if (d.tcp_fd >= 0) ::close(d.tcp_fd);
    reap(d, true);
    if (d.node.spool) d.node.spool->stop();
    ::close(d.signal_fd);
    log_line(p.node_id, "stopped");
    return status;
}

}  // namespace velna
