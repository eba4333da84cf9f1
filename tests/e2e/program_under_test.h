// The full-screen programs the terminal tests put through their paces, each with a drive tree
// of its own, what shows that it is up and the key that ends it.
#pragma once
#include <ctime>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/lib/cal_records.h"
#include "platform/dos/testing/temp_tree.h"
#include "tests/e2e/tmux_pane.h"
#include "velna/testing/lan.h"

namespace vn_e2e {

struct program_under_test {
    std::string name;
    std::vector<std::string> args;  // after the program
    std::string up_text;            // on its first screen
    std::string quit_key;           // tmux key name
    std::string quit_bytes;         // the same key as terminal bytes
    // Keys (tmux names) and texts (after "text:") that leave it holding a file open for
    // writing, the text that then shows, and that file's DOS path; none for a program that
    // holds no file open at rest.
    std::vector<std::string> open_a_file;
    std::string file_open_text;
    std::string held_file;
    bool needs_velna = false;  // a velnad of its own, at VELNA_SOCKET
    // The node's clock: Wednesday 15 June 1988 10:00, or for the programs that show and store
    // dates also Wednesday 16 June 2027 10:00.
    std::time_t clock_at = 582372000;
    std::string today = "19880615";
};

// The program's name, with the clock's year when it is not 1988.
inline std::string label(const program_under_test& p) {
    return p.today.starts_with("1988") ? p.name : p.name + "_at_" + p.today.substr(0, 4);
}
inline void PrintTo(const program_under_test& p, std::ostream* os) {
    *os << label(p);
}

inline const std::vector<program_under_test>& full_screen_programs() {
    static const std::vector<program_under_test> all = {
        {"vnsecu", {}, "VELNA Security Maintenance Program", "F4", "\x1bOS",
         {"F1", "text:c:\\sec.dat", "Enter", "text:pw", "Enter"}, "F9 = Define Password Entries", "C:\\SEC.DAT"},
        {"vncalmas", {"C"}, "F1:Update  F4:Quit", "F4", "\x1bOS", {"F1"}, "F1:Display", "C:\\CALENDAR\\YEAR*.MAS"},
        // Its own day on show is held open for update.
        {"vncal", {}, "VELNA COMMUNICATIONS CALENDAR UTILITY", "F4", "\x1bOS",
         {"F3"}, "CLERK    Schedule display", "C:\\CALENDAR\\CLERK\\19880615.ACT", true},
        // An item being written is held open.
        {"vnnews", {"c"}, "F1:Edit News", "F4", "\x1bOS",
         {"F1", "text:12/31/79", "Enter"}, "Page 01", "C:\\MAIL\\#????", true},
        {"vnspool", {}, "Please Enter Selection", "F4", "\x1bOS", {}, "", "", true},
    };
    return all;
}

// Each of them at 1988's clock, and those that show or store dates at 2027's as well.
inline const std::vector<program_under_test>& programs_at_each_clock() {
    static const std::vector<program_under_test> all = [] {
        std::vector<program_under_test> both = full_screen_programs();
        for (auto p : full_screen_programs()) {
            if (p.name == "vnsecu") continue;
            p.clock_at = 1813140000;
            p.today = "20270616";
            if (p.name == "vncal") p.held_file = "C:\\CALENDAR\\CLERK\\20270616.ACT";
            both.push_back(p);
        }
        return both;
    }();
    return all;
}

// A drive C: with what the program works on: the calendar directory (with user CLERK's folder,
// the clock's year's master and his day), C:\MAIL; the program's clock; a velnad of user CLERK
// for a program that needs one.
struct program_tree {
    platform::testing::temp_tree tree;
    platform::dos_config config = tree.config();
    std::optional<velna::testing::lan> net;

    explicit program_tree(const program_under_test& p) {
        tree.write_file("drive_C/MAIL/.keep", "");
        tree.write_file("drive_C/calendar/CLERK/.keep", "");
        std::ofstream(config.clock) << (p.clock_at - std::time(nullptr)) << '\n';
        if (p.name == "vncal") {
            cal::master_record master;
            cal::set_master_defaults(master);
            auto m = cal::encode_master(master);
            tree.write_file("drive_C/calendar/YEAR" + p.today.substr(0, 4) + ".MAS",
                            std::string(m.begin(), m.end()));
            std::string day;
            for (int i = 0; i < cal::schedule_record_count; ++i) {
                auto b = cal::encode_schedule(cal::schedule_record{});
                day.append(b.begin(), b.end());
            }
            tree.write_file("drive_C/calendar/CLERK/" + p.today + ".ACT", day);
        }
        if (p.needs_velna) {
            velna::testing::node_options clerk;
            clerk.user = "CLERK";
            net.emplace();
            net->start("WS1", clerk);
        }
    }
    tmux_pane::environment environment() const {
        tmux_pane::environment e = {{"TERM", "screen"},
                                    {"TZ", "UTC"},
                                    {"VN_DRIVE_C", config.drives.at('C')},
                                    {"VN_CLOCK", config.clock},
                                    {"VN_LPT1", "file:" + tree.path("lpt1.out").string()}};
        if (net) e.emplace_back("VELNA_SOCKET", net->socket("WS1"));
        return e;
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
