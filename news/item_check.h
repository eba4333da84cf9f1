// Whether a found item is shown, passed over, or deleted as expired.
#pragma once
#include "news/program.h"
#include "platform/dos/dos.h"

namespace news {

namespace check_result {
inline constexpr int show = 0;  // open at offset 18, its dates kept
inline constexpr int empty = 1;
inline constexpr int no_open = 2;
inline constexpr int no_read = 3;
inline constexpr int expired = 4;  // deleted when it is an item of ours and nobody holds it
inline constexpr int too_old = 5;  // created before the review date
}  // namespace check_result

int news_check_item(vnnews& p, const platform::find_entry& entry);

// Only a file named "#" and four digits whose two dates are digits is an item VNNEWS wrote.
bool is_news_item(const std::string& name, const char* first_16_bytes);

}  // namespace news
