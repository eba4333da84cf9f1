// F8: the file verified against its password, its attributes cleared so a hidden file can go,
// and deleted. No question before and no message after.
#include "security/delete_file.h"

#include <string_view>

#include "security/ask_path.h"
#include "security/screen_texts.h"

namespace security {
namespace {

constexpr text_item delete_title{4, 0, 0, 0, console::attr_title, console::attr_text, "Delete function"};
// A file that could not be deleted gets its attributes back and says so.
constexpr std::string_view error_on_delete = "Error on delete - strike any key";

}  // namespace

void delete_security_file(vnsecu& p) {
    auto& con = p.con;
    auto& files = p.files;
    con.clear_rect(console::work_area);
    draw_item_centred(con, delete_title, con.centre_col);
    sort_and_close(p);

    ask_path_and_password(p, p.path_buf, p.password_buf);
    if (p.state == state_code::go_on) {
        const std::string path = path_text(p.path_buf);
        const int handle = files.dos_open(path, 0);
        if (handle < 0) {
            refuse(p, texts::file_not_found);
        } else {
            sec_header h;
            const bool verified = verify_security_file(p, handle, p.password_buf, h);
            files.dos_close(handle);
            if (verified) {
                const int attributes = files.services().get_attributes(path);
                files.dos_set_attr(0, path);
                if (files.dos_delete(path) < 0) {
                    if (attributes >= 0) files.dos_set_attr(static_cast<std::uint8_t>(attributes), path);
                    refuse(p, error_on_delete);
                }
            }
        }
    }
    if (p.state == state_code::back) p.state = state_code::go_on;
    p.open_handle = 0;
}

}  // namespace security
