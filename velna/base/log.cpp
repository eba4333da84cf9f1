#include "velna/base/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velna {

namespace {

struct log_settings {
    bool journal = false;
    log_level least = default_log_level;
};

// JOURNAL_STREAM is "device:inode" of the stream systemd connected; it is inherited, so it
// only counts when standard error is still that stream.
bool stderr_is_journal() {
    const char* v = std::getenv("JOURNAL_STREAM");
    if (v == nullptr || *v == '\0') return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(v, "%llu:%llu", &dev, &ino) != 2) return false;
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) != 0) return false;
    return st.st_dev == dev && st.st_ino == ino;
}

// The level main chose from its command line; 0 until it chooses.
std::atomic<int> chosen_level{0};

// Read once, at the first line.
const log_settings& settings() {
    static const log_settings s = [] {
        log_settings r;
        r.journal = stderr_is_journal();
        if (const char* v = std::getenv(log_level_variable))
            if (auto level = parse_log_level(v)) r.least = *level;
        return r;
    }();
    return s;
}

std::string utc_now() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

}  // namespace

// Not through settings(): main asks before it has set the level that settings() reads once.
bool logging_to_journal() { return stderr_is_journal(); }

std::optional<log_level> parse_log_level(std::string_view name) {
    if (name == "error" || name == "err") return log_level::error;
    if (name == "warning" || name == "warn") return log_level::warning;
    if (name == "notice") return log_level::notice;
    if (name == "info") return log_level::info;
    if (name == "debug") return log_level::debug;
    return std::nullopt;
}

std::string format_log_line(log_level level, bool journal, std::string_view node_id, std::string_view text) {
    std::string line;
    if (journal)
        line = "<" + std::to_string(static_cast<int>(level)) + ">";
    else
        line = utc_now() + " ";
    line += "velnad";
    if (!node_id.empty()) line += "[" + std::string(node_id) + "]";
    line += ": ";
    // Names in the text may come from the network: no control byte gets into the log.
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        line += (b < 0x20 || b == 0x7F) ? '?' : c;
    }
    line += '\n';
    return line;
}

void set_log_level(log_level least) { chosen_level.store(static_cast<int>(least)); }

void log_at(log_level level, std::string_view node_id, std::string_view text) {
    const log_settings& s = settings();
    int least = chosen_level.load();
    if (least == 0) least = static_cast<int>(s.least);
    if (static_cast<int>(level) > least) return;
    std::string line = format_log_line(level, s.journal, node_id, text);
    // One write per line keeps lines of different threads whole.
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, line.data(), line.size());
}

void log_line(std::string_view node_id, std::string_view text) { log_at(log_level::notice, node_id, text); }

void log_warning(std::string_view node_id, std::string_view text) { log_at(log_level::warning, node_id, text); }

}  // namespace velna
