// Command-line mode: one spool request without the screen, its outcome on standard output.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace spool {

struct vnspool;

// The fields of one command line, with their defaults.
struct command_request {
    int lpt = 0;
    char letter = 0;
    std::string name;
    std::uint8_t notice = '4';
    std::uint16_t start_block = 0;  // letter P
    std::string days = "00";
    char page = 'N';
    char form_feed = 'Y';
    int test_count = 0;
    std::string text;  // as typed, commas turned to blanks
};

// The arguments joined by "," with every white-space character removed.
std::string join_arguments(int argc, const char* const* argv);

// 0, or 16h for a line that does not start with LPT or a field wider than it may be.
int parse_command_line(const std::string& line, command_request& out);

// Nothing without arguments; else the one request is made, its outcome is in s.out and the
// exit status is returned.
std::optional<int> run_command_line(vnspool& s, int argc, const char* const* argv);

}  // namespace spool
