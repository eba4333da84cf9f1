// Drawing one year's master record as the form, and the words that follow the mode.
#pragma once
#include "calendar/vncalmas/program.h"

namespace vncalmas {

void draw_form(program& p);
void draw_mode(program& p);
// The retention period in its 3 cells: right-aligned, "***" when it does not fit.
std::string retention_text(std::int16_t days);

}  // namespace vncalmas
