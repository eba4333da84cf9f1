// The PC's text-mode video memory and the BIOS video services that act on it.
// Video memory is the truth; a display back end only shows it.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;

struct cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const cell&) const = default;
};

class display_backend;

class video {
public:
    // mode 3 (colour) or 7 (monochrome): what the host terminal can show.
    explicit video(std::uint8_t start_mode = 3) : mode_(start_mode) { clear_all(0x07); }

    void attach(display_backend* display) { display_ = display; }

    // INT 10h AH=09h / 0Ah: write count copies from the cursor, cursor stays.
    void write_char_attr(std::uint8_t ch, std::uint8_t attr, int count);
    void write_char(std::uint8_t ch, int count);
    // AH=02h / 03h / 01h
    void set_cursor(int row, int col);
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    std::uint16_t cursor_shape() const { return shape_; }
    void set_cursor_shape(std::uint16_t shape) { shape_ = shape; }
    bool cursor_visible() const;
    // AH=06h / 07h: lines 0 blanks the whole rectangle.
    void scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr);
    void scroll_down(int left, int top, int right, int bottom, int lines, std::uint8_t attr);
    // AH=0Fh: high byte column count, low byte mode.
    std::uint16_t get_mode() const { return static_cast<std::uint16_t>(screen_cols << 8 | mode_); }
    // AH=00h: setting a mode blanks the screen.
    void set_mode(std::uint8_t mode);
    // AH=0Eh: teletype; BEL beeps, CR, LF and BS move the cursor.
    void teletype(std::uint8_t ch);
    // AH=08h: character and attribute at the cursor.
    cell read_at_cursor() const { return cells_[row_][col_]; }

    const cell& at(int row, int col) const { return cells_[row][col]; }
    std::uint8_t mode() const { return mode_; }

private:
    void clear_all(std::uint8_t attr);
    void put(int row, int col, cell c);
    void scroll(int left, int top, int right, int bottom, int lines, std::uint8_t attr, bool up);

    std::array<std::array<cell, screen_cols>, screen_rows> cells_{};
    int row_ = 0;
    int col_ = 0;
    std::uint16_t shape_ = 0x0607;
    std::uint8_t mode_;
    display_backend* display_ = nullptr;
};

}  // namespace platform
