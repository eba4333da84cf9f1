#include "velna/spool/request_block.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velna::spool {

std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void write_u16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

bool parse_request(std::span<const std::uint8_t> block, request_fields& out) {
    if (block.size() < block_header) return false;
    out.code = block[0];
    out.name.clear();
    if (block[2] != 0) {
        for (std::size_t i = 2; i < 13; ++i) {
            char c = static_cast<char>(block[i]);
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            out.name += c;
        }
    }
    out.flags = block[13];
    out.days = block[14];
    out.port = block[15];
    std::uint16_t word = read_u16(block, 16);
    out.counted = (word & 0x8000) != 0;
    out.length = static_cast<std::uint16_t>(word & 0x7FFF);
    std::size_t text_at = block_header;
    out.test_count = 0;
    if (out.counted) {
        if (block.size() < block_header + 2) return false;
        out.test_count = read_u16(block, block_header);
        text_at += 2;
    }
    std::size_t room = block.size() - text_at;
    out.text = block.subspan(text_at, std::min<std::size_t>(room, out.length));
    return true;
}

std::string owner_of(const request_fields& r, const std::string& fallback) {
    std::string owner;
    for (std::size_t i = 0; i < r.text.size() && i < 8 && r.text[i] != 0; ++i) {
        char c = static_cast<char>(r.text[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        owner += c;
    }
    auto end = owner.find_last_not_of(' ');
    owner = end == std::string::npos ? std::string() : owner.substr(0, end + 1);
    return owner.empty() ? fallback : owner;
}

int day_of(const std::string& when) {
    return when.size() >= 10 ? std::atoi(when.substr(8, 2).c_str()) : 0;
}

int month_of(const std::string& when) {
    return when.size() >= 7 ? std::atoi(when.substr(5, 2).c_str()) : 0;
}

namespace {

void put_text(std::span<std::uint8_t> out, std::size_t at, const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[at + i] = static_cast<std::uint8_t>(i < s.size() ? s[i] : ' ');
}

void put_file_fields(std::span<std::uint8_t> out, const spool_file& f, int lpt,
                     std::uint16_t job_id) {
    put_text(out, 0, f.owner, 8);
    put_text(out, 8, f.name, 11);
    out[25] = static_cast<std::uint8_t>(day_of(f.created));
    out[26] = static_cast<std::uint8_t>(month_of(f.created));
    out[29] = static_cast<std::uint8_t>(f.days);
    out[30] = static_cast<std::uint8_t>(lpt);
    out[31] = static_cast<std::uint8_t>(day_of(f.printed));
    out[32] = static_cast<std::uint8_t>(month_of(f.printed));
    write_u16(out, 37, job_id);
}

}  // namespace

void put_spool_file_entry(std::span<std::uint8_t> out, const spool_file& f, int lpt,
                          std::uint16_t job_id) {
    std::fill(out.begin(), out.begin() + spool_file_entry_size, std::uint8_t{0});
    put_file_fields(out, f, lpt, job_id);
}

void put_queue_entry(std::span<std::uint8_t> out, const job& j, const spool_file* f) {
    std::fill(out.begin(), out.begin() + queue_entry_size, std::uint8_t{0});
    if (f) {
        put_file_fields(out, *f, j.lpt, j.id);
        std::size_t n = std::min<std::size_t>(f->text.size(), text_size);
        std::copy_n(f->text.begin(), n, out.begin() + 40);
        return;
    }
    out[0] = 0xFF;
    out[1] = static_cast<std::uint8_t>(j.lpt);
    std::size_t n = std::min<std::size_t>(j.path.size(), 35);
    std::memcpy(out.data() + 2, j.path.data(), n);
    write_u16(out, 37, j.id);
}

}  // namespace velna::spool
