// A superstation's spooling: each printer's state, the spool folder's mode and free space, the
// spool database's health; and a printer as the nodes that mount it see it.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "velna/check/check_table.h"
#include "platform/error_text.h"

namespace velna {

namespace {

// Below this a print may not find room (3Dh); below the warning level it soon may not.
constexpr unsigned long long least_free_bytes = 1ull << 20;
constexpr unsigned long long low_free_bytes = 100ull << 20;

std::string port(int lpt) {
    return "LPT" + std::to_string(lpt);
}

std::string size_text(unsigned long long bytes) {
    char text[32];
    if (bytes >= (1ull << 30))
        std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1ull << 30));
    else if (bytes >= (1ull << 20))
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1ull << 20));
    else
        std::snprintf(text, sizeof text, "%llu KiB", bytes >> 10);
    return text;
}

check_line printer_line(const std::string& what, const spool::printer_view& v) {
    if (v.state == "failing")
        return fail_line(what,
                         "failing since " + v.since + " on job " + std::to_string(v.job) + ": " +
                             v.error + "; next try in " + std::to_string(v.retry_in_s) + " s",
                         "mend the printer or its setting; the job is kept and tried again");
    if (v.state == "printing") return ok_line(what, "printing job " + std::to_string(v.job));
    return ok_line(what, v.state);
}

// The printer of lpt as what, or why this node cannot print there.
check_line printer_of(const node_state& node, int lpt, const std::string& what) {
    const profile& p = node.prof;
    if (!p.superstation)
        return fail_line(what, p.node_id + " is not a superstation",
                         "mount a superstation's printer");
    auto sink = p.printers.find(lpt);
    if (sink == p.printers.end())
        return fail_line(what, p.node_id + " has no printer on " + port(lpt),
                         "correct [mounts] or that node's [printers]");
    if (!node.spool)
        return fail_line(what + " " + sink->second,
                         p.node_id + " does not spool: it has no spool_dir",
                         "set spool_dir in its profile");
    for (const auto& v : node.spool->printers())
        if (v.lpt == lpt) return printer_line(what + " " + sink->second, v);
    return fail_line(what + " " + sink->second, "no print worker", "restart velnad");
}

}  // namespace

check_lines check_printers(const node_state& node) {
    check_lines out;
    if (!node.prof.superstation) return out;
    for (const auto& entry : node.prof.printers)
        out.push_back(identified("printer." + port(entry.first),
                                 printer_of(node, entry.first, "printer " + port(entry.first))));
    return out;
}

check_lines check_mounted_printer(const node_state& node, const std::string&,
                                  const platform::velna_wire::operator_request& q) {
    return {identified("printer", printer_of(node, q.lpt, node.prof.node_id + " " + port(q.lpt)))};
}

check_lines check_spool_dir(const node_state& node) {
    const std::string& dir = node.prof.spool_dir;
    if (!node.prof.superstation || dir.empty()) return {};
    std::string what = "spool_dir " + dir;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return {fail_line(what, platform::error_text(errno), "put it back and restart velnad")};
    if (!S_ISDIR(st.st_mode))
        return {fail_line(what, "not a folder", "put it back and restart velnad")};
    std::string mode = mode_text(st.st_mode);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return {fail_line(what, mode + ": group or others may write in it", "chmod 700 " + dir)};
    struct statvfs fs {};
    if (::statvfs(dir.c_str(), &fs) != 0)
        return {fail_line(what, std::string("free space unknown: ") + platform::error_text(errno),
                          "see the file system")};
    unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    std::string detail = mode + ", " + size_text(free) + " free";
    if (free < least_free_bytes)
        return {fail_line(what, detail + ": prints find no room", "free space on its file system")};
    if (free < low_free_bytes) return {warn_line(what, detail, "free space on its file system")};
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return {warn_line(what, detail + "; group or others may read the spool files",
                          "chmod 700 " + dir)};
    return {ok_line(what, detail)};
}

check_lines check_spool_database(const node_state& node) {
    if (!node.prof.superstation || node.prof.spool_dir.empty()) return {};
    std::string path = node.prof.spool_dir + "/spool.db";
    std::string what = "spool database " + path;
    if (!node.spool) return {fail_line(what, "not open", "restart velnad")};
    // velnad writes on in the file it opened; a path that no longer names it loses all of that
    // at the stop, and the next start finds no database beside the spool data.
    const std::string lost = "a restart is refused; velnad --adopt-spool keeps the data files";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {fail_line(what, errno == ENOENT ? "missing" : platform::error_text(errno), lost)};
    if (S_ISLNK(st.st_mode))
        return {fail_line(what, "a symbolic link",
                          "a restart is refused until it is removed; velnad --adopt-spool keeps "
                          "the data files")};
    if (!S_ISREG(st.st_mode)) return {fail_line(what, "not a file", lost)};
    if (st.st_size == 0) return {fail_line(what, "empty", lost)};
    spool::file_identity open = node.spool->database_file();
    spool::file_identity here{static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino)};
    if (open != spool::file_identity{} && open != here)
        return {fail_line(what, "not the file velnad has open: it was replaced", lost)};
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return {fail_line(what, mode_text(st.st_mode) + ": group or others may write it",
                          "chmod 600 " + path)};
    std::string health = node.spool->health();
    if (health != "ok")
        return {fail_line(what, "quick_check: " + health,
                          "stop velnad and restore spool.db from a copy")};
    return {ok_line(what, "quick_check ok")};
}

}  // namespace velna
