/*
 * Finds the text of an error code in a fixed table, with the code itself as the index. A code
 * outside the table is turned into the entry for unknown errors, so a lookup has no failure to
 * report and does not read past the end. The views returned point at string literals and stay
 * valid for the whole run.
 */
#include "network/net_error_text.h"

#include <array>

namespace network {

namespace {

// The position of a text is its code, so adding or removing a line in the middle would shift every
// text after it. The marks on each eighth line help to find a code: 16h is six lines below the one
// marked 10h. One text too many does not compile, but one too few would leave an empty text at the
// end.
constexpr std::array<std::string_view, 0x43> texts = {
    "NO ERROR",                                        // 00h
    "TIME OUT ON RESPONSE",
    "NETWORK(HWDR) ERROR",
    "INVALID PASSWORD",
    "LOCAL RESOURCE NOT AVAIL",
    "SERVER RESOURCE NOT AVAIL",
    "ALREADY LOGGED IN UNDER DIFFERENT NM",
    "LOGIN SECURITY FAILURE",
    "NOT LOGGED IN",                                   // 08h
    "POSITION CALC ERROR",
    "RCV SFNC NOT = SEND SFNC",
    "REQUEST FUNC NOT IN RANGE",
    "NO MORE SHF ENTRIES LEFT",
    "NO MORE FTAB ENTRIES LEFT",
    "NO MORE UFH ENTRIES LEFT",
    "VOVA PERMIT NOT ON",
    "NOT A SERVER ON REQUEST",                         // 10h
    "NO TRANSPORTER BOARD ERROR",
    "TIME OUT ON SEND",
    "ITEM NOT FOUND",
    "DOS ACCESS INCOMPATABLE",
    "RECORD ALREADY LOCKED",
    "INVALID PARAMETER",
    "RECORD LOCK TIME OUT ERROR",
    "CURRENTLY SPOOLING TO NAMED DEVICE",              // 18h
    "DROPED RECEIVE MESSAGE",
    "OPEN SHARING VIOLATION",
    "NO MORE TUF ENTRIES LEFT",
    "NOT FILE OWNER ON OPEN",
    "READ SEC NOT PASSED",
    "WRITE SEC NOT PASSED",
    "GROUP SECURITY NOT PASSED",
    "SECURITY FILE FAILURE",                           // 20h
    "ACTIVITY FILE FAILURE",
    "SPOOL CNTRL FILE FAILURE",
    "DEVICE NOT MOUNTED",
    "SPOOL FILE HAS NOT BEEN TERMINATED",
    "DEVICE NOT SHARED",
    "DUPLICATE NODE-ID",
    "FILE NOT FOUND ERROR",
    "NO MORE FILES",                                   // 28h
    "UNKNOWN INTERNAL SYSTEM ERROR",
    "PRINT QUE IS FULL OR CORRUPTED",
    "INVALID FUNCTION",
    "INVALID HANDLE",
    "TOO MANY FILE OPENED",
    "PATH NOT FOUND",
    "NAMED FILE IS ACTIVE",
    "RECVD NAK ON SEND",                               // 30h
    "REENTRANCY IN DRIVER F_SEND ERR",
    "DRIVER COULDNT BE PUT IN RECV",
    "NO MORE RLTAB ENTRIES LEFT",
    "THIS FUNCTION REQUIRES A DIALECT NOT SUPPORTED",
    "INVALID DEVICE",
    "NETNAME ACCESS LEVEL VIOLATED",
    "NETWORK PATH NOT FOUND",
    "SERVER IS PAUSED",                                // 38h
    "TOO MANY REMOTE USER NAMES",
    "DUPLICATE NETWORK DEVICE",
    "SHARE DEVICE IN USE",
    "NETWORK NAME WAS DELETED",
    "NOT ENOUGH SPACE FOR PRINT FILE",
    "NETWORK NAME NOT FOUND",
    "NETWORK BUSY",
    "NETWORK DEVICE NO LONGER EXIST",                  // 40h
    "NETBIOS COMMAND LIMIT EXCEEDED",
    "FAIL ON INT24H",
};

// An index into the table above, the line just after the one marked 28h; it has to follow if that
// text moves.
constexpr int unknown_code = 0x29;

}  // namespace

std::string_view net_error_text(int code) {
    // Both ends are tested before the cast to an unsigned index: -1 and 43h take the unknown text,
    // and 42h is the last with its own.
    if (code < 0 || code >= static_cast<int>(texts.size())) return texts[unknown_code];
    return texts[static_cast<std::size_t>(code)];
}

}  // namespace network
