#include "velna/testing/netns.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <stdexcept>

namespace velna::testing {

namespace {

// The first of paths that can be run, or "".
std::string first_program(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// Names no other test process, nor another set of this one, takes meanwhile.
std::string namespace_name(const std::string& node) {
    static int sets = 0;
    std::string lower = node;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "vn-" + std::to_string(::getpid()) + "-" + std::to_string(sets++) + "-" + lower;
}

}  // namespace

const std::string& ip_command() {
    static const std::string found =
        first_program({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"});
    return found;
}

bool ip(std::vector<std::string> args) {
    if (ip_command().empty()) return false;
    args.insert(args.begin(), ip_command());
    return run_program(args).status == 0;
}

network_namespaces::network_namespaces(const std::vector<std::string>& nodes,
                                       const std::string& subnet) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        members_.push_back({nodes[i], namespace_name(nodes[i]), subnet + "." + n, "vn" + n});
    }
    if (::geteuid() != 0) {
        why_not_ = "making network namespaces needs root";
        return;
    }
    if (ip_command().empty()) {
        why_not_ = "no ip command (iproute2)";
        return;
    }
    for (const auto& m : members_) {
        if (!ip({"netns", "add", m.ns})) {
            why_not_ = "ip netns add failed: network namespaces are not allowed here";
            return;
        }
        added_.push_back(m.ns);
    }
    if (!(members_.size() == 2 ? join_in_pair() : join_on_bridge())) return;
    for (const auto& m : members_)
        if (!ip({"-n", m.ns, "addr", "add", m.address + "/24", "dev", m.link}) ||
            !ip({"-n", m.ns, "link", "set", "lo", "up"}) ||
            !ip({"-n", m.ns, "link", "set", m.link, "up"})) {
            why_not_ = "the namespace of " + m.node + " could not be given its address";
            return;
        }
}

bool network_namespaces::join_in_pair() {
    const member &a = members_[0], &b = members_[1];
    if (ip({"link", "add", a.link, "netns", a.ns, "type", "veth", "peer", "name", b.link, "netns",
            b.ns}))
        return true;
    why_not_ = "a veth pair between namespaces could not be made";
    return false;
}

bool network_namespaces::join_on_bridge() {
    hub_ = namespace_name("hub");
    if (!ip({"netns", "add", hub_})) {
        why_not_ = "ip netns add failed: network namespaces are not allowed here";
        return false;
    }
    added_.push_back(hub_);
    if (!ip({"-n", hub_, "link", "add", "br0", "type", "bridge"}) ||
        !ip({"-n", hub_, "link", "set", "br0", "up"})) {
        why_not_ = "no bridge between namespaces here (the kernel's bridge)";
        return false;
    }
    for (const auto& m : members_) {
        const std::string port = "port" + m.link;
        if (!ip({"link", "add", m.link, "netns", m.ns, "type", "veth", "peer", "name", port,
                 "netns", hub_}) ||
            !ip({"-n", hub_, "link", "set", port, "master", "br0", "up"})) {
            why_not_ = "the namespace of " + m.node + " could not be joined to the bridge";
            return false;
        }
    }
    return true;
}

network_namespaces::~network_namespaces() {
    // Each takes its ends of the links with it.
    for (const auto& ns : added_) ip({"netns", "del", ns});
}

const network_namespaces::member& network_namespaces::of(const std::string& node) const {
    for (const auto& m : members_)
        if (m.node == node) return m;
    throw std::invalid_argument("no namespace for " + node);
}

const std::string& network_namespaces::name(const std::string& node) const {
    return of(node).ns;
}

std::string network_namespaces::address(const std::string& node) const {
    return of(node).address;
}

bool network_namespaces::cut(const std::string& node) const {
    return ip({"-n", of(node).ns, "link", "set", of(node).link, "down"});
}

bool network_namespaces::mend(const std::string& node) const {
    return ip({"-n", of(node).ns, "link", "set", of(node).link, "up"});
}

std::vector<std::string> network_namespaces::command_in(
    const std::string& node, const std::vector<std::string>& argv) const {
    std::vector<std::string> full = {ip_command(), "netns", "exec", of(node).ns};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

run_result network_namespaces::run_in(const std::string& node, const std::vector<std::string>& argv,
                                      const env_changes& env) const {
    return run_program(command_in(node, argv), env);
}

process_in::process_in(const network_namespaces& nets, const std::string& node,
                       const std::vector<std::string>& argv, const std::string& log,
                       const env_changes& env) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open the log " + log);
    try {
        // ip netns exec runs the program in its own place: this pid is the program's.
        pid_ = start_program(nets.command_in(node, argv), env, fd, fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

process_in::~process_in() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    wait_program(pid_);
}

void process_in::kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait_program(pid_);
    pid_ = -1;
}

}  // namespace velna::testing
