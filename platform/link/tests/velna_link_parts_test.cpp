// An operator answer longer than a frame comes in parts: the link gathers them whole, takes an
// empty part as word that the answer is still coming, and refuses parts beyond their limits.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_link.h"
#include "platform/link/velna_wire.h"

namespace {

namespace vw = platform::velna_wire;

constexpr auto wait = std::chrono::seconds(5);

bool send(int fd, std::uint8_t type, std::span<const std::uint8_t> payload) {
    return platform::write_frame(fd, type, payload, platform::deadline_in(wait));
}

bool send_part(int fd, const std::string& text) {
    return send(fd, vw::msg_operator_part | vw::answer_bit,
                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A node on a socket of its own that greets one program, answers its installation checks, and
// answers its operator request as answer says.
class fake_node {
  public:
    explicit fake_node(std::function<void(int fd)> answer) {
        char dir[] = "/tmp/velna-link-XXXXXX";
        EXPECT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/node.sock";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path_.c_str());
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listener_, 1), 0);
        serving_ = std::thread([this, answer] {
            int fd = ::accept(listener_, nullptr, nullptr);
            platform::velna_frame f;
            auto next = [&] {
                return platform::read_frame(fd, f, platform::deadline_in(wait)) ==
                       platform::frame_status::ok;
            };
            if (next() && send(fd, vw::msg_hello | vw::answer_bit, vw::encode_hello(vw::version)) &&
                next() &&
                send(fd, vw::msg_install | vw::answer_bit,
                     vw::encode(vw::install_answer{1, 4, 0x2A, {}})) &&
                next())
                answer(fd);
            ::close(fd);
        });
    }
    ~fake_node() {
        serving_.join();
        ::close(listener_);
        ::unlink(path_.c_str());
        ::rmdir(dir_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string dir_, path_;
    int listener_ = -1;
    std::thread serving_;
};

vw::operator_answer ask(const fake_node& node) {
    platform::velna_link link(node.path());
    vw::operator_request q;
    q.op = vw::operator_op::check;
    return link.ask_operator(q);
}

TEST(VelnaLinkParts, ALongAnswerIsGatheredWholeFromItsParts) {
    const std::string piece(vw::operator_part_max, 'x');
    fake_node node([&](int fd) {
        // An empty part first: the answer is still being made.
        if (send_part(fd, "") && send_part(fd, piece) && send_part(fd, piece))
            send(fd, vw::msg_operator | vw::answer_bit, vw::encode(vw::operator_answer{0, "end"}));
    });
    auto a = ask(node);
    EXPECT_EQ(a.error, 0);
    EXPECT_EQ(a.text, piece + piece + "end");
}

TEST(VelnaLinkParts, APartBeyondItsLimitIsRefused) {
    const std::string too_long(vw::operator_part_max + 1, 'x');
    fake_node node([&](int fd) {
        if (send_part(fd, too_long))
            send(fd, vw::msg_operator | vw::answer_bit, vw::encode(vw::operator_answer{}));
    });
    EXPECT_EQ(ask(node).error, platform::link_failed_word);
}

TEST(VelnaLinkParts, AnAnswerCutOffBetweenItsPartsIsAFailure) {
    fake_node node([&](int fd) { send_part(fd, "half of it"); });
    auto a = ask(node);
    EXPECT_EQ(a.error, platform::link_failed_word);
    EXPECT_EQ(a.text, "");
}

}  // namespace
