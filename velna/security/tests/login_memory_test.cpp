#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

#include "velna/base/profile.h"
#include "velna/node/node_state.h"
#include "velna/peer/identity.h"
#include "velna/peer/key.h"
#include "velna/peer/peer_client.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

long resident_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::unique_ptr<node_state> workstation(lan& net, const std::string& id) {
    profile p;
    std::string error;
    EXPECT_TRUE(load_profile(net.profile(id), p, error)) << error;
    auto n = std::make_unique<node_state>(std::move(p));
    if (!n->prof.identity_file.empty()) n->identity = node_identity::load(n->prof.identity_file, error);
    load_key(n->prof.key_file, n->key, error);
    login_password pw;
    pw.text = "PAY DAY";
    n->passwords["SERVER1"] = pw;
    return n;
}

TEST(LoginMemory, ManyLogins) {
    lan net;
    std::filesystem::create_directories(net.dir().root() / "secu");
    vnsecu_file secu(net.dir().path("secu"));
    secu.add(security::testing::user_entry("CLERK", "PAY DAY", 10, 1, "WS1"));
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    const char* t = std::getenv("TRUST");
    if (t && std::string(t) == "key") server.trust = proof::shared_key;
    server.node_extra = "security_file = \"secu/SECU.DAT\"\n";
    if (std::getenv("HT")) server.launcher = {"/usr/bin/heaptrack", "-o", std::getenv("HT")};
    node_options ws;
    ws.user = "CLERK";
    ws.peers = {"SERVER1"};
    ws.trust = server.trust;
    net.start("SERVER1", server);
    net.write_profile("WS1", ws);
    const int threads = std::getenv("T") ? std::atoi(std::getenv("T")) : 4;
    int per = std::getenv("N") ? std::atoi(std::getenv("N")) : 5000;
    std::vector<std::unique_ptr<node_state>> nodes;
    for (int i = 0; i < threads; ++i) nodes.push_back(workstation(net, "WS1"));
    auto round = [&](int n) {
        std::atomic<int> failed{0};
        std::vector<std::thread> ts;
        for (int i = 0; i < threads; ++i)
            ts.emplace_back([&, i] {
                for (int k = 0; k < n; ++k) {
                    peer_connection c;
                    if (c.open(*nodes[i], "SERVER1")) ++failed;
                }
            });
        for (auto& x : ts) x.join();
        return failed.load();
    };
    round(200);
    long before = resident_kib(net.pid("SERVER1"));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(round(per), 0);
    auto t1 = std::chrono::steady_clock::now();
    long after = resident_kib(net.pid("SERVER1"));
    std::cout << "before " << before << " after " << after << " KiB, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count() << " ms\n";
}

}  // namespace
}  // namespace velna::testing
