// A DOS path as DOS reads it: the one form in which the DOS layer looks a path up and a
// superstation decides on it, so that what is decided is always what is opened.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct dos_path_name {
    char drive = 0;                       // 'A'..'Z'
    std::vector<std::string> components;  // below the root, in the form dos_component gives
    bool directory = false;               // written with a '\' at its end
    // "C:\A\B", with a '\' at the end for a directory; "C:\" for the root.
    std::string text() const;
};

// One name as DOS reads it into its 8 + 3 characters: upper case (ASCII letters), the blanks
// and dots it ends in dropped ("NAME ." is "NAME"), blanks before the dot dropped ("NAME .TXT"
// is "NAME.TXT"), the name cut to 8 characters and the extension to 3. "" for what DOS takes
// for no name: nothing before the dot, or a second dot.
std::string dos_component(std::string_view name);

// Whether a host name is one that DOS reads as itself (apart from case), so that a DOS path
// can name it.
bool is_dos_name(std::string_view host_name);

// path onto its drive and components: its drive letter in either case, else default_drive;
// '\' or '/' between components, each read by dos_component after its trailing blanks; "."
// dropped, ".." one back (at the root it stays there). A path that does not start at the root
// goes on from base, whose entries are host names and are taken as they are. 0, or -3 (path
// not found) where DOS refuses the path: an empty component inside it ("A\\B"), or a
// component that is no name.
int read_dos_path(std::string_view path, char default_drive, const std::vector<std::string>& base,
                  dos_path_name& out);

}  // namespace platform
