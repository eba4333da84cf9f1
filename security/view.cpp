// View and Modify: one 1024-byte block of the file in memory, the record on the screen at block
// offset off - len. Changes go straight to the file; the block is read again only when paging
// needs a new one or at F2.
#include "security/view.h"

#include <array>
#include <string_view>

#include "console/keys.h"
#include "security/help.h"
#include "security/record_screens.h"
#include "security/screen_texts.h"
#include "security/file/security_file.h"

namespace security {
namespace {

constexpr std::string_view end_of_file = "End of file - hit F1 to restart; any other key ends session";
constexpr std::string_view modified_message = "Modified - Please enter option";
constexpr std::string_view deleted_message = "Deleted - Please enter option";

constexpr std::array<console::legend_entry, 8> legend{{
    {0, "F1=NEXT"}, {10, "F2=START"}, {20, "F3=HELP"}, {30, "F4=QUIT"},
    {40, "F5=BACK"}, {50, "F6=DONE"}, {60, "F7=MODIFY"}, {70, "F8=DELETE"},
}};

class pager {
public:
    pager(vnsecu& p, bool modify) : p_(p), con_(p.con), modify_(modify) {}

    void run() {
        namespace k = console::key;
        start();
        while (n_ > 0 && p_.state == state_code::go_on) {
            const int row = con_.cur_row, col = con_.cur_col;
            const std::uint16_t key = con_.wait_key_clock();
            if (modify_) {
                con_.show_message(texts::enter_option);
                con_.set_current_message(texts::enter_option);
            }
            switch (key) {
            case k::f1: next(); break;
            case k::f2: start(); break;
            case k::f3:
                show_help(p_, modify_ ? help_topic::modify : help_topic::view);
                show_current();
                p_.state = state_code::go_on;
                break;
            case k::f4: p_.state = state_code::quit; break;
            case k::f5: p_.state = state_code::back; break;
            case k::f6: p_.state = state_code::done; break;
            case k::f7:
                if (modify_)
                    change();
                else
                    con_.beep();
                break;
            case k::f8:
                if (modify_)
                    remove();
                else
                    con_.beep();
                break;
            default: con_.beep(); break;
            }
            draw_legend();
            con_.goto_rc(row, col);
        }
        if (p_.state == state_code::back || p_.state == state_code::done) p_.state = state_code::go_on;
    }

private:
    void draw_legend() {
        con_.cur_attr = con_.mono_attr(console::attr_text);
        con_.draw_legend(std::span(legend).first(modify_ ? 8 : 6));
    }

    void read_block(long at) {
        pos_ = at;
        off_ = 0;
        n_ = 0;
        if (p_.files.dos_seek(p_.open_handle, at, 0) < 0) return;
        long n = p_.files.coded_read(p_.open_handle, block_.data(), block_.size());
        n_ = n > 0 ? n : 0;  // a read error ends the paging as the end of the file does
    }

    std::size_t at(long off) const { return static_cast<std::size_t>(off); }

    // Makes the record at off whole in the block and sets len; false at the end of the file.
    bool settle() {
        for (;;) {
            if (n_ == 0) return false;
            if (off_ >= n_) {
                read_block(pos_ + off_);
                continue;
            }
            const auto len = static_cast<long>(record_length(block_[at(off_)]));
            if (len == 0) {
                off_ = n_;  // no program writes such a kind: the rest of the block is unreadable
                continue;
            }
            if (off_ + len > n_) {
                if (off_ == 0) {  // a record cut short at the end of the file
                    n_ = 0;
                    return false;
                }
                read_block(pos_ + off_);
                continue;
            }
            len_ = len;
            return true;
        }
    }

    void start() {
        read_block(0);
        if (n_ < static_cast<long>(header_size)) n_ = 0;
        if (n_ > 0) {
            off_ = len_ = static_cast<long>(header_size);
            show_current();
        }
        draw_legend();
        con_.show_message(texts::enter_option);
    }

    void next() {
        bool live = settle();
        while (live && is_deleted(block_[at(off_)])) {
            off_ += len_;
            live = settle();
        }
        if (live) {
            off_ += len_;
            show_current();
            return;
        }
        con_.clear_message();
        con_.show_message(end_of_file);
        if (con_.wait_key_clock() == console::key::f1)
            start();
        else
            n_ = 0;
    }

    // The record on the screen, drawn by its kind with the values the block holds.
    void show_current() {
        const std::size_t o = at(off_ - len_);
        const std::uint8_t* b = block_.data() + o;
        switch (b[0]) {
        case kind::file:
        case kind::directory: {
            p_.file_rec = decode_file_record(std::span<const std::uint8_t, path_record_size>(b, path_record_size));
            record_screen screen = b[0] == kind::file ? record_screen::file : record_screen::directory;
            draw_record_screen(p_, screen);
            show_record_values(p_, screen);
            break;
        }
        case kind::password:
            p_.password_rec =
                decode_password_record(std::span<const std::uint8_t, password_record_size>(b, password_record_size));
            draw_record_screen(p_, record_screen::password);
            show_record_values(p_, record_screen::password);
            break;
        default: {
            // The header in p.header stays as the file holds it; the block's may be older.
            const sec_header kept = p_.header;
            p_.header = decode_header(std::span<const std::uint8_t, header_size>(b, header_size));
            draw_record_screen(p_, record_screen::defaults);
            show_record_values(p_, record_screen::defaults);
            p_.header = kept;
            break;
        }
        }
    }

    long current_offset() const { return pos_ + off_ - len_; }

    // F7: the record is read from the file again and its fields edited on the screen showing it.
    void change() {
        auto& files = p_.files;
        const int h = p_.open_handle;
        const long where = current_offset();
        // A record completed earlier, in Define, must not make an abandoned change count as saved.
        p_.record_saved = false;
        if (where == 0) {
            if (read_header(files, h, p_.header)) {
                edit_record_screen(p_, record_screen::defaults);
                if (p_.record_saved)
                    write_header(files, h, p_.header);
                else
                    read_header(files, h, p_.header);  // the fields passed before F5 stay unsaved
            }
        } else if (len_ == static_cast<long>(path_record_size)) {
            path_record_bytes b{};
            if (read_at(where, b)) {
                p_.file_rec = decode_file_record(b);
                edit_record_screen(p_, p_.file_rec.kind == kind::file ? record_screen::file
                                                                      : record_screen::directory);
                if (p_.record_saved) rewrite_record(files, h, where, encode(p_.file_rec));
            }
        } else {
            password_record_bytes b{};
            if (read_at(where, b)) {
                p_.password_rec = decode_password_record(b);
                edit_record_screen(p_, record_screen::password);
                if (p_.record_saved) rewrite_record(files, h, where, encode(p_.password_rec));
            }
        }
        files.dos_seek(h, pos_, 0);
        if (p_.state == state_code::back) p_.state = state_code::go_on;
        con_.clear_message();
        if (p_.record_saved) {
            con_.show_message(modified_message);
            p_.record_saved = false;
        }
    }

    template <std::size_t N>
    bool read_at(long where, std::array<std::uint8_t, N>& b) {
        if (p_.files.dos_seek(p_.open_handle, where, 0) < 0) return false;
        return p_.files.coded_read(p_.open_handle, b.data(), N) == static_cast<long>(N);
    }

    // F8: no question. The record keeps its bytes behind the mark, so F7 still finds them.
    void remove() {
        auto& files = p_.files;
        const int h = p_.open_handle;
        const long where = current_offset();
        if (where == 0) {
            delete_default_record(files, h);
            p_.header.defaults = default_record{0, 0, 0, 0, 0, 0, 0, 0};
        } else {
            delete_record(files, h, where,
                          std::span<const std::uint8_t>(block_).subspan(at(off_ - len_), at(len_)));
        }
        p_.modified = true;
        files.dos_seek(h, pos_, 0);
        con_.clear_message();
        con_.show_message(deleted_message);
    }

    vnsecu& p_;
    console::console& con_;
    const bool modify_;
    std::array<std::uint8_t, block_size> block_{};
    long pos_ = 0;  // file offset of the block
    long n_ = 0;    // bytes the last read gave
    long off_ = 0;  // block offset of the record after the one on the screen
    long len_ = 0;  // length of the record on the screen
};

}  // namespace

void view_records(vnsecu& p, bool modify) {
    if (p.open_handle == 0) return;
    pager(p, modify).run();
}

}  // namespace security
