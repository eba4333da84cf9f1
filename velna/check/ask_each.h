// One question per item, at most a few in flight at once: a LAN of hundreds of peers is asked
// by a bounded set of threads in turn, never by hundreds at once. The answers come in the
// items' order; the whole takes about (items / at_once) of the slowest answers.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace velna {

inline constexpr std::size_t peers_at_once = 16;

template <typename Item, typename Ask>
auto ask_each(const std::vector<Item>& items, Ask ask, std::size_t at_once = peers_at_once) {
    using answer = decltype(ask(items.front()));
    std::vector<answer> answers(items.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < items.size();) answers[i] = ask(items[i]);
    };
    std::vector<std::thread> askers;
    try {
        for (std::size_t n = std::min(at_once, items.size()); n > 1; --n)
            askers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there and this one ask the rest.
    }
    work();
    for (auto& t : askers) t.join();
    return answers;
}

}  // namespace velna
