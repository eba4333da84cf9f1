// The security messages of the local wire hold their texts and codes to their limits.
#include <gtest/gtest.h>

#include "platform/link/velna_wire_rules.h"

namespace {

namespace vw = platform::velna_wire;

TEST(VelnaWireRules, QueriesOutsideTheirLimitsAreRefused) {
    const struct {
        const char* what;
        vw::access_query q;
        bool ok;
    } access[] = {
        {"read", {vw::want_read, "F:\\A.TXT"}, true},
        {"read and write", {vw::want_read | vw::want_write, "F:\\A.TXT"}, true},
        {"nothing wanted", {0, "F:\\A.TXT"}, false},
        {"an unknown want", {4, "F:\\A.TXT"}, false},
        {"no path", {vw::want_read, ""}, false},
        {"a path too long", {vw::want_read, "F:\\" + std::string(vw::dos_path_max, 'A')}, false},
        {"a control character", {vw::want_read, "F:\\A\nB"}, false},
    };
    for (const auto& c : access) {
        vw::access_query back;
        EXPECT_EQ(vw::decode(vw::encode(c.q), back), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(back.path, c.q.path) << c.what;
        }
    }
    const struct {
        const char* what;
        vw::rights_query q;
        bool ok;
    } rights[] = {
        {"at this node", {"", "CLERK", "C:\\PAY\\"}, true},
        {"at another", {"SERVER1", "clerk", "C:\\PAY\\"}, true},
        {"no user", {"SERVER1", "", "C:\\PAY\\"}, false},
        {"a user too long", {"SERVER1", "ABCDEFGHI", "C:\\PAY\\"}, false},
        {"a node too long", {"ABCDEFGHIJKLMNOP", "CLERK", "C:\\PAY\\"}, false},
    };
    for (const auto& c : rights) {
        vw::rights_query back;
        EXPECT_EQ(vw::decode(vw::encode(c.q), back), c.ok) << c.what;
    }
    vw::access_answer a{0x1DFF, 10};
    vw::access_answer back;
    EXPECT_FALSE(vw::decode(vw::encode(a), back)) << "attributes run from 0 to 9";
    const vw::access_answer sent{0, vw::sharing::private_folder, 20, "F:\\PRIV\\CLERK\\NOTE.TXT"};
    ASSERT_TRUE(vw::decode(vw::encode(sent), back));
    EXPECT_EQ(back.lock_timeout, 20);
    EXPECT_EQ(back.path, sent.path);
    EXPECT_FALSE(vw::decode(
        vw::encode(vw::access_answer{0, 5, 0, "F:\\" + std::string(vw::dos_path_max, 'A')}), back))
        << "a path too long";
    EXPECT_FALSE(vw::decode(vw::encode(vw::access_answer{0, 5, 0, "F:\\A\tB"}), back));
    vw::drive_map m{{'F', "/mnt/server1-c"}}, lower{{'f', "/mnt"}}, none{{'F', ""}};
    vw::drive_map got;
    ASSERT_TRUE(vw::decode(vw::encode(m), got));
    EXPECT_EQ(got[0].host_path, "/mnt/server1-c");
    EXPECT_FALSE(vw::decode(vw::encode(lower), got));
    EXPECT_FALSE(vw::decode(vw::encode(none), got));
}

}  // namespace
