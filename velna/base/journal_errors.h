// Under systemd, what velnad writes to std::cerr (the refusals at start-up) reaches the journal
// as errors: each line gets the "<3>" prefix while this object lives. Elsewhere it does nothing.
#pragma once
#include <memory>
#include <streambuf>

namespace velna {

class journal_errors {
public:
    journal_errors();
    ~journal_errors();
    journal_errors(const journal_errors&) = delete;
    journal_errors& operator=(const journal_errors&) = delete;

private:
    std::unique_ptr<std::streambuf> prefixing_;
    std::streambuf* original_ = nullptr;
};

}  // namespace velna
