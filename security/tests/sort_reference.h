// The sort as a pass per record: each pass reads the whole file, moves its greatest remaining
// record of one kind to the new file and marks it deleted in the old one. Kept as the yardstick
// the one-walk sort must match byte for byte; it works on decoded bytes in memory.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace security::reference {

inline std::size_t length_of(std::uint8_t kind_byte) {
    switch (kind_byte & 0x7F) {
    case 1:
    case 2: return 80;
    case 3: return 34;
    default: return 0;
    }
}

// The in-memory copy of a record's text, zero behind its first NUL.
inline void zero_fill(std::uint8_t* text, std::size_t width) {
    bool nul = false;
    for (std::size_t i = 0; i < width; ++i) {
        if (text[i] == 0) nul = true;
        if (nul) text[i] = 0;
    }
}

// >0 when rec's key is the greater, 0 when equal.
inline int compare(std::uint8_t k, const std::uint8_t* rec, const std::uint8_t* best) {
    if (k == 3) return std::memcmp(rec + 1, best + 1, 8);
    if (rec[1] != best[1]) return rec[1] > best[1] ? 1 : -1;
    return std::memcmp(rec + 2, best + 2, 64);
}

class pass_sort {
public:
    explicit pass_sort(std::vector<std::uint8_t> file) : file_(std::move(file)) {}

    std::vector<std::uint8_t> run() {
        if (file_.size() < 34) return file_;
        temp_.assign(file_.begin(), file_.begin() + 34);
        std::uint32_t pos = 34;
        for (std::uint8_t k = 1; k <= 3; ++k) {
            select_kind(k);
            auto end = static_cast<std::uint32_t>(temp_.size());
            if (end > pos)
                for (int i = 0; i < 4; ++i)
                    temp_[static_cast<std::size_t>(1 + 4 * k + i)] = static_cast<std::uint8_t>(pos >> (8 * i));
            pos = end;
        }
        return temp_;
    }

    long passes() const { return passes_; }

private:
    // One read of up to 1024 bytes at at; the count.
    std::size_t read(std::size_t at, std::uint8_t* block) const {
        if (at >= file_.size()) return 0;
        std::size_t n = std::min<std::size_t>(1024, file_.size() - at);
        std::memcpy(block, file_.data() + at, n);
        return n;
    }

    void select_kind(std::uint8_t k) {
        const std::size_t len = k == 3 ? 34 : 80;
        for (;;) {
            ++passes_;
            best_[0] = best_[1] = best_[2] = 0;  // the rest of best is left from the last pass
            bool found = false;
            std::size_t at = 0;
            std::size_t pos = 34;
            std::array<std::uint8_t, 1024> block{};
            for (;;) {
                std::size_t n = read(pos, block.data());
                if (n <= 1) break;
                std::size_t off = 0;
                while (off < n) {
                    std::size_t l = length_of(block[off]);
                    if (l == 0) {
                        off = n;
                        break;
                    }
                    if (off + l > n) break;
                    if (block[off] == k) {
                        std::array<std::uint8_t, 80> rec{};
                        std::memcpy(rec.data(), &block[off], l);
                        if (k == 3)
                            zero_fill(&rec[1], 8);
                        else
                            zero_fill(&rec[2], 64);
                        int c = compare(k, rec.data(), best_.data());
                        if (c > 0) {
                            std::memcpy(best_.data(), rec.data(), l);
                            at = pos + off;
                            found = true;
                        } else if (c == 0) {
                            best_[0] |= 0x80;
                            at = pos + off;
                            found = true;
                        }
                    }
                    off += l;
                }
                // A record cut short at the end would be read again for ever: that ends the pass.
                if (off == 0) break;
                pos += off;
            }
            if (!found) return;
            temp_.insert(temp_.end(), best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(len));
            std::memcpy(&file_[at], best_.data(), len);
            file_[at] |= 0x80;
        }
    }

    std::vector<std::uint8_t> file_;
    std::vector<std::uint8_t> temp_;
    std::array<std::uint8_t, 80> best_{};
    long passes_ = 0;
};

inline std::vector<std::uint8_t> sort(std::vector<std::uint8_t> file) { return pass_sort(std::move(file)).run(); }

}  // namespace security::reference
