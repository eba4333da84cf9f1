// Screen and keyboard primitives and the common screen frame, over the platform's video memory,
// display back end and DOS clock. One console holds one program's display state.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "platform/dos/clock.h"
#include "platform/screen/display.h"
#include "platform/screen/video.h"

namespace console {

struct screen_rect {
    std::uint8_t left, top, right, bottom;  // inclusive
};
inline constexpr screen_rect whole_screen{0, 0, 79, 24};
inline constexpr screen_rect work_area{0, 4, 79, 19};

inline constexpr std::uint8_t attr_mono = 0x07;
inline constexpr std::uint8_t attr_text = 0x17;
inline constexpr std::uint8_t attr_title = 0x74;
inline constexpr std::uint8_t attr_field = 0x70;
inline constexpr std::uint8_t attr_notice = 0x9F;
inline constexpr std::uint8_t attr_notice_mono = 0x87;
inline constexpr std::uint8_t attr_frame = 0x14;

inline constexpr int message_row = 21;
inline constexpr int input_row = 23;
inline constexpr int legend_row = 24;

// Compiled into each program: 'a' is the American setting.
struct console_config {
    char clock_12h = 'a';
    char date_order_us = 'a';
    char date_separator = '/';
};

struct legend_entry {
    int col;
    std::string_view text;
};

class console {
public:
    console(platform::video& screen, platform::display_backend& display, platform::dos_clock& clock,
            console_config config = {});

    // BIOS video and keyboard services.
    void scr_put_char_attr(int count, std::uint8_t ch, std::uint8_t attr);
    void scr_put_char(int count, std::uint8_t ch);
    void scr_set_cursor(int row, int col);
    std::uint16_t scr_get_cursor(int& row_out, int& col_out) const;
    void scr_cursor_on();
    void scr_cursor_off();
    void scr_scroll_up(screen_rect rect, int lines, std::uint8_t attr);
    void scr_scroll_down(screen_rect rect, int lines, std::uint8_t attr);
    std::uint16_t scr_get_mode() const;
    std::uint16_t scr_set_mode(std::uint8_t mode);
    void scr_tty(std::uint8_t ch);
    void beep() { scr_tty(7); }
    std::uint16_t kbd_wait();
    std::uint8_t kbd_wait_ascii() { return static_cast<std::uint8_t>(kbd_wait() & 0xFF); }
    bool kbd_ready();
    void scr_init(std::uint8_t attr);
    void scr_clear(std::uint8_t attr);
    // The character and attribute under the cursor (BIOS AH=08h).
    platform::cell scr_read_cell() const { return screen_.read_at_cursor(); }

    // Clock texts from the DOS date and time. style 3: "MM-DD-YY"; any other: the long form.
    std::string date_text(int style) const;
    std::string time_text() const;

    // The screen frame.
    std::uint8_t mono_attr(std::uint8_t attr) const;
    void put_text(int row, int col, std::uint8_t attr, std::string_view text);
    void put_text_n(int row, int col, std::uint8_t attr, std::string_view text, int n);
    void put_centred(int row, int centre, std::string_view text, std::uint8_t attr);
    void goto_rc(int row, int col);
    void clear_rect(screen_rect rect);
    void clear_message();
    void show_message(std::string_view text);
    void set_current_message(std::string_view text) { current_message_ = text; }
    const std::string& current_message() const { return current_message_; }
    void draw_legend(std::span<const legend_entry> items);
    void frame_line(int row);
    std::uint16_t wait_key_clock();
    void update_clock();
    void save_restore_area(int mode, screen_rect rect);

    // Display state, read and set by the programs as on the PC.
    std::uint8_t display_kind = 1;  // 1 colour, 7 monochrome
    int last_col = 79;
    int centre_col = 40;
    int cur_row = 0;
    int cur_col = 0;
    std::uint8_t cur_attr = 0x07;
    const console_config config;

    platform::video& screen() { return screen_; }
    platform::dos_clock& clock() { return clock_; }

private:
    void write_text(int row, int col, std::uint8_t attr, std::string_view text);
    int ms_to_next_second() const;

    platform::video& screen_;
    platform::display_backend& display_;
    platform::dos_clock& clock_;
    std::uint16_t normal_cursor_shape_ = 0;
    std::string date_drawn_ = "MMM Dd, YYYY";
    std::string time_drawn_ = "HH:MM:Ss PP";
    std::string current_message_;
    std::vector<std::uint8_t> saved_area_;
    bool area_saved_ = false;
};

// Number texts. Sizes count the terminating NUL; values are 16-bit as on the PC.
int text_to_int(const char* text, std::int16_t& value_out);
int uint_to_text(char* buf, std::uint16_t value, int size);
int int_to_text(char* buf, std::int16_t value, int size);
const char* skip_blanks(const char* text);

}  // namespace console
