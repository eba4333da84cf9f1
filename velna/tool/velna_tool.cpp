#include "velna/tool/velna_tool.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "cli/startup_hints.h"
#include "network/net_error_text.h"
#include "platform/dos/dos.h"
#include "platform/link/velna_link.h"

namespace velna::tool {

namespace {

namespace vw = platform::velna_wire;

constexpr const char* usage_text =
    "usage: velna print FILE [LPTn]    print a host file on LPTn (default LPT1), as a program prints\n"
    "       velna queue [LPTn]         the print queue, the job being printed first\n"
    "       velna notices              start and completion notices for this node\n"
    "       velna answer JOB [LPTn]    answer a job that waits for a response before printing\n"
    "       velna release JOB [LPTn]   release a job held after a test print\n"
    "       velna status               this node's VELNA: node, identity, printers, and each peer\n"
    "                                  with whether it answers just now\n"
    "       velna --help | --version   this text, or the version\n";

bool lpt_arg(const std::string& s, int& lpt) {
    if (s.size() != 4 || (s.compare(0, 3, "LPT") != 0 && s.compare(0, 3, "lpt") != 0)) return false;
    if (s[3] < '1' || s[3] > '3') return false;
    lpt = s[3] - '0';
    return true;
}

bool job_arg(const std::string& s, std::uint16_t& job) {
    if (s.empty() || s.size() > 5) return false;
    unsigned long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v == 0 || v > 0xFFFF) return false;
    job = static_cast<std::uint16_t>(v);
    return true;
}

std::string word_text(std::uint16_t word) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", word >> 8);
    return std::string(network::net_error_text(static_cast<std::int8_t>(word >> 8))) + " (" + hex + ")";
}

// After a failed print: where the port prints and whether that node answers, as its node sees it.
void explain_port(int lpt, std::ostream& err) {
    platform::velna_link link(platform::velna_socket_path());
    if (link.int2a_ah() == 0) return;
    vw::operator_request q;
    q.op = vw::operator_op::status;
    q.lpt = static_cast<std::uint8_t>(lpt);
    auto a = link.ask_operator(q);
    if (a.error) return;
    std::istringstream lines(a.text);
    for (std::string line; std::getline(lines, line);) err << "velna: " << line << "\n";
}

int print_file(const std::string& path, int lpt, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "velna: cannot read " << path << "\n";
        return 1;
    }
    auto dos = platform::dos_services::from_env();
    std::string device = "LPT" + std::to_string(lpt);
    int h = dos->open(device, 1);
    if (h < 0) {
        err << "velna: " << device << " cannot be opened (DOS error " << -h << ")\n";
        return 1;
    }
    char buf[4096];
    bool ok = true;
    while (ok && in) {
        in.read(buf, sizeof buf);
        auto n = static_cast<std::size_t>(in.gcount());
        if (n && dos->write(h, buf, n) != static_cast<long>(n)) ok = false;
    }
    if (!ok) err << "velna: " << device << ": printer error\n";
    int closed = dos->close(h);
    if (ok && closed < 0) {
        err << "velna: " << device << ": printer error at the end of the print\n";
        ok = false;
    }
    if (!ok) explain_port(lpt, err);
    return ok ? 0 : 1;
}

int ask(const vw::operator_request& q, std::ostream& out, std::ostream& err) {
    std::string socket = platform::velna_socket_path();
    platform::velna_link link(socket);
    if (link.int2a_ah() == 0) {
        err << "velna: no velnad answers at " << cli::velna_socket_hint() << "\n";
        return 1;
    }
    auto a = link.ask_operator(q);
    if (a.error) {
        // The node says what went wrong on the way: a refusal's reason, a node that is down.
        while (!a.text.empty() && a.text.back() == '\n') a.text.pop_back();
        err << "velna: " << word_text(a.error) << (a.text.empty() ? "" : ": " + a.text) << "\n";
        return 1;
    }
    out << a.text;
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto usage = [&] {
        err << usage_text;
        return 2;
    };
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage_text;
        return 0;
    }
    if (args.empty()) return usage();
    const std::string& cmd = args[0];
    vw::operator_request q;
    int lpt = 0;
    if (cmd == "print") {
        if (args.size() < 2 || args.size() > 3) return usage();
        lpt = 1;
        if (args.size() == 3 && !lpt_arg(args[2], lpt)) return usage();
        return print_file(args[1], lpt, err);
    }
    if (cmd == "queue" || cmd == "notices" || cmd == "status") {
        std::size_t max = cmd == "queue" ? 2 : 1;
        if (args.size() > max) return usage();
        if (args.size() == 2 && !lpt_arg(args[1], lpt)) return usage();
        q.op = cmd == "queue" ? vw::operator_op::queue : cmd == "notices" ? vw::operator_op::notices : vw::operator_op::status;
    } else if (cmd == "answer" || cmd == "release") {
        if (args.size() < 2 || args.size() > 3 || !job_arg(args[1], q.job)) return usage();
        if (args.size() == 3 && !lpt_arg(args[2], lpt)) return usage();
        q.op = cmd == "answer" ? vw::operator_op::answer : vw::operator_op::release;
    } else {
        return usage();
    }
    q.lpt = static_cast<std::uint8_t>(lpt);
    return ask(q, out, err);
}

}  // namespace velna::tool
