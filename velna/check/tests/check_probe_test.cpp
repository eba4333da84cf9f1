// What a superstation answers about a probe: only a plain probe name, only in the root of a
// share of its own profile, never through a link; its lock held off by a writer anywhere.
#include "velna/check/check_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/share_lock.h"
#include "platform/link/velna_errors.h"
#include "velna/testing/lan.h"

namespace {

namespace vw = platform::velna_wire;
using namespace platform::velna_errors;

struct probe_share : ::testing::Test {
    velna::testing::scratch_dir dir;
    std::unique_ptr<velna::node_state> node;

    void SetUp() override {
        std::filesystem::create_directories(dir.root() / "c" / "SUB");
        dir.write("c/VNPROBE.001", "probe\r\n");
        dir.write("c/SUB/VNPROBE.003", "probe\r\n");
        dir.write("secret", "not the share's\r\n");
        std::filesystem::create_symlink(dir.path("secret"), dir.root() / "c" / "VNPROBE.002");
        velna::profile p;
        p.node_id = "SERVER1";
        p.superstation = true;
        p.shares['C'] = dir.path("c");
        node = std::make_unique<velna::node_state>(p);
    }
    vw::operator_answer ask(char share, vw::probe_step step, const std::string& name) {
        vw::operator_request q;
        q.op = vw::operator_op::probe;
        q.share = share;
        q.step = step;
        q.probe = name;
        return velna::probe_here(*node, "WS1", q);
    }
};

TEST_F(probe_share, OnlyAPlainProbeNameInTheShareRootIsLookedAt) {
    const struct {
        char share;
        const char* name;
        std::uint16_t word;
    } cases[] = {
        {'C', "VNPROBE.001", 0},
        {'c', "VNPROBE.001", 0},
        {'C', "VNPROBE.009", err_file_not_found},
        {'C', "VNPROBE.002", err_file_not_found},  // a link leads out of the share
        {'D', "VNPROBE.001", err_invalid_parameter},
        {'C', "SUB/VNPROBE.003", err_invalid_parameter},
        {'C', "../secret", err_invalid_parameter},
        {'C', "SECU.DAT", err_invalid_parameter},
        {'C', "VNPROBE.01", err_invalid_parameter},
        {'C', "vnprobe.001", err_invalid_parameter},
        {'C', "VNPROBE.1/2", err_invalid_parameter},
        {'C', "", err_invalid_parameter},
    };
    for (const auto& c : cases)
        for (auto step : {vw::probe_step::look, vw::probe_step::lock})
            EXPECT_EQ(ask(c.share, step, c.name).error, c.word)
                << c.share << ": " << c.name << " step " << int(step);

    node->prof.superstation = false;
    EXPECT_EQ(ask('C', vw::probe_step::look, "VNPROBE.001").error, err_not_server);
}

TEST_F(probe_share, ItsLockIsHeldOffWhileAWriterHoldsTheProbe) {
    int fd = ::open(dir.path("c/VNPROBE.001").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(platform::set_share_lock(fd, F_WRLCK), 0);
    EXPECT_EQ(ask('C', vw::probe_step::lock, "VNPROBE.001").error, err_sharing_violation);
    ASSERT_EQ(platform::set_share_lock(fd, F_UNLCK), 0);
    EXPECT_EQ(ask('C', vw::probe_step::lock, "VNPROBE.001").error, 0);
    // The superstation let its own lock go at once: the writer takes it again.
    EXPECT_EQ(platform::set_share_lock(fd, F_WRLCK), 0);
    ::close(fd);
}

}  // namespace
