/*
 * Finds message texts by number, below 100h in the network error table and otherwise in the table
 * here, and stores a start-up error's text and beep in the run's state for the caller to output.
 */
#include "spool/messages.h"

#include <array>

#include "network/net_error_text.h"
#include "spool/program.h"

namespace spool {

namespace {

// The order is the numbering: 10Ah is index 10, the eleventh text, so an entry put in between
// would shift those after it.
constexpr std::array<std::string_view, 13> own_messages{
    "VELNA Software must be loaded",
    "File name must be specified",
    "Your request has been executed",
    "Device * not shared",
    "'*' has been queued for printing. Starting block number is *",
    "'*' has been deleted",
    "Invalid queue location",
    "'*' has been queued. Queue location is *",
    "'*' has been removed from print queue",
    "Invalid LPT device number",
    "'*' has been switched on LPT*",
    "'*' queued for printing. Test print * bytes",
    "VNSPOOL Not Supported with VNRDR",
};

}  // namespace

std::string_view message_text(int number) {
    if (number < 0x100) return network::net_error_text(number);
    auto index = static_cast<std::size_t>(number - 0x100);
    // A number past the own table is no message of ours: shown as VELNA's unknown error.
    if (index >= own_messages.size()) return network::net_error_text(0x29);
    return own_messages[index];
}

int msg_fatal(vnspool& s, int number) {
    ++s.beeps;
    s.out += message_text(number);
    return 1;
}

}  // namespace spool
