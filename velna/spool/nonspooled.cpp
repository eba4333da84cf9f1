// Queueing a file that lies on one of the superstation's shares. The path goes through the
// DOS layer with the shares as its drives, so `..` and host paths stay inside them and a link
// is followed only while it stays inside its share; the superstation decides on what the path
// really names, the file is opened through that same resolution, and the job keeps the DOS
// path of what was decided on. The file is only ever opened for reading, and looked at before
// the engine's lock is taken.
#include <algorithm>
#include <cctype>

#include "platform/dos/dos.h"
#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"

namespace velna::spool {

using namespace platform::velna_errors;

namespace {

constexpr std::size_t component_limit = 12;

bool device_name(std::string base) {
    for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "PRN" || base == "NUL" || base == "CON" || base == "AUX" || base == "CLOCK$")
        return true;
    return base.size() == 4 && (base.starts_with("LPT") || base.starts_with("COM")) &&
           base[3] >= '1' && base[3] <= '9';
}

// 0, or the code a path is refused with before anything is opened.
std::uint8_t check_path(const std::string& path) {
    if (path.empty()) return 0x16;
    if (path.find_first_of("*?") != std::string::npos) return 0x27;
    std::string last;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/' || path[i] == ':') {
            if (i - start > component_limit) return 0x16;
            last = path.substr(start, i - start);
            start = i + 1;
        }
    }
    if (last.empty()) return 0x27;
    if (device_name(last.substr(0, last.find('.')))) return 0x27;
    return 0;
}

std::uint8_t code_of(int dos_error) {
    switch (-dos_error) {
        case platform::dos_error::file_not_found: return 0x27;
        case platform::dos_error::path_not_found:
        case platform::dos_error::invalid_drive: return 0x2E;
        case platform::dos_error::sharing_violation: return 0x1A;
        default: return 0x27;
    }
}

}  // namespace

platform::dos_config share_drives(const std::map<char, std::string>& shares,
                                  const std::string& clock) {
    platform::dos_config cfg = platform::shares_as_drives(shares);
    cfg.clock = clock;
    // A queued file is printed by the path it was decided on, which led through no link then:
    // a link put in its place since is not followed.
    cfg.links = platform::link_rule::refused;
    return cfg;
}

std::uint16_t spool_engine::plain_file_job(const origin& o, const request_fields& r, std::optional<job>& out) {
    VN_FREE_OF(mu_);
    if (!printer(o.lpt)) return err_not_mounted;
    std::string path(r.text.begin(), r.text.end());
    path = path.substr(0, path.find('\0'));
    if (std::uint8_t code = check_path(path)) return error_word(code);
    if (cfg_.shares.empty()) return err_path_not_found;
    platform::dos_config drives = platform::shares_as_drives(cfg_.shares);
    drives.clock = cfg_.clock;
    platform::dos_services dos(drives);
    std::uint16_t refused = 0;
    std::string decided;
    auto place = [&](const platform::real_name& name) {
        return cfg_.plain_file_place ? cfg_.plain_file_place(o, name, refused) : std::string();
    };
    int h = dos.open_redirected(path, 0, place, [&](const platform::real_name& name) {
        decided = name.dos_path;
        if (!refused && cfg_.plain_file_access) refused = cfg_.plain_file_access(o, name);
        return refused == 0;
    });
    if (refused) return refused;
    if (h < 0) return error_word(code_of(h));
    long size = dos.seek(h, 0, 2);
    dos.close(h);
    if (size < 0 || decided.empty()) return err_file_not_found;
    job j;
    j.lpt = o.lpt;
    j.path = decided;
    j.size = static_cast<std::uint64_t>(size);
    out = j;
    return 0;
}

std::uint16_t spool_engine::queue_plain_file(const origin& o, job j) {
    VN_HOLDS(mu_);
    if (queue_full(o.lpt)) return err_queue_full;
    sql_transaction t(store_->db());
    enqueue(j, false);
    t.commit();
    wake();
    return 0;
}

}  // namespace velna::spool
