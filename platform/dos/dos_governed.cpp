// Drives that are a superstation's share: the node's velnad names them, asks their
// superstation for every file opened, created, deleted or renamed there, and the answer's
// sharing attribute says how the open is arbitrated.
#include "platform/dos/dos_impl.h"

namespace platform {

namespace dos_detail {

namespace {

std::string dos_path_of(char drive, const std::vector<std::string>& components) {
    std::string out{drive, ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) out += (i ? "\\" : "") + upper(components[i]);
    return out;
}

}  // namespace

int lock_mode_for(int attribute, int mode) {
    if (attribute == velna_wire::sharing::private_file) return 2;
    if (attribute == velna_wire::sharing::no_security_rules) return -1;
    return mode;
}

drive_guard::drive_guard(const dos_config& config)
    : governed_(config.governed_drives),
      keep_(config.access_cache_ms),
      socket_(config.velna_socket) {}

int drive_guard::decide(const drive_table& drives, std::string_view path, std::uint8_t want, int& attribute) {
    attribute = velna_wire::sharing::dos_sharing;
    if (governed_.empty()) return 0;
    char drive = 0;
    std::vector<std::string> components;
    // A path that does not split is refused by the caller's own resolve.
    if (drives.split(path, drive, components) < 0 || !governed_.count(drive)) return 0;
    const std::string dos_path = dos_path_of(drive, components);
    if (dos_path.size() > velna_wire::dos_path_max) return -dos_error::access_denied;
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
