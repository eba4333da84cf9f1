// The page buffer to and from a file: one line per row, CR LF before each.
#pragma once
#include "news/program.h"

namespace news {

void blank_page(vnnews& p);
bool page_is_blank(const vnnews& p);

// 0, or -1 as soon as one write fails or falls short.
int news_write_page(vnnews& p, int handle);

// Fills the page buffer from the file's position on; at the end of the data "*** End of File
// ***" goes on row 23 and the more flag is cleared. A failed read shows "Fatal error on read"
// and ends the program with status 255; the result is then -1.
int news_read_page(vnnews& p, int handle);

// The page number as shown: two digits, three past 99.
std::string page_number_text(int number);
// "Page" and its number on row 1, the page on rows 2 to 21 in 17h, cursor to (2, 0).
void show_page(vnnews& p);

}  // namespace news
