#include "tests/e2e/tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vn_e2e {

namespace {

constexpr auto poll_interval = 20ms;
const char* const session = "e2e";

struct run_result {
    int status = -1;
    std::string out;
};

// Runs a program without a shell, its output collected; the environment as ours without
// TMUX, so that an outer tmux is never touched.
run_result run(const std::vector<std::string>& argv) {
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0)
            env_store.emplace_back(*e);
    std::vector<char*> envp, args;
    for (auto& s : env_store) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_store = argv;
    for (auto& s : argv_store) args.push_back(s.data());
    args.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    run_result r;
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string shell_quote(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

std::string hex_byte(unsigned char c) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", c);
    return buf;
}

}  // namespace

bool tmux_available() { return run({"tmux", "-V"}).status == 0; }

std::string bin_dir() {
    const char* d = std::getenv("VN_BIN");
    return d ? d : "";
}

tmux_pane::tmux_pane(const std::vector<std::string>& argv, const environment& env, int cols,
                     int rows) {
    char dir[] = "/tmp/vn-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = dir;
    status_file_ = dir_ + "/status";
    socket_ = "vn-e2e-" + std::to_string(getpid()) + "-" +
              std::filesystem::path(dir_).filename().string().substr(7);

    std::string command;
    for (const auto& a : argv) command += shell_quote(a) + " ";
    // The status goes to a file beside, written whole under another name and then renamed.
    command = command + "; echo $? > " + shell_quote(status_file_ + ".tmp") + " && mv " +
              shell_quote(status_file_ + ".tmp") + " " + shell_quote(status_file_);

    std::vector<std::string> args = {"set-option", "-g", "status", "off", ";",
                                     "set-option", "-g", "remain-on-exit", "on", ";",
                                     "new-session", "-d", "-s", session,
                                     "-x", std::to_string(cols), "-y", std::to_string(rows)};
    bool lang_given = false;
    for (const auto& [name, value] : env) {
        args.insert(args.end(), {"-e", name + "=" + value});
        lang_given = lang_given || name == "LANG" || name == "LC_ALL";
    }
    if (!lang_given) args.insert(args.end(), {"-e", "LANG=C.UTF-8"});
    args.insert(args.end(), {"sh", "-c", command});
    try {
        tmux(args);
    } catch (...) {
        tmux({"kill-server"}, false);
        std::filesystem::remove_all(dir_);
        throw;
    }
}

tmux_pane::~tmux_pane() {
    tmux({"kill-server"}, false);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string tmux_pane::tmux(std::vector<std::string> args, bool check) const {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    run_result r = run(args);
    if (check && r.status != 0) {
        std::string what = "tmux failed:";
        for (const auto& a : args) what += " " + a;
        throw std::runtime_error(what);
    }
    return r.out;
}

void tmux_pane::send_keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", session};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void tmux_pane::send_text(std::string_view text) {
    tmux({"send-keys", "-t", session, "-l", std::string(text)});
}

void tmux_pane::send_bytes(std::string_view bytes) {
    std::vector<std::string> args = {"send-keys", "-t", session, "-H"};
    for (unsigned char c : bytes) args.push_back(hex_byte(c));
    tmux(args);
}

std::string tmux_pane::capture(bool attributes) const {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", session};
    if (attributes) args.push_back("-e");
    return tmux(args);
}

bool tmux_pane::wait_for(std::string_view text, std::chrono::milliseconds timeout) const {
    return wait_until([text](const std::string& s) { return s.find(text) != std::string::npos; },
                      timeout);
}

bool tmux_pane::wait_until(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds timeout, bool attributes) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done(capture(attributes))) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

std::optional<int> tmux_pane::exit_status() const {
    std::ifstream in(status_file_);
    int status;
    if (in >> status) return status;
    return std::nullopt;
}

std::optional<int> tmux_pane::wait_exit(std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto s = exit_status()) return s;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(poll_interval);
    }
}

void tmux_pane::resize(int cols, int rows) {
    tmux({"resize-window", "-t", session, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string tmux_pane::format(std::string_view fmt) const {
    std::string out = tmux({"display-message", "-p", "-t", session, std::string(fmt)});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

int tmux_pane::pid_of(std::string_view name) const {
    std::vector<std::string> todo = {format("#{pane_pid}")};
    while (!todo.empty()) {
        const std::string pid = todo.back();
        todo.pop_back();
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string command;
        if (std::getline(comm, command) && command == name) return std::stoi(pid);
        std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
        for (std::string child; children >> child;) todo.push_back(child);
    }
    return 0;
}

}  // namespace vn_e2e
