#include "calendar/vncal/meeting.h"

namespace vncal {

// Meeting scheduling is VNCAL II; until it is built the keys come back to where they were
// pressed.
std::uint16_t meeting_scheduling_new(program& p) {
    p.con.beep();
    return 0;
}

std::uint16_t meeting_scheduling_existing(program& p, const cal::date8&, const cal::master_record&,
                                          const meeting_ref&) {
    p.con.beep();
    return 0;
}

}  // namespace vncal
