#include "spool/fcb_name.h"

namespace spool {

fcb_text fcb_name(std::string_view name) {
    fcb_text out;
    out.fill(' ');
    std::size_t pos = 0;
    std::size_t i = 0;
    while (i < name.size() && name[i] != '\0' && pos < out.size()) {
        char c = name[i];
        // A dot, or a blank inside the name part, ends the name part: the extension follows.
        if (c == '.' || (c == ' ' && pos < 7)) {
            ++i;
            while (i < name.size() && name[i] == ' ') ++i;
            pos = 8;
            continue;
        }
        out[pos++] = c;
        ++i;
    }
    return out;
}

std::string fcb_to_text(const fcb_text& fcb) {
    std::string text(fcb.begin(), fcb.begin() + 8);
    bool no_extension = fcb[8] == ' ' && fcb[9] == ' ' && fcb[10] == ' ';
    text += no_extension ? ' ' : '.';
    text.append(fcb.begin() + 8, fcb.end());
    return text;
}

}  // namespace spool
