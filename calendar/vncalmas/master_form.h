// Drawing one year's master record as the form, and the words that follow the mode.
#pragma once
#include "calendar/vncalmas/program.h"

namespace vncalmas {

void draw_form(program& p);
void draw_mode(program& p);
// The retention period in its 3 cells: right-aligned, "***" when it does not fit.
std::string retention_text(std::int16_t days);
// A holiday in its 5 cells: month and day in the order of the short date, the year left out.
std::string holiday_text(const cal::date8& day, const console::console_config& config);
// The typed 5 cells with the shown year, as parse_date reads a whole date.
std::string holiday_with_year(std::string_view typed, const cal::date8& year_from,
                              const console::console_config& config);

}  // namespace vncalmas
