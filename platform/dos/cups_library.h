// The CUPS library, loaded the first time a port prints to a CUPS queue: a program that never
// does so starts without it (its start-up costs more than the rest of a small print).
#pragma once
#include <cups/cups.h>

namespace platform::dos_detail {

struct cups_library {
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
    decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::cupsFinishDocument) cupsFinishDocument = nullptr;
    decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
};

// The library with every function found, or nullptr and why not.
const cups_library* load_cups_library(const char*& why);

}  // namespace platform::dos_detail
