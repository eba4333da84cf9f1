// The catalogue texts of the error codes a login or file access can be refused with. The daemon
// has no network library, so it keeps these few; a test holds them equal to the catalogue's.
#pragma once
#include <cstdint>
#include <string_view>

namespace security {

// err_invalid_password, err_login_security, err_not_owner, err_read_security,
// err_write_security, err_group_security, and err_file_not_found and err_path_not_found for
// a name no record may rule; any other word "UNKNOWN INTERNAL SYSTEM ERROR".
std::string_view refusal_text(std::uint16_t error_word);

}  // namespace security
