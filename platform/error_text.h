// The text of an errno value, safe from any thread: strerror may hand every thread the same
// buffer.
#pragma once
#include <string.h>

#include <string>

namespace platform {

inline std::string error_text(int errnum) {
    char buf[128];
    // The GNU form gives either buf or a static text of its own.
    return ::strerror_r(errnum, buf, sizeof buf);
}

}  // namespace platform
