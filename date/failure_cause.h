// What stood behind "VELNA IS NOT LOADED" or "COULD NOT BE SET", in one line for standard
// error: the message itself cannot tell an unknown node from a peer that is down.
#pragma once
#include <cstdint>
#include <string>

namespace vndate {

std::string not_loaded_cause();
std::string too_long_cause();
// word: the error word of the failed node status call.
std::string node_status_cause(std::uint16_t word, const std::string& node);
std::string bad_clock_cause(const std::string& node, int year, int month, int day, int hour, int minute, int second);
std::string clock_refused_cause();

}  // namespace vndate
