// Drives that are a superstation's share: the node's velnad names them, asks their
// superstation for every file opened, created, deleted or renamed there (by the DOS path of
// what the name really names), and the answer's sharing attribute says how the open is
// arbitrated. The superstation's own shares, as its DOS layer sees them.
#include "platform/dos/dos_impl.h"

namespace platform {

namespace dos_detail {

int lock_mode_for(int attribute, int mode) {
    if (attribute == velna_wire::sharing::private_file) return 2;
    if (attribute == velna_wire::sharing::no_security_rules) return -1;
    return mode;
}

drive_guard::drive_guard(const dos_config& config)
    : governed_(config.governed_drives),
      keep_(config.access_cache_ms),
      socket_(config.velna_socket) {}

int drive_guard::decide(const resolved& r, std::uint8_t want, int& attribute) {
    attribute = velna_wire::sharing::dos_sharing;
    if (!governed_.count(r.drive)) return 0;
    // What the path really names in this node's folder of the share, its links followed there:
    // the superstation resolves it again in the share itself before it decides.
    const std::string dos_path = r.dos_path();
    if (dos_path.empty() || dos_path.size() > velna_wire::dos_path_max)
        return -dos_error::access_denied;
    const auto now = std::chrono::steady_clock::now();
    auto it = decisions_.find({dos_path, want});
    if (it == decisions_.end() || now - it->second.at >= keep_) {
        if (!link_) link_ = std::make_unique<velna_link>(socket_);
        velna_wire::access_answer a = link_->ask_access({want, dos_path});
        // No answer is no decision: asked again next time, refused now.
        if (a.error == link_failed_word || a.error == link_timeout_word) return -dos_error::access_denied;
        // Decisions past their time go, so a program that touches many files keeps few.
        std::erase_if(decisions_, [&](const auto& d) { return now - d.second.at >= keep_; });
        it = decisions_.insert_or_assign({dos_path, want}, decision{a, now}).first;
    }
    if (it->second.answer.error) return -dos_error::access_denied;
    attribute = it->second.answer.attribute;
    return 0;
}

}  // namespace dos_detail

using namespace dos_detail;

int dos_services::impl::take_share(open_file& f, int attribute) {
    int lock_mode = lock_mode_for(attribute, f.mode);
    if (lock_mode < 0) return 0;
    if (int e = shares.acquire(f.fd.get(), lock_mode, f.key); e < 0) return e;
    f.shared = true;
    f.lock_mode = lock_mode;
    return 0;
}

dos_config shares_as_drives(const std::map<char, std::string>& shares) {
    dos_config cfg;
    for (const auto& [letter, dir] : shares)
        cfg.drives[static_cast<char>(upper(std::string(1, letter))[0])] = dir;
    // A path without a drive means the first share.
    cfg.cwd = cfg.drives.empty() ? std::string("/nonexistent") : cfg.drives.begin()->second;
    cfg.links = link_rule::beneath;
    return cfg;
}

void add_node_drives(dos_config& cfg) {
    if (cfg.velna_socket.empty()) return;
    velna_link link(cfg.velna_socket);
    const velna_wire::drive_map map = link.drive_map();
    if (map.empty()) return;
    // C: stays the working directory when the environment names no drive at all.
    if (cfg.drives.empty()) cfg.drives['C'] = cfg.cwd.empty() ? std::string(".") : cfg.cwd;
    for (const auto& e : map) {
        cfg.governed_drives.insert(e.letter);
        cfg.drives.try_emplace(e.letter, e.host_path);
    }
}

}  // namespace platform
