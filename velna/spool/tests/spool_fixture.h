// A spool engine in a temporary tree: spool directory, a file printer on LPT1 (and LPT2), a
// share S:, and the node clock at 5 Jan 1989. Requests are built byte by byte as a program
// sends them.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/testing/temp_tree.h"
#include "velna/spool/engine.h"
#include "tests/support/eventually.h"

namespace velna::spool::testing {

using bytes = std::vector<std::uint8_t>;

inline bytes to_bytes(const std::string& s) { return bytes(s.begin(), s.end()); }

// "REPORT.PRN" as 11 directory-entry characters.
inline std::string fcb(const std::string& name) {
    std::string out(11, ' ');
    auto dot = name.find('.');
    std::string base = name.substr(0, dot);
    for (std::size_t i = 0; i < base.size() && i < 8; ++i) out[i] = base[i];
    if (dot != std::string::npos)
        for (std::size_t i = 0; dot + 1 + i < name.size() && i < 3; ++i) out[8 + i] = name[dot + 1 + i];
    return out;
}

struct request_args {
    std::uint8_t code = 0;
    std::string name;          // "REPORT.PRN", or "" for none
    std::uint8_t flags = 0x04;
    std::uint8_t days = 0;
    std::uint8_t port = 1;
    bytes text;
    int test_count = -1;       // >= 0: precedes the text
    std::size_t room = 0;      // reply area for the list fetches
};

inline bytes block_of(const request_args& r) {
    bytes b(18, 0);
    b[0] = r.code;
    if (r.name.empty()) {
        for (int i = 4; i < 13; ++i) b[static_cast<std::size_t>(i)] = ' ';
    } else {
        std::string f = fcb(r.name);
        for (int i = 0; i < 11; ++i) b[static_cast<std::size_t>(2 + i)] = static_cast<std::uint8_t>(f[static_cast<std::size_t>(i)]);
    }
    b[13] = r.flags;
    b[14] = r.days;
    b[15] = r.port;
    std::uint16_t len = static_cast<std::uint16_t>(r.room ? r.room : r.text.size());
    if (r.test_count >= 0) {
        len |= 0x8000;
        b.push_back(static_cast<std::uint8_t>(r.test_count & 0xFF));
        b.push_back(static_cast<std::uint8_t>(r.test_count >> 8));
    }
    b[16] = static_cast<std::uint8_t>(len & 0xFF);
    b[17] = static_cast<std::uint8_t>(len >> 8);
    b.insert(b.end(), r.text.begin(), r.text.end());
    if (r.room) b.resize(18 + r.room, 0);
    return b;
}

inline std::uint16_t code_of(std::uint16_t word) { return static_cast<std::uint16_t>(word >> 8); }

using vn_test::eventually;

class spool_test : public ::testing::Test {
protected:
    spool_test() {
        platform::dos_clock(clock_path()).set_date(1989, 1, 5);
        cfg.node_id = "SERVER1";
        cfg.spool_dir = tree.path("spool").string();
        cfg.printers[1] = "file:" + tree.path("lpt1.out").string();
        cfg.printers[2] = "file:" + tree.path("lpt2.out").string();
        cfg.shares['S'] = tree.drive('S').string();
        cfg.clock = clock_path();
        cfg.first_retry = std::chrono::milliseconds(50);
        cfg.last_retry = std::chrono::milliseconds(400);
        cfg.log = [this](int level, const std::string& line) {
            std::lock_guard g(log_mu);
            logged.push_back(std::to_string(level) + " " + line);
        };
    }
    ~spool_test() override {
        if (eng) eng->stop();
    }

    std::string clock_path() const { return tree.path("node.clock").string(); }

    void start() {
        std::string error;
        eng = engine::open(cfg, error);
        ASSERT_TRUE(eng) << error;
    }
    void restart() {
        eng->stop();
        eng.reset();
        start();
    }
    // A printer that prints nothing until the test opens the gate, so jobs stay queued.
    void gate_printer(int lpt, const std::string& out) {
        cfg.printers[lpt] = "command:while [ ! -e '" + gate() + "' ]; do sleep 0.01; done; cat >> '" +
                            tree.path(out).string() + "'";
    }
    std::string gate() const { return tree.path("gate").string(); }
    void open_gate() { tree.write_file("gate", ""); }

    std::uint16_t send(const origin& o, const request_args& r, bytes* reply = nullptr) {
        bytes b = block_of(r);
        std::uint16_t w = eng->request(o, b);
        if (reply) *reply = b;
        return w;
    }
    std::uint16_t send(const request_args& r, bytes* reply = nullptr) { return send(ws1, r, reply); }
    // One capture: its open, its bytes, its end.
    std::uint64_t open_capture(const origin& o) {
        std::uint64_t id = 0;
        EXPECT_EQ(eng->capture_open(o, id), 0);
        return id;
    }
    void put(std::uint64_t capture, const std::string& data) {
        ASSERT_EQ(eng->capture_write(capture, to_bytes(data)), 0);
    }
    void print(const origin& o, const std::string& data) {
        std::uint64_t id = open_capture(o);
        put(id, data);
        ASSERT_EQ(eng->capture_end(id), 0);
    }
    // The engine's log lines so far that hold text.
    std::vector<std::string> log_with(const std::string& text) {
        std::lock_guard g(log_mu);
        std::vector<std::string> out;
        for (const auto& l : logged)
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }
    // I, the data, T.
    void spool(const origin& o, request_args init, const std::string& data) {
        init.code = 0;
        ASSERT_EQ(send(o, init), 0);
        print(o, data);
        ASSERT_EQ(send(o, {.code = 2}), 0);
    }
    std::string printed(const std::string& out = "lpt1.out") const { return tree.read_file(out); }
    bool printed_is(const std::string& want, const std::string& out = "lpt1.out") const {
        return eventually([&] { return printed(out).size() >= want.size(); }) && printed(out) == want;
    }
    // All entries of a list fetch, continuation by continuation.
    std::vector<bytes> list(const origin& o, std::uint8_t code, std::uint8_t port, std::size_t size,
                            std::uint16_t* error = nullptr) {
        std::vector<bytes> out;
        std::uint8_t cont = code == 8 ? 1 : 0;
        for (int guard = 0; guard < 300; ++guard) {
            bytes reply;
            std::uint16_t w = send(o, {.code = code, .flags = cont, .port = port, .room = 1500}, &reply);
            if (error) *error = w;
            if (w != 0) return out;
            std::size_t n = static_cast<std::size_t>(reply[16] | (reply[17] << 8));
            for (std::size_t at = 0; at + size <= n; at += size)
                out.emplace_back(reply.begin() + 18 + static_cast<std::ptrdiff_t>(at),
                                 reply.begin() + 18 + static_cast<std::ptrdiff_t>(at + size));
            if (n == 0 || reply[13] == 0xFF) return out;
            cont = reply[13];
        }
        ADD_FAILURE() << "list never ended";
        return out;
    }
    std::vector<bytes> files(const origin& o, bool all = false) { return list(o, 5, static_cast<std::uint8_t>(1 | (all ? 8 : 0)), 40); }
    std::vector<bytes> waiting(const origin& o) { return list(o, 8, 1, 104); }

    platform::testing::temp_tree tree;
    std::mutex log_mu;
    std::vector<std::string> logged;
    engine_config cfg;
    std::unique_ptr<engine> eng;
    origin ws1{"WS1", "CLERK", 1};
    origin ws2{"WS2", "CLERK", 1};
    origin boss{"WS2", "BOSS", 1};
};

inline std::string entry_name(const bytes& e) { return std::string(e.begin() + 8, e.begin() + 19); }
inline std::string entry_owner(const bytes& e) { return std::string(e.begin(), e.begin() + 8); }
inline std::uint16_t entry_job(const bytes& e) { return static_cast<std::uint16_t>(e[37] | (e[38] << 8)); }

}  // namespace velna::spool::testing
