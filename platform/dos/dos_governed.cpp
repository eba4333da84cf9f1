// Drives that are a superstation's share: the node's velnad names them, asks their
// superstation for every file opened, created, deleted or renamed there (by the DOS path of
// what the name really names), and the answer says how the open is arbitrated (the sharing
// attribute and lock time-out of the file's record) and where it goes: a file under code 5 is
// opened in the user's own subdirectory, which the superstation has made before it answered.
#include "platform/dos/dos_impl.h"

namespace platform {

namespace dos_detail {

drive_guard::drive_guard(const dos_config& config)
    : governed_(config.governed_drives),
      keep_(config.access_cache_ms),
      socket_(config.velna_socket),
      ask_(config.ask_access) {}

int drive_guard::decide(const resolved& r, std::uint8_t want, velna_wire::access_answer& out) {
    out = {};
    if (!governed_.count(r.drive)) return 0;
    // What the path really names in this node's folder of the share, its links followed there:
    // the superstation resolves it again in the share itself before it decides.
    const std::string dos_path = r.dos_path();
    if (dos_path.empty() || dos_path.size() > velna_wire::dos_path_max)
        return -dos_error::access_denied;
    const auto now = std::chrono::steady_clock::now();
    auto it = decisions_.find({dos_path, want});
    if (it == decisions_.end() || now - it->second.at >= keep_) {
        if (!ask_ && !link_) link_ = std::make_unique<velna_link>(socket_);
        velna_wire::access_answer a =
            ask_ ? ask_({want, dos_path}) : link_->ask_access({want, dos_path});
        // No answer is no decision: asked again next time, refused now.
        if (a.error == link_failed_word || a.error == link_timeout_word) return -dos_error::access_denied;
        // Decisions past their time go, so a program that touches many files keeps few.
        std::erase_if(decisions_, [&](const auto& d) { return now - d.second.at >= keep_; });
        it = decisions_.insert_or_assign({dos_path, want}, decision{a, now}).first;
    }
    if (it->second.answer.error) return -dos_error::access_denied;
    out = it->second.answer;
    return 0;
}

}  // namespace dos_detail

using namespace dos_detail;

int dos_services::impl::governed(resolved& r, std::uint8_t want,
                                 velna_wire::access_answer& answer) {
    if (int e = guard.decide(r, want, answer); e < 0) return e;
    if (answer.path.empty()) return 0;
    // The superstation decided on the path it sends the open to; that is what is opened.
    if (answer.path.size() < 2 || answer.path[1] != ':' ||
        upper(answer.path.substr(0, 1))[0] != r.drive)
        return -dos_error::access_denied;
    resolved there;
    if (int e = drives.resolve(answer.path, there); e < 0) return e;
    if (there.drive != r.drive || there.device || there.leaf.empty())
        return -dos_error::access_denied;
    r = std::move(there);
    return 0;
}

int dos_services::impl::take_share(open_file& f, const velna_wire::access_answer& sharing,
                                   bool emptying) {
    const share_rule rule = share_rule_for(sharing.attribute, sharing.lock_timeout, f.mode);
    if (int e = shares.acquire(f.fd.get(), rule, f.key, emptying); e < 0) return e;
    f.shared = true;
    f.rule = rule;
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
    // C: stays the working directory when the environment names no drive at all, unless C: is
    // itself one of the node's shared drives.
    const bool none_named = cfg.drives.empty();
    for (const auto& e : map) {
        cfg.governed_drives.insert(e.letter);
        cfg.drives.try_emplace(e.letter, e.host_path);
    }
    if (none_named) cfg.drives.try_emplace('C', cfg.cwd.empty() ? std::string(".") : cfg.cwd);
}

}  // namespace platform
