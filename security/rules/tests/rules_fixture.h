// A security file in a temporary drive tree, written with VNSECU's own operations (new header,
// append, delete, default record, sort), its records filled in as VNSECU's screens store them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_file.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/file/dos_path_parts.h"
#include "security/file/security_file.h"
#include "security/program.h"
#include "security/rules/load_rules.h"
#include "security/sort.h"

namespace security::testing {

// Upper case, the rest of the field filled with fill.
template <std::size_t N>
void put_text(std::array<std::uint8_t, N>& field, std::string_view text, std::uint8_t fill) {
    field.fill(fill);
    for (std::size_t i = 0; i < text.size() && i < N; ++i)
        field[i] = static_cast<std::uint8_t>(dos_upper(text[i]));
}

// A password record as the password screen completes it: an empty node ID becomes "*".
inline password_record user_entry(std::string_view name, std::string_view password, std::uint8_t security,
                                  std::uint8_t groups, std::string_view node = "") {
    password_record r;
    r.kind = kind::password;
    put_text(r.user_name, name, ' ');
    put_text(r.user_password, password, ' ');
    r.user_security = security;
    r.user_groups = groups;
    put_text(r.node_id, node.empty() ? "*" : node, ' ');
    return r;
}

struct path_levels {
    std::uint8_t read = 0, write = 0, groups = 0;
};

// A file or directory record as the file and directory screens complete it.
inline file_record path_entry(std::string_view spec, path_levels levels,
                              std::string_view owner = "", std::uint8_t attribute = 6,
                              std::uint8_t lock_timeout = 0) {
    file_record r;
    r.kind = !spec.empty() && spec.back() == '\\' ? kind::directory : kind::file;
    r.depth = static_cast<std::uint8_t>(std::max<long>(1, std::count(spec.begin(), spec.end(), '\\')));
    put_text(r.spec, spec, 0);
    r.attribute = attribute;
    r.read_security = levels.read;
    r.write_security = levels.write;
    r.groups = levels.groups;
    r.lock_timeout = lock_timeout;
    put_text(r.owner, owner, ' ');
    return r;
}

inline std::uint8_t groups_of(std::initializer_list<int> numbers) {
    std::uint8_t mask = 0;
    for (int n : numbers) mask = static_cast<std::uint8_t>(mask | 1 << (n - 1));
    return mask;
}

class security_file_on_disk : public ::testing::Test {
protected:
    static constexpr std::string_view dos_path = "C:\\SECU.DAT";

    security_file_on_disk() : dos_(tree_.config()), files_(dos_) {
        int h = files_.dos_create(dos_path, platform::dos_attr::hidden | platform::dos_attr::archive);
        EXPECT_GT(h, 0);
        EXPECT_TRUE(write_header(files_, h, new_header(password_)));
        files_.dos_close(h);
    }

    std::string host_path() { return (tree_.drive('C') / "SECU.DAT").string(); }
    loaded_rules load() { return load_rule_set(host_path(), 'C'); }

    // The offset the record was appended at.
    template <typename Record>
    long add(const Record& r) {
        int h = open();
        long at = files_.dos_seek(h, 0, 2);
        EXPECT_TRUE(append_record(files_, h, encode(r)));
        files_.dos_close(h);
        return at;
    }
    template <typename Record>
    void remove(long offset, const Record& r) {
        int h = open();
        EXPECT_TRUE(delete_record(files_, h, offset, encode(r)));
        files_.dos_close(h);
    }
    void set_defaults(const default_record& d) {
        int h = open();
        sec_header header;
        ASSERT_TRUE(read_header(files_, h, header));
        header.defaults = d;
        EXPECT_TRUE(write_header(files_, h, header));
        files_.dos_close(h);
    }
    // VNSECU's sort of the file, as it runs when a changed file is closed.
    void sort() {
        console::testing::headless_session s(tree_.config());
        vnsecu p(s.con(), s.files());
        std::copy(dos_path.begin(), dos_path.end(), p.path_buf.begin());
        p.password_buf = password_;
        p.open_handle = p.files.dos_open(dos_path, 2);
        ASSERT_GT(p.open_handle, 0);
        p.modified = true;
        ASSERT_TRUE(sort_security_file(p));
        p.files.dos_close(p.open_handle);
    }

    int open() {
        int h = files_.dos_open(dos_path, 2);
        EXPECT_GT(h, 0);
        return h;
    }

    platform::testing::temp_tree tree_;
    platform::dos_services dos_;
    console::dos_files files_;
    password_bytes password_{'P', 'W'};
};

}  // namespace security::testing
