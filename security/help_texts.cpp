// The five help topics: title and lines, each line up to 79 characters.
#include "security/help_texts.h"

#include <array>
#include <cstddef>

#include "security/file/attribute_names.h"

namespace security {
namespace {

// "   N name", the line that heads an attribute code's explanation, made from the table of names.
template <std::size_t Code>
struct attribute_line {
    // Needed as a constant, because its size sets the length of chars below. Renaming an attribute
    // in the table changes the help with it. A name may have up to 74 characters: with the 5 of
    // the prefix that makes the 79 a line can hold.
    static constexpr std::string_view name = attribute_names[Code];
    // Built by a lambda that runs during compilation, since a string_view cannot join two texts
    // and needs characters stored somewhere. The array holds the prefix and the name with no NUL
    // behind them: a name of 6 characters gives 11 elements, the prefix in 0 to 4 and the name in
    // 5 to 10.
    static constexpr std::array<char, 5 + name.size()> chars = [] {
        // Adding the code to '0' gives one digit, which works for 0 to 9 only; 10 would give ':'.
        // A code of two digits needs a longer prefix, and then the 5 in both array sizes and in
        // the copy must change with it. The three blanks line the text up with the explanations
        // around it.
        std::array<char, 5 + name.size()> line{' ', ' ', ' ', static_cast<char>('0' + Code), ' '};
        // Writes from element 5 up to the last one, so none of the NULs the array starts with is
        // left in the text.
        for (std::size_t i = 0; i < name.size(); ++i) line[5 + i] = name[i];
        return line;
    }();
    // The length is passed because chars has no NUL to stop at; code that took text.data() for a C
    // string would read past the end. The view stays valid for the whole run, as chars is a static
    // member.
    static constexpr std::string_view text{chars.data(), chars.size()};
};

// The count in the type is kept by hand, here and in the tables below. A line added without
// raising it does not compile, but a line removed without lowering it leaves an empty string_view
// at the end, which counts as one more line of help. At 14 lines a page, 31 lines make pages of
// 14, 14 and 3.
constexpr std::array<std::string_view, 31> main_lines{{
    "General Information -",
    "   VNSECU sets up the security files of a VELNA superstation. The file to use",
    "   is named in the superstation's VELNA profile; VELNA reads it when the system",
    "   is loaded and copies it to a temporary system file for as long as the",
    "   network runs, so the file named in the profile can be changed at any time",
    "   without affecting the running network. Every security file has a password,",
    "   which must be given each time the file is opened.",
    "F1-Define Security records",
    "   Adds file, directory and password records to a security file, or sets its",
    "   default record. A file that does not exist yet is created.",
    "F2-View Existing Security file",
    "   Shows the default record and then every record of the file, one at a time.",
    "F3-Help",
    "   Shows this information.",
    "F4-Quit",
    "   Ends VNSECU and returns to DOS. A file that was changed is sorted first.",
    "F5-Change security files",
    "   Closes the open security file and asks for a new path and password.",
    "F6-Modify Security records",
    "   Shows the records one at a time, as F2 does, and lets you change or delete",
    "   the record on the screen.",
    "F7-Print a Security file",
    "   Prints the default record and every record of the file on LPT1. A file",
    "   that was changed is sorted first.",
    "F8-Delete a Security file",
    "   Removes a security file from the disk once its password has been given.",
    "   No question is asked before the file is deleted.",
    "F9-Copy a Security file to another file",
    "   Copies a security file to a new file under a new password; the source file",
    "   keeps its own password. A target file that exists is overwritten, and a",
    "   file cannot be copied onto itself.",
}};

// Several of these texts describe what take_field does, so the two must change together: the
// attribute limit of 9, the '\' that makes a specification a directory, the one added to a
// directory path, and the asterisk for an empty node ID. The widths quoted, such as 64 and 12
// characters, come from the field tables of the record screens. A '\' is typed twice here but
// shown once, so count it once against the 79. The 122 lines fill eight pages and leave 10 lines
// for a ninth.
constexpr std::array<std::string_view, 122> define_lines{{
    "F3-Help",
    "   Shows this information.",
    "F4-Quit",
    "   Ends VNSECU and returns to DOS; a changed file is sorted first. The",
    "   record being entered is not saved.",
    "F5-Back",
    "   Returns to the main menu. On a record screen it leaves the record being",
    "   entered without saving it and returns to this menu.",
    "F7-Define File security records",
    "   Each file record sets the security of one file. Records are entered one",
    "   after another until F5 returns to this menu. Move between the fields with",
    "   Enter, Tab and the arrow keys; the record is saved when its last field has",
    "   been entered. A number outside 0 to 255, or a letter where a number",
    "   belongs, is not taken: the same field is edited again. VNSECU sorts the",
    "   records when the file is closed: deeper paths come first.",
    "FILE SPECIFICATION",
    "   The drive, path and name of the file, as drive:\\path\\filename.ext, up to",
    "   64 characters. A specification that ends in '\\' defines a directory.",
    "   Type the specification in full, for example C:\\DATA\\PAYROLL.DAT; letters",
    "   are stored in upper case.",
    "ATTRIBUTE",
    "   How the file may be shared, a code from 0 to 9:",
    attribute_line<0>::text,
    "        One open of the file at a time.",
    attribute_line<1>::text,
    "        Many opens, one updater; the update rights are freed when that user",
    "        closes the file.",
    attribute_line<2>::text,
    "        A record read is locked until the reader reads another record, writes",
    "        or closes; other readers retry up to the record lock time out.",
    attribute_line<3>::text,
    "        The application locks the records; writes to unlocked records are",
    "        refused.",
    attribute_line<4>::text,
    "        Many read-only opens; an update open waits for them to close (or for",
    "        the time out), then holds other opens off until it closes.",
    attribute_line<5>::text,
    "        Open, create, delete and rename go to the user's own subdirectory.",
    attribute_line<6>::text,
    "        The DOS 3.1 file sharing and access mode rules apply.",
    attribute_line<7>::text,
    "        As 1, but the update rights are freed only when all references to the",
    "        file are closed.",
    attribute_line<8>::text,
    "        Not to be used.",
    attribute_line<9>::text,
    "        Concurrency control only.",
    "OWNER NAME",
    "   The user name of the file's owner, as the USER parameter of the owner's",
    "   VELNA profile, up to 8 characters. When an owner is given, no other user",
    "   has access to the file. Leave it blank for no owner.",
    "READ SECURITY",
    "   A security level from 0 to 255, compared with the user security of each",
    "   user to grant reading the file.",
    "WRITE SECURITY",
    "   A security level from 0 to 255, compared with the user security of each",
    "   user to grant writing the file. A number field that is emptied keeps the",
    "   value it had.",
    "GROUP LEVELS",
    "   The groups, 1 to 8, that the file belongs to, separated by commas, for",
    "   example 1,3,8. A user may open the file when the user belongs to one of",
    "   its groups. A file that belongs to no group is open to all users; enter 0",
    "   to take the file out of every group. Up to eight groups may be given.",
    "RECORD LOCK TIME OUT",
    "   For attributes 2, 3 and 4: how many times an access is retried on a",
    "   locked record before an error is returned, 0 to 255.",
    "   The field is not used with the other attributes.",
    "F8-Define Directory security records",
    "   Each directory record sets the security of the files of one directory,",
    "   given as drive:\\path\\ (a '\\' is added at the end when it is missing).",
    "   A file without a record of its own is judged by the record of its",
    "   directory, then by the record of each higher directory, and last by the",
    "   default record. The fields are those of a file record. A directory",
    "   record for C:\\ sets the security of a whole drive.",
    "F9-Define Password security records",
    "   Each password record lets one user connect to this superstation. Records",
    "   are entered one after another until F5 returns to this menu. The user",
    "   security and the user groups decide which files each user may open.",
    "USER NAME",
    "   The user name, as the USER parameter of that user's VELNA profile, up to",
    "   8 characters. A second record for the same user is dropped when the file",
    "   is sorted; the first one is kept.",
    "USER PASSWORD",
    "   The password, up to 8 characters, that the user must give to connect to",
    "   this station. It is shown as dots while it is typed. Letters are stored",
    "   in upper case.",
    "USER SECURITY",
    "   The user's security level, 0 to 255, matched against the read and write",
    "   security of files and directories.",
    "   A new record starts with level 0.",
    "USER GROUP LEVELS",
    "   The groups, 1 to 8, that the user belongs to, separated by commas.",
    "   A user may open the files of the groups the user belongs to.",
    "NODE ID",
    "   The node the user may log in from, up to 12 characters. An asterisk (*)",
    "   lets the user log in from any node; a node ID left empty is stored as an",
    "   asterisk.",
    "F10-Define Default security record",
    "   The default record gives the security of every login and of every file",
    "   or directory that has no record of its own. It is kept in the header of",
    "   the security file; there is one default record in each file. Its values",
    "   are shown in the fields and are changed in place.",
    "LOGOFF TIME OUT",
    "   Minutes after a user's last access before the superstation logs the user",
    "   off: 0 means no time out, 255 an immediate logoff; 1 to 254 are minutes.",
    "   A new security file has a logoff time out of 255.",
    "RECORD LOCK TIME OUT",
    "   The record lock time out, 0 to 255, of files without a record of their",
    "   own. A new security file has 255.",
    "ATTRIBUTE",
    "   The attribute code, 0 to 9, of files without a record of their own.",
    "   A new security file has attribute 6, DOS file sharing.",
    "READ SECURITY",
    "   Their read security level, 0 to 255.",
    "WRITE SECURITY",
    "   Their write security level, 0 to 255.",
    "GROUP LEVELS",
    "   Their groups, 1 to 8, separated by commas.",
    "USER SECURITY",
    "   The security level of users without a password record, 0 to 255.",
    "USER GROUP LEVELS",
    "   The groups of users without a password record, separated by commas.",
}};

// These 12 lines fit on one page. The Modify topic opens with the same 12, word for word, so a
// change to a key that both screens share belongs in both tables.
constexpr std::array<std::string_view, 12> view_lines{{
    "F1-Next",
    "   Shows the next record of the file.",
    "F2-Start",
    "   Goes back to the default record at the start of the file.",
    "F3-Help",
    "   Shows this information.",
    "F4-Quit",
    "   Ends VNSECU and returns to DOS.",
    "F5-Back",
    "   Returns to the main menu.",
    "F6-Done",
    "   Returns to the main menu.",
}};

// The first 12 lines repeat the View topic; the other 12 cover what Modify adds. Pages break by
// line count and not by subject: the first 14 lines end one line into the explanation of F7, and
// the other 10 follow on the second page.
constexpr std::array<std::string_view, 24> modify_lines{{
    "F1-Next",
    "   Shows the next record of the file.",
    "F2-Start",
    "   Goes back to the default record at the start of the file.",
    "F3-Help",
    "   Shows this information.",
    "F4-Quit",
    "   Ends VNSECU and returns to DOS.",
    "F5-Back",
    "   Returns to the main menu.",
    "F6-Done",
    "   Returns to the main menu.",
    "F7-Modify",
    "   Changes the record on the screen: its fields are edited in place, and the",
    "   record is saved when the last field has been entered.",
    "F8-Delete",
    "   Deletes the record on the screen at once, without a question. Deleting",
    "   the default record sets all of its values to 0.",
    "Editing Keys-",
    "TAB",
    "   Moves to the next field and keeps the field as it is shown.",
    "RETURN",
    "   Moves to the next field as TAB does; the characters behind the cursor are",
    "   kept.",
}};

// A key stands in the first column and its explanation three blanks in, except for the Up Arrow
// line, which holds both. The 21 lines take one full page and 7 lines of a second.
constexpr std::array<std::string_view, 21> entry_lines{{
    "F3-Help",
    "   Shows this information; editing then goes on in the same field.",
    "F4-Quit",
    "   Ends the editing and returns to DOS; a changed file is sorted first.",
    "F5-Back",
    "   Leaves the entry and returns to the previous menu; a record being entered",
    "   is not saved.",
    "Home",
    "   Moves the cursor to the first character of the field. The Left and Right",
    "   Arrows move the cursor one place.",
    "End",
    "   Moves the cursor behind the last character of the field.",
    "Del",
    "   Deletes the character at the cursor; the rest of the field moves left.",
    "   Backspace deletes the character before the cursor.",
    "Ins",
    "   Opens a blank at the cursor when the last place of the field is free.",
    "Enter, Tab or Down Arrow",
    "   Takes the entry and moves to the next entry field.",
    "Up Arrow or Shift Tab   Return to the previous entry field.",
    "The record is saved automatically after the last field has been entered.",
}};

}  // namespace

// Returns two views and copies no text: the title refers to a string literal and lines to one of
// the tables above. Both last for the whole run, so the caller may keep the result. A table turned
// into a plain local variable would leave the span pointing at storage that is gone. The span
// carries the table's length, which is how tables of different sizes share one return type.
help_text help_text_of(int topic) {
    // The cases are the values of the help_topic constants in security/help.h, written as numbers.
    // Nothing ties the two together at compile time: a constant renumbered there without a change
    // here makes F3 show another topic, or none.
    switch (topic) {
    case 1: return {"Vnsecu Main Help Screen", main_lines};
    case 2: return {"Vnsecu Define Help Screen", define_lines};
    case 3: return {"Vnsecu View Help Screen", view_lines};
    case 4: return {"Vnsecu Modify Help Screen", modify_lines};
    case 5: return {"Vnsecu Data Entry Help Screen", entry_lines};
    // An unknown number such as 0 or 6 is not an error: the title is empty and the span has size
    // 0, so a loop over the lines does nothing. Code that reads lines[0] must check the size
    // first.
    default: return {};
    }
}

}  // namespace security
