#include "calendar/lib/cal_records.h"


namespace cal {
namespace {

template <std::size_t N, std::size_t M>
void put(std::array<std::uint8_t, M>& out, std::size_t& at, const std::array<char, N>& text) {
    for (char c : text) out[at++] = static_cast<std::uint8_t>(c);
}

template <std::size_t N, std::size_t M>
void get(const std::array<std::uint8_t, M>& in, std::size_t& at, std::array<char, N>& text) {
    for (char& c : text) c = static_cast<char>(in[at++]);
}

}  // namespace

master_bytes encode_master(const master_record& rec) {
    master_bytes out{};
    auto days = static_cast<std::uint16_t>(rec.retention_days);
    out[0] = static_cast<std::uint8_t>(days & 0xFF);
    out[1] = static_cast<std::uint8_t>(days >> 8);
    std::size_t at = 2;
    put(out, at, rec.workdays);
    out[at++] = static_cast<std::uint8_t>(rec.unused);
    put(out, at, rec.hours_start);
    put(out, at, rec.hours_end);
    for (const auto& slot : rec.slot_times) put(out, at, slot);
    for (const auto& holiday : rec.holidays) put(out, at, holiday);
    return out;
}

master_record decode_master(const master_bytes& in) {
    master_record rec;
    rec.retention_days = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | in[1] << 8));
    std::size_t at = 2;
    get(in, at, rec.workdays);
    rec.unused = static_cast<char>(in[at++]);
    get(in, at, rec.hours_start);
    get(in, at, rec.hours_end);
    for (auto& slot : rec.slot_times) get(in, at, slot);
    for (auto& holiday : rec.holidays) get(in, at, holiday);
    return rec;
}

void set_master_defaults(master_record& rec) {
    rec.retention_days = 30;
    rec.workdays = {' ', 'X', 'X', 'X', 'X', 'X', ' '};
    rec.hours_start = to_time4("0830");
    rec.hours_end = to_time4("1630");
    for (std::size_t s = 0; s < slot_count; ++s) {
        int minutes = 8 * 60 + 30 * static_cast<int>(s);
        time4& slot = rec.slot_times[s];
        write_digits(slot.data(), 2, minutes / 60, '0');
        write_digits(slot.data() + 2, 2, minutes % 60, '0');
    }
    rec.holidays.fill(no_date);
}

schedule_bytes encode_schedule(const schedule_record& rec) {
    schedule_bytes out{};
    out[0] = static_cast<std::uint8_t>(rec.line_state);
    out[1] = static_cast<std::uint8_t>(rec.line_kind);
    std::size_t at = 2;
    put(out, at, rec.stamp_time);
    put(out, at, rec.stamp_date);
    put(out, at, rec.stamp_user);
    put(out, at, rec.line_text);
    return out;
}

schedule_record decode_schedule(const schedule_bytes& in) {
    schedule_record rec;
    rec.line_state = static_cast<char>(in[0]);
    rec.line_kind = static_cast<char>(in[1]);
    std::size_t at = 2;
    get(in, at, rec.stamp_time);
    get(in, at, rec.stamp_date);
    get(in, at, rec.stamp_user);
    get(in, at, rec.line_text);
    return rec;
}

}  // namespace cal
