/*
 * Turns a master record into the form's text and handles the two kinds of value whose cells are
 * narrow: the retention period and the holidays. draw_form fills the form from form_record and
 * leaves the cursor on the first holiday; draw_mode then sets the words that depend on
 * update_mode. holiday_with_year undoes holiday_text by putting back the year that the cells leave
 * out.
 */
#include "calendar/vncalmas/master_form.h"

#include "calendar/lib/date_show.h"

namespace vncalmas {

std::string retention_text(std::int16_t days) {
    // A value the field cannot show whole would come back changed on the next recording; the
    // stars make the form check ask for a new one instead.
    if (days < -99 || days > 999) return "***";
    // From -99 to 999 the text has at most three characters, so the subtraction below cannot wrap:
    // 60 gives " 60" and -5 gives " -5".
    std::string digits = std::to_string(days);
    return std::string(3 - digits.size(), ' ') + digits;
}

// In year-first order the short date starts with the year, so its first 5 characters would
// hold no day: there the month and day are the last 5, and the year goes in front when read.
std::string holiday_text(const cal::date8& day, const console::console_config& config) {
    const std::string shown = cal::show_date(day, config);
    // For 25 December 1988, "88-12-25" gives "12-25" from position 3, and "12/25/88" gives "12/25"
    // from the start.
    return config.date_order_us == 's' ? shown.substr(3, 5) : shown.substr(0, 5);
}

std::string holiday_with_year(std::string_view typed, const cal::date8& year_from,
                              const console::console_config& config) {
    // A date8 starts with its four year digits. With 1988 shown, "7/4" becomes "7/4/1988", and
    // "7-4" in year-first order becomes "1988-7-4".
    const std::string_view year(year_from.data(), 4);
    std::string text;
    if (config.date_order_us == 's') {
        text += year;
        text += config.date_separator;
        text += typed;
    } else {
        text += typed;
        text += config.date_separator;
        text += year;
    }
    return text;
}

void draw_form(program& p) {
    auto& f = p.fields;
    auto& ed = p.ed;
    const auto& rec = p.form_record;
    const auto& config = p.con.config;
    cal::screen_reset(ed, f.message_line);
    cal::put_field(ed, f.year, std::string_view(p.form_date.data(), 4));
    cal::put_field(ed, f.title, "Calendar Master");
    cal::put_field(ed, f.weekday_heading, "Sun Mon Tue Wed Thu Fri Sat");
    cal::put_field(ed, f.hours_heading, "Working Hours");
    cal::put_field(ed, f.workdays_label, "Workdays");
    for (std::size_t d = 0; d < 7; ++d) cal::put_field(ed, f.workdays[d], std::string(1, rec.workdays[d]));
    cal::put_field(ed, f.hours_start, cal::show_time(rec.hours_start, config));
    cal::put_field(ed, f.hours_to, "to");
    cal::put_field(ed, f.hours_end, cal::show_time(rec.hours_end, config));
    cal::put_field(ed, f.slots_label, "Schedule Slots");
    for (std::size_t s = 0; s < cal::slot_count; ++s) {
        const auto& slot = rec.slot_times[s];
        // An unset slot is drawn as empty text, which form_check reads back as no_time; the
        // holidays below do the same with no_date. Unset entries therefore survive being shown and
        // recorded.
        cal::put_field(ed, f.slots[s], slot == cal::no_time ? "" : cal::show_time(slot, config));
    }
    std::string holidays_label = "Holidays (mm";
    holidays_label += config.date_separator;
    holidays_label += "dd)";
    cal::put_field(ed, f.holidays_label, holidays_label);
    for (std::size_t h = 0; h < cal::holiday_count; ++h) {
        const auto& day = rec.holidays[h];
        cal::put_field(ed, f.holidays[h],
                       day == cal::no_date ? "" : holiday_text(day, config));
    }
    cal::put_field(ed, f.retention_label, "How long are past schedules to be kept (days) ?");
    cal::put_field(ed, f.retention, retention_text(rec.retention_days));
    cal::put_field(ed, f.legend, "F1:Update  F4:Quit  F6:Return  PgUp:previous year  PgDn:Next year");
    cal::set_edit_cursor(ed, f.holidays[0], 0);
}

// Must run after draw_form, whose legend already contains "F1:Update": in update mode "Display" is
// written over that word. The legend names the mode F1 leads to, so it is the opposite of
// mode_word.
void draw_mode(program& p) {
    auto& f = p.fields;
    cal::put_field(p.ed, f.mode_word, p.update_mode ? "update" : "display");
    cal::put_field(p.ed, f.edit_legend,
                   p.update_mode
                       ? "F7:Restore Screen F8:Restore Field F9:Dupl Field F10:Clear field Esc:Edit"
                       : "");
    cal::put_field(p.ed, f.legend_word, p.update_mode ? "Display" : "Update");
}

}  // namespace vncalmas
