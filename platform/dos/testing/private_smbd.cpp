#include "platform/dos/testing/private_smbd.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace platform::testing {

namespace {

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? std::string(path) + ":/usr/sbin:/sbin" : "/usr/bin:/usr/sbin");
    std::string d;
    while (std::getline(dirs, d, ':'))
        if (!d.empty() && ::access((d + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// A port the kernel just gave out and took back; smbd binds it a moment later.
int free_loopback_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

// own_group: smbd signals its whole process group as it ends, so it gets one of its own
// rather than the test's.
pid_t spawn(const std::vector<std::string>& argv, int out_fd, bool own_group = false) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (own_group) ::setpgid(0, 0);
        int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(out_fd, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

command_result run_command(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_t pid = spawn(argv, fds[1]);
    ::close(fds[1]);
    command_result r;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string private_smbd::missing() {
    if (!on_path("smbd")) return "smbd is not installed (Debian's samba)";
    if (!on_path("smbclient")) return "smbclient is not installed";
    if (::geteuid() != 0) return "smbd needs root here";
    return {};
}

private_smbd::private_smbd(const std::filesystem::path& share_dir, const std::string& share_options) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vnsmbd-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    for (const char* d : {"private", "lock", "state", "cache", "pid", "log"}) std::filesystem::create_directory(dir_ / d);
    port_ = free_loopback_port();
    std::ofstream(dir_ / "smb.conf") << "[global]\n"
                                     << "smb ports = " << port_ << "\n"
                                     << "interfaces = 127.0.0.1\nbind interfaces only = yes\n"
                                     << "private dir = " << (dir_ / "private").string() << "\n"
                                     << "lock directory = " << (dir_ / "lock").string() << "\n"
                                     << "state directory = " << (dir_ / "state").string() << "\n"
                                     << "cache directory = " << (dir_ / "cache").string() << "\n"
                                     << "pid directory = " << (dir_ / "pid").string() << "\n"
                                     << "log file = " << (dir_ / "log" / "smbd.log").string() << "\n"
                                     << "server role = standalone server\nmap to guest = Bad User\n"
                                     << "load printers = no\ndisable spoolss = yes\n"
                                     << "[share]\npath = " << share_dir.string() << "\n"
                                     << "guest ok = yes\nread only = no\nforce user = root\n"
                                     << "store dos attributes = yes\n"
                                     << share_options;
    int log_fd = ::open((dir_ / "log" / "smbd.out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    pid_ = spawn({"smbd", "--foreground", "--no-process-group", "-s", (dir_ / "smb.conf").string()}, log_fd, true);
    ::close(log_fd);
    // Up when a client is served; a server that ended is not waited for.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (client("ls").status != 0) {
        std::string failure;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            failure = "smbd ended at start";
        } else if (std::chrono::steady_clock::now() > until) {
            failure = "smbd did not answer";
        }
        if (!failure.empty()) {
            std::ifstream log(dir_ / "log" / "smbd.out");
            failure += ": " + std::string(std::istreambuf_iterator<char>(log), {});
            stop();
            throw std::runtime_error(failure);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

private_smbd::~private_smbd() { stop(); }

void private_smbd::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

command_result private_smbd::client(const std::string& commands) const {
    return run_command({"smbclient", "-N", "//127.0.0.1/share", "-p", std::to_string(port_), "-s",
                        (dir_ / "smb.conf").string(), "-c", commands});
}

std::string private_smbd::attributes_listed(const std::string& name) const {
    std::istringstream lines(client("ls").out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first != name) continue;
        bool letters = !second.empty() && second.find_first_not_of("ADHNRS") == std::string::npos;
        return letters ? second : "";
    }
    return {};
}

}  // namespace platform::testing
