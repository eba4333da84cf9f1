#include "security/help.h"

namespace security {

void show_help(vnsecu& p, int topic) {
    (void)topic;
    p.state = state_code::back;
}

}  // namespace security
