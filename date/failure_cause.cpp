/*
 * Puts the reason behind a failed run into one line of text, without a newline, for the caller to
 * store and print. The functions keep no state: each builds its string from its arguments, from
 * fixed words or from a startup hint. Only the node status text chooses among cases, by the error
 * code in the high byte of the word.
 */
#include "date/failure_cause.h"

#include <cstdio>

#include "cli/startup_hints.h"
#include "network/net_error_text.h"

namespace vndate {

std::string not_loaded_cause() { return "no velnad answers at " + cli::velna_socket_hint(); }

std::string too_long_cause() { return "a node ID has at most 15 characters"; }

std::string node_status_cause(std::uint16_t word, const std::string& node) {
    // 3EFFh gives 3Eh: the low byte plays no part in the choice.
    int code = word >> 8;
    switch (code) {
        case 0x3E: return "node " + node + " is not on this LAN: neither this node nor one of its [peers]";
        case 0x01: return "node " + node + " gave no answer: its velnad is down or unreachable, or stayed silent past peer_timeout_ms";
        case 0x07: return "node " + node + " and this node do not prove the same LAN key: the key refused";
        case 0x34: return "node " + node + " speaks another version of the peer protocol";
        case 0x02: return "the link broke: this node's velnad stopped answering, or node " + node + " broke the protocol";
        default: break;
    }
    // A code without a sentence of its own gets the general text and its hex value: 16FFh ends in
    // "INVALID PARAMETER (16h)".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", code & 0xFF);
    return "node " + node + ": VELNA answered " + std::string(network::net_error_text(code)) + " (" + hex + ")";
}

std::string bad_clock_cause(const std::string& node, int year, int month, int day, int hour, int minute, int second) {
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return "node " + node + " gave " + when + ", which is no valid DOS date and time";
}

std::string clock_refused_cause() { return "this node's clock was not changed: " + cli::clock_hint(); }

}  // namespace vndate
