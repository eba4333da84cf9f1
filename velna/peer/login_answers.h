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
    // True when the answer differs from the one before (or is the first).
    bool answered(const std::string& node, std::uint16_t word);
    // 0, the error word, or nothing yet.
    std::map<std::string, std::uint16_t> all() const;

  private:
    mutable std::mutex mu_;  // guards answers_
    std::map<std::string, std::uint16_t> answers_;
};

}  // namespace velna
