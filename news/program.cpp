#include "news/program.h"

namespace news {

vnnews::vnnews(console::console& con_in, console::dos_files& files_in, const start_info& start)
    : con(con_in), files(files_in), user(start.user), today(start.today) {
    news_dir = std::string(1, start.drive) + ":\\MAIL\\";
    page.fill(' ');
    page[page_size] = '\0';
}

vnnews::~vnnews() {
    close_item();
    close_input();
}

void vnnews::close_item() {
    if (item_handle == 0) return;
    files.dos_close(item_handle);
    item_handle = 0;
}

void vnnews::close_input() {
    if (input_handle == 0) return;
    files.dos_close(input_handle);
    input_handle = 0;
}

}  // namespace news
