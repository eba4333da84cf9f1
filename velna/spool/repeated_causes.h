// A condition that repeats while it lasts (a user out of spool file names, a full queue, a
// database that cannot grow) is said once until it clears; the times it was met meanwhile are
// counted and given back when it does, for the line that says so.
#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace velna::spool {

class repeated_causes {
  public:
    // True the first time key is met since it last cleared.
    bool met(const std::string& key) { return counts_[key]++ == 0; }
    // How often key was met since it was first said, 0 when it was not; it is clear from now on.
    std::size_t cleared(const std::string& key) {
        auto it = counts_.find(key);
        if (it == counts_.end()) return 0;
        std::size_t n = it->second;
        counts_.erase(it);
        return n;
    }
    // The same for every key that starts with prefix, each with its count.
    template <typename Each>
    void cleared_all(const std::string& prefix, Each each) {
        for (auto it = counts_.lower_bound(prefix);
             it != counts_.end() && it->first.starts_with(prefix);) {
            each(it->first, it->second);
            it = counts_.erase(it);
        }
    }

  private:
    std::map<std::string, std::size_t> counts_;
};

}  // namespace velna::spool
