// The report's lines, from the format strings the printed report has always had.
#include "security/print_report.h"

#include <cstdio>
#include <string_view>

namespace security {
namespace {

// printf into a string; every report line is far below the buffer's size.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char buf[512];
    // snprintf returns the length the whole text needs, even when buf is too small to hold it.
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n < 0) return {};
    // A text of 600 characters gives n = 600 but leaves 511 in buf; building the string from n
    // alone would read past the array.
    return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

// A fixed-width text as "%s" prints it: up to its first NUL, at most its width.
std::string text_of(std::span<const std::uint8_t> bytes) {
    std::string s;
    // Stops at a NUL but keeps blanks, so an owner padded to 8 characters prints with its padding.
    // A field filled to its width has no NUL and ends with the span.
    for (std::uint8_t b : bytes) {
        if (b == 0) break;
        s += static_cast<char>(b);
    }
    return s;
}

std::string common_lines(const file_record& r) {
    // The strings behind the c_str() pointers are temporaries; they live until the full return
    // expression ends, by which time format has copied their text.
    return format("Attribute =[%d]  Read Security =[%d]  Write Security =[%d]", r.attribute,
                  r.read_security, r.write_security) +
           format(" Group Level =[%s]\nLockout Timeout =[%d]  Owner = %s\n", report_groups(r.groups).c_str(),
                  r.lock_timeout, text_of(r.owner).c_str());
}

}  // namespace

std::string report_groups(std::uint8_t mask) {
    std::string s;
    // Bit 0 stands for group 1 and bit 7 for group 8, so 81h gives "18".
    for (int g = 1; g <= 8; ++g)
        if (mask & (1u << (g - 1))) s += static_cast<char>('0' + g);
    return s.empty() ? "0" : s;
}

std::string report_title() { return "                 VELNA SECURITY FILE RECORDS\n\n"; }

std::string report_default(const default_record& d) {
    return format("\nDefault Entry\nLogoff Timeout =[%d]  Record Lock Timeout =[%d]\n", d.logoff_timeout,
                  d.lock_timeout) +
           format("Attribute =[%d]  Read Security =[%d]  Write Security =[%d]  Group Level =[%s]\n",
                  d.attribute, d.read_security, d.write_security, report_groups(d.groups).c_str()) +
           format("User Security =[%d]  Group Level =[%s]\n", d.user_security,
                  report_groups(d.user_groups).c_str());
}

std::string report_record(std::span<const std::uint8_t> record) {
    if (record.empty()) return {};
    const std::uint8_t k = record[0];
    // The size is tested along with the kind because taking the first path_record_size bytes
    // requires that many to be there; a mismatch prints nothing.
    if ((k == kind::file || k == kind::directory) && record.size() == path_record_size) {
        file_record r = decode_file_record(record.first<path_record_size>());
        return format(k == kind::file ? "\nFile = %s\n" : "\nDirectory = %s\n", text_of(r.spec).c_str()) +
               common_lines(r);
    }
    if (k == kind::password && record.size() == password_record_size) {
        password_record r = decode_password_record(record.first<password_record_size>());
        std::string dots;
        // One dot for each byte that is neither blank nor NUL, then blanks up to 8 to keep the
        // column's width: five characters give five dots and three blanks.
        for (std::uint8_t b : r.user_password)
            if (b != ' ' && b != 0) dots += '.';
        dots.resize(8, ' ');
        return format("\nPassword\nName = %s  Password = %s  Node = %s\n", text_of(r.user_name).c_str(),
                      dots.c_str(), text_of(r.node_id).c_str()) +
               format("User Security =[%d]  Group Level =[%s]\n", r.user_security,
                      report_groups(r.user_groups).c_str());
    }
    return {};
}

}  // namespace security
