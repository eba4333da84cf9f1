#include "security/delete_file.h"

namespace security {

void delete_security_file(vnsecu& p) { (void)p; }

}  // namespace security
