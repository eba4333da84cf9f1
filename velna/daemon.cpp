#include "velna/daemon.h"

#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/error_text.h"
#include "velna/base/log.h"
#include "velna/daemon_state.h"
#include "velna/listeners.h"
#include "velna/security/security_service.h"
#include "velna/security/security_setup.h"

namespace velna {

namespace {

// What a step of the start says when it refuses: the exit status and the line for standard
// error. 0 goes on.
struct refusal {
    int status = 0;
    std::string line;
};

refusal refused(int status, std::string line) {
    return {status, "velnad: " + std::move(line)};
}

// The profile as read, so that its check can tell a profile changed since.
void note_profile(node_state& node, const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    node.profile_path = ec ? path : absolute.lexically_normal().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    node.profile_mtime_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    node.profile_size = static_cast<std::int64_t>(st.st_size);
}

// The profile and what it names that must be there before anything runs: the keys, the clock.
refusal load_node(const std::string& path, std::unique_ptr<daemon_state>& d) {
    profile prof;
    std::string error;
    if (!load_profile(path, prof, error)) return refused(2, path + ": " + error);
    d = std::make_unique<daemon_state>(std::move(prof));
    node_state& node = d->node;
    const profile& p = node.prof;
    note_profile(node, path);
    if (!p.key_file.empty() && !load_key(p.key_file, node.key, error))
        return refused(2, path + ": " + error);
    if (!p.identity_file.empty() && !(node.identity = node_identity::load(p.identity_file, error)))
        return refused(2, path + ": " + error);
    if (!node.clock.check(error)) return refused(2, path + ": node.clock: " + error);
    return {};
}

// Every program and peer holds a descriptor: take all the process may have.
void take_every_descriptor() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

// Signals are taken through a descriptor; every thread started later inherits the mask, so
// none of them takes SIGTERM itself.
refusal take_signals(daemon_state& d) {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    d.signal_fd = ::signalfd(-1, &mask, SFD_CLOEXEC);
    if (d.signal_fd < 0) return refused(1, "cannot take signals: " + platform::error_text(errno));
    return {};
}

// The services with threads of their own, after the signal mask: the security file's watch and
// a superstation's spool engine with its print workers.
refusal start_services(daemon_state& d, const std::string& path, bool adopt_spool) {
    std::string error;
    if (!start_security(d.node, error)) return refused(2, path + ": " + error);
    const profile& p = d.node.prof;
    if (!p.superstation || p.spool_dir.empty()) return {};
    spool::engine_config ec;
    ec.node_id = p.node_id;
    ec.spool_dir = p.spool_dir;
    ec.printers = p.printers;
    ec.shares = p.shares;
    ec.clock = p.clock;
    ec.adopt_files = adopt_spool;
    ec.plain_file_access = [&node = d.node](const spool::origin& o,
                                            const platform::real_name& name) {
        return plain_file_access(node, o.user, name);
    };
    ec.plain_file_place = [&node = d.node](const spool::origin& o, const platform::real_name& name,
                                           std::uint16_t& refused) {
        return plain_file_place(node, o.user, name, refused);
    };
    ec.log = [id = p.node_id](int level, const std::string& line) {
        log_at(static_cast<log_level>(level), id, line);
    };
    d.node.spool = spool::engine::open(ec, error);
    if (!d.node.spool) return refused(2, path + ": " + error);
    return {};
}

// Whether accounts other than velnad's own may call, so that its sockets must let them connect.
bool admits_other_accounts(const profile& p) {
    return std::any_of(p.unix_users.begin(), p.unix_users.end(),
                       [](uid_t u) { return u != ::geteuid(); });
}

// The peer listener, then the local sockets: once they answer, the whole node is ready.
refusal open_listeners(daemon_state& d) {
    const profile& p = d.node.prof;
    std::string error;
    std::vector<std::string> paths = local_socket_paths(p, error);
    if (paths.empty()) return refused(1, error);
    d.node.sockets = paths;
    for (const auto& path : paths)
        if (live_node_at(path)) return refused(1, "another velnad answers at " + path);
    if (!p.listen.empty() && (d.tcp_fd = listen_tcp(p.listen, error)) < 0) return refused(1, error);
    for (const auto& path : paths) {
        int fd = listen_local(path, admits_other_accounts(p), error);
        if (fd < 0) return refused(1, error);
        d.local_fds.push_back(fd);
        d.local_paths.push_back(path);
    }
    return {};
}

void announce(const daemon_state& d) {
    const profile& p = d.node.prof;
    std::string at;
    for (const auto& path : d.local_paths) at += (at.empty() ? "" : ", ") + path;
    log_line(p.node_id, "up: programs at " + at +
                            (p.listen.empty() ? std::string() : ", peers at " + p.listen));
    if (d.node.identity) log_line(p.node_id, "identity " + d.node.identity->text());
    for (const auto& [id, entry] : p.peers)
        if (!pinned(entry))
            log_warning(
                p.node_id,
                "peer " + id + " is not pinned: its ID is not proven, only the shared LAN key");
}

// SIGHUP asks the node to read again what it may read again while it runs: its security file.
void reload(daemon_state& d) {
    log_line(d.node.prof.node_id, reload_security(d.node));
}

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

}  // namespace

daemon_state::~daemon_state() {
    // From here a connection that ends was ended by us: its capture is cut off, not queued.
    node.stopping = true;
    for (int fd : local_fds) ::close(fd);
    for (const auto& path : local_paths) ::unlink(path.c_str());
    if (tcp_fd >= 0) ::close(tcp_fd);
    reap(*this, true);
    if (node.spool) node.spool->stop();
    if (signal_fd >= 0) ::close(signal_fd);
    // The security file's watch ends with the node.
}

int run_node(const std::string& profile_path, bool adopt_spool) {
    // Before any thread: the library is safe from many threads only once started, and a node
    // whose peers are all pinned loads no LAN key, which would have started it.
    if (sodium_init() < 0) {
        std::cerr << "velnad: cannot start the crypto library\n";
        return 1;
    }
    std::unique_ptr<daemon_state> d;
    refusal r = load_node(profile_path, d);
    if (!r.status) {
        take_every_descriptor();
        r = take_signals(*d);
    }
    if (!r.status) r = start_services(*d, profile_path, adopt_spool);
    if (!r.status) r = open_listeners(*d);
    if (r.status) {
        std::cerr << r.line << "\n";
        return r.status;
    }
    announce(*d);
    int status = serve(*d);
    const std::string id = d->node.prof.node_id;
    d.reset();
    log_line(id, "stopped");
    return status;
}

}  // namespace velna
