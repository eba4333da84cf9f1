// Replacement files that a killed writer left behind. A live writer holds its replacement's
// share lock from moments after it names the file until the rename, so an unlocked one whose
// writer is gone on this host (or that is long past any sort) is nobody's.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

constexpr std::string_view prefix = ".vn-new-";
// A writer on another host is only seen through its lock; past this age nothing is between
// naming a replacement and locking it.
constexpr time_t foreign_age_s = 3600;

std::string this_host() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

struct writer_of {
    long pid = 0;       // 0: unknown
    std::string host;   // empty: the name does not say
};

// ".vn-new-TICKS-ATTEMPT-PID@HOST"; older names were ".vn-new-PID-TICKS-ATTEMPT".
writer_of writer_from(std::string_view name) {
    writer_of w;
    name.remove_prefix(prefix.size());
    std::string_view digits;
    if (auto at = name.find('@'); at != std::string_view::npos) {
        w.host = std::string(name.substr(at + 1));
        std::string_view before = name.substr(0, at);
        auto dash = before.rfind('-');
        digits = dash == std::string_view::npos ? before : before.substr(dash + 1);
    } else {
        digits = name.substr(0, name.find('-'));
    }
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || pid > 1'000'000'000L) return {};
        pid = pid * 10 + (c - '0');
    }
    w.pid = digits.empty() ? 0 : pid;
    return w;
}

bool writer_gone(const writer_of& w, const std::string& host) {
    if (w.pid <= 0 || (!w.host.empty() && w.host != host)) return false;
    return kill(static_cast<pid_t>(w.pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string replacement_name(unsigned attempt) {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::string(prefix) + std::to_string(ticks) + "-" + std::to_string(attempt) + "-" +
           std::to_string(getpid()) + "@" + this_host();
}

void remove_dead_replacements(int dir_fd) {
    int dup_fd = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (dup_fd < 0) return;
    DIR* dir = fdopendir(dup_fd);
    if (!dir) {
        ::close(dup_fd);
        return;
    }
    // The duplicate shares the position of the caller's descriptor, which a name search may
    // have left anywhere.
    rewinddir(dir);
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (std::string_view(e->d_name).starts_with(prefix)) names.emplace_back(e->d_name);
    closedir(dir);
    if (names.empty()) return;

    const std::string host = this_host();
    const time_t now = time(nullptr);
    for (const auto& name : names) {
        unique_fd fd(openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
        struct stat st {};
        if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (held_elsewhere(fd.get())) continue;
        if (writer_gone(writer_from(name), host) || now - st.st_mtime > foreign_age_s)
            unlinkat(dir_fd, name.c_str(), 0);
    }
}

}  // namespace platform::dos_detail
