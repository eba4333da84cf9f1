#include "velna/peer/sealed_channel.h"

#include <sodium.h>

#include <string_view>

namespace velna {

namespace {

sealed_channel::session_key derive(const lan_key& key, std::string_view label, const peer_wire::hello& h,
                                 const peer_wire::nonce& answerer_nonce) {
    sealed_channel::session_key out{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, key.bytes.data(), key.bytes.size(), out.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(label.data()), label.size());
    crypto_generichash_update(&st, h.asker_nonce.data(), h.asker_nonce.size());
    crypto_generichash_update(&st, answerer_nonce.data(), answerer_nonce.size());
    crypto_generichash_final(&st, out.data(), out.size());
    return out;
}

using nonce_bytes = std::array<unsigned char, crypto_aead_chacha20poly1305_ietf_NPUBBYTES>;

nonce_bytes nonce_of(std::uint64_t counter) {
    nonce_bytes n{};
    for (int i = 0; i < 8; ++i) n[4 + i] = static_cast<unsigned char>(counter >> (8 * i));
    return n;
}

}  // namespace

sealed_channel::sealed_channel(int fd, const session_key& send_key, const session_key& receive_key)
    : fd_(fd), send_key_(send_key), receive_key_(receive_key) {}

sealed_channel::~sealed_channel() {
    sodium_memzero(send_key_.data(), send_key_.size());
    sodium_memzero(receive_key_.data(), receive_key_.size());
}

sealed_channel sealed_channel::for_asker(int fd, const lan_key& key, const peer_wire::hello& h,
                                     const peer_wire::nonce& answerer_nonce) {
    return {fd, derive(key, "VNPR asker to answerer", h, answerer_nonce),
            derive(key, "VNPR answerer to asker", h, answerer_nonce)};
}

sealed_channel sealed_channel::for_answerer(int fd, const lan_key& key, const peer_wire::hello& h,
                                        const peer_wire::nonce& answerer_nonce) {
    return {fd, derive(key, "VNPR answerer to asker", h, answerer_nonce),
            derive(key, "VNPR asker to answerer", h, answerer_nonce)};
}

bool sealed_channel::send(std::uint8_t type, std::span<const std::uint8_t> payload,
                        platform::frame_deadline deadline) {
    if (payload.size() > payload_cap) return false;
    std::vector<std::uint8_t> plain;
    plain.reserve(payload.size() + 1);
    plain.push_back(type);
    plain.insert(plain.end(), payload.begin(), payload.end());
    std::vector<std::uint8_t> sealed(plain.size() + crypto_aead_chacha20poly1305_ietf_ABYTES);
    unsigned long long n = 0;
    auto nonce = nonce_of(sent_++);
    crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), &n, plain.data(), plain.size(), nullptr,
                                              0, nullptr, nonce.data(), send_key_.data());
    sealed.resize(n);
    return platform::write_frame(fd_, peer_wire::msg_sealed, sealed, deadline);
}

platform::frame_status sealed_channel::receive(platform::velna_frame& frame,
                                             platform::frame_deadline deadline) {
    platform::velna_frame outer;
    auto s = platform::read_frame(fd_, outer, deadline);
    if (s != platform::frame_status::ok) return s;
    if (outer.type != peer_wire::msg_sealed ||
        outer.payload.size() < 1 + crypto_aead_chacha20poly1305_ietf_ABYTES)
        return platform::frame_status::error;
    std::vector<std::uint8_t> plain(outer.payload.size() - crypto_aead_chacha20poly1305_ietf_ABYTES);
    unsigned long long n = 0;
    auto nonce = nonce_of(received_);
    if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &n, nullptr, outer.payload.data(),
                                                  outer.payload.size(), nullptr, 0, nonce.data(),
                                                  receive_key_.data()) != 0)
        return platform::frame_status::error;
    ++received_;
    frame.type = plain[0];
    frame.payload.assign(plain.begin() + 1, plain.begin() + static_cast<std::ptrdiff_t>(n));
    return platform::frame_status::ok;
}

}  // namespace velna
