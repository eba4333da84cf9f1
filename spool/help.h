// F3 on every VNSPOOL screen: a topic of help lines, paged in the work area.
#pragma once
#include <span>
#include <string_view>

namespace spool {

struct vnspool;

enum class help_topic {
    general,
    initiate,
    terminate,
    queue_change,
    non_spooled,
    user_files,
    abort,
    set_template
};

// The topic's lines, in order.
std::span<const std::string_view> help_lines(help_topic topic);

// Shows the topic until F5 or F6 (or F4, which ends the program); the caller redraws.
void help_show(vnspool& s, help_topic topic);

}  // namespace spool
