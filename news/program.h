// VNNEWS's program-wide state: one struct per run, so a test can run the program twice.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/dos/dos_file.h"

namespace news {

inline constexpr int status_ok = 0;
inline constexpr int status_too_many_arguments = 1;
inline constexpr int status_invalid_drive = 2;
inline constexpr int status_no_velna = 3;
inline constexpr int status_no_argument = 4;
inline constexpr int status_failed = 255;

inline constexpr int page_rows = 20;
inline constexpr int page_cols = 80;
inline constexpr int page_size = page_rows * page_cols;
inline constexpr int page_top_row = 2;  // screen row of page row 0
inline constexpr int header_size = 66;

// yyyymmdd; compared byte by byte, which is their order in time.
using date_text = std::array<char, 8>;
inline constexpr date_text no_review_date{'0', '0', '0', '0', '0', '0', '0', '0'};

// What the start-up learns before the screen is set up.
struct start_info {
    char drive = 'c';  // as typed: a lower-case letter stays lower case in every path
    std::string user;  // up to 8 characters
    date_text today{};
};

struct vnnews {
    vnnews(console::console& con_in, console::dos_files& files_in, const start_info& start);
    ~vnnews();  // closes what is still open when the run is cut short
    vnnews(const vnnews&) = delete;
    vnnews& operator=(const vnnews&) = delete;

    console::console& con;
    console::dos_files& files;
    std::string news_dir;  // "c:\MAIL\"
    std::string user;
    date_text today{};

    // One page buffer serves editing, reviewing and copying; a NUL follows the last position.
    std::array<char, page_size + 1> page{};
    bool more = false;
    int page_number = 0;
    bool insert_mode = false;  // kept from item to item

    // The item being written or shown.
    std::string item_name;  // "#nnnn"
    std::string item_path;
    int item_handle = 0;  // 0: none open
    std::array<char, header_size> header{};
    date_text created{};
    date_text expires{};
    date_text review_date = no_review_date;

    int input_handle = 0;  // the text file F2 reads pages from

    // Set once the program is to end; every loop returns when it is.
    std::optional<int> exit_status;
    bool ending() const { return exit_status.has_value(); }
    void end(int status) { exit_status = status; }

    void close_item();
    void close_input();
};

// Runs VNNEWS from its display set-up to its end; the exit status.
int run_vnnews(console::console& con, console::dos_files& files, const start_info& start);

}  // namespace news
