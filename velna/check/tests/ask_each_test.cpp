// ask_each when the host gives it no more threads: the calling thread asks the rest itself, in
// the items' order, and the node goes on.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "velna/check/ask_each.h"

namespace {

// This process's address space in bytes, 0 when unknown.
unsigned long long address_space_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    return 0;
}

TEST(AskEach, WithoutThreadsTheCallerAsksThemAll) {
#if defined(VN_SANITIZED)
    GTEST_SKIP() << "the sanitizers' reserved address space leaves no limit to set here";
#endif
    if (address_space_bytes() == 0) GTEST_SKIP() << "/proc/self/status gives no VmSize";
    EXPECT_EXIT(
        {
            // Room for this thread's work, none for another thread's stack.
            rlimit as{};
            as.rlim_cur = as.rlim_max = address_space_bytes() + (2ull << 20);
            if (::setrlimit(RLIMIT_AS, &as) != 0) std::_Exit(2);
            std::vector<int> items(40);
            for (int i = 0; i < 40; ++i) items[i] = i;
            const auto caller = std::this_thread::get_id();
            auto answers = velna::ask_each(items, [&](int i) {
                return std::this_thread::get_id() == caller ? i * 2 : -1;
            });
            for (int i = 0; i < 40; ++i)
                if (answers[i] != i * 2) std::_Exit(3);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
