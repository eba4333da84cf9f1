#include <gtest/gtest.h>

#include <cstdint>

#include "network/net_error_text.h"

namespace {

TEST(NetErrorText, CodesAndTheirTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0x00, "NO ERROR"},
        {0x01, "TIME OUT ON RESPONSE"},
        {0x25, "DEVICE NOT SHARED"},
        {0x34, "THIS FUNCTION REQUIRES A DIALECT NOT SUPPORTED"},
        {0x42, "FAIL ON INT24H"},
        {0x43, "UNKNOWN INTERNAL SYSTEM ERROR"},
        {0x7F, "UNKNOWN INTERNAL SYSTEM ERROR"},
        {0xFF, "UNKNOWN INTERNAL SYSTEM ERROR"},
        {-1, "UNKNOWN INTERNAL SYSTEM ERROR"},
        // Error word 9C05h: its high byte taken as a signed value.
        {static_cast<std::int8_t>(0x9C05 >> 8), "UNKNOWN INTERNAL SYSTEM ERROR"},
    };
    for (const auto& c : cases) EXPECT_EQ(network::net_error_text(c.code), c.text) << std::hex << c.code;
}

}  // namespace
