// A VNCAL run on a temporary drive: users ALICE, BOB, CAROL and CLERK, the default master of
// the clock's year, the printer a file, the clock at Wednesday 15 June 1988 10:00 or, for the
// tests run at each of calendar_clocks, at a Wednesday of today's years. Keys are queued before
// the run; an action queued among them runs when the program waits for the key after it, so a
// test can play another node while a screen is up.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <variant>

#include "calendar/lib/cal_records.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/program.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "platform/screen/display.h"

namespace vncal::testing {

namespace key = console::key;
using namespace std::chrono_literals;

inline std::chrono::system_clock::time_point june_15_1988_10am() {
    return std::chrono::system_clock::from_time_t(582372000);
}

// A clock a whole number of weeks after the 1988 one, so that every date a test names keeps its
// weekday: 1988's January and February fall on 2027's as they are, its later days one day on.
struct calendar_clock {
    const char* name;
    std::int32_t days_on;  // after Wednesday 15 June 1988
};
inline constexpr calendar_clock calendar_clocks[] = {
    {"At1988", 0}, {"At2027", 14245},  // Wednesday 16 June 2027
};
inline std::string clock_name(const ::testing::TestParamInfo<calendar_clock>& info) {
    return info.param.name;
}
inline void PrintTo(const calendar_clock& c, std::ostream* os) {
    *os << c.name;
}

// A date named as on the 1988 clock, on a clock days_on later: the same weekday, as many days on.
inline std::string date_on(std::int32_t days_on, std::string_view date_1988) {
    return cal::as_string(cal::date_add_days(days_on, cal::to_date8(date_1988)));
}
// VNCAL's texts for it: 06/15/88 and Wednesday June 15, 1988.
inline std::string shown_on(std::int32_t days_on, std::string_view date_1988) {
    return cal::show_date(cal::to_date8(date_on(days_on, date_1988)), console::console_config{});
}
inline std::string long_date_on(std::int32_t days_on, std::string_view date_1988) {
    return cal::show_date_long(cal::to_date8(date_on(days_on, date_1988)),
                               console::console_config{});
}

struct scripted_display : platform::display_backend {
    std::deque<std::variant<std::uint16_t, std::function<void()>>> steps;
    int beeps = 0;
    void beep() override { ++beeps; }
    std::optional<std::uint16_t> wait_key(const platform::video&, int) override {
        for (;;) {
            if (steps.empty()) throw platform::input_closed("scripted display: no keys left");
            auto step = std::move(steps.front());
            steps.pop_front();
            if (auto* k = std::get_if<std::uint16_t>(&step)) return *k;
            std::get<std::function<void()>>(step)();
        }
    }
    bool key_ready(const platform::video&) override {
        return !steps.empty() && std::holds_alternative<std::uint16_t>(steps.front());
    }
};

// A hold on the VELNA of the node whose daemon listens at socket (or of none).
inline network::net_state state_at(const std::string& socket) {
    return network::net_state{platform::velna_link(socket), network::unbound_vector};
}

// One node running VNCAL as one user.
struct node {
    node(platform::dos_config config, std::string user,
         std::chrono::system_clock::time_point started = june_15_1988_10am())
        : start(started),
          display(new scripted_display),
          machine(std::unique_ptr<platform::display_backend>(display),
                  std::make_unique<platform::dos_services>(
                      std::move(config), [this] { return this->start + advance; }),
                  3, console::console_config{}),
          me(std::move(user)) {}

    std::chrono::system_clock::time_point start;
    std::chrono::seconds advance{0};  // how far this node's clock has moved on
    scripted_display* display;
    console::session machine;
    std::string me;
    std::ostringstream out;
    std::unique_ptr<program> p;
    bool keys_ran_out = false;

    void press(std::initializer_list<std::uint16_t> keys) {
        for (auto k : keys) display->steps.emplace_back(k);
    }
    void type(std::string_view text) {
        for (char c : text) display->steps.emplace_back(console::testing::key_for_char(c));
    }
    void then(std::function<void()> action) { display->steps.emplace_back(std::move(action)); }

    // The status, or -1 when the keys ran out (the program then stays as it was, files held).
    int run(const cal::master_record& master) {
        start_info info{"C:\\calendar", "\\" + me, master};
        p = std::make_unique<program>(machine, info, out);
        try {
            return run_program(*p);
        } catch (const platform::input_closed&) {
            keys_ran_out = true;
            return -1;
        }
    }

    std::string row(int r) const {
        std::string text(80, ' ');
        for (int c = 0; c < 80; ++c) text[static_cast<std::size_t>(c)] = static_cast<char>(machine.screen.at(r, c).ch);
        return text;
    }
    std::string row_trimmed(int r) const {
        std::string text = row(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::string screen_text() const {
        std::string text;
        for (int r = 0; r < 25; ++r) text += row_trimmed(r) + "\n";
        return text;
    }
    std::string field(const cal::field_desc& f) const {
        return row(f.row).substr(static_cast<std::size_t>(f.col), static_cast<std::size_t>(f.width));
    }
};

struct VncalTest : ::testing::Test {
    const std::int32_t days_on;  // of the clock after the 1988 one
    platform::testing::temp_tree tree;
    cal::master_record master88{};  // the default master, of the clock's year
    day_view_fields day;  // the layouts, for finding fields
    print_fields print;

    explicit VncalTest(std::int32_t days_on_1988 = 0) : days_on(days_on_1988) {
        for (const char* user : {"ALICE", "BOB", "CAROL", "CLERK"})
            std::filesystem::create_directories(tree.drive('C') / "calendar" / user);
        cal::set_master_defaults(master88);
        write_master(year(1988), master88);
    }

    std::chrono::system_clock::time_point clock_start() const {
        return june_15_1988_10am() + days_on * 24h;
    }
    // Dates named as on the 1988 clock, on this test's clock.
    std::string on(std::string_view date_1988) const { return date_on(days_on, date_1988); }
    // The year of 1988's year_1988 on this clock (its 31 December excepted).
    int year(int year_1988) const {
        return cal::year_of(cal::to_date8(on(std::to_string(year_1988) + "0601")));
    }
    std::string shown(std::string_view date_1988) const { return shown_on(days_on, date_1988); }
    std::string long_date(std::string_view date_1988) const {
        return long_date_on(days_on, date_1988);
    }
    std::string month_day(std::string_view date_1988) const {
        return shown(date_1988).substr(0, 5);
    }
    std::string no_master_for(int year_1988) const {
        return "No master file, Use vncalmas to create YEAR" + std::to_string(year(year_1988)) +
               ".MAS";
    }

    platform::dos_config config() {
        auto c = tree.config();
        c.printers[1] = "file:" + tree.path("lpt1.out").string();
        return c;
    }
    std::unique_ptr<node> make_node(std::string user = "CLERK") {
        return std::make_unique<node>(config(), std::move(user), clock_start());
    }

    void write_master(int year, const cal::master_record& rec) {
        auto b = cal::encode_master(rec);
        tree.write_file("drive_C/calendar/YEAR" + std::to_string(year) + ".MAS",
                        std::string(b.begin(), b.end()));
    }
    static std::string day_file(std::string_view user, std::string_view date) {
        return "drive_C/calendar/" + std::string(user) + "/" + std::string(date) + ".ACT";
    }
    bool has_day(std::string_view user, std::string_view date) const {
        return tree.exists(day_file(user, date));
    }
    std::string day_bytes(std::string_view user, std::string_view date) const {
        return tree.read_file(day_file(user, date));
    }
    cal::schedule_record record(std::string_view user, std::string_view date, int n) const {
        std::string bytes = day_bytes(user, date);
        cal::schedule_bytes b{};
        EXPECT_GE(bytes.size(), 74u * (n + 1));
        std::copy_n(bytes.begin() + 74 * n, 74, b.begin());
        return cal::decode_schedule(b);
    }
    // Writes a day: every record blank except those given.
    void write_day(std::string_view user, std::string_view date,
                   std::initializer_list<std::pair<int, cal::schedule_record>> lines) {
        std::string bytes;
        std::array<cal::schedule_record, 21> recs{};
        for (const auto& [n, rec] : lines) recs[static_cast<std::size_t>(n)] = rec;
        for (const auto& rec : recs) {
            auto b = cal::encode_schedule(rec);
            bytes.append(b.begin(), b.end());
        }
        tree.write_file(day_file(user, date), bytes);
    }
    // The stamp date as on the 1988 clock.
    cal::schedule_record line(std::string_view text, char kind = 'I', std::string_view by = "",
                              std::string_view date = "19880610",
                              std::string_view time = "0915") const {
        cal::schedule_record rec;
        rec.line_state = 'U';
        rec.line_kind = kind;
        rec.stamp_time = cal::to_time4(time);
        rec.stamp_date = cal::to_date8(on(date));
        rec.stamp_user = cal::fixed_text<8>(by);
        rec.line_text = cal::fixed_text<cal::line_text_size>(text);
        return rec;
    }
    std::string printed() const {
        return tree.exists("lpt1.out") ? tree.read_file("lpt1.out") : std::string();
    }
};

// The same tests at each of calendar_clocks.
struct VncalAt : ::testing::WithParamInterface<calendar_clock>, VncalTest {
    VncalAt() : VncalTest(GetParam().days_on) {}
};

}  // namespace vncal::testing
