// Any text as a node's profile: refused with a message, or loaded with every value in range.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "velna/base/profile.h"

namespace {

// A folder of its own for the run's profile file, removed at the end.
struct profile_dir {
    std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "vnfuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(d.data()) != nullptr);
        return d;
    }();
    std::string path = dir + "/node.toml";
    ~profile_dir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const profile_dir where;
    const std::string& path = where.path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    velna::profile p;
    std::string error;
    if (!velna::load_profile(path, p, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!p.node_id.empty() && p.node_id.size() <= 15);
    FUZZ_CHECK(!p.user.empty() && p.user.size() <= 8);
    FUZZ_CHECK(p.peer_timeout_ms >= velna::peer_timeout_min_ms && p.peer_timeout_ms <= velna::peer_timeout_max_ms);
    for (const auto& [lpt, target] : p.printers) FUZZ_CHECK(lpt >= 1 && lpt <= 3);
    for (const auto& [lpt, m] : p.mounts) FUZZ_CHECK(lpt >= 1 && lpt <= 3 && m.remote_lpt >= 1 && m.remote_lpt <= 3);
    for (const auto& [drive, dir] : p.shares) FUZZ_CHECK(drive >= 'A' && drive <= 'Z');
    (void)velna::share_mask(p);
    return 0;
}
