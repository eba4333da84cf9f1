// Operator answers in JSON: times and names as scripts read them, and answers cut to what one
// frame carries while staying valid JSON that says what it left out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace velna {

// What one operator answer carries at most: a frame with room for the error word and a peer's
// seal. Longer answers are cut, with a line (or in JSON a count) that says what was left out.
inline constexpr std::size_t operator_text_cap = 32 * 1024;

// ISO 8601 in the node's clock ("1989-01-05T10:00:00") from the engine's "1989-01-05 10:00:00";
// null for "" (not known).
nlohmann::json iso_time(const std::string& node_time);

// A spool file's name as the queue shows it ("NAME    .EXT") without its padding: "NAME.EXT".
std::string compact_name(const std::string& shown);

// "3Eh" for the error word 3EFFh.
std::string error_code(std::uint16_t word);

// A source that did not answer, in place of what it would have listed.
nlohmann::json unanswered(const std::string& node, std::uint16_t word, const std::string& why);

// How an array of objects is made to fit: each object may hold a list under key, whose items
// are left out first (from the longest list; from its end, or from its start when oldest_first),
// counted in the object's left_out_key. When that is not enough, objects are left out from the
// end and the array ends with what marker gives for their number.
struct json_fit {
    const char* key = nullptr;
    const char* left_out_key = nullptr;
    bool oldest_first = false;
    std::function<nlohmann::json(std::size_t left_out)> marker;
};

// The array's text, at most cap bytes.
std::string fitted_dump(nlohmann::json& array, std::size_t cap, const json_fit& fit);

}  // namespace velna
