// The field descriptors of the calendar screens. Each program keeps its own copy in its state:
// drawing a descriptor on a colour display changes its attribute in place.
#pragma once
#include <array>

#include "calendar/lib/field_desc.h"

namespace cal {

// VNCALMAS: one year's master record as a form.
struct master_form_fields {
    field_desc message_line{22, 0, 80, attr_normal};
    field_desc year{0, 0, 4, attr_bright};
    field_desc title{0, 5, 15, attr_normal};
    field_desc mode_word{0, 21, 7, attr_bright};
    field_desc weekday_heading{1, 10, 27, attr_normal};
    field_desc hours_heading{1, 39, 13, attr_normal};
    field_desc workdays_label{2, 0, 9, attr_normal};
    std::array<field_desc, 7> workdays = [] {
        std::array<field_desc, 7> f{};
        for (int d = 0; d < 7; ++d) f[d] = {2, static_cast<std::int16_t>(11 + 4 * d), 1, attr_class1};
        return f;
    }();
    field_desc hours_start{2, 39, 8, attr_class1};
    field_desc hours_to{2, 48, 2, attr_normal};
    field_desc hours_end{2, 51, 8, attr_class1};
    field_desc slots_label{3, 0, 15, attr_normal};
    std::array<field_desc, 21> slots = [] {
        std::array<field_desc, 21> f{};
        for (int s = 0; s < 21; ++s)
            f[s] = s < 10 ? field_desc{static_cast<std::int16_t>(4 + s), 3, 8, attr_class1}
                          : field_desc{static_cast<std::int16_t>(4 + s - 10), 15, 8, attr_class1};
        return f;
    }();
    field_desc holidays_label{13, 25, 16, attr_normal};
    std::array<field_desc, 24> holidays = [] {
        std::array<field_desc, 24> f{};
        for (int h = 0; h < 24; ++h)
            f[h] = {static_cast<std::int16_t>(14 + h / 8), static_cast<std::int16_t>(25 + 6 * (h % 8)),
                    5, attr_class1};
        return f;
    }();
    field_desc retention_label{18, 0, 48, attr_normal};
    field_desc retention{18, 48, 3, attr_class1};
    field_desc question{22, 0, 51, attr_bright};
    field_desc message{22, 0, 80, attr_blink};
    field_desc edit_legend{23, 0, 80, attr_normal};
    field_desc legend{24, 0, 80, attr_normal};
    field_desc legend_word{24, 3, 7, attr_normal};
};

struct calendar_fields {
    master_form_fields master_form;
};

}  // namespace cal
