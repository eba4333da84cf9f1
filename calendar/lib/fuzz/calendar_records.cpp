// Any bytes as a master record, a schedule record or a typed date, time or count. Records read
// and written back give the same bytes; a text that parses gives digits that read as a real
// date or time.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "calendar/lib/cal_records.h"
#include "calendar/lib/date_parse.h"
#include "calendar/lib/day_numbers.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

template <std::size_t N, typename Decode, typename Encode>
void round_trip(std::span<const std::uint8_t> p, Decode decode, Encode encode) {
    std::array<std::uint8_t, N> in{};
    std::copy_n(p.begin(), std::min(N, p.size()), in.begin());
    FUZZ_CHECK(encode(decode(in)) == in);
}

bool digits(const char* text, std::size_t n) {
    return std::all_of(text, text + n, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::span<const std::uint8_t> p(data + 2, size - 2);
    const std::string_view text(reinterpret_cast<const char*>(p.data()), p.size());
    // The second byte is the user's date and clock settings.
    console::console_config config;
    config.clock_12h = (data[1] & 1) ? 'a' : 'b';
    config.date_order_us = "aes"[(data[1] >> 1) % 3];
    config.date_separator = (data[1] & 8) ? '/' : '-';
    // The clock's year for two typed digits, 1980 to 2100.
    const int this_year = 1980 + (data[1] >> 4) * 8;
    switch (data[0] % 5) {
    case 0: round_trip<cal::master_record_size>(p, cal::decode_master, cal::encode_master); break;
    case 1: round_trip<cal::schedule_record_size>(p, cal::decode_schedule, cal::encode_schedule); break;
    case 2: {
        cal::date8 d{};
        if (cal::parse_date(text, this_year, config, d) != 0) break;
        FUZZ_CHECK(digits(d.data(), 8));
        const int year = cal::year_of(d);
        FUZZ_CHECK(year >= platform::dos_first_year && year <= platform::dos_last_year);
        int month = cal::read_digits(d.data() + 4, 2), day = cal::read_digits(d.data() + 6, 2);
        FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1 && day <= 31);
        cal::date8 again{};
        FUZZ_CHECK(cal::parse_date_default_year(text, d, this_year, config, again) == 0 &&
                   again == d);
        break;
    }
    case 3: {
        cal::time4 t{};
        if (cal::parse_time(text, config, t) != 0) break;
        FUZZ_CHECK(digits(t.data(), 4));
        int hour = cal::read_digits(t.data(), 2), minute = cal::read_digits(t.data() + 2, 2);
        FUZZ_CHECK(hour <= 23 && minute <= 59);
        break;
    }
    case 4: {
        std::int16_t n = 0;
        (void)cal::parse_count(text, n);
        break;
    }
    }
    return 0;
}
