// Spool data that the database no longer names (it was deleted or emptied, and velnad was told
// to adopt what it finds): each data file becomes a stored file of the user whose folder holds
// it, under its own name when that is a spool file name, kept until its user prints or deletes
// it. Nothing is queued: whether it was printed already nobody knows.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"

namespace velna::spool {

namespace {

// The user a folder name stands for (user_directory's %XX undone); "" when it is none.
std::string user_of_directory(const std::string& dir) {
    std::string out;
    for (std::size_t i = 0; i < dir.size(); ++i) {
        if (dir[i] != '%') {
            out += dir[i];
            continue;
        }
        if (i + 2 >= dir.size()) return "";
        out += static_cast<char>(std::strtol(dir.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return out.size() <= 8 && user_directory(out) == dir ? out : "";
}

// The directory-entry name whose data file is named host, or "" when no spool file name is.
std::string fcb_of_host(const std::string& host) {
    auto dot = host.find('.');
    std::string base = host.substr(0, dot),
                ext = dot == std::string::npos ? "" : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return "";
    std::string fcb =
        base + std::string(8 - base.size(), ' ') + ext + std::string(3 - ext.size(), ' ');
    return valid_fcb_name(fcb) && fcb_to_host(fcb) == host ? fcb : "";
}

// The number of a part's data file, or -1.
long long part_number(const std::string& host) {
    if (!host.starts_with("part-") || host.size() != 12) return -1;
    if (!std::all_of(host.begin() + 5, host.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoll(host.c_str() + 5);
}

}  // namespace

void spool_engine::adopt_data_files() {
    VN_HOLDS(mu_);
    std::set<std::pair<std::string, std::string>> known;
    auto files = store_->stored_files("");
    for (auto& f : store_->open_files()) files.push_back(std::move(f));
    for (const auto& f : files)
        for (const auto& name : data_names(f)) known.emplace(user_directory(f.owner), name);
    int lpt = cfg_.printers.empty() ? 1 : cfg_.printers.begin()->first;
    std::map<std::string, std::string> adopted;  // user: the names given
    long long last_part = 0;
    std::size_t empty = 0;
    for (const auto& [dir, host] : folder_->data_files()) {
        if (known.count({dir, host})) continue;
        // An empty one holds nothing to keep (an initiated file's own, whose prints are parts).
        if (folder_->data_size(dir, host) == 0) {
            empty += folder_->remove_data(dir, host) == 0;
            continue;
        }
        std::string owner = user_of_directory(dir);
        if (owner.empty()) {
            say(4, "spool directory: " + dir + "/" + host +
                       " is in a folder that names no user; left alone");
            continue;
        }
        last_part = std::max(last_part, part_number(host));
        spool_file f;
        f.owner = owner;
        f.lpt = lpt;
        f.days = days_forever;
        f.created = now_text();
        f.size = folder_->data_size(dir, host);
        auto taken = store_->names_of(owner);
        f.name = fcb_of_host(host);
        if (f.name.empty() || std::find(taken.begin(), taken.end(), f.name) != taken.end()) {
            // A part, or a name already given: shown under a name of the usual kind, its data
            // left where it is.
            f.data_name = host;
            f.name = free_name(taken, default_name, default_name_count);
            if (f.name.empty()) f.name = free_name(taken, held_name, held_name_count);
        }
        store_->insert_file(f);
        std::string& line = adopted[owner];
        line += (line.empty() ? "" : ", ") + fcb_to_host(f.name) +
                (f.data_name.empty() ? "" : " (" + host + ")");
    }
    if (last_part > 0) store_->parts_above(last_part);
    if (empty)
        say(5, "spool directory: " + std::to_string(empty) +
                   " empty data files no spool file names removed");
    for (const auto& [owner, names] : adopted)
        say(5, "spool directory: adopted as stored files of " + owner +
                   ", kept until printed or deleted, nothing queued: " + names);
}

}  // namespace velna::spool
