// vncal --ics on a calendar written with the calendar library as VNCAL writes it, the output
// parsed back with libical's RFC 5545 parser: each event's times, summary, location, organizer
// and class, UIDs that two runs agree on, another user's private entry as busy, and the failures.
#include "calendar/vncal/ics_export.h"

#include <libical/ical.h>

#include <fstream>
#include <map>

#include "calendar/lib/cal_errors.h"
#include "calendar/vncal/ics_writer.h"
#include "meeting_keys.h"
#include "velna/testing/lan.h"

namespace vncal::testing {
namespace {

using velna::testing::lan;
using velna::testing::node_options;

// One VEVENT as read back: the value of each property, times with their TZID in front.
struct parsed_event {
    std::string uid, start, end, stamp, summary, klass, organizer, cn, categories;
    bool operator==(const parsed_event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const parsed_event& e) {
    return os << "{" << e.uid << " | " << e.start << " - " << e.end << " | " << e.summary << " | "
              << e.klass << " | " << e.organizer << " " << e.cn << " | " << e.categories << "}";
}

std::string time_text(icalproperty* p) {
    if (!p) return "";
    std::string text;
    if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
        text = std::string(icalparameter_get_tzid(tz)) + ":";
    const icaltimetype t = icalvalue_get_datetimedate(icalproperty_get_value(p));
    return text + icaltime_as_ical_string(t);
}

std::string text_of(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    return p ? icalproperty_get_value_as_string(p) : "";
}

// The calendar's events, after checking what a strict reader insists on: CRLF line ends, one
// VCALENDAR with VERSION and PRODID, no part libical could not parse, and in each event exactly
// one UID, DTSTAMP and DTSTART, DTSTAMP in UTC.
std::vector<parsed_event> parse(const std::string& ics, std::vector<std::string>* tzids = nullptr) {
    std::vector<parsed_event> events;
    for (std::size_t at = 0; at < ics.size();) {
        const std::size_t nl = ics.find('\n', at);
        EXPECT_NE(nl, std::string::npos) << "unterminated last line";
        if (nl == std::string::npos) break;
        EXPECT_TRUE(nl > at && ics[nl - 1] == '\r') << "line without CR: " << ics.substr(at, nl - at);
        at = nl + 1;
    }
    icalcomponent* root = icalparser_parse_string(ics.c_str());
    EXPECT_NE(root, nullptr) << ics;
    if (!root) return events;
    EXPECT_EQ(icalcomponent_isa(root), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_errors(root), 0) << ics;
    EXPECT_EQ(text_of(root, ICAL_VERSION_PROPERTY), "2.0");
    EXPECT_FALSE(text_of(root, ICAL_PRODID_PROPERTY).empty());
    for (icalcomponent* tz = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT); tz;
         tz = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT))
        if (tzids) tzids->push_back(text_of(tz, ICAL_TZID_PROPERTY));
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        for (auto kind : {ICAL_UID_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_DTSTART_PROPERTY})
            EXPECT_EQ(icalcomponent_count_properties(c, kind), 1) << icalproperty_kind_to_string(kind);
        parsed_event e;
        e.uid = text_of(c, ICAL_UID_PROPERTY);
        e.start = time_text(icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY));
        e.end = time_text(icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY));
        e.stamp = time_text(icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY));
        EXPECT_EQ(e.stamp.back(), 'Z') << e.stamp;
        e.summary = text_of(c, ICAL_SUMMARY_PROPERTY);
        e.klass = text_of(c, ICAL_CLASS_PROPERTY);
        e.categories = text_of(c, ICAL_CATEGORIES_PROPERTY);
        if (icalproperty* o = icalcomponent_get_first_property(c, ICAL_ORGANIZER_PROPERTY)) {
            e.organizer = icalproperty_get_organizer(o);
            if (icalparameter* cn = icalproperty_get_first_parameter(o, ICAL_CN_PARAMETER))
                e.cn = icalparameter_get_cn(cn);
        }
        events.push_back(e);
    }
    icalcomponent_free(root);
    return events;
}

// Everything in the tree with its bytes: an export leaves it as it was.
std::string snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string bytes;
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        files[e.path().string()] = bytes;
    }
    std::string out;
    for (const auto& [path, bytes] : files) out += path + "\n" + bytes + "\n";
    return out;
}

struct exported {
    int status = -1;
    std::string out, err;
};

struct IcsExportTest : VncalTest {
    platform::dos_services dos{config(), june_15_1988_10am};
    console::dos_files files{dos};
    std::ostringstream lib_out;
    cal::cal_files cf{files, lib_out};
    velna::testing::scratch_dir nowhere;
    ics_limits quick{std::chrono::milliseconds(50), std::chrono::milliseconds(1),
                     std::chrono::milliseconds(0)};

    // Lines of user's day written as VNCAL writes them: the file made when it has none, each
    // line through record_line with its text and the stamp of a given moment.
    void record(std::string_view user, std::string_view date, std::initializer_list<int> lines,
                std::string_view text, char kind, std::string_view by, std::string_view on,
                std::string_view at) {
        const std::string ref = "\\" + std::string(user);
        ASSERT_EQ(cal::schedule_open_or_create(cf, "C:\\calendar", cal::to_date8(date), ref, 2), 0);
        for (int n : lines)
            ASSERT_EQ(cal::record_line(cf, n, cal::fixed_text<cal::line_text_size>(text), "\\" + std::string(by),
                                       kind, cal::to_date8(on), cal::to_time4(at)),
                      0);
        ASSERT_EQ(cal::schedule_close(cf), 0);
    }

    // CLERK's calendar: a day line, a meeting of BOB's over three periods, an own line of the
    // same text after it, a private entry, a cleared line, two lines of one text written at two
    // moments, a day of 1989 under a master of fewer and other slots, and a day of 1987, a year
    // without a master file.
    void write_calendar() {
        record("CLERK", "19880615", {0}, "Conference", 'I', "CLERK", "19880610", "0915");
        record("CLERK", "19880615", {3, 4, 5}, "Budget review", 'M', "BOB", "19880614", "1600");
        record("CLERK", "19880615", {6}, "Budget review", 'I', "CLERK", "19880614", "1600");
        record("CLERK", "19880615", {8}, "*dentist", 'I', "CLERK", "19880601", "0800");
        record("CLERK", "19880615", {10}, "Lunch", 'I', "CLERK", "19880601", "0800");
        record("CLERK", "19880615", {10}, "", 'I', "CLERK", "19880602", "0800");
        record("CLERK", "19880615", {12}, "Calls", 'I', "CLERK", "19880601", "0800");
        record("CLERK", "19880615", {13}, "Calls", 'I', "CLERK", "19880601", "0801");
        record("CLERK", "19880616", {20}, "Trip to K\x94ln", 'I', "CLERK", "19880601", "0800");
        cal::master_record m89 = master88;
        m89.slot_times.fill(cal::no_time);
        const char* slots89[] = {"0700", "0800", "0900", "1000", "1100"};  // lines 0 to 4
        for (std::size_t i = 0; i < std::size(slots89); ++i) m89.slot_times[i] = cal::to_time4(slots89[i]);
        write_master(1989, m89);
        record("CLERK", "19890103", {1}, "Early", 'I', "CLERK", "19881230", "1200");
        record("CLERK", "19890103", {6}, "Past the last slot", 'I', "CLERK", "19881230", "1200");
        record("CLERK", "19871230", {1}, "Old year", 'I', "CLERK", "19871230", "1200");
    }

    exported run(std::vector<std::string> words, network::net_state& net) {
        ics_options opt;
        std::string error;
        EXPECT_TRUE(parse_ics_options(words, opt, error)) << error;
        std::ostringstream out, err;
        std::string cal_dir;
        platform::dos_services node{config(), june_15_1988_10am};
        exported r;
        r.status = export_ics(opt, node, net, out, err, cal_dir, quick);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    exported run_without_velna(std::vector<std::string> words) {
        auto none = state_at(nowhere.path("nobody.sock"));
        return run(std::move(words), none);
    }
};

const std::vector<parsed_event> clerk_own = {
    {"CLERK-19880615-DAY-19880610T0915-CLERK@vncal", "19880615", "19880616", "19880610T091500Z",
     "Conference", "", "", "", ""},
    {"CLERK-19880615-P02-19880614T1600-BOB@vncal", "19880615T090000", "19880615T103000",
     "19880614T160000Z", "Budget review", "", "urn:x-velna:user:BOB", "BOB", "MEETING"},
    {"CLERK-19880615-P05-19880614T1600-CLERK@vncal", "19880615T103000", "19880615T110000",
     "19880614T160000Z", "Budget review", "", "", "", ""},
    {"CLERK-19880615-P07-19880601T0800-CLERK@vncal", "19880615T113000", "19880615T120000",
     "19880601T080000Z", "*dentist", "PRIVATE", "", "", ""},
    {"CLERK-19880615-P11-19880601T0800-CLERK@vncal", "19880615T133000", "19880615T140000",
     "19880601T080000Z", "Calls", "", "", "", ""},
    {"CLERK-19880615-P12-19880601T0801-CLERK@vncal", "19880615T140000", "19880615T143000",
     "19880601T080100Z", "Calls", "", "", "", ""},
    {"CLERK-19880616-P19-19880601T0800-CLERK@vncal", "19880616T173000", "19880616T180000",
     "19880601T080000Z", "Trip to K\xc3\xb6ln", "", "", "", ""},
    {"CLERK-19890103-P00-19881230T1200-CLERK@vncal", "19890103T070000", "19890103T080000",
     "19881230T120000Z", "Early", "", "", "", ""},
};

TEST_F(IcsExportTest, OwnCalendarAsVelnaNamesTheUser) {
    write_calendar();
    lan net;
    node_options clerk;
    clerk.user = "clerk";
    net.start("WS1", clerk);
    auto ws1 = state_at(net.socket("WS1"));
    const std::string before = snapshot(tree.root());

    exported first = run({}, ws1);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(parse(first.out), clerk_own);
    EXPECT_EQ(first.err,
              "vncal: no master file C:\\calendar\\YEAR1987.MAS: the days of 1987 are left out\n");
    // Another run, on another node whose clock says another day: the same calendar, so a
    // calendar that imports it again updates its events instead of doubling them.
    platform::dos_services later{config(), [] { return june_15_1988_10am() + std::chrono::hours(50); }};
    ics_options opt;
    std::string cal_dir;
    std::ostringstream out, err;
    ASSERT_EQ(export_ics(opt, later, ws1, out, err, cal_dir, quick), 0);
    EXPECT_EQ(out.str(), first.out);
    EXPECT_EQ(snapshot(tree.root()), before) << "an export writes nothing";
}

// What another user gets is what the day view shows them: the private line busy, its text
// nowhere in the output, its stamp kept. Without VELNA nobody is known to be the owner.
TEST_F(IcsExportTest, AnotherUsersPrivateEntryIsBusy) {
    write_calendar();
    lan net;
    node_options bob;
    bob.user = "BOB";
    net.start("WS2", bob);
    auto ws2 = state_at(net.socket("WS2"));
    std::vector<parsed_event> seen_by_others = clerk_own;
    seen_by_others[3].summary = "busy";

    exported by_bob = run({"--user", "clerk"}, ws2);
    ASSERT_EQ(by_bob.status, 0) << by_bob.err;
    EXPECT_EQ(parse(by_bob.out), seen_by_others);
    EXPECT_EQ(by_bob.out.find("dentist"), std::string::npos);

    exported unknown = run_without_velna({"--user=CLERK"});
    ASSERT_EQ(unknown.status, 0) << unknown.err;
    EXPECT_EQ(unknown.out, by_bob.out);

    exported bob_own = run({}, ws2);
    ASSERT_EQ(bob_own.status, 0) << bob_own.err;
    EXPECT_TRUE(parse(bob_own.out).empty()) << "BOB has no days of his own";
}

TEST_F(IcsExportTest, RangeAndYearsLeftOut) {
    write_calendar();
    cal::master_record m90 = master88;
    std::swap(m90.slot_times[3], m90.slot_times[4]);
    write_master(1990, m90);
    record("CLERK", "19900102", {1}, "Slots out of order", 'I', "CLERK", "19891230", "1200");

    exported one_day = run_without_velna({"--user", "CLERK", "--from", "19880616", "--to=19880616"});
    ASSERT_EQ(one_day.status, 0) << one_day.err;
    EXPECT_EQ(parse(one_day.out), std::vector<parsed_event>{clerk_own[6]});
    EXPECT_EQ(one_day.err, "");

    exported late = run_without_velna({"--user", "CLERK", "--from", "19890101"});
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(parse(late.out), std::vector<parsed_event>{clerk_own[7]});
    EXPECT_EQ(late.err, "vncal: the slot times of C:\\calendar\\YEAR1990.MAS are not times in order: "
                        "the days of 1990 are left out\n");
}

// A meeting's text is the set-up screen's description and place: its subject is the SUMMARY and
// its place the LOCATION, each without the blanks that fill the fields, and escaped as text. A
// plain activity has no place; another user's private meeting shows neither.
TEST_F(IcsExportTest, MeetingSubjectAndPlaceApart) {
    record("CLERK", "19880615", {3, 4}, meeting_text("Plan, Q3; draft", "Room 2, East"), 'M', "BOB",
           "19880614", "1600");
    record("CLERK", "19880615", {6}, "Lunch in Room 2", 'I', "CLERK", "19880614", "1600");
    record("CLERK", "19880615", {8}, meeting_text("*Interview", "Room 9"), 'M', "BOB", "19880614",
           "1601");
    // Each event's summary and location as a reader gets them, unescaped, "|" between.
    auto summaries_and_locations = [](const std::string& ics) {
        std::vector<std::string> events;
        icalcomponent* root = icalparser_parse_string(ics.c_str());
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
            const char* location = icalcomponent_get_location(c);
            events.push_back(std::string(icalcomponent_get_summary(c)) + "|" +
                             (location ? location : ""));
        }
        icalcomponent_free(root);
        return events;
    };
    lan net;
    node_options clerk;
    clerk.user = "CLERK";
    net.start("WS1", clerk);
    auto ws1 = state_at(net.socket("WS1"));
    exported own = run({}, ws1);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(parse(own.out).size(), 3u);
    EXPECT_EQ(summaries_and_locations(own.out),
              (std::vector<std::string>{"Plan, Q3; draft|Room 2, East", "Lunch in Room 2|",
                                        "*Interview|Room 9"}));
    EXPECT_NE(own.out.find("\r\nSUMMARY:Plan\\, Q3\\; draft\r\n"), std::string::npos) << own.out;
    EXPECT_NE(own.out.find("\r\nLOCATION:Room 2\\, East\r\n"), std::string::npos) << own.out;

    exported other = run_without_velna({"--user", "CLERK"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(
        summaries_and_locations(other.out),
        (std::vector<std::string>{"Plan, Q3; draft|Room 2, East", "Lunch in Room 2|", "busy|"}));
    EXPECT_EQ(other.out.find("Room 9"), std::string::npos) << "a private meeting's place";
}

TEST_F(IcsExportTest, TimesInANamedZone) {
    if (!ics_zone_known("Europe/Berlin")) GTEST_SKIP() << "the host has no zone database (tzdata)";
    record("CLERK", "19880615", {3, 4}, "Budget review", 'M', "BOB", "19880614", "1600");
    record("CLERK", "19880615", {0}, "Conference", 'I', "CLERK", "19880101", "0915");
    exported r = run_without_velna({"--user", "CLERK", "--tz", "Europe/Berlin"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> tzids;
    const auto events = parse(r.out, &tzids);
    EXPECT_EQ(tzids, std::vector<std::string>{"Europe/Berlin"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].start, "19880615") << "a whole day has no zone";
    EXPECT_EQ(events[0].stamp, "19880101T081500Z") << "09:15 in Berlin's winter";
    EXPECT_EQ(events[1].start, "Europe/Berlin:19880615T090000");
    EXPECT_EQ(events[1].end, "Europe/Berlin:19880615T100000");
    EXPECT_EQ(events[1].stamp, "19880614T140000Z") << "16:00 in Berlin's summer";
    EXPECT_EQ(events[1].uid, "CLERK-19880615-P02-19880614T1600-BOB@vncal") << "the zone is not in the UID";

    exported utc = run_without_velna({"--user", "CLERK", "--tz", "UTC"});
    ASSERT_EQ(utc.status, 0) << utc.err;
    tzids.clear();
    const auto in_utc = parse(utc.out, &tzids);
    EXPECT_TRUE(tzids.empty());
    ASSERT_EQ(in_utc.size(), 2u);
    EXPECT_EQ(in_utc[1].start, "19880615T090000Z");
}

// Start-up failures in VNCAL's texts and statuses; a day or a year that another program holds
// ends the export. Nothing reaches the calendar's output, and no file changes.
TEST_F(IcsExportTest, FailuresSayWhatVncalSays) {
    write_calendar();
    tree.drive('Y');
    struct held {
        const char* path;
        int mode;
    };
    struct failure {
        std::vector<std::string> words;
        std::optional<held> hold;
        int status;
        std::string err;  // what standard error says, among other lines
    } cases[] = {
        {{}, {}, status_no_velna, "VELNA Software is Not Loaded\n"},
        {{"--user", "clerk", "y"}, {}, status_no_directory, "Could not locate directory: y:\\calendar\n"},
        {{"--user", "nobody"}, {}, status_no_user, "Could not locate directory: C:\\calendar\\nobody\n"},
        {{"--user", "../CLERK"}, {}, status_no_user, "Could not locate directory: C:\\calendar\\../CLERK\n"},
        {{"--user", "CLERK"}, held{"C:\\calendar\\CLERK\\19880616.ACT", 2}, cal::fatal_status,
         "Invalid device: File in use (calendar error 7)\n"
         "vncal: could not read C:\\calendar\\CLERK\\19880616.ACT, which another program holds open\n"},
        {{"--user", "CLERK"}, held{"C:\\calendar\\YEAR1988.MAS", 2}, status_no_master,
         "vncal: waiting for C:\\calendar\\YEAR1988.MAS, which another program holds open\n"
         "No master file, Use vncalmas to create \nvncal: could not read C:\\calendar\\YEAR1988.MAS\n"},
    };
    const std::string before = snapshot(tree.root());
    for (const auto& c : cases) {
        platform::dos_services other{config()};
        int handle = c.hold ? other.open(c.hold->path, c.hold->mode) : 0;
        ASSERT_GE(handle, 0);
        exported r = run_without_velna(c.words);
        if (handle > 0) other.close(handle);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.err;
    }
    tree.write_file("drive_C/calendar/YEAR1988.MAS", "short");
    exported short_master = run_without_velna({"--user", "CLERK"});
    EXPECT_EQ(short_master.status, status_no_master);
    EXPECT_EQ(short_master.out, "");
    write_master(1988, master88);
    EXPECT_EQ(snapshot(tree.root()), before);
}

// The real binary, read by a second strict reader (Debian's python3-icalendar): no terminal,
// the calendar on standard output, a usage error and an output that cannot be written.
constexpr const char* python_reader = R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
bad = [(c.name, c.errors) for c in cal.walk() if c.errors]
if bad:
    sys.exit('parse errors: %r' % bad)
for ev in cal.walk('VEVENT'):
    print('|'.join([str(ev['UID']), ev.decoded('DTSTART').isoformat(), ev.decoded('DTEND').isoformat(),
                    str(ev['SUMMARY']), str(ev.get('CLASS', '')), str(ev.get('ORGANIZER', ''))]))
)";

TEST_F(IcsExportTest, TheBinaryAnswersWithoutATerminal) {
    const std::string python = "/usr/bin/python3";
    if (velna::testing::run_program({python, "-c", "import icalendar"}).status != 0)
        GTEST_SKIP() << "Debian's python3-icalendar is not installed";
    if (!ics_zone_known("Europe/Berlin")) GTEST_SKIP() << "the host has no zone database (tzdata)";
    record("CLERK", "19880615", {0}, "Conference", 'I', "CLERK", "19880610", "0915");
    record("CLERK", "19880615", {3, 4, 5}, "Budget review", 'M', "BOB", "19880614", "1600");
    record("CLERK", "19880615", {8}, "*dentist", 'I', "CLERK", "19880601", "0800");
    const std::string vncal = velna::testing::bin_path("vncal");
    const velna::testing::env_changes env = {{"VN_DRIVE_C", tree.drive('C').string()},
                                             {"VN_CLOCK", tree.path("node.clock").string()},
                                             {"VELNA_SOCKET", nowhere.path("nobody.sock")},
                                             {"TERM", "dumb"}};

    auto r = velna::testing::run_program({vncal, "--ics", "--user", "CLERK", "--tz", "Europe/Berlin", "c"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    tree.write_file("clerk.ics", r.out);
    auto read = velna::testing::run_program({python, "-c", python_reader, tree.path("clerk.ics").string()});
    ASSERT_EQ(read.status, 0) << read.err << r.out;
    EXPECT_EQ(read.out,
              "CLERK-19880615-DAY-19880610T0915-CLERK@vncal|1988-06-15|1988-06-16|Conference||\n"
              "CLERK-19880615-P02-19880614T1600-BOB@vncal|1988-06-15T09:00:00+02:00|"
              "1988-06-15T10:30:00+02:00|Budget review||urn:x-velna:user:BOB\n"
              "CLERK-19880615-P07-19880601T0800-CLERK@vncal|1988-06-15T11:30:00+02:00|"
              "1988-06-15T12:00:00+02:00|busy|PRIVATE|\n");

    auto bad = velna::testing::run_program({vncal, "--ics", "--from", "1988"}, env);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("usage: vncal [d]\n       vncal --ics [--user NAME]"), std::string::npos) << bad.err;

    auto full = velna::testing::run_program({"/bin/sh", "-c", vncal + " --ics --user CLERK >/dev/full"}, env);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("could not be written"), std::string::npos) << full.err;
}

TEST(IcsOptions, WordsAfterIcs) {
    struct good {
        std::vector<std::string> words;
        std::string user, from, to, drive;
    } goods[] = {
        {{}, "", "00000101", "29991231", ""},
        {{"--user", "bob", "x"}, "bob", "00000101", "29991231", "x"},
        {{"--from=19880101", "--to", "19880101", "cdrive"}, "", "19880101", "19880101", "cdrive"},
        {{"-x"}, "", "00000101", "29991231", "-x"},  // only "--" starts an option, as for vncal d
    };
    for (const auto& g : goods) {
        ics_options opt;
        std::string error;
        ASSERT_TRUE(parse_ics_options(g.words, opt, error)) << error;
        EXPECT_EQ(opt.user.value_or(""), g.user);
        EXPECT_EQ(cal::as_string(opt.from), g.from);
        EXPECT_EQ(cal::as_string(opt.to), g.to);
        EXPECT_EQ(opt.drive, g.drive);
    }
    const std::vector<std::string> bads[] = {
        {"--user"},          {"--user", "a", "--user", "b"}, {"--from", "1988011"},
        {"--from", "19880230"}, {"--to", "1988-01-01"},      {"--from", "19880102", "--to", "19880101"},
        {"--tz", "Nowhere/Zone"}, {"--tz", "../../etc/passwd"}, {"--tz=/etc/localtime"},
        {"--to", "30000101"}, {"--ics"},                   {"--list"},                      {"c", "d"},
    };
    for (const auto& words : bads) {
        ics_options opt;
        std::string error;
        EXPECT_FALSE(parse_ics_options(words, opt, error)) << words[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace vncal::testing
