#include "velna/spool/checked_mutex.h"

#include <cstdio>
#include <cstdlib>

namespace velna::spool {

void lock_rule_broken(const char* rule, const char* file, int line, const char* function) {
    std::fprintf(stderr, "%s:%d: %s: lock rule broken: %s\n", file, line, function, rule);
    std::fflush(stderr);
    std::abort();
}

}  // namespace velna::spool
