// A VNSECU run on a headless console over a temporary drive tree.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/dos_file.h"
#include "console/keys.h"
#include "console/testing/headless_session.h"
#include "platform/display.h"
#include "platform/testing/temp_tree.h"
#include "security/program.h"
#include "security/security_file.h"

namespace security::testing {

namespace k = console::key;

class vnsecu_run : public ::testing::Test {
protected:
    vnsecu_run() : session_(std::make_unique<console::testing::headless_session>(tree_.config())) {}

    console::testing::headless_session& s() { return *session_; }
    void press(std::initializer_list<std::uint16_t> keys) { s().press(keys); }
    void type(std::string_view text) { s().type(text); }
    void enter(std::string_view text) {
        type(text);
        press({k::enter});
    }
    void open_as(std::string_view path, std::string_view password) {
        enter(path);
        enter(password);
    }

    // Runs to the end; the exit status.
    int run() { return run_vnsecu(s().machine()); }
    // Runs until the queued keys are used up, leaving the screen as it was at that wait.
    void run_until_keys_end() {
        EXPECT_THROW(run_vnsecu(s().machine()), platform::input_closed);
    }
    // A new session on the same tree, as a second start of the program.
    void restart() { session_ = std::make_unique<console::testing::headless_session>(tree_.config()); }

    // The decoded bytes of a file on drive C.
    std::string decoded(std::string_view name) const {
        std::string bytes = tree_.read_file(std::string("drive_C/") + std::string(name));
        for (auto& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) + console::code_offset);
        return bytes;
    }
    // Writes a file on drive C whose decoded content is bytes.
    void write_coded(std::string_view name, std::string bytes) {
        for (auto& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
        tree_.write_file(std::string("drive_C/") + std::string(name), bytes);
    }

    platform::testing::temp_tree tree_;
    std::unique_ptr<console::testing::headless_session> session_;
};

inline std::string nuls(std::size_t n) { return std::string(n, '\0'); }

}  // namespace security::testing
