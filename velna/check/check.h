// `velna check`: what holds and what does not in this node's set-up, one line per thing
// checked, each ok, warn or FAIL with the cause and the fix. Each check is one entry of a table
// (check_table.cpp); a node runs its own, and asks its superstations for what only they can see.
#pragma once
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"
#include "velna/node/node_state.h"

namespace velna {

enum class check_result { ok, warn, fail };

struct check_line {
    check_result result = check_result::ok;
    // The same in every run and unique in one, for scripts: "peer.SERVER1.link", "drive.F.locks"
    // (velna(1) lists them). Made of the profile's own names, never of prose.
    std::string id;
    std::string what;    // what was checked: "peer SERVER1 127.0.0.1:7101"
    std::string detail;  // what holds, or the cause
    std::string fix;     // a warning's or failure's remedy in a few words; "" for none
};

using check_lines = std::vector<check_line>;

// This node's whole check, every entry of its table at once: a JSON array of its lines (velna(1)),
// the failures first, then the warnings, whole whatever its size.
std::string node_check(const node_state& node);

// What this node, as a superstation, checks for the node asker of a mount on its port q.lpt:
// a JSON array, small enough for one peer frame.
std::string mount_check_here(const node_state& node, const std::string& asker,
                             const platform::velna_wire::operator_request& q);

std::string check_json(const check_lines& lines);
// The lines of a JSON array that check_json wrote; false for anything else.
bool parse_check_json(const std::string& text, check_lines& lines);

// The failures first, then the warnings, then what holds, each kind in the order it came; an
// id taken already by a line before is made unique with ".2", ".3", ...
void order_lines(check_lines& lines);

}  // namespace velna
