// Any bytes as VNSPOOL's command line: the input's NUL bytes split it into arguments. The joined
// line holds no white space and one comma more per argument; a line that parses starts with
// LPT, has fields no wider than they may be, and reads alike in any case but for its text.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "spool/command_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool same_fields(const spool::command_request& a, const spool::command_request& b) {
    return a.lpt == b.lpt && a.letter == b.letter && a.name == b.name && a.notice == b.notice &&
           a.start_block == b.start_block && a.days == b.days && a.page == b.page &&
           a.form_feed == b.form_feed && a.test_count == b.test_count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = {"vnspool"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    std::size_t commas = 0;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
        commas += static_cast<std::size_t>(std::count(a.begin(), a.end(), ','));
    }
    argv.push_back(nullptr);

    const std::string line = spool::join_arguments(static_cast<int>(args.size()), argv.data());
    FUZZ_CHECK(std::none_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }));
    FUZZ_CHECK(static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) == commas + args.size() - 2);

    spool::command_request r;
    const int e = spool::parse_command_line(line, r);
    FUZZ_CHECK(e == 0 || e == 0x16);
    if (e != 0) return 0;
    FUZZ_CHECK(upper(line.substr(0, 3)) == "LPT");
    FUZZ_CHECK(r.name.size() <= 49 && r.name == upper(r.name));
    FUZZ_CHECK(r.text.find(',') == std::string::npos);
    if (r.letter != 'P' && r.letter != 'D') FUZZ_CHECK(r.text.size() <= 64);
    FUZZ_CHECK(r.days.size() == 2 && r.test_count >= 0 && r.test_count <= 9999);
    spool::command_request again;
    FUZZ_CHECK(spool::parse_command_line(upper(line), again) == 0 && same_fields(r, again));
    FUZZ_CHECK(again.text == upper(r.text));
    return 0;
}
