// The field descriptors of VNCAL's screens: the main menu, the day view and the print screen.
// Each run keeps its own copy: drawing a descriptor on a colour display changes it in place.
#pragma once
#include <array>

#include "calendar/lib/field_desc.h"

namespace vncal {

using cal::attr_blink;
using cal::attr_bright;
using cal::attr_class1;
using cal::attr_class2;
using cal::attr_normal;
using cal::field_desc;

struct menu_fields {
    field_desc message_line{23, 0, 80, attr_normal};
    field_desc title{0, 22, 38, attr_normal};
    field_desc notice{1, 15, 59, attr_normal};
    field_desc prompt{10, 11, 58, attr_normal};
    field_desc legend{24, 0, 79, attr_normal};
};

// One schedule line of the day view: line 0 (the day line) on row 22, line i on row 1 + i.
struct line_fields {
    field_desc label;
    field_desc text;
    field_desc scheduler;
    field_desc stamp_date;
    field_desc stamp_time;
};

inline constexpr int line_row(int line) { return line == 0 ? 22 : 1 + line; }

struct day_view_fields {
    field_desc message_line{1, 0, 57, attr_normal};
    field_desc user{0, 0, 8, attr_class2};
    field_desc schedule_word{0, 9, 8, attr_normal};
    field_desc mode_word{0, 18, 7, attr_bright};
    field_desc for_word{0, 26, 3, attr_normal};
    field_desc date{0, 30, 8, attr_class2};
    field_desc long_date{0, 39, 28, attr_bright};
    field_desc stamp_heading{1, 59, 20, attr_normal};
    field_desc question{1, 0, 51, attr_bright};
    field_desc error{1, 0, 57, attr_blink};
    field_desc edit_legend{23, 0, 80, attr_normal};
    field_desc legend{24, 0, 80, attr_normal};
    field_desc legend_word{24, 3, 7, attr_normal};
    std::array<line_fields, 21> lines = [] {
        std::array<line_fields, 21> f{};
        for (int i = 0; i < 21; ++i) {
            auto r = static_cast<std::int16_t>(line_row(i));
            f[static_cast<std::size_t>(i)] = {{r, 0, 5, attr_normal},
                                              {r, 6, 52, attr_class1},
                                              {r, 59, 8, attr_bright},
                                              {r, 68, 5, attr_bright},
                                              {r, 74, 5, attr_bright}};
        }
        return f;
    }();
    field_desc until_label{22, 59, 5, attr_normal};
    field_desc until{22, 65, 8, attr_class1};
};

struct print_fields {
    field_desc message_line{23, 0, 80, attr_normal};
    field_desc label{10, 30, 20, attr_normal};
    field_desc user{10, 51, 8, attr_class1};
    field_desc from_label{11, 30, 5, attr_normal};
    field_desc from{11, 37, 8, attr_class1};
    field_desc to_label{12, 30, 3, attr_normal};
    field_desc to{12, 37, 8, attr_class1};
    field_desc legend{24, 15, 47, attr_normal};
    field_desc row1{1, 0, 80, attr_normal};
    field_desc error{1, 0, 57, attr_blink};
};

inline constexpr int attendee_rows = 19;
inline constexpr int help_lines = 7;

struct meeting_fields {
    field_desc message_line{1, 0, 80, attr_normal};
    field_desc title{0, 0, 7, attr_bright};
    field_desc scheduled_by{0, 8, 23, attr_normal};
    field_desc scheduler{0, 32, 8, attr_bright};
    field_desc for_word{0, 41, 3, attr_normal};
    field_desc long_date{0, 45, 28, attr_bright};
    field_desc question{1, 0, 49, attr_bright};
    field_desc message{1, 0, 80, attr_blink};
    field_desc heading{2, 2, 69, attr_normal};
    field_desc date{3, 0, 8, attr_class2};
    field_desc start{3, 9, 8, attr_class2};
    field_desc duration{3, 19, 5, attr_class2};
    field_desc description{3, 27, 35, attr_class2};
    field_desc place{3, 63, 16, attr_class2};
    field_desc text{3, 27, 52, attr_class2};
    field_desc names_heading{4, 0, 15, attr_normal};
    std::array<field_desc, attendee_rows> names = [] {
        std::array<field_desc, attendee_rows> f{};
        for (int i = 0; i < attendee_rows; ++i)
            f[static_cast<std::size_t>(i)] = {static_cast<std::int16_t>(5 + i), 0, 8, attr_class1};
        return f;
    }();
    std::array<field_desc, attendee_rows> status = [] {
        std::array<field_desc, attendee_rows> f{};
        for (int i = 0; i < attendee_rows; ++i)
            f[static_cast<std::size_t>(i)] = {static_cast<std::int16_t>(5 + i), 9, 30, attr_bright};
        return f;
    }();
    std::array<field_desc, help_lines> help = [] {
        std::array<field_desc, help_lines> f{};
        for (int k = 0; k < help_lines; ++k)
            f[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(5 + k), 40, 39, attr_normal};
        return f;
    }();
    field_desc legend{24, 0, 80, attr_normal};
};

struct vncal_fields {
    menu_fields menu;
    day_view_fields day;
    print_fields print;
    meeting_fields meeting;
};

}  // namespace vncal
