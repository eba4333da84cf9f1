// F8 while an item is shown: the item's file, byte for byte, to a file the user names.
#pragma once
#include "news/program.h"

namespace news {

void copy_item(vnnews& p);

}  // namespace news
