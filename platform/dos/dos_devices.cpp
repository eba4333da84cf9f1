// The character devices DOS finds in every directory and with any extension.
#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

int device_of(std::string_view leaf) {
    std::string base = upper(leaf.substr(0, leaf.find('.')));
    if (base == "PRN" || base == "LPT1") return 1;
    if (base == "LPT2") return 2;
    if (base == "LPT3") return 3;
    if (base == "NUL") return device_nul;
    return 0;
}

}  // namespace platform::dos_detail
