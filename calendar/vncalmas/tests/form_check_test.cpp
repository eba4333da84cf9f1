#include "vncalmas_fixture.h"

namespace vncalmas::testing {
namespace {

// Every test here runs at each of year_clocks.
struct FormCheck : VncalmasAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, FormCheck, ::testing::ValuesIn(year_clocks), clock_name);

struct refusal_case {
    const char* name;
    std::function<void(VncalmasTest&)> edit;
    const char* message;
    std::function<const cal::field_desc&(const cal::master_form_fields&)> cursor_on;
};

TEST_P(FormCheck, FormCheckMessagesAndTheFieldTheyPointAt) {
    using F = const cal::master_form_fields&;
    const refusal_case cases[] = {
        {"workday flag", [](VncalmasTest& t) { t.set_field(t.form.workdays[3], "Q"); },
         "Must be blank or X", [](F f) -> const cal::field_desc& { return f.workdays[3]; }},
        {"start missing", [](VncalmasTest& t) { t.set_field(t.form.hours_start, ""); },
         "missing start time", [](F f) -> const cal::field_desc& { return f.hours_start; }},
        {"start invalid", [](VncalmasTest& t) { t.set_field(t.form.hours_start, "25"); },
         "invalid start time", [](F f) -> const cal::field_desc& { return f.hours_start; }},
        {"stop missing", [](VncalmasTest& t) { t.set_field(t.form.hours_end, ""); },
         "missing stop time", [](F f) -> const cal::field_desc& { return f.hours_end; }},
        {"stop invalid", [](VncalmasTest& t) { t.set_field(t.form.hours_end, "4:30 X"); },
         "invalid stop time", [](F f) -> const cal::field_desc& { return f.hours_end; }},
        {"skipped slot", [](VncalmasTest& t) { t.set_field(t.form.slots[1], ""); },
         "skipped time slot", [](F f) -> const cal::field_desc& { return f.slots[1]; }},
        {"slot out of sequence", [](VncalmasTest& t) { t.set_field(t.form.slots[1], "9:00"); },
         "out of sequence", [](F f) -> const cal::field_desc& { return f.slots[2]; }},
        {"slot invalid", [](VncalmasTest& t) { t.set_field(t.form.slots[4], "9:61"); },
         "invalid time", [](F f) -> const cal::field_desc& { return f.slots[4]; }},
        {"holiday 2/30", [](VncalmasTest& t) { t.set_field(t.form.holidays[5], "2/30"); },
         "invalid date", [](F f) -> const cal::field_desc& { return f.holidays[5]; }},
        {"retention missing", [](VncalmasTest& t) { t.set_field(t.form.retention, ""); },
         "missing retention period", [](F f) -> const cal::field_desc& { return f.retention; }},
        {"retention invalid", [](VncalmasTest& t) { t.set_field(t.form.retention, "1x"); },
         "invalid number", [](F f) -> const cal::field_desc& { return f.retention; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(tree.path("drive_C/calendar/" + master_name()));
        press({key::f1});
        c.edit(*this);
        press({key::esc});
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(row(22), c.message);
        EXPECT_EQ(s->attr(22, 0), 0x9F);  // blinking
        const auto& at = c.cursor_on(form);
        EXPECT_EQ(cursor_row(), at.row);
        EXPECT_EQ(cursor_col(), at.col);
        cal::master_record defaults;
        cal::set_master_defaults(defaults);
        EXPECT_EQ(master(year), defaults);  // nothing written
    }
}

cal::master_record defaults() {
    cal::master_record rec;
    cal::set_master_defaults(rec);
    return rec;
}

TEST_P(FormCheck, RecordingOnF6TakesTheShownYearAndFoldsFlags) {
    press({key::f1});
    set_field(form.holidays[0], "12/25");
    set_field(form.holidays[1], "1/2");
    set_field(form.workdays[6], "x");
    press({key::f6});
    type("q");  // not an answer
    type("y");
    EXPECT_EQ(run(), 0);
    cal::master_record expect = defaults();
    expect.holidays[0] = cal::to_date8(day("1225"));
    expect.holidays[1] = cal::to_date8(day("0102"));
    expect.workdays[6] = 'X';
    EXPECT_EQ(master(year), expect);
}

// A stored holiday is shown in its 5 cells and read back unchanged in every date order, and a
// typed one takes the shown year.
TEST_P(FormCheck, HolidaysRoundTripInEveryDateOrder) {
    const struct {
        char order, separator;
        const char* shown;
        const char* typed;
    } cases[] = {{'a', '/', "12/25", "7/4"}, {'e', '.', "25.12", "4.7"}, {'s', '-', "12-25", "7-4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        s = std::make_unique<console::testing::headless_session>(
            tree.config(), 3, console::console_config{'a', c.order, c.separator}, now());
        cal::master_record rec = defaults();
        rec.holidays[0] = cal::to_date8(day("1225"));
        write_master(year, rec);
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(field(form.holidays[0]), c.shown);
        press({key::f1});
        set_field(form.holidays[1], c.typed);
        press({key::f6});
        type("y");
        EXPECT_EQ(run(), 0);
        rec.holidays[1] = cal::to_date8(day("0704"));
        EXPECT_EQ(master(year), rec);
    }
}

TEST_P(FormCheck, F6AnsweredNoLeavesWithoutWriting) {
    press({key::f1});
    set_field(form.retention, "99");
    press({key::f6});
    type("n");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(master(year), defaults());
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
}

TEST_P(FormCheck, PgDnAnsweredNoStaysWithDataNotRecorded) {
    press({key::f1});
    set_field(form.retention, "99");
    press({key::pgdn});
    type("N");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year) + " Calendar Master update");
    EXPECT_EQ(row(22), "Data not recorded");
    EXPECT_EQ(cursor_row(), form.holidays[0].row);
    EXPECT_EQ(cursor_col(), form.holidays[0].col);
    EXPECT_EQ(master(year), defaults());
    EXPECT_FALSE(tree.exists("drive_C/calendar/" + master_name(1)));
    // The next key takes the message away; F4 leaves without a question.
    press({key::f4});
    EXPECT_EQ(run(), 0);
}

TEST_P(FormCheck, EscChecksWithoutRecording) {
    press({key::f1});
    set_field(form.retention, "99");
    press({key::esc, key::right});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(master(year), defaults());
    EXPECT_EQ(field(form.retention), "99 ");
}

TEST_P(FormCheck, F1WithoutChangesRecordsNothingAndAsksNothing) {
    press({key::f1, key::f1, key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(master(year), defaults());
}

TEST_P(FormCheck, F1RecordsAndSwitchesToDisplay) {
    press({key::f1});
    set_field(form.retention, "0");
    press({key::f1});
    type("y");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year) + " Calendar Master display");
    EXPECT_EQ(master(year).retention_days, 0);
    EXPECT_EQ(field(form.retention), "0  ");  // as typed; shown again it is right-aligned
    press({key::pgdn, key::pgup});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(field(form.retention), "  0");
}

TEST_P(FormCheck, BlankSlotsStayBlankWhenShownAgain) {
    press({key::f1});
    for (std::size_t slot = 12; slot < cal::slot_count; ++slot) {
        go_to(form.slots[slot]);
        press({key::f10});
    }
    press({key::pgdn});
    type("y");
    press({key::pgup});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(0), std::to_string(year) + " Calendar Master update");
    for (std::size_t slot = 12; slot < cal::slot_count; ++slot)
        EXPECT_EQ(field(form.slots[slot]), "        ") << slot;
    cal::master_record expect = defaults();
    for (std::size_t slot = 12; slot < cal::slot_count; ++slot) expect.slot_times[slot] = cal::no_time;
    EXPECT_EQ(master(year), expect);
    EXPECT_EQ(master(year + 1), expect);  // made from the recorded year
    // Unchanged, F1 passes to display mode with no question.
    press({key::f1, key::f1, key::f4});
    EXPECT_EQ(run(), 0);
}

TEST_P(FormCheck, RetentionShownInThreeCells) {
    cal::master_record rec = defaults();
    rec.retention_days = -5;
    write_master(year, rec);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(field(form.retention), " -5");
    rec.retention_days = 1000;
    write_master(year, rec);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(field(form.retention), "***");
    // A changed form must then get a number that fits: nothing is silently cut.
    press({key::f1});
    set_field(form.workdays[0], "X");
    press({key::esc});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22), "invalid number");
    EXPECT_EQ(master(year).retention_days, 1000);
}

}  // namespace
}  // namespace vncalmas::testing
