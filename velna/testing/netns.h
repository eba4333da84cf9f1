// Network namespaces of a test's own, each standing for a machine: loopback up and one address
// on a link of the test's own (10.211.0.x and the like, which reach nothing beyond it), and
// programs run inside them. What was made goes when the object goes, whatever the test's end.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "velna/testing/lan.h"

namespace velna::testing {

// The ip command of iproute2, or "" without one.
const std::string& ip_command();
// ip with args; whether it succeeded.
bool ip(std::vector<std::string> args);

class network_namespaces {
  public:
    // One namespace per node, at subnet.1, subnet.2, ... in their order (subnet "10.211.0", a
    // /24): two are joined by a veth pair, more by a bridge in a namespace of its own.
    network_namespaces(const std::vector<std::string>& nodes, const std::string& subnet);
    ~network_namespaces();
    network_namespaces(const network_namespaces&) = delete;
    network_namespaces& operator=(const network_namespaces&) = delete;

    // False where this host cannot make them (not root, no ip command, not allowed), and why.
    bool made() const { return why_not_.empty(); }
    const std::string& why_not() const { return why_not_; }
    const std::string& name(const std::string& node) const;  // the namespace's
    std::string address(const std::string& node) const;      // "10.211.0.1"

    // The node's end of its link goes down: what is sent to it is lost without a word, as on
    // a cut cable. mend brings it up again.
    bool cut(const std::string& node) const;
    bool mend(const std::string& node) const;

    // argv as `ip netns exec` runs it inside the node's namespace.
    std::vector<std::string> command_in(const std::string& node,
                                        const std::vector<std::string>& argv) const;
    // argv inside the node's namespace, to its end.
    run_result run_in(const std::string& node, const std::vector<std::string>& argv,
                      const env_changes& env = {}) const;

  private:
    struct member {
        std::string node, ns, address, link;  // link: its end, in its namespace
    };
    const member& of(const std::string& node) const;
    bool join_in_pair();
    bool join_on_bridge();

    std::vector<member> members_;
    std::vector<std::string> added_;  // namespaces to delete, the hub's among them
    std::string hub_;
    std::string why_not_;
};

// A program run inside a node's namespace, its output and errors appended to log, until this
// goes: then it is told SIGTERM (woken first, should it be stopped) and waited for.
class process_in {
  public:
    process_in(const network_namespaces& nets, const std::string& node,
               const std::vector<std::string>& argv, const std::string& log,
               const env_changes& env = {});
    ~process_in();
    process_in(const process_in&) = delete;
    process_in& operator=(const process_in&) = delete;

    // As a crash would: nothing of its own is said on its way out.
    void kill_now();
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

}  // namespace velna::testing
