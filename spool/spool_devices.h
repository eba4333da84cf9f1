// Finding VNSPOOL's printer devices: the LPT ports redirected to a superstation that answers.
#pragma once

namespace spool {

struct vnspool;

// Fills s.devices from the DOS redirection list, VELNA's mount lists and each superstation's
// status block; the number of available devices.
int spool_devices(vnspool& s);

}  // namespace spool
