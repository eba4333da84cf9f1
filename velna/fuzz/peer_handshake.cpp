// The first messages of a peer connection, as the answering node reads them: any bytes, from
// someone who claims to be a pinned peer (WS1), a peer of the shared key (WS2) or a stranger.
// The handshake refuses or drops them and never proves anyone.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/fuzz/fuzz_check.h"
#include "velna/node.h"
#include "velna/peer_handshake.h"

namespace {

// A node with an identity of its own, made once in a folder removed at the end.
struct answering_node {
    std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "vnfuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(d.data()) != nullptr);
        return d;
    }();
    std::unique_ptr<velna::node_state> node;

    answering_node() {
        velna::profile p;
        p.node_id = "SERVER1";
        p.user = "FUZZ";
        p.superstation = true;
        p.peer_timeout_ms = velna::peer_timeout_min_ms;
        p.peers["WS1"] = {"127.0.0.1:7102", velna::identity_digest{1, 2, 3}};
        p.peers["WS2"] = {"127.0.0.1:7103", std::nullopt};
        node = std::make_unique<velna::node_state>(p);
        std::string text, error;
        FUZZ_CHECK(velna::write_new_identity(dir + "/server1.id", text, error));
        node->identity = velna::node_identity::load(dir + "/server1.id", error);
        FUZZ_CHECK(node->identity != nullptr);
    }
    ~answering_node() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const answering_node here;
    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    std::thread asker([fd = fds[0], data, size] {
        std::size_t sent = 0;
        while (sent < size) {
            ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        char sink[4096];
        while (recv(fd, sink, sizeof sink, 0) > 0) {
        }
    });
    auto proven = velna::answer_handshake(*here.node, fds[1], "fuzz");
    FUZZ_CHECK(!proven);  // no key it was never given, no identity it does not hold
    shutdown(fds[1], SHUT_RDWR);
    close(fds[1]);
    asker.join();
    close(fds[0]);
    return 0;
}
