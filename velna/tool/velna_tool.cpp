#include "velna/tool/velna_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "cli/startup_hints.h"
#include "network/net_error_text.h"
#include "platform/dos/dos.h"
#include "platform/link/velna_errors.h"
#include "platform/link/velna_link.h"
#include "platform/link/velna_socket.h"
#include "velna/tool/json_answers.h"
#include "velna/tool/rights.h"
#include "platform/error_text.h"

namespace velna::tool {

namespace {

namespace vw = platform::velna_wire;
using platform::velna_errors::err_file_active;

constexpr const char* usage_text =
    "usage: velna print FILE [LPTn]    print a host file on LPTn (default LPT1), as a program "
    "prints\n"
    "       velna queue [LPTn] [--json]  the print queue, the job being printed first\n"
    "       velna notices [--json]     start and completion notices for this node\n"
    "       velna answer JOB [LPTn]    answer a job that waits for a response before printing\n"
    "       velna release JOB [LPTn]   release a job held after a test print\n"
    "       velna cancel JOB [LPTn] [--json]\n"
    "                                  take a waiting job off its queue (a printing one is\n"
    "                                  ended with vnspool LPTn,A)\n"
    "       velna status [--json]      this node's VELNA: node, identity, printers, and each peer\n"
    "                                  with whether it answers just now\n"
    "       velna check [--json]       this node's whole set-up checked, one line per check:\n"
    "                                  ok, warn or FAIL (exit 1 when one fails)\n"
    "       velna rights [NODE] USER PATH\n"
    "                                  whether USER may read and write PATH at the superstation\n"
    "                                  NODE (default this node), and why\n"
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

// DOS errors an open of a printer port can give, in words.
std::string dos_error_words(int error) {
    switch (error) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 61:
        return "print queue full";
    case 62:
        return "no room for the print file";
    default: return "DOS error " + std::to_string(error);
    }
}

// What the superstation said of a print it refused, as the DOS layer kept it: VELNA's error in
// words and code, and the node's words of what holds the limit and what to do.
std::string refusal_text(const platform::dos_services::print_refusal& r) {
    return word_text(r.word) + (r.why.empty() ? "" : ": " + r.why);
}

// Why LPTn could not be opened: where its output would have gone, and what that said.
std::string port_failure(int lpt, int error, const platform::dos_services& dos) {
    if (dos.last_print_refusal().word)
        return "LPT" + std::to_string(lpt) +
               ": printer error at its open: " + refusal_text(dos.last_print_refusal());
    std::string device = "LPT" + std::to_string(lpt);
    std::string variable = "VN_" + device;
    const char* sink = std::getenv(variable.c_str());
    const bool unset = sink == nullptr || *sink == '\0';
    // Only a refusal is a port with nowhere to print; anything else is the DOS layer's own error.
    if (unset && error != 5) return device + " cannot be opened: " + dos_error_words(error);
    if (unset)
        return device + " prints nowhere: " + variable + " is unset and this node's velnad does not take " + device;
    return device + " (" + variable + "=" + sink + ") cannot be opened: " + dos_error_words(error);
}

// The file is read before the port is opened, so a directory, a missing or an unreadable file
// prints nothing at all.
int print_file(const std::string& path, int lpt, std::ostream& err) {
    auto cannot = [&](const std::string& why) {
        err << "velna: cannot print " << path << ": " << why << "\n";
        return 1;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot(platform::error_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return cannot("it is a directory");
    }
    // Large reads: a print streams to the node in chunks of its own anyway.
    std::vector<char> buffer(256 * 1024);
    char* buf = buffer.data();
    ssize_t n = ::read(fd, buf, buffer.size());
    if (n < 0) {
        int e = errno;
        ::close(fd);
        return cannot(platform::error_text(e));
    }
    auto dos = platform::dos_services::from_env();
    std::string device = "LPT" + std::to_string(lpt);
    int h = dos->open(device, 1);
    if (h < 0) {
        ::close(fd);
        cannot(port_failure(lpt, -h, *dos));
        // Refused by the node: where the port prints and how that node answers.
        if (dos->last_print_refusal().word) explain_port(lpt, err);
        return 1;
    }
    bool ok = true;
    for (; ok && n > 0; n = ::read(fd, buf, buffer.size()))
        if (dos->write(h, buf, static_cast<std::size_t>(n)) != static_cast<long>(n)) ok = false;
    if (!ok) {
        auto& refused = dos->last_print_refusal();
        err << "velna: " << device << ": "
            << (refused.word ? refusal_text(refused) : "printer error") << " while printing "
            << path << "\n";
    } else if (n < 0) {
        err << "velna: " << path << ": " << platform::error_text(errno) << " after part of it went to " << device << "\n";
        ok = false;
    }
    ::close(fd);
    int closed = dos->close(h);
    if (ok && closed < 0) {
        auto& refused = dos->last_print_refusal();
        err << "velna: " << device << ": "
            << (refused.word ? refusal_text(refused) : "printer error") << " at the end of " << path
            << "\n";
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
        // Without a port the job may print on any of them: an abort at a guessed one would
        // end another job.
        if (q.op == vw::operator_op::cancel && a.error == err_file_active && a.text.empty())
            a.text = "job " + std::to_string(q.job) + " is being printed; vnspool LPT" +
                     (q.lpt ? std::to_string(q.lpt) + ",A ends it"
                            : std::string("n,A ends it (n: the port it prints on)"));
        err << "velna: " << word_text(a.error) << (a.text.empty() ? "" : ": " + a.text) << "\n";
        return 1;
    }
    if (!q.json) {
        // An empty list says so: no output at all looks like a tool that did nothing.
        if (a.text.empty() && q.op == vw::operator_op::notices) a.text = "no notices\n";
        out << a.text;
        return 0;
    }
    std::string laid_out;
    if (!laid_out_json(a.text, laid_out)) {
        err << "velna: the node's answer is not JSON\n";
        return 1;
    }
    out << laid_out;
    return 0;
}

// The node's whole check, after the tool's own line about the socket it found: the one thing
// the node cannot check itself is that its programs reach it.
int check(bool json, std::ostream& out, std::ostream& err) {
    std::string socket = platform::velna_socket_path();
    platform::velna_link link(socket);
    if (link.int2a_ah() == 0)
        return show_check(socket_check_line(false, socket, "no velnad answers: " + cli::velna_socket_hint()), "",
                          json, out, err);
    const char* variable = std::getenv("VELNA_SOCKET");
    std::string how = variable && *variable ? "from VELNA_SOCKET"
                                            : "the default for user " + platform::login_name(::geteuid());
    vw::operator_request q;
    q.op = vw::operator_op::check;
    q.json = true;
    auto a = link.ask_operator(q);
    if (a.error)
        return show_check(socket_check_line(false, socket, "its check failed: " + word_text(a.error) +
                                                               (a.text.empty() ? "" : ": " + a.text)),
                          "", json, out, err);
    return show_check(socket_check_line(true, socket, how), a.text, json, out, err);
}

}  // namespace

int run(const std::vector<std::string>& all_args, std::ostream& out, std::ostream& err) {
    // --json may stand anywhere after the command.
    std::vector<std::string> args;
    bool json = false;
    for (std::size_t i = 0; i < all_args.size(); ++i) {
        if (i > 0 && all_args[i] == "--json")
            json = true;
        else
            args.push_back(all_args[i]);
    }
    auto usage = [&](const std::string& what) {
        if (!what.empty()) err << "velna: " << what << "\n";
        err << usage_text;
        return 2;
    };
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage_text;
        return 0;
    }
    if (args.empty()) return usage("");
    const std::string& cmd = args[0];
    auto lpt_or_usage = [&](const std::string& word, int& n) {
        return lpt_arg(word, n) ? 0 : usage(word + " is not LPT1, LPT2 or LPT3");
    };
    // 0, or the usage error for too few or too many words after the command.
    auto takes = [&](std::size_t least, std::size_t most, const std::string& what) {
        if (args.size() - 1 < least) return usage(cmd + " needs " + what);
        if (args.size() - 1 > most)
            return usage(cmd + " takes " + (most == 0 ? "no arguments" : what) + "; " + args[most + 1] + " is one too many");
        return 0;
    };
    vw::operator_request q;
    q.json = json;
    int lpt = 0;
    if (json && cmd != "queue" && cmd != "notices" && cmd != "status" && cmd != "check" &&
        cmd != "cancel")
        return usage("--json goes with queue, notices, status, check or cancel, not " + cmd);
    if (cmd == "check") {
        if (int e = takes(0, 0, "")) return e;
        return check(json, out, err);
    }
    if (cmd == "print") {
        if (int e = takes(1, 2, "FILE [LPTn]")) return e;
        lpt = 1;
        if (args.size() == 3)
            if (int e = lpt_or_usage(args[2], lpt)) return e;
        return print_file(args[1], lpt, err);
    }
    if (cmd == "rights") return rights_command({args.begin() + 1, args.end()}, out, err);
    if (cmd == "queue" || cmd == "notices" || cmd == "status") {
        if (int e = cmd == "queue" ? takes(0, 1, "[LPTn]") : takes(0, 0, "")) return e;
        if (args.size() == 2)
            if (int e = lpt_or_usage(args[1], lpt)) return e;
        q.op = cmd == "queue" ? vw::operator_op::queue : cmd == "notices" ? vw::operator_op::notices : vw::operator_op::status;
    } else if (cmd == "answer" || cmd == "release" || cmd == "cancel") {
        if (int e = takes(1, 2, "JOB [LPTn]")) return e;
        if (!job_arg(args[1], q.job)) return usage(args[1] + " is not a job number from 1 to 65535");
        if (args.size() == 3)
            if (int e = lpt_or_usage(args[2], lpt)) return e;
        q.op = cmd == "answer"    ? vw::operator_op::answer
               : cmd == "release" ? vw::operator_op::release
                                  : vw::operator_op::cancel;
    } else {
        return usage((cmd.starts_with("-") ? "unknown option " : "unknown command ") + cmd);
    }
    q.lpt = static_cast<std::uint8_t>(lpt);
    return ask(q, out, err);
}

}  // namespace velna::tool
