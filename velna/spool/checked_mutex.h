// A mutex that knows which thread holds it, so a function can say which lock it needs and
// which it must never block under. The checks are on where VN_LOCK_CHECKS is (debug and
// sanitizer builds): there a broken rule stops the program at once, naming the place, whether
// or not NDEBUG is set.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

namespace velna::spool {

class checked_mutex {
public:
    void lock() {
        mu_.lock();
        holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock() {
        if (!mu_.try_lock()) return false;
        holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock() {
        holder_.store(std::thread::id(), std::memory_order_relaxed);
        mu_.unlock();
    }
    // Whether the calling thread holds it (only that thread ever stores its own id here).
    bool held() const {
        return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    std::mutex mu_;
    std::atomic<std::thread::id> holder_{};
};

// Says which rule broke where, and aborts.
[[noreturn]] void lock_rule_broken(const char* rule, const char* file, int line,
                                   const char* function);

}  // namespace velna::spool

#if defined(VN_LOCK_CHECKS) && VN_LOCK_CHECKS
#define VN_LOCK_RULE(holds, rule)   \
    ((holds) ? static_cast<void>(0) \
             : ::velna::spool::lock_rule_broken(rule, __FILE__, __LINE__, __func__))
#else
#define VN_LOCK_RULE(holds, rule) static_cast<void>(0)
#endif
// The caller holds mu: what the function reads or changes is what mu guards.
#define VN_HOLDS(mu) VN_LOCK_RULE((mu).held(), #mu " is held")
// The caller does not hold mu: the function blocks (a sync, a printer, a log line) or takes it.
#define VN_FREE_OF(mu) VN_LOCK_RULE(!(mu).held(), #mu " is not held")
