#include "news/item_number.h"

#include "news/news_screen.h"
#include "platform/dos/dos.h"

namespace news {

namespace {

constexpr int name_count = 10000;  // four digits

bool is_item_name(const std::string& name) {
    if (name.size() != 5 || name[0] != '#') return false;
    for (std::size_t i = 1; i < 5; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

void item_numbers::take(int number) {
    if (number >= 0 && number < static_cast<int>(taken.size()))
        taken[static_cast<std::size_t>(number)] = true;
    if (number >= next) next = number + 1;
}

int item_numbers::choose() const {
    for (std::size_t n = 0; n < taken.size(); ++n)
        if (!taken[n]) return static_cast<int>(n);
    return next;
}

std::string item_name_of(int number) {
    std::string name = "#0000";
    int n = number % name_count;
    for (int i = 4; i >= 1; --i, n /= 10)
        name[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
    return name;
}

item_numbers scan_item_numbers(vnnews& p) {
    item_numbers numbers;
    platform::find_state search;
    auto& dos = p.files.services();
    for (int r = dos.find_first(p.news_dir + "#????.*", 0, search); r >= 0;
         r = dos.find_next(search)) {
        const std::string& name = search.current().name;
        if (is_item_name(name)) numbers.names.insert(name);
        std::int16_t n = 0;
        if (console::text_to_int(name.c_str() + 1, n) > 0) numbers.take(n);
    }
    return numbers;
}

int create_item_file(vnnews& p, item_numbers& numbers) {
    // Each try takes a number; after every four-digit name has been tried there is none left.
    for (int tries = 0; tries < name_count + static_cast<int>(numbers.taken.size()); ++tries) {
        int number = numbers.choose();
        numbers.take(number);
        std::string name = item_name_of(number);
        if (numbers.names.count(name)) continue;
        std::string path = p.news_dir + name;
        int h = p.files.dos_create_new(path, 0);
        if (h == -platform::dos_error::file_exists) {
            numbers.names.insert(name);
            continue;
        }
        if (h < 0) return 1;
        p.item_handle = h;
        p.item_name = name;
        p.item_path = path;
        return 0;
    }
    return 1;
}

int news_new_file(vnnews& p) {
    item_numbers numbers = scan_item_numbers(p);
    if (create_item_file(p, numbers) == 0) return 0;
    message(p, 22, "Cannot open News File");
    message(p, 23, "Strike Any Key To Continue");
    return 1;
}

}  // namespace news
