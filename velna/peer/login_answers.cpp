#include "velna/peer/login_answers.h"

namespace velna {

bool login_answers::answered(const std::string& node, std::uint16_t word) {
    std::lock_guard g(mu_);
    auto [it, fresh] = answers_.try_emplace(node, word);
    if (!fresh && it->second == word) return false;
    it->second = word;
    return true;
}

std::map<std::string, std::uint16_t> login_answers::all() const {
    std::lock_guard g(mu_);
    return answers_;
}

}  // namespace velna
