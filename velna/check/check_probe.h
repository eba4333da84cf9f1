// The probe file `velna check` writes in the root of a drive that is a superstation's share, to
// prove the drive is that share and that its locks reach the superstation; and what the
// superstation answers about it. The asker names only the share's letter and the probe's name:
// the superstation looks in the folder its own profile gives that share, for a plain probe name.
#pragma once
#include <string>

#include "platform/link/velna_wire.h"
#include "velna/node/node_state.h"

namespace velna {

// "VNPROBE.042" for n = 42 (n below 1000).
std::string probe_name(unsigned n);
// Exactly such a name: "VNPROBE." and three digits.
bool is_probe_name(const std::string& name);

// A probe step asked of this superstation by the node asker (platform::velna_wire::probe_step).
platform::velna_wire::operator_answer probe_here(const node_state& node, const std::string& asker,
                                                 const platform::velna_wire::operator_request& q);

}  // namespace velna
