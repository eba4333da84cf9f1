// How a new item is numbered and its file created in the news directory.
#pragma once
#include <array>
#include <set>
#include <string>

#include "news/program.h"

namespace news {

// The numbers the directory shows taken: 0 to 49 marked one by one, beyond that only the
// next number after the highest.
struct item_numbers {
    std::array<bool, 50> taken{};
    int next = 0;
    std::set<std::string> names;  // "#nnnn" names present, so a wrapped number skips them

    void take(int number);
    // The lowest of 0 to 49 still free; when none is, next.
    int choose() const;
};

// "#" and the number's last four decimal digits.
std::string item_name_of(int number);

// The numbers of the items found with "#????.*".
item_numbers scan_item_numbers(vnnews& p);

// Creates the item file only where no file of that name exists, the next free number on a
// clash; the handle is kept. 0, or 1 when no file can be created.
int create_item_file(vnnews& p, item_numbers& numbers);

// Both, and on failure "Cannot open News File" with "Strike Any Key To Continue".
int news_new_file(vnnews& p);

}  // namespace news
