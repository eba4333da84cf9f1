#include "platform/link/velna_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/link/velna_frame.h"

namespace platform {

namespace {

constexpr std::uint16_t dos_no_more_files = 18;

// A socket is taken for the node only where nobody but root, the daemon's account or this
// user could have put it; anything else in a shared folder such as /tmp is not our VELNA.
int connect_unix(const std::string& path, std::string& refusal) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        ::close(fd);
        return -1;
    }
    std::string why;
    if (!trusted_socket_folder(path, cred.uid, why)) {
        refusal = "not taken for a velnad: " + why;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

velna_link::velna_link() : path_(velna_socket_path()) {}

velna_link::velna_link(std::string socket_path) : path_(std::move(socket_path)) {}

velna_link::~velna_link() { drop(); }

velna_link::velna_link(velna_link&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      install_(std::move(other.install_)),
      silent_(other.silent_),
      busy_(other.busy_),
      unanswered_(std::exchange(other.unanswered_, 0)),
      print_failed_(std::exchange(other.print_failed_, 0)),
      refusal_(std::move(other.refusal_)) {}

velna_link& velna_link::operator=(velna_link&& other) noexcept {
    if (this != &other) {
        drop();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        install_ = std::move(other.install_);
        silent_ = other.silent_;
        busy_ = other.busy_;
        // A print in flight goes with its connection.
        unanswered_ = std::exchange(other.unanswered_, 0);
        print_failed_ = std::exchange(other.print_failed_, 0);
        refusal_ = std::move(other.refusal_);
    }
    return *this;
}

void velna_link::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool velna_link::exchange(std::uint8_t type, std::span<const std::uint8_t> payload,
                          std::vector<std::uint8_t>& answer, bool& timed_out,
                          std::chrono::milliseconds wait) {
    timed_out = false;
    auto deadline = deadline_in(wait);
    if (!write_frame(fd_, type, payload, deadline)) {
        drop();
        return false;
    }
    velna_frame f;
    frame_status s = read_frame(fd_, f, deadline);
    if (s != frame_status::ok || f.type != (type | velna_wire::answer_bit)) {
        timed_out = s == frame_status::timeout;
        drop();
        return false;
    }
    answer = std::move(f.payload);
    return true;
}

bool velna_link::ensure_connected() {
    if (fd_ >= 0) return true;
    // Something that takes connections but never greets is no VELNA; asking again, once per
    // interrupt vector of a scan, would only wait again.
    if (silent_ && !install_) return false;
    // Neither the socket's place nor the node's verdict on this user changes between one
    // installation check and the next: asking again would only be refused again.
    if (!refusal_.empty()) return false;
    fd_ = connect_unix(path_, refusal_);
    if (fd_ < 0) return false;
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    std::uint16_t their_version = 0;
    busy_ = false;
    // A full node answers busy without waiting for the greeting and is gone already: its
    // answer may be there even when the greeting could not be sent.
    bool greeted = write_frame(fd_, velna_wire::msg_hello, velna_wire::encode_hello(velna_wire::version),
                               deadline_in(velna_local_wait));
    velna_frame greeting;
    frame_status s = read_frame(fd_, greeting, deadline_in(velna_local_wait));
    if (!greeted && s == frame_status::ok && greeting.type != velna_wire::msg_busy &&
        greeting.type != velna_wire::msg_refused)
        s = frame_status::error;
    if (s == frame_status::ok && greeting.type == velna_wire::msg_refused) {
        // The node is there but does not serve this user: VELNA is as good as not loaded.
        auto text = std::span(greeting.payload).first(std::min(greeting.payload.size(), velna_wire::refusal_text_max));
        refusal_ = "the velnad there refused you: ";
        for (std::uint8_t c : text) refusal_ += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        drop();
        return false;
    }
    if (s == frame_status::ok && greeting.type == velna_wire::msg_busy) {
        // VELNA is loaded, only full: the installation checks say so, calls say busy.
        velna_wire::install_answer a;
        if (velna_wire::decode(greeting.payload, a)) {
            install_ = a;
            busy_ = true;
        }
        drop();
        return false;
    }
    answer = std::move(greeting.payload);
    if (s != frame_status::ok || greeting.type != (velna_wire::msg_hello | velna_wire::answer_bit) ||
        !velna_wire::decode_hello(answer, their_version) || their_version != velna_wire::version) {
        silent_ = silent_ || s == frame_status::timeout;
        drop();
        return false;
    }
    if (!install_) {
        velna_wire::install_answer a;
        if (!exchange(velna_wire::msg_install, {}, answer, timed_out, velna_local_wait) ||
            !velna_wire::decode(answer, a)) {
            silent_ = silent_ || timed_out;
            drop();
            return false;
        }
        install_ = a;
    }
    return true;
}

// A busy node gives its installation answer without a connection to keep.
std::uint8_t velna_link::int2a_ah() {
    if (!install_) ensure_connected();
    if (!install_) return 0;
    return install_->int2a_ah;
}

std::uint16_t velna_link::int2f_bx() {
    if (!install_) ensure_connected();
    if (!install_) return 0;
    return install_->int2f_bx;
}

std::array<std::uint8_t, 10> velna_link::before_entry(std::uint8_t vector) {
    if (!install_) ensure_connected();
    if (!install_) return {};
    if (install_->vector != vector) return {};
    return install_->before_entry;
}

velna_wire::call_answer velna_link::call(const velna_wire::registers& regs,
                                         std::span<const std::uint8_t> in) {
    velna_wire::call_answer failed;
    failed.carry = true;
    failed.regs = regs;
    failed.regs.ax = link_failed_word;
    auto want = velna_wire::call_in_size(regs.ah(), in);
    if (!want || *want != in.size()) {
        failed.regs.ax = 0x16FF;  // 16h INVALID PARAMETER: a buffer the function cannot take
        return failed;
    }
    if (!ensure_connected()) {
        if (busy_) failed.regs.ax = link_busy_word;
        return failed;
    }
    velna_wire::call_request req{regs, {in.begin(), in.end()}};
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    velna_wire::call_answer a;
    if (!exchange(velna_wire::msg_call, velna_wire::encode(req), answer, timed_out, velna_call_wait)) {
        if (timed_out) failed.regs.ax = link_timeout_word;
        return failed;
    }
    if (!velna_wire::decode(answer, regs.ah(), in.size(), a)) {
        drop();
        return failed;
    }
    return a;
}

velna_wire::redirection_answer velna_link::redirection(std::uint16_t index) {
    velna_wire::redirection_answer failed;
    failed.carry = true;
    failed.error = dos_no_more_files;
    if (!ensure_connected()) return failed;
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    velna_wire::redirection_answer a;
    if (!exchange(velna_wire::msg_redirection, velna_wire::encode_redirection(index), answer,
                  timed_out, velna_local_wait) ||
        !velna_wire::decode(answer, a)) {
        drop();
        return failed;
    }
    return a;
}

velna_wire::capture_answer velna_link::capture(std::uint8_t lpt) {
    velna_wire::capture_answer a;
    if (!ensure_connected()) return a;
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    std::uint8_t q[1] = {lpt};
    // The superstation is asked: as long as any call.
    if (!exchange(velna_wire::msg_capture, q, answer, timed_out, velna_call_wait) ||
        !velna_wire::decode(answer, a)) {
        drop();
        return {};
    }
    return a;
}

std::uint16_t velna_link::word_exchange(std::uint8_t type, std::span<const std::uint8_t> payload) {
    if (fd_ < 0) return link_failed_word;
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    std::uint16_t word = 0;
    if (!exchange(type, payload, answer, timed_out, velna_call_wait))
        return timed_out ? link_timeout_word : link_failed_word;
    if (!velna_wire::decode_word(answer, word)) {
        drop();
        return link_failed_word;
    }
    return word;
}

std::uint16_t velna_link::take_print_answer() {
    --unanswered_;
    velna_frame f;
    frame_status s = read_frame(fd_, f, deadline_in(velna_call_wait));
    std::uint16_t word = 0;
    if (s != frame_status::ok || f.type != (velna_wire::msg_print_data | velna_wire::answer_bit) ||
        !velna_wire::decode_word(f.payload, word)) {
        drop();
        unanswered_ = 0;
        return s == frame_status::timeout ? link_timeout_word : link_failed_word;
    }
    return word;
}

std::uint16_t velna_link::print(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (print_failed_) return print_failed_;
        if (fd_ < 0) return print_failed_ = link_failed_word;
        if (unanswered_ >= print_window)
            if (std::uint16_t e = take_print_answer()) return print_failed_ = e;
        auto n = std::min(bytes.size(), velna_wire::print_chunk);
        if (!write_frame(fd_, velna_wire::msg_print_data, bytes.first(n), deadline_in(velna_call_wait))) {
            drop();
            return print_failed_ = link_failed_word;
        }
        ++unanswered_;
        bytes = bytes.subspan(n);
    }
    return 0;
}

std::uint16_t velna_link::end_print() {
    while (unanswered_ > 0 && fd_ >= 0)
        if (std::uint16_t e = take_print_answer(); e && !print_failed_) print_failed_ = e;
    // The end is sent after a failure too: the print is over either way.
    std::uint16_t word = word_exchange(velna_wire::msg_print_close, {});
    std::uint16_t failed = print_failed_;
    print_failed_ = 0;
    return failed ? failed : word;
}

velna_wire::operator_answer velna_link::ask_operator(const velna_wire::operator_request& request) {
    velna_wire::operator_answer a;
    a.error = link_failed_word;
    if (!ensure_connected()) return a;
    if (!write_frame(fd_, velna_wire::msg_operator, velna_wire::encode(request),
                     deadline_in(velna_call_wait))) {
        drop();
        return a;
    }
    // The parts of a long text, each within its own wait, then the answer that ends them.
    std::string text;
    for (;;) {
        velna_frame f;
        frame_status s = read_frame(fd_, f, deadline_in(velna_call_wait));
        if (s == frame_status::ok &&
            f.type == (velna_wire::msg_operator_part | velna_wire::answer_bit) &&
            f.payload.size() <= velna_wire::operator_part_max &&
            text.size() + f.payload.size() <= velna_wire::operator_text_max) {
            text.append(f.payload.begin(), f.payload.end());
            continue;
        }
        if (s == frame_status::ok &&
            f.type == (velna_wire::msg_operator | velna_wire::answer_bit) &&
            velna_wire::decode(f.payload, a) && a.text.size() <= velna_wire::operator_part_max &&
            text.size() + a.text.size() <= velna_wire::operator_text_max) {
            a.text = text + a.text;
            return a;
        }
        a = {};
        a.error = s == frame_status::timeout ? link_timeout_word : link_failed_word;
        drop();
        return a;
    }
}

}  // namespace platform
