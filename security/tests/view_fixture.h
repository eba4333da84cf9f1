// One VNSECU state on a headless console over a temporary drive tree, with a security file
// written on drive C and opened as the shell opens it: for the screens that work on a file.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/program.h"
#include "sort_records.h"

namespace security::testing {

namespace k = console::key;

class screen_run : public ::testing::Test {
protected:
    // LPT1 prints into lpt1.out at the tree's root, or where printer says.
    explicit screen_run(std::string printer = {})
        : session_(std::make_unique<console::testing::headless_session>(config(printer))),
          p(session_->con(), session_->files()) {}

    platform::dos_config config(const std::string& printer) {
        platform::dos_config c = tree_.config();
        c.printers[1] = printer.empty() ? "file:" + (tree_.root() / "lpt1.out").string() : printer;
        return c;
    }

    console::testing::headless_session& s() { return *session_; }
    void press(std::initializer_list<std::uint16_t> keys) { s().press(keys); }
    void enter(std::string_view text) {
        s().type(text);
        s().press(k::enter);
    }

    void write_file(std::string_view name, const image& img) {
        std::string bytes(img.begin(), img.end());
        for (auto& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
        tree_.write_file(std::string("drive_C/") + std::string(name), bytes);
    }
    image on_disk(std::string_view name = "SEC.DAT") const {
        std::string bytes = tree_.read_file(std::string("drive_C/") + std::string(name));
        image out(bytes.begin(), bytes.end());
        for (auto& b : out) b = static_cast<std::uint8_t>(b + console::code_offset);
        return out;
    }
    bool exists(std::string_view name) const { return tree_.exists(std::string("drive_C/") + std::string(name)); }

    // C:\SEC.DAT with these decoded bytes, open on p as after the path prompt.
    void open_file(const image& img) {
        write_file("SEC.DAT", img);
        std::string_view path = "C:\\SEC.DAT";
        p.path_buf.fill(0);
        std::copy(path.begin(), path.end(), p.path_buf.begin());
        std::copy(img.begin() + 17, img.begin() + 25, p.password_buf.begin());
        p.open_handle = p.files.dos_open(path, 2);
        ASSERT_GT(p.open_handle, 0);
        p.header = decode_header(std::span<const std::uint8_t, header_size>(img.data(), header_size));
        p.files.dos_seek(p.open_handle, 0, 2);
    }

    // The part of a row that a centred text covers, trimmed.
    std::string row(int r) {
        std::string t = s().row_trimmed(r);
        t.erase(0, t.find_first_not_of(' '));
        return t;
    }

    platform::testing::temp_tree tree_;
    std::unique_ptr<console::testing::headless_session> session_;
    vnsecu p;
};

}  // namespace security::testing
