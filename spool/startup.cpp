/*
 * Makes sure VELNA is present and usable, fetches the user ID, and only then passes the arguments
 * on to the command-line handler.
 */
#include <array>

#include "spool/command_line.h"
#include "spool/messages.h"
#include "spool/program.h"

namespace spool {

namespace {

constexpr std::size_t user_block_size = 11;
constexpr std::size_t user_id_at = 3;

}  // namespace

std::optional<int> start_vnspool(vnspool& s, int argc, const char* const* argv) {
    int located = s.calls.locate(s.edition);
    if (located == 0) return msg_fatal(s, msg::not_loaded);
    if (located < 0) return msg_fatal(s, msg::redirector_only);

    std::array<std::uint8_t, user_block_size> block{};
    // With blanks in place first, a call that writes nothing leaves a blank user ID.
    block.fill(' ');
    s.calls.get_block(block);  // its result says nothing the user ID needs
    std::copy_n(block.begin() + user_id_at, user_id_size, s.user_id.begin());

    return run_command_line(s, argc, argv);
}

}  // namespace spool
