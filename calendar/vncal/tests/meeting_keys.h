// Keys that fill in the set-up screen of a meeting, and the text a meeting writes.
#pragma once
#include "vncal_fixture.h"

namespace vncal::testing {

// On the set-up screen: Home is the date field, then time, duration, description, place and
// the attendee rows in screen order.
inline void setup_field(node& n, int tabs, std::string_view text) {
    n.press({key::home});
    for (int i = 0; i < tabs; ++i) n.press({key::tab});
    n.press({key::f10, key::shift_tab});
    n.type(text);
}
constexpr int date_tab = 0, time_tab = 1, duration_tab = 2, description_tab = 3, place_tab = 4,
              name_tab = 5;

inline void fill_meeting(node& n, std::string_view date, std::string_view time,
                         std::string_view length, std::initializer_list<std::string_view> names,
                         std::string_view what = "Budget", std::string_view where = "Room 4") {
    setup_field(n, date_tab, date);
    setup_field(n, time_tab, time);
    setup_field(n, duration_tab, length);
    if (!what.empty()) setup_field(n, description_tab, what);
    if (!where.empty()) setup_field(n, place_tab, where);
    int i = 0;
    for (auto name : names) setup_field(n, name_tab + i++, name);
}

inline std::string meeting_text(std::string_view what, std::string_view where) {
    return std::string(what) + std::string(35 - what.size(), ' ') + " " + std::string(where) +
           std::string(16 - where.size(), ' ');
}

}  // namespace vncal::testing
