// VNNEWS's fixed screen texts.
#pragma once
#include <array>
#include <string_view>

namespace news::texts {

inline constexpr std::string_view program_name = "VNNEWS";
inline constexpr std::array<std::string_view, 3> titles = {
    "VELNA Network News", "Post, Review and Copy News Items", "Version 1.0"};
inline constexpr int title_centre = 41;

inline constexpr std::string_view menu_prompt =
    "To select a function, press the corresponding function key ";
inline constexpr std::string_view menu_legend = " F1:Edit News   F2:Review News   F4:Quit";
inline constexpr std::string_view editor_legend =
    " F1:Send Page  F2:Read File   F4:Quit  F6:Done   F9:L Ins  F10:L Del";
inline constexpr std::string_view item_legend =
    " F1:Next Page   F2:Next File   F4:Quit   F6:Done   F8:Copy";
inline constexpr std::string_view end_legend = " F4:Quit   F6:News Menu";

inline constexpr std::string_view filename_prompt = "Enter filename: ";
inline constexpr std::string_view filename_field =
    "(                                                              )";
inline constexpr std::string_view strike_any_key = "Strike Any Key To Continue";

inline constexpr std::string_view header_template =
    "by:xxxxxxxx    mm/dd/yyyy  hh:mm pp    #nnnn    expires mm-dd-yyyy";

}  // namespace news::texts
