#include "velna/peer/login_answers.h"

namespace velna {

bool login_answers::answered(const std::string& node, const answer& a) {
    std::lock_guard g(mu_);
    auto [it, fresh] = answers_.try_emplace(node, a);
    if (fresh) return true;
    bool changed = it->second.word != a.word || it->second.reason.empty() != a.reason.empty();
    it->second = a;
    return changed;
}

std::map<std::string, login_answers::answer> login_answers::all() const {
    std::lock_guard g(mu_);
    return answers_;
}

}  // namespace velna
