// Real velnad processes on 127.0.0.1 for tests: a scratch directory with a LAN key, an
// identity per node, one profile per node, free ports, and daemons that are stopped with
// SIGTERM at the end.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velna::testing {

// $VN_BIN/name.
std::string bin_path(std::string_view name);
// A TCP port on 127.0.0.1 that nothing listens on just now, and that no other test process
// is given while this one runs: taken below the kernel's range for outgoing connections, and
// claimed by a lock that ends with the process.
std::uint16_t free_port();

struct run_result {
    int status = -1;  // exit status, or -1 when killed
    std::string out;
    std::string err;
};

// Environment changes for a child: NAME and a value, or no value to unset NAME; the last
// change of a name wins.
using env_changes = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs a program to its end and collects its output.
run_result run_program(const std::vector<std::string>& argv, const env_changes& env = {});
// Starts a program (argv[0] a path), standard input /dev/null, its output and errors on out_fd
// and err_fd; throws when it cannot start.
pid_t start_program(std::vector<std::string> argv, const env_changes& env, int out_fd, int err_fd);
// Waits for a started program's end: its exit status, or -1 when killed.
int wait_program(pid_t pid);

class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::filesystem::path& root() const { return root_; }
    std::string path(std::string_view name) const { return (root_ / name).string(); }
    void write(std::string_view name, std::string_view text) const;
    std::string read(std::string_view name) const;

private:
    std::filesystem::path root_;
};

// How a node proves itself: by its own identity, which its peers pin, or by the shared key.
enum class proof { identities, shared_key };

struct node_options {
    bool superstation = false;
    std::string user = "OPERATOR";
    std::string node_extra;  // more lines for [node]
    std::string clock;       // node.clock; empty: ID.clock beside the profile
    std::string tables;      // more tables ([shares], [mounts], ...)
    // Other nodes of this LAN, by ID. An entry is pinned when both nodes prove identities (a
    // peer whose profile is not written yet counts as one that does).
    std::vector<std::string> peers;
    proof trust = proof::identities;
    std::string identity_of;           // another node's key pair instead of its own: an impostor
    std::string key_file = "lan.key";  // empty: none
    // A command line that runs velnad with its arguments, as prlimit or sh -c do; empty for none.
    std::vector<std::string> launcher;
};

// The commonest LAN of the tests: SERVER1, a superstation that spools into spool_dir and
// prints its LPT1 on printer, and WS1, whose LPT1 prints there. Callers add their own lines.
void printing_pair(node_options& server, node_options& ws, const std::string& printer = "file:lpt1.out",
                   const std::string& spool_dir = "spool");

class lan;

// A [peers] table of n nodes P001, P002, ..., each pinned, all at net's refusing_address, so
// that every link to them is refused at once: a large LAN that is cheap.
std::string unreachable_peers(lan& net, int n);

class lan {
public:
    lan();
    ~lan();
    lan(const lan&) = delete;
    lan& operator=(const lan&) = delete;

    const scratch_dir& dir() const { return dir_; }
    std::uint16_t port(const std::string& id);  // allotted on first use
    // The node listens on host ("127.0.0.1" unless set_host chose "[::1]" or "localhost").
    std::string address(const std::string& id);
    void set_host(const std::string& id, const std::string& host) { hosts_[id] = host; }
    std::string socket(const std::string& id) const { return dir_.path(id + ".sock"); }
    std::string clock(const std::string& id) const { return dir_.path(id + ".clock"); }
    std::string profile(const std::string& id) const { return dir_.path(id + ".toml"); }
    std::string log(const std::string& id) const;
    // The node's key pair, ID.id, made on first use; its identity text.
    const std::string& identity(const std::string& id);
    std::string identity_file(const std::string& id) const { return dir_.path(id + ".id"); }

    // Writes the node's profile; starts its velnad and waits until it answers.
    void write_profile(const std::string& id, const node_options& o);
    void start(const std::string& id, const node_options& o);
    // SIGTERM; the exit status.
    int stop(const std::string& id);
    // SIGKILL, as a crash would; the node counts as stopped.
    void kill(const std::string& id);
    // The running velnad of id, or -1.
    pid_t pid(const std::string& id) const;
    // An address of 127.0.0.1 that refuses every connection while this LAN lasts: its port is
    // bound and never listened on, so no other test can take it meanwhile.
    std::string refusing_address();

private:
    scratch_dir dir_;
    std::map<std::string, std::uint16_t> ports_;
    std::map<std::string, pid_t> running_;
    std::map<std::string, std::string> identities_;
    std::map<std::string, proof> trust_;
    std::map<std::string, std::string> hosts_;
    std::vector<int> held_ports_;
};

}  // namespace velna::testing
