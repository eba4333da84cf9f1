// Directory search (4Eh/4Fh): DOS wildcards over 8.3 names and the search attribute. Host names
// that are no valid 8.3 name are not seen, as a DOS client of a server would not see them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

bool valid_char(char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

// The 11 characters DOS compares: name padded to 8, extension to 3; in a pattern '*' fills
// the rest of its field with '?'.
std::string fcb_form(std::string_view name) {
    std::string out(11, ' ');
    if (name == "." || name == "..") {
        out.replace(0, name.size(), name);
        return out;
    }
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < width && i < part.size(); ++i) {
            if (part[i] == '*') {
                for (std::size_t k = i; k < width; ++k) out[at + k] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    fill(upper(base), 0, 8);
    fill(upper(ext), 8, 3);
    return out;
}

bool fcb_match(const std::string& pattern, const std::string& name) {
    for (std::size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

find_entry entry_of(const struct stat& st, int attr, std::string name) {
    find_entry e;
    e.attr = static_cast<std::uint8_t>(attr);
    e.date = dos_date_of(st.st_mtime);
    e.time = dos_time_of(st.st_mtime);
    e.size = S_ISDIR(st.st_mode) ? 0
             : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                          : static_cast<std::uint32_t>(st.st_size);
    e.name = std::move(name);
    return e;
}

bool wanted(int attr, std::uint8_t search) {
    constexpr int special = dos_attr::hidden | dos_attr::system | dos_attr::directory;
    return (attr & special & ~search) == 0;
}

}  // namespace

bool valid_83(std::string_view n) {
    auto dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!valid_char(c)) return false;
    for (char c : ext)
        if (!valid_char(c)) return false;
    return true;
}

bool valid_new_name(std::string_view n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::strchr("\"*+,/:;<=>?[\\]|", c)) return false;
    }
    return true;
}

namespace {

// The host time in local time, and on which side of DOS's years it falls: -1 before 1980, 1
// after 2107 (or too far for the host to say), 0 within. Outside, it is shown at the nearest
// end, never wrapped.
int local_time_within_dos(long long seconds, std::tm& tm) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (!localtime_r(&t, &tm)) return seconds < 0 ? -1 : 1;
    const int year = tm.tm_year + 1900;
    return year < dos_first_year ? -1 : year > dos_last_year ? 1 : 0;
}

}  // namespace

std::uint16_t dos_date_of(long long seconds) {
    std::tm tm{};
    switch (local_time_within_dos(seconds, tm)) {
        case -1:
            return (1 << 5) | 1;
        case 1:
            return static_cast<std::uint16_t>(((dos_last_year - dos_first_year) << 9) | (12 << 5) |
                                              31);
        default:
            return static_cast<std::uint16_t>(((tm.tm_year + 1900 - dos_first_year) << 9) |
                                              ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    }
}

std::uint16_t dos_time_of(long long seconds) {
    std::tm tm{};
    switch (local_time_within_dos(seconds, tm)) {
        case -1:
            return 0;
        case 1:
            return static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
        default:
            return static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) |
                                              (tm.tm_sec / 2));
    }
}

}  // namespace platform::dos_detail

namespace platform {

using namespace dos_detail;

int dos_services::find_first(std::string_view pattern, std::uint8_t attributes, find_state& state) {
    state.matches.clear();
    state.next = 0;
    char drive = 0;
    std::vector<std::string> comps;
    std::string_view tail = pattern;
    if (auto sep = pattern.find_last_of("\\/:"); sep != std::string_view::npos)
        tail = pattern.substr(sep + 1);
    if (tail.empty() || tail == "." || tail == "..") return -dos_error::path_not_found;
    if (int r = impl_->drives.split(pattern.substr(0, pattern.size() - tail.size()), drive, comps);
        r < 0)
        return r;
    resolved dir;
    if (int r = impl_->drives.resolve_directory(drive, comps, dir); r < 0) return r;
    std::string want = fcb_form(tail);

    // One entry per DOS name; of host names that differ only in case, the one a path opens.
    std::map<std::string, std::string> names;
    int dup_fd = fcntl(dir.parent.get(), F_DUPFD_CLOEXEC, 0);
    DIR* d = dup_fd < 0 ? nullptr : fdopendir(dup_fd);
    if (!d) {
        if (dup_fd >= 0) ::close(dup_fd);
        return -dos_error::path_not_found;
    }
    while (dirent* e = readdir(d)) {
        std::string host = e->d_name;
        if (!valid_83(host)) continue;
        std::string dos = upper(host);
        auto [it, fresh] = names.emplace(dos, host);
        if (!fresh && it->second != dos && (host == dos || host < it->second)) it->second = host;
    }
    closedir(d);

    if ((attributes & dos_attr::directory) && !dir.parent_rel.empty()) {
        struct stat st {};
        for (const char* dots : {".", ".."}) {
            if (fstatat(dir.parent.get(), dots, &st, 0) == 0 && fcb_match(want, fcb_form(dots)))
                state.matches.push_back(entry_of(st, dos_attr::directory, dots));
        }
    }
    for (const auto& [dos, host] : names) {
        if (!fcb_match(want, fcb_form(dos))) continue;
        std::string rel = dir.parent_rel.empty() ? host : dir.parent_rel + "/" + host;
        int fd = open_in_root(dir.root_fd, rel, O_PATH);
        if (fd < 0) continue;  // a link that leads nowhere inside the drive
        unique_fd f(fd);
        struct stat st {};
        if (fstat(f.get(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        int attr = attributes_of(f.get());
        if (attr < 0 || !wanted(attr, attributes)) continue;
        state.matches.push_back(entry_of(st, attr, dos));
    }
    if (state.matches.empty()) return -dos_error::no_more_files;
    state.next = 1;
    return 0;
}

int dos_services::find_next(find_state& state) {
    if (state.next >= state.matches.size()) return -dos_error::no_more_files;
    ++state.next;
    return 0;
}

}  // namespace platform
