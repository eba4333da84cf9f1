#include "velna/check/check_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/share_lock.h"
#include "platform/link/velna_errors.h"
#include "velna/base/log.h"
#include "velna/peer/peer_wire.h"
#include "platform/error_text.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

constexpr char probe_stem[] = "VNPROBE.";
constexpr std::size_t probe_stem_size = sizeof probe_stem - 1;

struct fd_guard {
    int fd;
    ~fd_guard() {
        if (fd >= 0) ::close(fd);
    }
};

vw::operator_answer refused(std::uint16_t word, std::string text) {
    vw::operator_answer a;
    a.error = word;
    a.text = std::move(text);
    return a;
}

// Whether name is a regular file in dir (never a link's target): 0 or 27h.
std::uint16_t look(int dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return err_file_not_found;
    return 0;
}

// Takes the share lock on name for reading, as a program here opening it would, and lets it go
// at once: 0, 1Ah while a writer holds it anywhere the lock reaches, or 27h and why.
std::uint16_t try_lock(int dir, const std::string& name, std::string& why) {
    fd_guard f{
        ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (f.fd < 0 && errno != ENOENT)
            why = std::string("cannot open it here: ") + platform::error_text(errno);
        return err_file_not_found;
    }
    int r = platform::set_share_lock(f.fd, F_RDLCK);
    if (r == -EAGAIN || r == -EACCES) return err_sharing_violation;
    if (r != 0) {
        why = std::string("cannot lock it here: ") + platform::error_text(-r);
        return err_internal;
    }
    return 0;  // the close lets the lock go
}

}  // namespace

std::string probe_name(unsigned n) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03u", probe_stem, n % 1000);
    return name;
}

bool is_probe_name(const std::string& name) {
    if (name.size() != probe_stem_size + 3 || name.compare(0, probe_stem_size, probe_stem) != 0)
        return false;
    for (std::size_t i = probe_stem_size; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

vw::operator_answer probe_here(const node_state& node, const std::string& asker,
                               const vw::operator_request& q) {
    const profile& p = node.prof;
    if (!p.superstation) return refused(err_not_server, p.node_id + " is not a superstation");
    char letter =
        q.share >= 'a' && q.share <= 'z' ? static_cast<char>(q.share - 'a' + 'A') : q.share;
    auto share = p.shares.find(letter);
    std::string there = p.node_id + " " + std::string(1, letter) + ":";
    if (share == p.shares.end())
        return refused(
            err_invalid_parameter,
            p.node_id + " shares no drive " + peer_wire::printable(std::string(1, letter)) + ":");
    // Only the probe, only in the share's root: nothing else of the share is anyone's to ask about.
    if (!is_probe_name(q.probe)) {
        log_warning(p.node_id, "peer " + asker + ": probe of " + there +
                                   " refused: not a probe name: " + peer_wire::printable(q.probe));
        return refused(err_invalid_parameter, "not a probe name");
    }
    fd_guard dir{::open(share->second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) {
        std::string why =
            "the folder of " + there + " " + share->second + ": " + platform::error_text(errno);
        log_warning(p.node_id, why);
        return refused(err_path_not_found, why);
    }
    vw::operator_answer a;
    if (q.step == vw::probe_step::look) {
        a.error = look(dir.fd, q.probe);
        return a;
    }
    a.error = try_lock(dir.fd, q.probe, a.text);
    if (a.error == err_internal)
        log_warning(p.node_id, "probe " + there + "\\" + q.probe + ": " + a.text);
    return a;
}

}  // namespace velna
