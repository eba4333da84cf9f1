#include "calendar/vncalmas/form_check.h"

#include "calendar/lib/date_parse.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncalmas/master_form.h"

namespace vncalmas {
namespace {

using cal::edit_bit::esc;
using cal::edit_bit::f6;

bool is_blank(const program& p, const cal::field_desc& field) {
    return cal::field_text_trimmed(p.ed, field).empty();
}

// Shows message blinking on the message line with the cursor on field; the form stays.
check_outcome refuse(program& p, std::string_view message, const cal::field_desc& field) {
    cal::put_field(p.ed, p.fields.message, message);
    cal::set_edit_cursor(p.ed, field, 0);
    return {0, 0};
}

}  // namespace

check_outcome form_check(program& p, std::uint16_t key_result) {
    auto& f = p.fields;
    auto& rec = p.form_record;
    const auto& config = p.con.config;

    for (std::size_t d = 0; d < 7; ++d) {
        char flag = cal::fold_upper(cal::field_text(p.ed, f.workdays[d])[0]);
        if (flag != 'X' && flag != ' ') return refuse(p, "Must be blank or X", f.workdays[d]);
        rec.workdays[d] = flag;
    }

    if (is_blank(p, f.hours_start)) return refuse(p, "missing start time", f.hours_start);
    if (cal::parse_time(cal::field_text(p.ed, f.hours_start), config, rec.hours_start) != 0)
        return refuse(p, "invalid start time", f.hours_start);
    if (is_blank(p, f.hours_end)) return refuse(p, "missing stop time", f.hours_end);
    if (cal::parse_time(cal::field_text(p.ed, f.hours_end), config, rec.hours_end) != 0)
        return refuse(p, "invalid stop time", f.hours_end);

    // The slots that are set form an ascending run from slot 0.
    for (std::size_t s = 0; s < cal::slot_count; ++s) {
        auto& slot = rec.slot_times[s];
        if (is_blank(p, f.slots[s])) {
            slot = cal::no_time;
            continue;
        }
        if (s > 0 && rec.slot_times[s - 1] == cal::no_time)
            return refuse(p, "skipped time slot", f.slots[s - 1]);
        if (cal::parse_time(cal::field_text(p.ed, f.slots[s]), config, slot) != 0)
            return refuse(p, "invalid time", f.slots[s]);
        if (s > 0 && !(rec.slot_times[s - 1] < slot)) return refuse(p, "out of sequence", f.slots[s]);
    }

    // Kept in the order typed; nothing sorts them.
    for (std::size_t h = 0; h < cal::holiday_count; ++h) {
        if (is_blank(p, f.holidays[h])) {
            rec.holidays[h] = cal::no_date;
            continue;
        }
        const std::string text =
            holiday_with_year(cal::field_text(p.ed, f.holidays[h]), p.form_date, config);
        if (cal::parse_date(text, cal::year_of(p.form_date), config, rec.holidays[h]) != 0)
            return refuse(p, "invalid date", f.holidays[h]);
    }

    if (is_blank(p, f.retention)) return refuse(p, "missing retention period", f.retention);
    if (cal::parse_count(cal::field_text(p.ed, f.retention), rec.retention_days) != 0)
        return refuse(p, "invalid number", f.retention);

    if (key_result & esc) return {key_result, 0};
    if (cal::ask_yes_no(p.ed, f.question, "Do you want data on the screen to be recorded? Y/N")) {
        int written = cal::master_write(p.files, rec);
        return {key_result, written};
    }
    if (key_result & f6) return {f6, 0};
    return refuse(p, "Data not recorded", f.holidays[0]);
}

}  // namespace vncalmas
