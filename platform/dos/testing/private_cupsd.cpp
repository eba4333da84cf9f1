#include "platform/dos/testing/private_cupsd.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::testing {

namespace {

constexpr const char* cupsd_path = "/usr/sbin/cupsd";
constexpr const char* lpadmin_path = "/usr/sbin/lpadmin";

void write_text(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// Runs argv with CUPS_SERVER set; its standard output.
std::string run(std::vector<std::string> argv, const std::string& server, int* status = nullptr) {
    std::string cmd;
    for (auto& a : argv) cmd += "'" + a + "' ";
    cmd = "CUPS_SERVER='" + server + "' " + cmd + "2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 512> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        int st = ::pclose(p);
        if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return out;
}

}  // namespace

private_cupsd::private_cupsd() {
    namespace fs = std::filesystem;
    if (::access(cupsd_path, X_OK) != 0 || ::access(lpadmin_path, X_OK) != 0) {
        why_ = "no cupsd or lpadmin on this machine";
        return;
    }
    if (::geteuid() != 0) {
        why_ = "cupsd runs its jobs as lp, which needs root";
        return;
    }
    passwd* lp = ::getpwnam("lp");
    group* lpg = ::getgrnam("lp");
    if (!lp || !lpg) {
        why_ = "no lp user or group";
        return;
    }
    std::string templ = (fs::temp_directory_path() / "vncupsd-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        why_ = "mkdtemp failed";
        return;
    }
    dir_ = templ;
    fs::permissions(dir_, fs::perms(0755));
    for (const char* d : {"spool", "cache", "state", "tmp", "log", "serverbin/backend"})
        fs::create_directories(dir_ / d);
    for (const char* d : {"spool", "cache", "state", "tmp"})
        if (::chown((dir_ / d).c_str(), lp->pw_uid, lpg->gr_gid) != 0) {
            why_ = "cannot hand the spool folders to lp";
            return;
        }
    // Everything the server needs from Debian's own, and a backend of ours: root-owned and 0700,
    // so cupsd runs it as root and it may append to our file.
    std::error_code ec;
    for (auto& e : fs::directory_iterator("/usr/lib/cups", ec))
        if (e.path().filename() != "backend") fs::create_symlink(e.path(), dir_ / "serverbin" / e.path().filename(), ec);
    auto backend = dir_ / "serverbin/backend/vntest";
    write_text(backend,
               "#!/bin/sh\n"
               "[ $# -eq 0 ] && { echo 'direct vntest \"Unknown\" \"Test backend\"'; exit 0; }\n"
               "path=\"${DEVICE_URI#vntest:}\"\n"
               "if [ $# -ge 6 ]; then cat \"$6\" >> \"$path\"; else cat >> \"$path\"; fi\n");
    fs::permissions(backend, fs::perms(0700));
    write_text(dir_ / "cupsd.conf", "ServerName localhost\nListen " + server() +
                                        "\nLogLevel warn\nMaxJobs 0\nPreserveJobHistory Yes\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    std::string d = dir_.string();
    write_text(dir_ / "cups-files.conf",
               "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d + "/cache\nStateDir " + d +
                   "/state\nTempDir " + d + "/tmp\nServerBin " + d + "/serverbin\nErrorLog " + d +
                   "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                   "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n");

    std::vector<std::string> args = {cupsd_path, "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, (d + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    int r = ::posix_spawn(&pid, cupsd_path, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) {
        why_ = "cupsd would not start";
        return;
    }
    pid_ = pid;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(server()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int status = -1;
    std::string out;
    while (std::chrono::steady_clock::now() < until) {
        out = run({lpadmin_path, "-p", queue(), "-E", "-v", "vntest:" + d + "/printed", "-m", "raw"}, server(), &status);
        if (status == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (status != 0) {
        why_ = "lpadmin failed: " + out;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

private_cupsd::~private_cupsd() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string private_cupsd::printed() const {
    std::ifstream in(dir_ / "printed", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string private_cupsd::jobs(const char* which) const {
    return run({"/usr/bin/lpstat", "-W", which, "-o", queue()}, server());
}

}  // namespace platform::testing
