#include "security/print.h"

namespace security {

void print_security_file(vnsecu& p) { (void)p; }

}  // namespace security
