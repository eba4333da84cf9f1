// The editor of a new item: its screen, its function keys, and the failure screens.
#pragma once
#include "news/program.h"

namespace news {

// Title, header, page number, frame line, key legend and the page; cursor to (2, 0).
void draw_editor(vnnews& p);

// Keys until F6 finishes the item, F4 throws it away or a failure ends the editing.
void run_editor(vnnews& p);

// A write to the item failed: the item keeps what was written and is closed; F4 ends the
// program, any other key returns to the main menu.
void write_error_screen(vnnews& p);

}  // namespace news
