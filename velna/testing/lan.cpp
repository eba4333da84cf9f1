#include "velna/testing/lan.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/error_text.h"
#include "platform/link/velna_link.h"

extern char** environ;

namespace velna::testing {

namespace {

std::vector<std::string> changed_environment(const env_changes& changes) {
    // A later change of the same name wins.
    std::map<std::string, std::optional<std::string>> wanted(changes.begin(), changes.end());
    for (const auto& [n, v] : changes) wanted[n] = v;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (!wanted.count(std::string(entry.substr(0, entry.find('='))))) env.emplace_back(entry);
    }
    for (const auto& [n, v] : wanted)
        if (v) env.push_back(n + "=" + *v);
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::string read_all(int fd) {
    std::string s;
    ::lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

}  // namespace

std::string bin_path(std::string_view name) {
    const char* b = std::getenv("VN_BIN");
    return std::string(b ? b : ".") + "/" + std::string(name);
}

pid_t start_program(std::vector<std::string> argv, const env_changes& env, int out_fd, int err_fd) {
    auto envs = changed_environment(env);
    auto cargv = c_strings(argv);
    auto cenv = c_strings(envs);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
    pid_t pid = -1;
    int r = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + platform::error_text(r));
    return pid;
}

int wait_program(pid_t pid) {
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

namespace {

// Whether port is free on 127.0.0.1 now.
bool can_bind(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::uint16_t free_port() {
    // Below 32768, where the kernel never puts the far end of a connection, one claim file per
    // port; its lock is held until this process ends, and a claim whose holder is gone is free.
    constexpr unsigned first = 20000, count = 12000;
    static const std::string claims = "/tmp/velna-test-ports-" + std::to_string(::geteuid());
    ::mkdir(claims.c_str(), 0700);
    static unsigned next = static_cast<unsigned>(::getpid()) * 7919u;
    for (unsigned tries = 0; tries < count; ++tries) {
        const auto port = static_cast<std::uint16_t>(first + next++ % count);
        const std::string claim = claims + "/" + std::to_string(port);
        int fd = ::open(claim.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !can_bind(port)) {
            ::close(fd);
            continue;
        }
        return port;  // fd stays open: the claim lasts as long as the process
    }
    throw std::runtime_error("no free port");
}

run_result run_program(const std::vector<std::string>& argv, const env_changes& env) {
    int out = ::memfd_create("out", MFD_CLOEXEC);
    int err = ::memfd_create("err", MFD_CLOEXEC);
    run_result r;
    r.status = wait_program(start_program(argv, env, out, err));
    r.out = read_all(out);
    r.err = read_all(err);
    ::close(out);
    ::close(err);
    return r;
}

scratch_dir::scratch_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velna-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
}

scratch_dir::~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void scratch_dir::write(std::string_view name, std::string_view text) const {
    std::ofstream(root_ / name, std::ios::binary | std::ios::trunc) << text;
}

std::string scratch_dir::read(std::string_view name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

lan::lan() {
    run_result r = run_program({bin_path("velnad"), "--new-key", dir_.path("lan.key")});
    if (r.status != 0) throw std::runtime_error("velnad --new-key failed: " + r.err);
}

lan::~lan() {
    for (auto& [id, pid] : running_) {
        ::kill(pid, SIGTERM);
        wait_program(pid);
    }
    for (int fd : held_ports_) ::close(fd);
}

std::string lan::refusing_address() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no port to hold");
    held_ports_.push_back(fd);
    return "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

std::uint16_t lan::port(const std::string& id) {
    auto it = ports_.find(id);
    if (it != ports_.end()) return it->second;
    std::uint16_t p = 0;
    bool taken = true;
    while (taken) {
        p = free_port();
        taken = false;
        for (const auto& [other, q] : ports_) taken = taken || q == p;
    }
    return ports_[id] = p;
}

std::string lan::address(const std::string& id) {
    auto it = hosts_.find(id);
    return (it == hosts_.end() ? std::string("127.0.0.1") : it->second) + ":" + std::to_string(port(id));
}

std::string lan::log(const std::string& id) const { return dir_.read(id + ".log"); }

const std::string& lan::identity(const std::string& id) {
    auto it = identities_.find(id);
    if (it != identities_.end()) return it->second;
    run_result r = run_program({bin_path("velnad"), "--new-identity", identity_file(id)});
    if (r.status != 0 || r.out.empty()) throw std::runtime_error("velnad --new-identity failed: " + r.err);
    std::string text = r.out.substr(0, r.out.find('\n'));
    return identities_[id] = text;
}

void printing_pair(node_options& server, node_options& ws, const std::string& printer,
                   const std::string& spool_dir) {
    server.superstation = true;
    server.peers = {"WS1"};
    server.node_extra = "spool_dir = \"" + spool_dir + "\"\n";
    server.tables = "[printers]\nLPT1 = \"" + printer + "\"\n";
    ws.peers = {"SERVER1"};
    ws.tables = "[mounts]\nLPT1 = \"SERVER1\"\n";
}

std::string unreachable_peers(lan& net, int n) {
    const std::string address = net.refusing_address();
    const std::string& pin = net.identity("GHOST");
    std::string t = "[peers]\n";
    for (int i = 1; i <= n; ++i) {
        std::string id = std::to_string(i);
        id = "P" + std::string(id.size() < 3 ? 3 - id.size() : 0, '0') + id;
        t += id + " = { address = \"" + address + "\", identity = \"" + pin + "\" }\n";
    }
    return t;
}

void lan::write_profile(const std::string& id, const node_options& o) {
    std::ostringstream t;
    t << "[node]\n"
      << "id = \"" << id << "\"\n"
      << "user = \"" << o.user << "\"\n"
      << "superstation = " << (o.superstation ? "true" : "false") << "\n"
      << "socket = \"" << id << ".sock\"\n"
      << "listen = \"" << address(id) << "\"\n"
      << "clock = \"" << (o.clock.empty() ? id + ".clock" : o.clock) << "\"\n";
    trust_[id] = o.trust;
    if (!o.key_file.empty()) t << "key_file = \"" << o.key_file << "\"\n";
    if (o.trust == proof::identities) {
        const std::string& own = o.identity_of.empty() ? id : o.identity_of;
        identity(own);
        t << "identity_file = \"" << own << ".id\"\n";
    }
    t << o.node_extra << "\n";
    if (!o.peers.empty()) {
        t << "[peers]\n";
        for (const auto& p : o.peers) {
            auto theirs = trust_.find(p);
            bool both = o.trust == proof::identities && (theirs == trust_.end() || theirs->second == proof::identities);
            if (both)
                t << p << " = { address = \"" << address(p) << "\", identity = \"" << identity(p) << "\" }\n";
            else
                t << p << " = \"" << address(p) << "\"\n";
        }
    }
    t << o.tables << "\n";
    dir_.write(id + ".toml", t.str());
}

void lan::start(const std::string& id, const node_options& o) {
    write_profile(id, o);
    int log_fd = ::open(dir_.path(id + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::vector<std::string> argv = o.launcher;
    for (std::string a : {bin_path("velnad"), std::string("--profile"), profile(id)}) argv.push_back(a);
    pid_t pid = start_program(argv, {}, log_fd, log_fd);
    ::close(log_fd);
    running_[id] = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::velna_link(socket(id)).int2a_ah() != 0) return;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            running_.erase(id);
            throw std::runtime_error("velnad " + id + " ended at start: " + log(id));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("velnad " + id + " did not answer: " + log(id));
}

int lan::stop(const std::string& id) {
    auto it = running_.find(id);
    if (it == running_.end()) return -1;
    ::kill(it->second, SIGTERM);
    int st = wait_program(it->second);
    running_.erase(it);
    return st;
}

void lan::kill(const std::string& id) {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    ::kill(it->second, SIGKILL);
    wait_program(it->second);
    running_.erase(it);
}

pid_t lan::pid(const std::string& id) const {
    auto it = running_.find(id);
    return it == running_.end() ? -1 : it->second;
}

}  // namespace velna::testing
