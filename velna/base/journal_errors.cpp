#include "velna/base/journal_errors.h"

#include <iostream>

#include "velna/base/log.h"

namespace velna {

namespace {

// Passes every byte to the stream it wraps, with the priority in front of each line.
class prefixing_buf : public std::streambuf {
public:
    explicit prefixing_buf(std::streambuf* out) : out_(out) {}

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (at_line_start_ && out_->sputn("<3>", 3) != 3) return traits_type::eof();
        at_line_start_ = c == '\n';
        return out_->sputc(static_cast<char>(c));
    }
    int sync() override { return out_->pubsync(); }

private:
    std::streambuf* out_;
    bool at_line_start_ = true;
};

}  // namespace

journal_errors::journal_errors() {
    if (!logging_to_journal()) return;
    original_ = std::cerr.rdbuf();
    prefixing_ = std::make_unique<prefixing_buf>(original_);
    std::cerr.rdbuf(prefixing_.get());
}

journal_errors::~journal_errors() {
    if (original_ != nullptr) std::cerr.rdbuf(original_);
}

}  // namespace velna
