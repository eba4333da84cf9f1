// Printed schedules: one page per day on the node's printer, from the day view and from the
// print screen of the main menu.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/vncal/program.h"

namespace vncal {

// The page of one day as it goes to the printer: records is the day's file, or nothing when
// the day has none (every line is then printed as not in use).
std::string day_page(const program& p, std::string_view user, const cal::date8& date,
                     const cal::master_record& master, const std::optional<day_records>& records);

// Prints one page on PRN; 0, or 11 when the printer cannot be opened, written or closed.
int print_day(program& p, std::string_view user, const cal::date8& date,
              const cal::master_record& master, const std::optional<day_records>& records);

// The print screen; returns on F4 or F6. Sets shown_user to the user it printed for.
std::uint16_t print_screen(program& p);

}  // namespace vncal
