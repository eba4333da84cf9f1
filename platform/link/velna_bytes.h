// Little-endian field readers and writers for the VELNA wire layouts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::velna_bytes {

class writer {
public:
    explicit writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void text(std::span<const char> t) {
        for (char c : t) out_.push_back(static_cast<std::uint8_t>(c));
    }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads fields in order; a read past the end marks the reader failed and yields zeros.
class reader {
public:
    explicit reader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint8_t u8() {
        if (!take(1)) return 0;
        return in_[pos_ - 1];
    }
    std::uint16_t u16() {
        if (!take(2)) return 0;
        return static_cast<std::uint16_t>(in_[pos_ - 2] | (in_[pos_ - 1] << 8));
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        std::uint32_t hi = u16();
        return lo | (hi << 16);
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!take(n)) return {};
        return in_.subspan(pos_ - n, n);
    }
    template <typename Array>
    void fill(Array& dest) {
        auto b = bytes(dest.size());
        for (std::size_t i = 0; i < b.size(); ++i) dest[i] = static_cast<typename Array::value_type>(b[i]);
    }
    std::size_t remaining() const { return in_.size() - pos_; }
    bool ok() const { return ok_; }
    // Every field read and nothing left over: the exact size the layout allows.
    bool done() const { return ok_ && pos_ == in_.size(); }

private:
    bool take(std::size_t n) {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace platform::velna_bytes
