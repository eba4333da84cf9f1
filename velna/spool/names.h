// Spool file names: the 11-byte directory-entry form of requests, how it is shown, the
// default PRNT--nn names, and the host names of the data files.
#pragma once
#include <string>
#include <vector>

namespace velna::spool {

// An 11-character name a DOS directory could hold: a name part without inner blanks,
// characters DOS allows, blank padding.
bool valid_fcb_name(const std::string& fcb);
// "NAME    .EXT", or a blank for the dot when there is no extension.
std::string fcb_to_text(const std::string& fcb);
// "NAME.EXT", or "NAME".
std::string fcb_to_host(const std::string& fcb);
// "PRNT--nn" in directory-entry form, nn from 1 to 99.
std::string default_name(int nn);
inline constexpr int default_name_count = 99;
// A name no user gives ("~0000001"), held by captures that go into an initiated file or are to
// replace a stored file, and by stored files when no default name is left, n from 1.
std::string held_name(int n);
inline constexpr int held_name_count = 9999999;
// The first of name_of(1) .. name_of(count) that is not taken; "" when all are.
std::string free_name(const std::vector<std::string>& taken, std::string (*name_of)(int),
                      int count);
// The data file of a part of an initiated file, number n: in lower case, which no directory-entry
// name has, so no spool file's own data file ever has its name.
std::string part_data_name(long long n);
// A user ID as a directory name: safe characters kept, anything else as %XX.
std::string user_directory(const std::string& user);

}  // namespace velna::spool
