// F9: the source verified, the target created hidden with the new password in its header, and
// the records after the header copied byte for byte.
#include "security/copy.h"

#include <array>
#include <string_view>

#include "security/ask_path.h"
#include "security/copy_target.h"
#include "security/screen_texts.h"

namespace security {
namespace {

constexpr text_item copy_title{0, 0, 0, 0, console::attr_text, console::attr_text, "Copy and Save function"};
constexpr text_item source_label{19, 0, 0, 0, console::attr_title, console::attr_text, "Source file"};
constexpr text_item target_label{19, 0, 0, 0, console::attr_title, console::attr_text, "Target file"};
// Creating the target would empty the source before it is read.
constexpr std::string_view onto_itself = "Cannot copy a file onto itself - strike any key";
constexpr std::string_view error_on_read = "Error on read - strike any key";

// The records after the header, block by block. 0, or the message of what failed.
std::string_view copy_records(console::dos_files& files, int from, int to) {
    std::array<std::uint8_t, block_size> block{};
    if (files.dos_seek(from, static_cast<long>(header_size), 0) < 0) return error_on_read;
    for (;;) {
        long n = files.coded_read(from, block.data(), block.size());
        if (n == 0) return {};
        if (n < 0) return error_on_read;
        if (files.coded_write(to, block.data(), static_cast<std::size_t>(n)) != n) return texts::error_on_write;
    }
}

}  // namespace

void copy_security_file(vnsecu& p) {
    auto& con = p.con;
    auto& files = p.files;
    const int row = con.cur_row, col = con.cur_col;
    con.clear_rect(console::work_area);
    draw_item_centred(con, copy_title, con.centre_col);
    draw_item(con, source_label);
    sort_and_close(p);

    int source = 0;
    sec_header header;
    ask_path_and_password(p, p.path_buf, p.password_buf);
    const std::string source_path = path_text(p.path_buf);
    if (p.state == state_code::go_on) {
        source = files.dos_open(source_path, 0);
        if (source < 0) {
            source = 0;
            refuse(p, texts::file_not_found);
        } else if (!verify_security_file(p, source, p.password_buf, header)) {
            files.dos_close(source);
            source = 0;
        }
    }

    int target = 0;
    if (p.state == state_code::go_on) {
        draw_item(con, target_label);
        ask_path_and_password(p, p.target_path_buf, p.target_password_buf);
    }
    const std::string target_path = path_text(p.target_path_buf);
    if (p.state == state_code::go_on) {
        if (names_same_file(files.services(), source_path, target_path)) {
            refuse(p, onto_itself);
        } else {
            target = files.dos_create(target_path, platform::dos_attr::hidden | platform::dos_attr::archive);
            if (target < 0) {
                target = 0;
                refuse(p, texts::error_on_create);
            }
        }
    }
    if (p.state == state_code::go_on) {
        header.file_password = p.target_password_buf;
        std::string_view failed = write_header(files, target, header) ? copy_records(files, source, target)
                                                                      : texts::error_on_write;
        if (!failed.empty()) {
            // Half a copy would open as a whole one with records missing: take it away.
            files.dos_close(target);
            target = 0;
            files.dos_delete(target_path);
            refuse(p, failed);
        }
    }
    if (source > 0) files.dos_close(source);
    if (target > 0) files.dos_close(target);

    con.draw_legend(texts::define_legend);
    con.goto_rc(row, col);
    if (p.state == state_code::back) p.state = state_code::go_on;
    p.open_handle = 0;
}

}  // namespace security
