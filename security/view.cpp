#include "security/view.h"

namespace security {

void view_records(vnsecu& p, bool modify) {
    (void)p;
    (void)modify;
}

}  // namespace security
