/*
 * Builds the printed text that goes ahead of a job's data: an identification page ended by a form
 * feed, and the file's own text. Both functions only turn their arguments into a string.
 */
#include "velna/spool/job_output.h"

#include "velna/spool/names.h"

namespace velna::spool {

std::string id_page(const std::string& owner, const std::string& fcb, const std::string& node,
                    const std::vector<std::uint8_t>& text) {
    std::string padded = owner.substr(0, 8);
    padded.resize(8, ' ');
    std::string out = "*** VELNA SPOOL ***\r\n";
    out += "USER    " + padded + "\r\n";
    out += "FILE    " + fcb_to_text(fcb) + "\r\n";
    auto end = node.find_last_not_of(' ');
    out += "NODE    " + (end == std::string::npos ? std::string() : node.substr(0, end + 1)) + "\r\n";
    std::string description;
    for (std::uint8_t b : text) {
        // A zero byte ends the description here, while printed_text drops only trailing zeros:
        // from 'A', 0, 'B', 0 this takes "A", printed_text the first three bytes.
        if (b == 0) break;
        description += (b < 0x20 || b == 0x7F) ? '.' : static_cast<char>(b);
    }
    if (!description.empty()) out += description + "\r\n";
    out += '\x0C';
    return out;
}

std::string printed_text(const std::vector<std::uint8_t>& text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == 0) --n;
    return std::string(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace velna::spool
