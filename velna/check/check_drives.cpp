// [drives]: each drive's host folder, and proof that it is the superstation's share and that its
// locks reach the superstation. A probe file written in the folder's root must appear in the
// share there (and must not be there before); the DOS layer's own share lock, held here on the
// probe, must keep the superstation's out and be seen let go. The probe is removed whatever
// step fails.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos/share_lock.h"
#include "platform/error_text.h"
#include "platform/link/velna_errors.h"
#include "velna/base/operator_json.h"
#include "velna/check/ask_each.h"
#include "velna/check/check_probe.h"
#include "velna/check/check_table.h"
#include "velna/check/mount_kind.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

namespace vw = platform::velna_wire;

constexpr int probe_names_tried = 8;

// The probe in the drive's root, closed and removed when it goes, whatever came of it.
class probe_file {
  public:
    explicit probe_file(int dir) : dir_(dir) {}
    ~probe_file() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlinkat(dir_, name_.c_str(), 0);
    }
    probe_file(const probe_file&) = delete;
    probe_file& operator=(const probe_file&) = delete;

    // 0, EEXIST when the name is taken here, or the errno of the create.
    int create(const std::string& name, const std::string& node_id) {
        fd_ =
            ::openat(dir_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) return errno;
        name_ = name;
        // The superstation's account may not be this one: it needs to read it for its lock.
        ::fchmod(fd_, 0644);
        std::string text = "velna check of " + node_id + "\r\n";
        if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return errno ? errno : EIO;
        return 0;
    }
    int fd() const { return fd_; }
    int dir() const { return dir_; }

  private:
    int dir_;
    int fd_ = -1;
    std::string name_;
};

struct fd_guard {
    int fd;
    ~fd_guard() {
        if (fd >= 0) ::close(fd);
    }
};

class drive_check {
  public:
    drive_check(const node_state& node, char letter, const shared_drive& d)
        : node_(node), d_(d), letter_(letter) {}

    check_lines run() {
        const std::string folder_what = "drive " + drive() + " " + d_.path;
        struct stat st {};
        if (::stat(d_.path.c_str(), &st) != 0)
            return {identified(id("folder"), fail_line(folder_what,
                                                       std::string("no folder here: ") +
                                                           platform::error_text(errno),
                                                       mount_fix()))};
        if (!S_ISDIR(st.st_mode))
            return {identified(id("folder"), fail_line(folder_what, "not a folder", mount_fix()))};
        kind_ = mount_kind_of(d_.path);
        fd_guard dir{::open(d_.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (dir.fd < 0)
            return {identified(id("folder"), fail_line(folder_what,
                                                       std::string("cannot open it: ") +
                                                           platform::error_text(errno),
                                                       mount_fix()))};

        probe_file probe(dir.fd);
        std::string name;
        check_lines out;
        if (write_probe(probe, name, folder_what, out) && seen_there(name, folder_what, out))
            out.push_back(identified(id("locks"), locks_reach(probe, name)));
        for (auto& line : out)
            if (line.id.empty()) line.id = id("folder");
        return out;
    }

  private:
    std::string drive() const { return std::string(1, letter_) + ":"; }
    std::string id(const char* aspect) const {
        return "drive." + std::string(1, letter_) + "." + aspect;
    }
    std::string there() const { return d_.node + "'s " + std::string(1, d_.share) + ":"; }
    // "a cifs mount"; only for a network or FUSE mount.
    std::string mount_phrase() const { return "a " + kind_ + " mount"; }
    std::string mount_fix() const {
        return "mount " + d_.node + "'s share " + std::string(1, d_.share) + " at " + d_.path +
               ", or correct drives." + std::string(1, letter_);
    }

    // The superstation's answer to one step: 0, 27h or 1Ah; anything else is a failure, of the
    // way there or of the probe itself (answered), with why.
    struct reply {
        std::uint16_t word = 0;
        std::string why;
        bool answered = false;
    };
    reply ask(vw::probe_step step, const std::string& name) {
        vw::operator_request q;
        q.op = vw::operator_op::probe;
        q.share = d_.share;
        q.step = step;
        q.probe = name;
        vw::operator_answer a;
        reply r;
        r.word = ask_operator_at(node_, d_.node, q, a, r.why);
        if (!r.word) r.word = a.error, r.why = a.text, r.answered = true;
        return r;
    }
    check_line not_asked(const std::string& what, const reply& r) {
        if (!r.answered || r.word == err_invalid_password || r.word == err_login_security)
            return unasked_line(node_, what, d_.node, r.word, r.why);
        std::string fix =
            r.word == err_invalid_parameter || r.word == err_not_server
                ? "correct drives." + std::string(1, letter_) + ", or " + d_.node + "'s [shares]"
                : "see velnad's log at " + d_.node;
        return fail_line(what,
                         d_.node + " refused the probe: " + (r.why.empty() ? "error" : r.why) +
                             " (" + error_code(r.word) + ")",
                         fix);
    }

    // A probe name free both here and there, written here.
    bool write_probe(probe_file& probe, std::string& name, const std::string& what,
                     check_lines& out) {
        for (int tries = 0; tries < probe_names_tried; ++tries) {
            name = probe_name(randombytes_uniform(1000));
            struct stat st {};
            if (::fstatat(probe.dir(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
            reply r = ask(vw::probe_step::look, name);
            if (r.word == 0) continue;  // a probe of another node's check there
            if (r.word != err_file_not_found) return out.push_back(not_asked(what, r)), false;
            int e = probe.create(name, node_.prof.node_id);
            if (e == EEXIST) continue;
            if (e == 0) return true;
            std::string cause = "cannot write a probe here (" + std::string(platform::error_text(e)) + ")";
            if (e == EROFS || e == EACCES || e == EPERM)
                out.push_back(
                    warn_line(what,
                              (kind_.empty() ? "" : mount_phrase() + "; ") + cause +
                                  ": not proven to be " + there(),
                              "let this node's account write in " + d_.path + " to check it"));
            else
                out.push_back(fail_line(what, cause, "see the file system of " + d_.path));
            return false;
        }
        out.push_back(fail_line(what, "no free probe name: VNPROBE files are left in its root",
                                "remove the VNPROBE.* files of " + d_.path));
        return false;
    }
    bool seen_there(const std::string& name, const std::string& what, check_lines& out) {
        reply r = ask(vw::probe_step::look, name);
        if (r.word == err_file_not_found) {
            std::string here =
                kind_.empty() ? "in this local folder" : "in this " + kind_ + " mount";
            out.push_back(fail_line(
                what,
                drive() + " is not " + there() + " a probe written " + here + " is not seen there",
                mount_fix()));
            return false;
        }
        if (r.word) return out.push_back(not_asked(what, r)), false;
        std::string detail = kind_.empty()
                                 ? "a local folder that " + d_.node + " shares itself as " +
                                       std::string(1, d_.share) + ": (on this host)"
                                 : mount_phrase() + " of " + there();
        out.push_back(ok_line(what, detail + "; a probe written here is seen there"));
        return true;
    }

    check_line locks_reach(const probe_file& probe, const std::string& name) {
        const std::string what = "drive " + drive() + " locks";
        const lock_advice advice = locks_advice(kind_, d_.path, d_.node);
        if (int e = platform::set_share_lock(probe.fd(), F_WRLCK))
            return fail_line(what,
                             std::string("cannot lock the probe here: ") + platform::error_text(-e),
                             advice.fix);
        reply r = ask(vw::probe_step::lock, name);
        if (r.word == 0)
            return fail_line(what, "locks do not reach " + d_.node + ": " + advice.cause,
                             advice.fix);
        if (r.word != err_sharing_violation) return not_asked(what, r);
        platform::set_share_lock(probe.fd(), F_UNLCK);
        r = ask(vw::probe_step::lock, name);
        if (r.word == err_sharing_violation)
            return fail_line(what, "a lock let go here still holds at " + d_.node,
                             "see the cache and lock options of " + d_.path + "'s mount");
        if (r.word) return not_asked(what, r);
        return ok_line(what, "a lock held here keeps " + d_.node + "'s out, and is seen let go");
    }

    const node_state& node_;
    const shared_drive& d_;
    const char letter_;
    std::string kind_;  // mount_kind_of the folder: "" for this host's own disks
};

}  // namespace

check_lines check_drives(const node_state& node) {
    std::vector<char> letters;
    for (const auto& entry : node.prof.drives) letters.push_back(entry.first);
    check_lines out;
    for (auto& lines : ask_each(letters, [&node](char letter) {
             return drive_check(node, letter, node.prof.drives.at(letter)).run();
         }))
        for (auto& line : lines) out.push_back(std::move(line));
    return out;
}

}  // namespace velna
