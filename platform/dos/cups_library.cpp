/*
 * Loads the CUPS library at run time and looks up by name the functions that printing needs. The
 * outcome, a full table or a reason for its lack, is settled on the first call and kept for later
 * callers, failures included.
 */
#include "platform/dos/cups_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::dos_detail {

namespace {

template <typename F>
bool find(void* handle, const char* name, F& f) {
    // F is deduced from the field passed in, so the address takes the type the CUPS header
    // declares.
    f = reinterpret_cast<F>(::dlsym(handle, name));
    return f != nullptr;
}

struct loaded {
    cups_library functions;
    const char* why = nullptr;
};

loaded load() {
    loaded l;
    void* h = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        l.why = "the CUPS library (libcups2) is not installed";
        return l;
    }
    cups_library& c = l.functions;
    // The chain stops at the first name not found and leaves later pointers null, so the table is
    // usable only when all is true.
    bool all = find(h, "httpConnect2", c.httpConnect2) && find(h, "httpClose", c.httpClose) &&
               find(h, "httpSetTimeout", c.httpSetTimeout) && find(h, "cupsServer", c.cupsServer) &&
               find(h, "ippPort", c.ippPort) && find(h, "cupsEncryption", c.cupsEncryption) &&
               find(h, "cupsCreateJob", c.cupsCreateJob) && find(h, "cupsStartDocument", c.cupsStartDocument) &&
               find(h, "cupsWriteRequestData", c.cupsWriteRequestData) &&
               find(h, "cupsFinishDocument", c.cupsFinishDocument) && find(h, "cupsCancelJob2", c.cupsCancelJob2) &&
               find(h, "cupsLastErrorString", c.cupsLastErrorString);
    // Kept loaded for the process's life: its functions may be in use on another thread.
    if (!all) l.why = "the CUPS library lacks a function it should have";
    return l;
}

}  // namespace

const cups_library* load_cups_library(const char*& why) {
    // Initialised once even when threads arrive together, so the returned pointer stays valid.
    static const loaded once = load();
    why = once.why;
    return once.why ? nullptr : &once.functions;
}

}  // namespace platform::dos_detail
