// Asking a running node through its local socket, as a program would.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/link/velna_link.h"
#include "platform/link/velna_wire.h"
#include "tests/support/eventually.h"

namespace velna::test_util {

struct status_reply {
    bool ok = false;
    std::uint16_t ax = 0;
    std::vector<std::uint8_t> block;
};

inline status_reply node_status(const std::string& socket, const std::string& id) {
    platform::velna_link link(socket);
    std::vector<std::uint8_t> field(platform::velna_wire::node_field_size, ' ');
    field[15] = 0;
    for (std::size_t i = 0; i < id.size() && i < 15; ++i) field[i] = static_cast<std::uint8_t>(id[i]);
    platform::velna_wire::registers regs;
    regs.ax = 0x8200;
    auto a = link.call(regs, field);
    return {!a.carry, a.regs.ax, a.out};
}

// A TCP connection to port on 127.0.0.1, or -1.
inline int connect_tcp(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The resident memory of process pid in KiB, as /proc says it; -1 when it cannot be read.
inline long resident_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The TCP connections of /proc/net/tcp and tcp6 (or a table of theirs given as text) whose
// local or remote port is port, by their state: 1 established, 4 and 5 closing after this end
// closed first, 6 time wait, 8 close wait (the other end closed first).
enum class tcp_end { local, remote };
inline std::vector<int> tcp_states(std::uint16_t port, tcp_end end, const std::string& table) {
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    std::vector<int> states;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string n, local, remote, state;
        f >> n >> local >> remote >> state;
        if ((end == tcp_end::local ? local : remote).ends_with(hex))
            states.push_back(std::stoi(state, nullptr, 16));
    }
    return states;
}
inline std::string tcp_table() {
    std::string text;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(path);
        text += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}
inline constexpr int tcp_established = 1, tcp_close_wait = 8;

// How many times what occurs in text.
inline std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A line of the text holding every one of the parts.
inline bool has_line(const std::string& text, const std::vector<std::string>& parts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}
inline bool has_line(const std::string& text, std::initializer_list<std::string> parts) {
    return has_line(text, std::vector<std::string>(parts));
}

// The text that read() gives once a line of it holds every part, or after a bounded wait:
// another node may log a moment after the program has its answer.
template <typename Read>
std::string text_with(Read read, std::initializer_list<std::string> parts) {
    std::string text;
    vn_test::eventually([&] { return has_line(text = read(), parts); }, std::chrono::seconds(5));
    return text;
}

}  // namespace velna::test_util
