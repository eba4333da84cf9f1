#include "spool/spool_report.h"

#include <optional>

#include "console/console.h"
#include "platform/screen/video.h"
#include "spool/program.h"
#include "spool/spool_file_line.h"

namespace spool {

namespace {

// Standard output is the host's: its line end is LF. What goes to a printer keeps CR LF.
constexpr const char* line_end = "\n";

// The report is written before any screen exists; the console is only asked for the date.
class no_display final : public platform::display_backend {
public:
    void beep() override {}
    std::optional<std::uint16_t> wait_key(const platform::video&, int) override { return std::nullopt; }
    bool key_ready(const platform::video&) override { return false; }
};

std::string long_date(platform::dos_clock& clock) {
    platform::video screen;
    no_display display;
    console::console con(screen, display, clock);
    return con.date_text(0);
}

}  // namespace

std::string spool_report(vnspool& s, int lpt, const std::vector<spool_file_entry>& files) {
    std::string user(s.user_id.begin(), s.user_id.end());
    std::string report = "***Spooled Files for " + user + " at NODE " + s.devices.by_lpt[lpt].node_name +
                         "  " + long_date(s.clock) + " ***" + line_end;
    report += std::string("FILE         CREATED  PRINTED RETENTION (USER)") + line_end + line_end;
    if (files.empty()) report += std::string("*** NO SPOOLED FILE ***") + line_end;
    for (const auto& f : files) report += spool_file_line(f, false) + line_end;
    return report;
}

}  // namespace spool
