// Checking the changed form field by field into the year's record, and the recording question.
#pragma once
#include <cstdint>

#include "calendar/vncalmas/program.h"

namespace vncalmas {

struct check_outcome {
    std::uint16_t result;  // 0 after a message: the form stays for correction
    int fatal;             // a calendar error that ends the program
};

check_outcome form_check(program& p, std::uint16_t key_result);

}  // namespace vncalmas
