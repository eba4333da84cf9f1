#include "security/copy.h"

namespace security {

void copy_security_file(vnsecu& p) { (void)p; }

}  // namespace security
