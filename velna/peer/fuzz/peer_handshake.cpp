// The first messages of a peer connection, as the answering node reads them: any bytes, from
// someone who claims to be a pinned peer (WS1), a peer of the shared key (WS2) or a stranger.
// The handshake refuses or drops them and never proves anyone.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "velna/node/node_state.h"
#include "velna/peer/peer_handshake.h"
#include "velna/testing/scripted_caller.h"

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
    fuzz::scripted_caller caller(data, size);
    auto proven = velna::answer_handshake(*here.node, caller.daemon_fd(), "fuzz");
    FUZZ_CHECK(!proven);  // no key it was never given, no identity it does not hold
    return 0;
}
