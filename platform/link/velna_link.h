// The program side of the link to the node's VELNA (its velnad, on a local socket). Nothing
// answering there means VELNA is not loaded: every installation check then says so.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/link/velna_socket.h"
#include "platform/link/velna_wire.h"
#include "platform/link/velna_wire_rules.h"

namespace platform {

// How long a call waits for the daemon's answer. The daemon gives up on a peer sooner than
// this, so a silent peer is reported by the daemon (01h), never by the link.
inline constexpr std::chrono::milliseconds velna_call_wait{20000};
// What the daemon answers by itself, asking nobody: greeting, installation checks, redirections.
inline constexpr std::chrono::milliseconds velna_local_wait{5000};

// Print chunks a program sends ahead of their answers.
inline constexpr int print_window = 8;

// What a call answers when the daemon cannot be reached or breaks the protocol.
inline constexpr std::uint16_t link_failed_word = 0x02FF;   // 02h NETWORK(HWDR) ERROR
inline constexpr std::uint16_t link_timeout_word = 0x01FF;  // 01h TIME OUT ON RESPONSE
inline constexpr std::uint16_t link_busy_word = 0x3FFF;     // 3Fh NETWORK BUSY: the node is full

class velna_link {
public:
    velna_link();  // at velna_socket_path()
    explicit velna_link(std::string socket_path);
    ~velna_link();
    velna_link(velna_link&& other) noexcept;
    velna_link& operator=(velna_link&& other) noexcept;
    velna_link(const velna_link&) = delete;
    velna_link& operator=(const velna_link&) = delete;

    // Interrupt 2Ah, AH=0: AH afterwards; 0 = no network.
    std::uint8_t int2a_ah();
    // Interrupt 2Fh, AX=B800h: BX afterwards; bit 2 (0004h) = server component present.
    std::uint16_t int2f_bx();
    // The 10 bytes just before the entry of the handler on interrupt vector v: the edition
    // byte first, the locate word at 3, "QZK7" at 6. Zeros where VELNA's handler is not.
    std::array<std::uint8_t, 10> before_entry(std::uint8_t vector);

    // One VELNA call: AH in regs.ax is the function, in the buffer it reads. A daemon that
    // cannot be reached answers carry set with link_failed_word.
    velna_wire::call_answer call(const velna_wire::registers& regs,
                                 std::span<const std::uint8_t> in);

    // DOS 5F02h, Get Redirection List Entry: carry set with error 18 past the last entry.
    velna_wire::redirection_answer redirection(std::uint16_t index);

    // A printer port opened: whether VELNA takes what is printed on LPT lpt, and whether the
    // superstation takes this print (its refusal: a name, a queue place or room it cannot have).
    // Taken without an error, this connection carries that port's bytes until end_print. A
    // daemon that cannot be reached takes nothing.
    velna_wire::capture_answer capture(std::uint8_t lpt);
    // 0 or the error word; a lost daemon is link_failed_word. The bytes stream: up to
    // print_window chunks go out before their answers are read, so a failure may show on a
    // later print or at end_print, which returns once every chunk is answered and the print is
    // held where it goes.
    std::uint16_t print(std::span<const std::uint8_t> bytes);
    std::uint16_t end_print();

    // The operator's tool: the answer, its text gathered from all its parts, or link_failed_word
    // (link_timeout_word when the node went silent) with no text.
    velna_wire::operator_answer ask_operator(const velna_wire::operator_request& request);

    // The node's drives that are a superstation's share (velna_link_rules.cpp); empty without
    // any, or without a velnad.
    velna_wire::drive_map drive_map();
    // The superstation's decision on a file of such a drive; link_failed_word when none came.
    velna_wire::access_answer ask_access(const velna_wire::access_query& q);
    // `velna rights`: the explanation, or the error word and why.
    velna_wire::operator_answer ask_rights(const velna_wire::rights_query& q);

    // Why the last connection was not taken for the node: a socket in a place others can
    // write, or the node's own refusal of this user. Empty when nothing answered at all.
    const std::string& refusal() const { return refusal_; }

private:
    bool ensure_connected();
    std::uint16_t word_exchange(std::uint8_t type, std::span<const std::uint8_t> payload);
    void drop();
    bool exchange(std::uint8_t type, std::span<const std::uint8_t> payload,
                  std::vector<std::uint8_t>& answer, bool& timed_out,
                  std::chrono::milliseconds wait);

    std::string path_;
    int fd_ = -1;
    std::optional<velna_wire::install_answer> install_;
    std::uint16_t take_print_answer();
    // A question whose answer carries an error word (velna_link_rules.cpp): the error is the
    // link's word when no answer came.
    template <typename Answer, typename Question>
    Answer ask(std::uint8_t type, const Question& q);

    bool silent_ = false;  // took the connection, never answered the installation checks
    bool busy_ = false;    // the node said it serves no more programs just now
    int unanswered_ = 0;   // print chunks sent whose answers are not read yet
    std::uint16_t print_failed_ = 0;
    std::string refusal_;
};

}  // namespace platform
