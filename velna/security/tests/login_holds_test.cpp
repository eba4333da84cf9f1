// Failed logins held off per source and user: five within a minute hold the user off for 10 s,
// each failure after a hold-off doubles it up to 10 min, a success ends the count, and nobody
// else is touched. The table stays bounded whatever a guesser sends.
#include "velna/security/login_holds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velna::login_holds;
using namespace std::chrono_literals;

const login_holds::clock::time_point t0 = login_holds::clock::time_point{} + 1000h;

// Fails user's login from source n times, a step apart from at on; the hold-off the last one
// began, if any.
std::optional<login_holds::hold> fail(login_holds& h, const std::string& source,
                                      const std::string& user, int n,
                                      login_holds::clock::time_point at,
                                      login_holds::clock::duration step = 1s) {
    std::optional<login_holds::hold> last;
    for (int i = 0; i < n; ++i) last = h.failed(source, user, at + i * step);
    return last;
}

TEST(LoginHolds, FiveFailuresWithinAMinuteHoldTheUserOffThere) {
    const struct {
        const char* why;
        int failures;
        login_holds::clock::duration step;
        bool held;
    } cases[] = {
        {"four are not enough", 4, 1s, false},
        {"five at once", 5, 0s, true},
        {"five within a minute", 5, 14s, true},
        {"five spread over more than a minute", 5, 16s, false},
    };
    for (const auto& c : cases) {
        login_holds h;
        auto hold = fail(h, "WS3", "TYPIST", c.failures, t0, c.step);
        const auto last = t0 + (c.failures - 1) * c.step;
        EXPECT_EQ(hold.has_value(), c.held) << c.why;
        EXPECT_EQ(h.held_off("WS3", "TYPIST", last) > 0, c.held) << c.why;
        if (!hold) continue;
        EXPECT_EQ(hold->failures, 5u) << c.why;
        EXPECT_EQ(hold->length, 10s) << c.why;
        EXPECT_EQ(hold->over, 4 * c.step) << c.why;
        EXPECT_EQ(h.held_off("WS3", "TYPIST", last + 1500ms), 9) << "seconds left, rounded up";
        EXPECT_EQ(h.held_off("WS3", "TYPIST", last + 10s), 0) << "over after 10 s";
        EXPECT_EQ(h.held_off("WS3", "CLERK", last), 0) << "another user";
        EXPECT_EQ(h.held_off("WS4", "TYPIST", last), 0) << "another source";
        EXPECT_EQ(h.held_off("WS3\n10.0.0.3", "TYPIST", last), 0)
            << "a claim of the node's ID from an address";
    }
}

TEST(LoginHolds, EachFailureAfterAHoldOffDoublesItUpToTenMinutes) {
    login_holds h;
    auto at = t0;
    auto first = fail(h, "WS3", "TYPIST", 5, at, 0s);
    ASSERT_TRUE(first);
    EXPECT_FALSE(h.failed("WS3", "TYPIST", at + 5s))
        << "a try while held off is not looked at, nor counted";
    auto until = at + first->length;
    std::vector<long> lengths;
    for (int i = 0; i < 8; ++i) {
        at = until + 1s;  // the hold-off over, and the password wrong again
        auto hold = h.failed("WS3", "TYPIST", at);
        ASSERT_TRUE(hold) << i;
        lengths.push_back(std::chrono::duration_cast<std::chrono::seconds>(hold->length).count());
        EXPECT_EQ(hold->failures, 6u + i);
        EXPECT_EQ(hold->over, at - t0);
        until = at + hold->length;
    }
    EXPECT_EQ(lengths, (std::vector<long>{20, 40, 80, 160, 320, 600, 600, 600}));

    // Ten minutes after the last hold-off ended without another failure it is forgotten.
    at = until + 10min + 1s;
    EXPECT_FALSE(h.failed("WS3", "TYPIST", at)) << "counting begins anew";
    EXPECT_EQ(fail(h, "WS3", "TYPIST", 4, at + 1s, 0s)->length, 10s);
}

TEST(LoginHolds, ALoginThatPassesEndsTheCountAndSaysHowManyCameBefore) {
    login_holds h;
    fail(h, "WS3", "TYPIST", 3, t0);
    EXPECT_EQ(h.passed("WS3", "TYPIST", t0 + 5s), 3u);
    EXPECT_EQ(h.passed("WS3", "TYPIST", t0 + 6s), 0u);
    EXPECT_FALSE(fail(h, "WS3", "TYPIST", 4, t0 + 7s)) << "the three before are gone";
    EXPECT_EQ(h.passed("WS4", "TYPIST", t0), 0u) << "never failed";
    fail(h, "WS3", "CLERK", 2, t0);
    EXPECT_EQ(h.passed("WS3", "CLERK", t0 + 2min), 0u) << "failures a minute old have lapsed";
}

TEST(LoginHolds, AGuesserCannotGrowTheTableOrSlipPastIt) {
    login_holds h;
    // One source trying names: each new one takes a record until it has all it may have.
    for (std::size_t i = 0; i < 200; ++i) h.failed("WS3", "U" + std::to_string(i), t0);
    EXPECT_EQ(h.size(), login_holds::users_per_source);
    EXPECT_EQ(h.held_off("WS3", "NEWNAME", t0), 0) << "records not held off give way";
    // Once every one of its users is held off, its other users are held off with them.
    for (std::size_t i = 0; i < 200; ++i) fail(h, "WS3", "H" + std::to_string(i), 5, t0 + 1s, 0s);
    EXPECT_EQ(h.size(), login_holds::users_per_source);
    EXPECT_EQ(h.held_off("WS3", "NEWNAME", t0 + 2s), 9);
    EXPECT_EQ(h.held_off("WS4", "NEWNAME", t0 + 2s), 0) << "other sources are not";
    EXPECT_EQ(h.held_off("WS3", "NEWNAME", t0 + 12s), 0) << "once those end";

    // Many sources: the table keeps its bound, and sweeps out what has lapsed.
    for (std::size_t s = 0; s < 300; ++s)
        for (std::size_t u = 0; u < 20; ++u)
            h.failed("S" + std::to_string(s), "U" + std::to_string(u), t0 + 20s);
    EXPECT_EQ(h.size(), login_holds::most_records);
    h.held_off("S1", "U1", t0 + 20s + login_holds::window + 1s);
    EXPECT_LE(h.size(), login_holds::users_per_source) << "only the hold-offs' records remain";
}

}  // namespace
