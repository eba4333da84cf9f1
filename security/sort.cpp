#include "security/sort.h"

namespace security {

bool sort_security_file(vnsecu& p) {
    (void)p;
    return true;
}

}  // namespace security
