// The full-screen programs the terminal tests put through their paces, each with a drive tree
// of its own, what shows that it is up and the key that ends it.
#pragma once
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/testing/temp_tree.h"
#include "tests/e2e/tmux_pane.h"

namespace vn_e2e {

struct program_under_test {
    std::string name;
    std::vector<std::string> args;  // after the program
    std::string up_text;            // on its first screen
    std::string quit_key;           // tmux key name
    std::string quit_bytes;         // the same key as terminal bytes
    // Keys (tmux names) and texts (after "text:") that leave it holding a file open for
    // writing, the text that then shows, and that file's DOS path.
    std::vector<std::string> open_a_file;
    std::string file_open_text;
    std::string held_file;
};

inline void PrintTo(const program_under_test& p, std::ostream* os) { *os << p.name; }

inline const std::vector<program_under_test>& full_screen_programs() {
    static const std::vector<program_under_test> all = {
        {"vnsecu", {}, "VELNA Security Maintenance Program", "F4", "\x1bOS",
         {"F1", "text:c:\\sec.dat", "Enter", "text:pw", "Enter"}, "F9 = Define Password Entries", "C:\\SEC.DAT"},
        {"vncalmas", {"C"}, "F1:Update  F4:Quit", "F4", "\x1bOS", {"F1"}, "F1:Display", "C:\\CALENDAR\\YEAR*.MAS"},
    };
    return all;
}

// A drive C: with the calendar directory VNCALMAS works on.
struct program_tree {
    platform::testing::temp_tree tree;
    platform::dos_config config = tree.config();
    program_tree() { tree.write_file("drive_C/calendar/.keep", ""); }
    tmux_pane::environment environment() const {
        return {{"TERM", "screen"}, {"VN_DRIVE_C", config.drives.at('C')}, {"VN_CLOCK", config.clock}};
    }
};

// User and system CPU time of a process so far, in clock ticks.
inline long cpu_ticks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::string field;
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // After the name: state is field 0, utime 11 and stime 12.
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

}  // namespace vn_e2e
