// Any bytes as a year's master, a day's schedule file and the day's date (19880615 when the
// bytes end before it), exported as the --ics export does: the
// calendar reads back through libical without a fault, with one event per entry, each ending
// after it starts.
#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/ics_events.h"
#include "calendar/vncal/ics_options.h"
#include "calendar/vncal/ics_writer.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t day_size = cal::schedule_record_size * cal::schedule_record_count;
    if (size < 1) return 0;
    std::array<std::uint8_t, cal::master_record_size + day_size + 8> bytes{};
    std::copy_n(data + 1, std::min(bytes.size(), size - 1), bytes.begin());
    cal::master_bytes mb{};
    std::copy_n(bytes.begin(), mb.size(), mb.begin());
    const cal::master_record master = cal::decode_master(mb);
    if (!vncal::slots_are_times(master)) return 0;  // such a year is left out
    vncal::day_records records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        cal::schedule_bytes sb{};
        std::copy_n(bytes.begin() + static_cast<long>(mb.size() + i * sb.size()), sb.size(), sb.begin());
        records[i] = cal::decode_schedule(sb);
    }
    cal::date8 date = cal::to_date8("19880615");
    if (size - 1 >= bytes.size()) std::copy_n(bytes.end() - 8, 8, date.begin());
    if (!cal::is_date(date) || cal::to_date8(vncal::ics_last_day) < date) return 0;  // never a day exported
    const bool own = data[0] & 1;
    const auto events = vncal::day_events("CLERK", date, master, records, own);
    const std::string ics = vncal::ics_calendar_text(events, "CLERK", (data[0] & 2) ? "UTC" : "");

    icalcomponent* root = icalparser_parse_string(ics.c_str());
    FUZZ_CHECK(root != nullptr);
    if (icalcomponent_count_errors(root) != 0) {
        char* seen = icalcomponent_as_ical_string_r(root);
        std::fprintf(stderr, "written:\n%s\nread back:\n%s\n", ics.c_str(), seen);
        std::free(seen);
    }
    FUZZ_CHECK(icalcomponent_count_errors(root) == 0);
    FUZZ_CHECK(icalcomponent_count_components(root, ICAL_VEVENT_COMPONENT) == static_cast<int>(events.size()));
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        FUZZ_CHECK(icaltime_compare(icalcomponent_get_dtstart(c), icalcomponent_get_dtend(c)) < 0);
    icalcomponent_free(root);
    return 0;
}
