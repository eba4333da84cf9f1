// The local wire: every message has the one size its type and function allow.
#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_wire.h"

namespace {

namespace vw = platform::velna_wire;

TEST(VelnaWire, CallsCarryExactlyWhatTheirFunctionReads) {
    const struct {
        std::uint16_t ax;
        std::size_t in;
        bool ok;
    } cases[] = {
        {0x8200, 16, true}, {0x8200, 15, false}, {0x8200, 17, false},
        {0x8300, 1, true},  {0x8300, 0, false},  {0x0300, 0, true},
        {0x9B00, 16, true}, {0x9C00, 0, true},   {0x9C00, 16, false},
        {0x4200, 0, true},  {0x4200, 3, false},
    };
    for (const auto& c : cases) {
        vw::call_request req{{}, std::vector<std::uint8_t>(c.in, ' ')};
        req.regs.ax = c.ax;
        vw::call_request back;
        EXPECT_EQ(vw::decode(vw::encode(req), back), c.ok) << std::hex << c.ax << " with " << c.in;
    }
}

// The JSON flag rides in the op's top bit, so the request keeps its four bytes.
TEST(VelnaWire, OperatorRequestsCarryTheirOpAndTheJsonFlag) {
    const struct {
        std::vector<std::uint8_t> bytes;
        bool ok;
        vw::operator_op op;
        bool json;
    } cases[] = {
        {{0x01, 1, 0, 0}, true, vw::operator_op::queue, false},
        {{0x81, 0, 0, 0}, true, vw::operator_op::queue, true},
        {{0x86, 0, 0, 0}, true, vw::operator_op::check, true},
        {{0x80, 0, 0, 0}, false, {}, false},
        {{0x07, 0, 0, 0}, false, {}, false},
        {{0x81, 4, 0, 0}, false, {}, false},
        {{0x81, 0, 0}, false, {}, false},
    };
    for (const auto& c : cases) {
        vw::operator_request q;
        ASSERT_EQ(vw::decode(c.bytes, q), c.ok) << int(c.bytes[0]);
        if (!c.ok) continue;
        EXPECT_EQ(q.op, c.op);
        EXPECT_EQ(q.json, c.json);
        EXPECT_EQ(vw::encode(q), c.bytes);
    }
}

// A probe adds the share's letter, the step and a name of at most 12 bytes, and nothing more.
TEST(VelnaWire, ProbeRequestsCarryShareStepAndName) {
    vw::operator_request q;
    q.op = vw::operator_op::probe;
    q.share = 'C';
    q.step = vw::probe_step::lock;
    q.probe = "VNPROBE.042";
    auto bytes = vw::encode(q);
    ASSERT_EQ(bytes.size(), 4u + 3u + 11u);
    vw::operator_request back;
    ASSERT_TRUE(vw::decode(bytes, back));
    EXPECT_EQ(back.op, vw::operator_op::probe);
    EXPECT_EQ(back.share, 'C');
    EXPECT_EQ(back.step, vw::probe_step::lock);
    EXPECT_EQ(back.probe, "VNPROBE.042");

    const struct {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } wrong[] = {{"no step", 5, 0}, {"an unknown step", 5, 3}, {"a name longer than it says", 6, 10},
                 {"a name of more than 12 bytes", 6, 13}};
    for (const auto& w : wrong) {
        auto b = bytes;
        b[w.at] = w.value;
        EXPECT_FALSE(vw::decode(b, back)) << w.what;
    }
    bytes.push_back('X');
    EXPECT_FALSE(vw::decode(bytes, back)) << "a byte too many";
    EXPECT_FALSE(vw::decode(std::vector<std::uint8_t>{0x07, 0, 0, 0}, back)) << "a probe without its fields";
}

TEST(VelnaWire, SpoolBlockSizeFollowsItsLengthWord) {
    std::vector<std::uint8_t> block(18 + 20, 0);
    block[16] = 20;
    EXPECT_EQ(vw::request_block_size(block), 38u);
    block[17] = 0x80;  // a count precedes the text
    EXPECT_EQ(vw::request_block_size(block), 40u);
    block[16] = 0xFF;
    block[17] = 0x7F;
    EXPECT_FALSE(vw::request_block_size(block));
    EXPECT_FALSE(vw::request_block_size(std::vector<std::uint8_t>(17, 0)));

    vw::call_request req{{}, std::vector<std::uint8_t>(40, 0)};
    req.regs.ax = 0x8E00;
    req.in[16] = 20;  // says 38 bytes, carries 40
    vw::call_request back;
    EXPECT_FALSE(vw::decode(vw::encode(req), back));
    req.in.resize(38);
    EXPECT_TRUE(vw::decode(vw::encode(req), back));
}

TEST(VelnaWire, AnswersOfTheWrongSizeAreRefused) {
    vw::call_answer a;
    a.out.assign(509, 0);
    vw::call_answer back;
    EXPECT_TRUE(vw::decode(vw::encode(a), 0x82, 16, back));
    EXPECT_FALSE(vw::decode(vw::encode(a), 0x83, 1, back));
    auto bytes = vw::encode(a);
    bytes.push_back(0);
    EXPECT_FALSE(vw::decode(bytes, 0x82, 16, back));
}

TEST(VelnaWire, FramesBeyondTheCapAreRefusedUnread) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    constexpr std::uint32_t past = platform::velna_frame_cap + 1;  // one byte past the cap announced
    const std::uint8_t huge[] = {static_cast<std::uint8_t>(past), static_cast<std::uint8_t>(past >> 8),
                                 static_cast<std::uint8_t>(past >> 16), 0x00, 0x03};
    ASSERT_EQ(::write(sv[0], huge, sizeof huge), static_cast<ssize_t>(sizeof huge));
    platform::velna_frame f;
    EXPECT_EQ(platform::read_frame(sv[1], f, platform::deadline_in(std::chrono::seconds(2))),
              platform::frame_status::bad_length);
    std::vector<std::uint8_t> too_big(platform::velna_frame_cap, 0);
    EXPECT_FALSE(platform::write_frame(sv[0], 1, too_big, platform::no_deadline()));
    too_big.pop_back();
    ::close(sv[0]);
    ::close(sv[1]);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // A frame at the cap is more than the socket holds: it is read while it is written.
    auto reading = std::async(std::launch::async, [&] {
        platform::velna_frame g;
        auto s = platform::read_frame(sv[1], g, platform::deadline_in(std::chrono::seconds(5)));
        return s == platform::frame_status::ok ? g.payload.size() : 0;
    });
    EXPECT_TRUE(platform::write_frame(sv[0], 1, too_big, platform::deadline_in(std::chrono::seconds(5))));
    EXPECT_EQ(reading.get(), too_big.size());
    // Until it has proven something, a caller may send only small frames.
    std::vector<std::uint8_t> greeting(platform::handshake_frame_cap, 0);
    auto refusing = std::async(std::launch::async, [&] {
        platform::velna_frame g;
        return platform::read_frame(sv[1], g, platform::deadline_in(std::chrono::seconds(5)), platform::handshake_frame_cap);
    });
    EXPECT_TRUE(platform::write_frame(sv[0], 1, greeting, platform::deadline_in(std::chrono::seconds(5))));
    EXPECT_EQ(refusing.get(), platform::frame_status::bad_length);
    ::close(sv[0]);
    ::close(sv[1]);
}

}  // namespace
