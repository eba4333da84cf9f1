#include "calendar/lib/cal_files.h"

namespace cal {
namespace {

constexpr std::uint8_t dir_hidden_system = 0x16;

// kind 10h wants directories; the file kinds take plain files as well.
int accepted(std::uint8_t kind, const platform::find_entry& entry) {
    int masked = entry.attr & dir_hidden_system;
    if (masked != 0) return masked;
    return kind == 0x10 ? 0 : 1;
}

int scan(cal_files& cf, int status, std::string& name_out) {
    auto& dos = cf.files.services();
    while (status >= 0) {
        const auto& entry = cf.search.matches[cf.search.next - 1];
        if (int result = accepted(cf.search_kind, entry)) {
            name_out = entry.name;
            return result;
        }
        status = dos.find_next(cf.search);
    }
    return 0;
}

}  // namespace

int find_first(cal_files& cf, std::string_view path, std::uint8_t kind, std::string& name_out) {
    cf.search = {};
    cf.search_kind = kind;
    int status = cf.files.services().find_first(path, static_cast<std::uint8_t>(kind & ~1u), cf.search);
    return scan(cf, status, name_out);
}

int find_next(cal_files& cf, std::string& name_out) {
    if (cf.search.next == 0) return 0;
    return scan(cf, cf.files.services().find_next(cf.search), name_out);
}

}  // namespace cal
