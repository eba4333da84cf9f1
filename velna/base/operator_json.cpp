#include "velna/base/operator_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

namespace velna {

using nlohmann::json;

namespace {

// The list of object i that fit may shorten, or nullptr.
json* list_of(json& object, const json_fit& fit) {
    if (!fit.key || !object.is_object()) return nullptr;
    auto it = object.find(fit.key);
    return it != object.end() && it->is_array() ? &*it : nullptr;
}

// Leaves out list items worth at least bytes, the longest list's first; false when no list
// has any left.
bool leave_out_items(json& array, const json_fit& fit, std::size_t bytes) {
    std::vector<json*> lists;
    std::vector<std::size_t> keep, drop;
    for (auto& object : array) {
        json* list = list_of(object, fit);
        lists.push_back(list);
        keep.push_back(list ? list->size() : 0);
        drop.push_back(0);
    }
    std::size_t freed = 0;
    while (freed < bytes) {
        std::size_t longest = 0;
        for (std::size_t i = 1; i < keep.size(); ++i)
            if (keep[i] > keep[longest]) longest = i;
        if (keep.empty() || keep[longest] == 0) break;
        std::size_t kept = --keep[longest];
        std::size_t at = fit.oldest_first ? drop[longest] : kept;
        freed += (*lists[longest])[at].dump().size() + 1;  // and its comma
        ++drop[longest];
    }
    if (freed == 0) return false;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (drop[i] == 0) continue;
        json& list = *lists[i];
        if (fit.oldest_first)
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop[i]));
        else
            list.erase(list.end() - static_cast<std::ptrdiff_t>(drop[i]), list.end());
        json& object = array[i];
        object[fit.left_out_key] = object.value(fit.left_out_key, std::size_t{0}) + drop[i];
    }
    return true;
}

}  // namespace

json iso_time(const std::string& node_time) {
    if (node_time.empty()) return nullptr;
    std::string t = node_time;
    if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
    return t;
}

std::string compact_name(const std::string& shown) {
    std::string name, ext;
    auto dot = shown.size() == 12 ? 8 : shown.find('.');
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == ' ' || i == dot) continue;
        (dot != std::string::npos && i > dot ? ext : name) += shown[i];
    }
    return ext.empty() ? name : name + "." + ext;
}

std::string error_code(std::uint16_t word) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", word >> 8);
    return hex;
}

json unanswered(const std::string& node, std::uint16_t word, const std::string& why) {
    return {
        {"node", node}, {"code", error_code(word)}, {"error", why.empty() ? "not answering" : why}};
}

std::string fitted_dump(json& array, std::size_t cap, const json_fit& fit) {
    std::string text = array.dump();
    // Each round frees what the text is over by, and room for the counts it writes.
    while (text.size() > cap && leave_out_items(array, fit, text.size() - cap + 16 * array.size()))
        text = array.dump();
    if (text.size() <= cap) return text;
    // Then whole objects from the end, as many at once as the sizes of their texts say.
    std::size_t total = text.size(), keep = array.size();
    std::size_t marker_room = fit.marker(array.size()).dump().size() + 1;
    while (keep > 0 && total + marker_room > cap) total -= array[--keep].dump().size() + 1;
    std::size_t objects_left_out = array.size() - keep;
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(keep), array.end());
    array.push_back(fit.marker(objects_left_out));
    text = array.dump();
    while (text.size() > cap && array.size() > 1) {
        array.erase(array.end() - 2);
        array.back() = fit.marker(++objects_left_out);
        text = array.dump();
    }
    return text;
}

}  // namespace velna
