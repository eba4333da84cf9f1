// F1 of the main menu: a new item from its expiration date to F6 or F4.
#pragma once
#include "news/program.h"

namespace news {

// The expiration date entry, the item file and the editor; back to the main menu unless the
// program is to end.
void edit_news(vnnews& p);

}  // namespace news
