// "yyyy-mm-dd hh:mm:ss" by a node's clock, as its status and notices show times.
#pragma once
#include <string>

#include "platform/dos/clock.h"

namespace velna {

std::string clock_stamp(const platform::dos_clock& clock);

}  // namespace velna
