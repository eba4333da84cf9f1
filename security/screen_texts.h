// VNSECU's fixed screen texts: menus, titles, labels with their fields, legends and messages.
#pragma once
#include <array>
#include <string_view>

#include "console/console.h"
#include "console/text_item.h"

namespace security {
using console::text_item;
}  // namespace security

namespace security::texts {

using console::attr_text;
using console::attr_title;

// Frame.
inline constexpr text_item program_name{0, 0, 0, 0, attr_text, attr_text, "VNSECU"};
inline constexpr std::array<text_item, 3> banner{{
    {0, 0, 0, 0, attr_text, attr_text, "VELNA Local Area Network"},
    {1, 0, 0, 0, attr_text, attr_text, "Security Maintenance Utility"},
    {2, 0, 0, 0, attr_text, attr_text, "Version 1.00"},
}};

// Main menu.
inline constexpr text_item main_title{4, 0, 0, 0, attr_title, attr_text,
                                      "VELNA Security Maintenance Program"};
inline constexpr std::array<text_item, 9> main_menu{{
    {8, 23, 0, 0, attr_text, attr_text, "F1 = Define security file entries"},
    {9, 23, 0, 0, attr_text, attr_text, "F2 = View existing security file"},
    {10, 23, 0, 0, attr_text, attr_text, "F3 = Help"},
    {11, 23, 0, 0, attr_text, attr_text, "F4 = Quit"},
    {12, 23, 0, 0, attr_text, attr_text, "F5 = Change Security Files"},
    {13, 23, 0, 0, attr_text, attr_text, "F6 = Modify existing security file"},
    {14, 23, 0, 0, attr_text, attr_text, "F7 = Print existing security file"},
    {15, 23, 0, 0, attr_text, attr_text, "F8 = Delete existing security file"},
    {16, 23, 0, 0, attr_text, attr_text, "F9 = Copy and Save security files"},
}};

// Titles the shell puts up before it opens the file for a function.
inline constexpr text_item view_title{4, 0, 0, 0, attr_title, attr_text, "View Existing File Function"};
inline constexpr text_item modify_title{4, 0, 0, 0, attr_title, attr_text, "Modify file function"};
inline constexpr text_item print_title{4, 0, 0, 0, attr_title, attr_text, "Print function"};

// Definition menu.
inline constexpr text_item define_title{4, 0, 0, 0, attr_title, attr_text,
                                        "Security Record Definition Options"};
inline constexpr std::array<text_item, 4> define_menu{{
    {8, 21, 0, 0, attr_text, attr_text, "F7 = Define File Entries"},
    {10, 21, 0, 0, attr_text, attr_text, "F8 = Define Directory Entries"},
    {12, 21, 0, 0, attr_text, attr_text, "F9 = Define Password Entries"},
    {14, 21, 0, 0, attr_text, attr_text, "F10 = Define Default Entries"},
}};

// Record screens: each label with the field that belongs to it; the field-only items hold the
// second and third fields of a row.
inline constexpr text_item file_title{4, 0, 0, 0, attr_title, attr_text, "File Record Definition"};
inline constexpr text_item directory_title{4, 0, 0, 0, attr_title, attr_text,
                                           "Directory Record Definition"};
inline constexpr text_item file_spec_label{8, 10, 9, 8, attr_text, attr_title,
                                           "File specification(drive:\\[path\\]filename.ext"};
inline constexpr text_item directory_spec_label{8, 10, 9, 8, attr_text, attr_title,
                                                "Directory specification (path:\\[path\\])"};
inline constexpr text_item attribute_label{11, 10, 12, 10, attr_text, attr_title, "Attribute"};
inline constexpr text_item owner_label{11, 38, 12, 38, attr_text, attr_title, "[Owner Name]"};
inline constexpr text_item security_label{14, 10, 15, 10, attr_text, attr_title,
                                          "Read security    Write Security   Group Level's"};
inline constexpr text_item write_security_field{0, 0, 15, 27, attr_text, attr_title, ""};
inline constexpr text_item groups_field{0, 0, 15, 45, attr_text, attr_title, ""};
inline constexpr text_item lock_timeout_label{17, 10, 18, 10, attr_text, attr_title,
                                              "[Record Lock Time-Out]"};

inline constexpr text_item password_title{4, 0, 0, 0, attr_title, attr_text,
                                          "Password Record Definition"};
inline constexpr text_item user_name_label{8, 10, 9, 10, attr_text, attr_title, "User Name"};
inline constexpr text_item user_password_label{11, 10, 12, 10, attr_text, attr_title, "User Password"};
inline constexpr text_item user_security_label{14, 10, 15, 10, attr_text, attr_title,
                                               "User Security    User Group Levels"};
inline constexpr text_item user_groups_field{0, 0, 15, 27, attr_text, attr_title, ""};
inline constexpr text_item node_id_label{17, 10, 18, 10, attr_text, attr_title, "Node ID"};

inline constexpr text_item default_title{4, 0, 0, 0, attr_title, attr_text, "Default Record Definition"};
inline constexpr text_item logoff_label{8, 5, 9, 5, attr_text, attr_title, "Logoff Time-Out"};
inline constexpr text_item def_lock_label{11, 5, 12, 5, attr_text, attr_title, "Record Lock Time-Out"};
inline constexpr text_item def_security_label{
    14, 5, 15, 5, attr_text, attr_title,
    "Attribute    Read Security    Write Security    Group Levels"};
inline constexpr text_item def_read_field{0, 0, 15, 22, attr_text, attr_title, ""};
inline constexpr text_item def_write_field{0, 0, 15, 40, attr_text, attr_title, ""};
inline constexpr text_item def_groups_field{0, 0, 15, 53, attr_text, attr_title, ""};
inline constexpr text_item def_user_label{17, 5, 18, 5, attr_text, attr_title,
                                          "User Security    User Group Levels"};
inline constexpr text_item def_user_groups_field{0, 0, 18, 22, attr_text, attr_title, ""};

// Legends.
inline constexpr std::array<console::legend_entry, 9> main_legend{{
    {0, "F1=DEF  "}, {8, "F2=VIEW "}, {16, "F3=HELP "}, {24, "F4=QUIT "}, {32, "F5=CHNG "},
    {40, "F6=MDFY "}, {48, "F7=PRNT "}, {56, "F8=DEL  "}, {64, "F9=COPY "},
}};
inline constexpr std::array<console::legend_entry, 4> define_legend{{
    {16, "F3=HELP "}, {24, "F4=QUIT "}, {32, "F5=BACK "}, {40, "F6=DONE "},
}};
inline constexpr std::array<console::legend_entry, 3> entry_legend{{
    {16, "F3=HELP "}, {24, "F4=QUIT "}, {32, "F5=BACK "},
}};

// Messages.
inline constexpr std::string_view enter_selection = "Please Enter Selection";
inline constexpr std::string_view enter_option = "Please Enter option";
inline constexpr std::string_view enter_path = "Please enter drive:\\[path\\]filename.ext";
inline constexpr std::string_view enter_password = "Please enter password";
inline constexpr std::string_view file_not_found = "File not Found - strike any key";
inline constexpr std::string_view error_on_create = "Error on Create - strike any key";
inline constexpr std::string_view invalid_format = "Invalid File Format - strike any key";
inline constexpr std::string_view invalid_password = "Invalid Password - strike any key";
inline constexpr std::string_view error_on_write = "Error on write - strike any key";

}  // namespace security::texts
