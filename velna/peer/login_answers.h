// At a workstation: the last answer each superstation gave this node's login. It keeps its own
// lock.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace velna {

class login_answers {
  public:
    struct answer {
        std::uint16_t word = 0;  // 0, or the error word
        std::string reason;      // why beyond the word, as the superstation said it; often none
    };

    // True when the answer differs from the one before (or is the first): another word, or a
    // reason where there was none or the other way round.
    bool answered(const std::string& node, const answer& a);
    // Each superstation's last answer.
    std::map<std::string, answer> all() const;

  private:
    mutable std::mutex mu_;  // guards answers_
    std::map<std::string, answer> answers_;
};

}  // namespace velna
