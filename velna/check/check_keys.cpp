// The node's secrets: its identity's key pair and the shared LAN key, by their mode and size
// alone (never read here), and every peer that proves only the shared key.
#include <sys/stat.h>

#include "velna/check/check_table.h"

namespace velna {

namespace {

constexpr off_t largest_key_file = 64 * 1024;

// A file only velnad's account may read or write: whoever reads it can be this node or this
// LAN, whoever writes it can swap it.
check_line secret_file(const std::string& key, const std::string& path, off_t least) {
    std::string what = key + " " + path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail_line(what, "no longer a file the node can read",
                         "put the file back and restart velnad");
    std::string mode = mode_text(st.st_mode);
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return fail_line(what, mode + ": group or others may use it", "chmod 600 " + path);
    if (st.st_size < least || st.st_size > largest_key_file)
        return fail_line(what, std::to_string(st.st_size) + " bytes: not a key of this kind",
                         key == "node.key_file" ? "make one with velnad --new-key"
                                                : "make one with velnad --new-identity");
    return ok_line(what, mode + ", " + std::to_string(st.st_size) + " bytes");
}

}  // namespace

check_lines check_key_files(const node_state& node) {
    check_lines out;
    const profile& p = node.prof;
    if (!p.identity_file.empty()) {
        out.push_back(identified("node.identity_file",
                                 secret_file("node.identity_file", p.identity_file, 1)));
        if (node.identity && out.back().result == check_result::ok)
            out.back().detail += ", identity " + node.identity->text();
    }
    if (!p.key_file.empty())
        out.push_back(identified("node.key_file", secret_file("node.key_file", p.key_file,
                                                              static_cast<off_t>(min_key_bytes))));
    return out;
}

check_lines check_pins(const node_state& node) {
    check_lines out;
    for (const auto& [id, entry] : node.prof.peers)
        if (!pinned(entry))
            out.push_back(identified(
                "peer." + id + ".pin",
                warn_line("peer " + id + " pin",
                          "not pinned: it proves only the shared LAN key, not that it is " + id,
                          "pin its identity (velnad --show-identity at " + id + ")")));
    return out;
}

}  // namespace velna
