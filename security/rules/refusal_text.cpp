#include "security/rules/refusal_text.h"

#include "platform/link/velna_errors.h"

namespace security {

std::string_view refusal_text(std::uint16_t error_word) {
    using namespace platform::velna_errors;
    switch (error_word) {
    case err_invalid_password: return "INVALID PASSWORD";
    case err_login_security: return "LOGIN SECURITY FAILURE";
    case err_not_owner: return "NOT FILE OWNER ON OPEN";
    case err_read_security: return "READ SEC NOT PASSED";
    case err_write_security: return "WRITE SEC NOT PASSED";
    case err_group_security: return "GROUP SECURITY NOT PASSED";
    case err_file_not_found:
        return "FILE NOT FOUND ERROR";
    case err_path_not_found:
        return "PATH NOT FOUND";
    default: return "UNKNOWN INTERNAL SYSTEM ERROR";
    }
}

}  // namespace security
