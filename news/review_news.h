// F2 of the main menu: every item not expired and created on or after a review date, page by
// page; expired items are deleted on the way.
#pragma once
#include "news/program.h"

namespace news {

void review_news(vnnews& p);

namespace item_exit {
inline constexpr int next_file = 0;  // F2
inline constexpr int menu = 1;       // F6
}  // namespace item_exit

// One item, open at offset 18 after news_check_item, until F2, F6 or F4; closed afterwards.
int show_item(vnnews& p);

}  // namespace news
