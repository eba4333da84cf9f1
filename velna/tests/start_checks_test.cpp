// A node refuses to start on a key, identity or clock file it cannot trust, saying which and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "velna/testing/lan.h"

namespace {

using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;

TEST(VelnaStart, KeyAndClockFilesThatCannotBeUsedAreRefused) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void(lan&, node_options&)> arrange;
        const char* said;
    } cases[] = {
        {"key file a directory", [](lan& n, node_options& o) {
             fs::create_directory(n.dir().path("keydir"));
             o.key_file = "keydir";
         }, "is not a file"},
        {"key file readable by all", [](lan& n, node_options&) {
             fs::permissions(n.dir().path("lan.key"), fs::perms::others_read, fs::perm_options::add);
         }, "lan.key is readable by group or others"},
        {"key file readable by the group", [](lan& n, node_options&) {
             fs::permissions(n.dir().path("lan.key"), fs::perms::group_read, fs::perm_options::add);
         }, "lan.key is readable by group or others"},
        {"key file of a short password", [](lan& n, node_options&) {
             n.dir().write("lan.key", "secret\n");
         }, "lan.key holds fewer than 32 bytes"},
        {"identity readable by the group", [](lan& n, node_options&) {
             n.identity("N1");
             fs::permissions(n.identity_file("N1"), fs::perms::group_read, fs::perm_options::add);
         }, "N1.id is readable by group or others"},
        {"identity that is no key", [](lan& n, node_options&) {
             n.identity("N1");
             n.dir().write("N1.id", "-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n");
         }, "N1.id holds no Ed25519 private key"},
        {"clock file of garbage", [](lan& n, node_options&) { n.dir().write("N1.clock", "soon\n"); },
         "holds no offset"},
        {"clock offset past any date", [](lan& n, node_options&) {
             n.dir().write("N1.clock", "9223372036854775807\n");
         }, "offset beyond"},
    };
    for (const auto& c : cases) {
        lan net;
        node_options o;
        c.arrange(net, o);
        net.write_profile("N1", o);
        auto r = run_program({velna::testing::bin_path("velnad"), "--profile", net.profile("N1")});
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    }
}

}  // namespace
