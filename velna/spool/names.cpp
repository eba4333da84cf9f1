#include "velna/spool/names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velna::spool {

namespace {

bool dos_name_char(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

bool valid_part(const std::string& part, bool may_be_empty) {
    std::size_t end = part.find_last_not_of(' ');
    if (end == std::string::npos) return may_be_empty;
    for (std::size_t i = 0; i <= end; ++i)
        if (!dos_name_char(static_cast<unsigned char>(part[i]))) return false;
    return true;
}

std::string trimmed(const std::string& s) {
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

bool valid_fcb_name(const std::string& fcb) {
    if (fcb.size() != 11) return false;
    return valid_part(fcb.substr(0, 8), false) && valid_part(fcb.substr(8, 3), true);
}

std::string fcb_to_text(const std::string& fcb) {
    std::string ext = fcb.substr(8, 3);
    return fcb.substr(0, 8) + (ext == "   " ? " " : ".") + ext;
}

std::string fcb_to_host(const std::string& fcb) {
    std::string ext = trimmed(fcb.substr(8, 3));
    return trimmed(fcb.substr(0, 8)) + (ext.empty() ? "" : "." + ext);
}

std::string default_name(int nn) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "PRNT--%02d   ", nn);
    return std::string(buf, 11);
}

std::string held_name(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "~%07d   ", n);
    return std::string(buf, 11);
}

std::string free_name(const std::vector<std::string>& taken, std::string (*name_of)(int),
                      int count) {
    for (int n = 1; n <= count; ++n) {
        std::string candidate = name_of(n);
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
    }
    return {};
}

std::string part_data_name(long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "part-%07lld", n);
    return buf;
}

std::string user_directory(const std::string& user) {
    std::string out;
    for (unsigned char c : user) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == '$' || c == '#' || c == '@') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out.empty() ? std::string("%") : out;
}

}  // namespace velna::spool
