#include "calendar/lib/cal_errors.h"

#include <array>
#include <string>

namespace cal {
namespace {
constexpr std::array<std::string_view, 12> catalogue{
    "OK",
    "Too many arguments",
    "Invalid device specified",
    "No calendar directory on device",
    "No device specified",
    "Invalid User ID",
    "I/O error",
    "File in use",
    "Invalid date",
    "Invalid time",
    "Invalid date - Weekend / Holiday",
    "Printer Not Responding",
};
constexpr std::string_view fatal_label = "Invalid device:";
}  // namespace

std::string_view cal_error_text(int code) {
    if (code < 0 || code >= static_cast<int>(catalogue.size())) return {};
    return catalogue[static_cast<std::size_t>(code)];
}

std::string fatal_line(int code) {
    std::string line(fatal_label);
    line += ' ';
    line += cal_error_text(code);
    line += " (calendar error ";
    line += std::to_string(code);
    line += ')';
    return line;
}

bool fatal_if(std::ostream& out, int code) {
    if (code == 0) return false;
    out << fatal_line(code) << '\n';
    out.flush();
    return true;
}

}  // namespace cal
