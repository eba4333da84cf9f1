// `velna status` whole whatever the number of peers, and its JSON with everything its text
// shows: the security file, who is logged in, how this node's logins were answered, printers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using nlohmann::json;
using test_util::count_of;

TEST(VelnaStatus, HundredsOfPeersAreListedWholeInTextAndJson) {
    constexpr int many = 250;
    lan net;
    node_options server;
    server.superstation = true;
    server.tables = unreachable_peers(net, many);
    net.start("SERVER1", server);
    auto status = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {bin_path("velna"), "status"});
        return run_program(args, {{"VELNA_SOCKET", net.socket("SERVER1")}});
    };
    auto text = status({});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(count_of(text.out, "PEER     P"), std::size_t{many});
    EXPECT_TRUE(test_util::has_line(
        text.out, {"PEER     P250 127.0.0.1:", ", pinned, no answer: cannot connect"}))
        << text.out.substr(text.out.size() - 300);

    auto r = status({"--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    json s = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << r.out.size() << " bytes";
    EXPECT_GT(s.dump().size(), 32u * 1024) << "more than one frame holds";
    ASSERT_EQ(s["peers"].size(), std::size_t{many});
    EXPECT_EQ(s["peers_left_out"], 0);
    EXPECT_EQ(s["peers"][many - 1]["node"], "P250");
    EXPECT_EQ(s["peers"][many - 1]["answered"], false);
    EXPECT_EQ(s["peers"][many - 1]["code"], "01h");
}

struct status_json : security_lan {
    json status(const std::string& node) {
        auto r = run(node, "velna", {"status", "--json"});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out, nullptr, false);
    }
};

TEST_F(status_json, TheSecurityFileAndTheLoginsAsTheTextShowsThem) {
    // CLERK logs in from WS1 with the right password; WS3's is refused.
    ASSERT_EQ(run("WS1", "velna", {"queue"}).status, 0);
    EXPECT_EQ(run("WS3", "velna", {"queue"}).status, 1);

    json server = status("SERVER1");
    const json& file = server["security"];
    EXPECT_EQ(file["file"], net.dir().path("secu/SECU.DAT")) << server.dump(2);
    EXPECT_TRUE(file["read"].is_string() && file["read"].get<std::string>().size() == 19)
        << file.dump();
    EXPECT_EQ(file["in_use"], false);
    EXPECT_EQ(file["records"], json::parse(R"({"file":3,"directory":3,"password":1})"));
    EXPECT_EQ(file["logoff_minutes"], 5);
    ASSERT_EQ(server["logged_in"].size(), 1u) << server.dump(2);
    EXPECT_EQ(server["logged_in"][0]["user"], "CLERK");
    EXPECT_EQ(server["logged_in"][0]["node"], "WS1");
    EXPECT_TRUE(server["logged_in"][0]["since"].is_string());
    EXPECT_TRUE(server["logged_in"][0]["last"].is_string());
    EXPECT_EQ(server["printers"][0]["port"], "LPT1");
    EXPECT_EQ(server["printers"][0]["state"], "idle");
    auto text = run("SERVER1", "velna", {"status"}).out;
    EXPECT_TRUE(test_util::has_line(text, {"SECURITY " + net.dir().path("secu/SECU.DAT"), "read "}))
        << text;
    EXPECT_TRUE(test_util::has_line(text, {"LOGIN    CLERK from WS1 since "})) << text;

    json ws1 = status("WS1");
    EXPECT_TRUE(ws1["security"].is_null());
    EXPECT_EQ(
        ws1["logins"],
        json::parse(
            R"([{"node":"SERVER1","user":"CLERK","accepted":true,"code":null,"error":null,"reason":null}])"))
        << ws1.dump(2);
    json ws3 = status("WS3");
    EXPECT_EQ(
        ws3["logins"],
        json::parse(
            R"([{"node":"SERVER1","user":"CLERK","accepted":false,"code":"03h","error":"INVALID PASSWORD","reason":null}])"))
        << ws3.dump(2);
}

}  // namespace
}  // namespace velna::testing
