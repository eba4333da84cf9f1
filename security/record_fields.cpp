// Field tables of the record screens and the take-back rule of each kind of field.
#include "security/record_fields.h"

#include <array>

#include "security/screen_texts.h"

namespace security {
namespace {

namespace t = texts;

// These functions give the address of a field inside the vnsecu passed in, so the tables below can
// be constants and still serve any run. A write through the pointer changes the record itself.
std::uint8_t* spec(vnsecu& p) { return p.file_rec.spec.data(); }
std::uint8_t* attribute(vnsecu& p) { return &p.file_rec.attribute; }
std::uint8_t* owner(vnsecu& p) { return p.file_rec.owner.data(); }
std::uint8_t* read_security(vnsecu& p) { return &p.file_rec.read_security; }
std::uint8_t* write_security(vnsecu& p) { return &p.file_rec.write_security; }
std::uint8_t* groups(vnsecu& p) { return &p.file_rec.groups; }
std::uint8_t* lock_timeout(vnsecu& p) { return &p.file_rec.lock_timeout; }
std::uint8_t* user_name(vnsecu& p) { return p.password_rec.user_name.data(); }
std::uint8_t* user_password(vnsecu& p) { return p.password_rec.user_password.data(); }
std::uint8_t* user_security(vnsecu& p) { return &p.password_rec.user_security; }
std::uint8_t* user_groups(vnsecu& p) { return &p.password_rec.user_groups; }
std::uint8_t* node_id(vnsecu& p) { return p.password_rec.node_id.data(); }
// The default record has no editing copy: this and the functions below it point into p.header, so
// a value stored through them changes the header at once.
std::uint8_t* logoff(vnsecu& p) { return &p.header.defaults.logoff_timeout; }
std::uint8_t* def_lock(vnsecu& p) { return &p.header.defaults.lock_timeout; }
std::uint8_t* def_attribute(vnsecu& p) { return &p.header.defaults.attribute; }
std::uint8_t* def_read(vnsecu& p) { return &p.header.defaults.read_security; }
std::uint8_t* def_write(vnsecu& p) { return &p.header.defaults.write_security; }
std::uint8_t* def_groups(vnsecu& p) { return &p.header.defaults.groups; }
std::uint8_t* def_user_security(vnsecu& p) { return &p.header.defaults.user_security; }
std::uint8_t* def_user_groups(vnsecu& p) { return &p.header.defaults.user_groups; }

using fk = field_kind;

// A row gives the label, the width in characters, the kind that picks the rule in take_field, and
// the function that finds the value. A group field is 15 wide for eight digits and seven commas.
constexpr std::array<record_field, 7> file_fields{{
    {&t::file_spec_label, 64, fk::file_spec, spec},
    {&t::attribute_label, 1, fk::attribute, attribute},
    {&t::owner_label, 8, fk::name, owner},
    {&t::security_label, 3, fk::numeric, read_security},
    {&t::write_security_field, 3, fk::numeric, write_security},
    {&t::groups_field, 15, fk::group, groups},
    {&t::lock_timeout_label, 3, fk::numeric, lock_timeout},
}};

// Differs from file_fields in its first row only, and edits the same p.file_rec.
constexpr std::array<record_field, 7> directory_fields{{
    {&t::directory_spec_label, 64, fk::directory_spec, spec},
    {&t::attribute_label, 1, fk::attribute, attribute},
    {&t::owner_label, 8, fk::name, owner},
    {&t::security_label, 3, fk::numeric, read_security},
    {&t::write_security_field, 3, fk::numeric, write_security},
    {&t::groups_field, 15, fk::group, groups},
    {&t::lock_timeout_label, 3, fk::numeric, lock_timeout},
}};

constexpr std::array<record_field, 5> password_fields{{
    {&t::user_name_label, 8, fk::name, user_name},
    {&t::user_password_label, 8, fk::user_password, user_password},
    {&t::user_security_label, 3, fk::numeric_left3, user_security},
    {&t::user_groups_field, 15, fk::group, user_groups},
    {&t::node_id_label, 12, fk::node_id, node_id},
}};

constexpr std::array<record_field, 8> default_fields{{
    {&t::logoff_label, 3, fk::numeric, logoff},
    {&t::def_lock_label, 3, fk::numeric, def_lock},
    {&t::def_security_label, 1, fk::attribute, def_attribute},
    {&t::def_read_field, 3, fk::numeric, def_read},
    {&t::def_write_field, 3, fk::numeric, def_write},
    {&t::def_groups_field, 15, fk::group, def_groups},
    {&t::def_user_label, 3, fk::numeric, def_user_security},
    {&t::def_user_groups_field, 15, fk::group, def_user_groups},
}};

const screen_layout file_layout{&t::file_title, file_fields, help_context::file_screen};
const screen_layout directory_layout{&t::directory_title, directory_fields,
                                     help_context::directory_screen};
const screen_layout password_layout{&t::password_title, password_fields,
                                    help_context::password_screen};
const screen_layout default_layout{&t::default_title, default_fields, help_context::default_screen};

// A text that fills its field has no NUL, so the search must also end at the span's size.
std::size_t text_length(std::span<const std::uint8_t> text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] != 0) ++n;
    return n;
}

// kind 2 when the text ends in '\', else 1; depth counts the '\', at least 1 for a file.
void set_kind_and_depth(file_record& r) {
    std::size_t n = text_length(r.spec);
    int slashes = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (r.spec[i] == '\\') ++slashes;
    bool directory = n > 0 && r.spec[n - 1] == '\\';
    r.kind = directory ? kind::directory : kind::file;
    r.depth = static_cast<std::uint8_t>(!directory && slashes == 0 ? 1 : slashes);
}

// Trailing blanks go; a '\' is added unless the text ends in one. A 64-character text without
// it has no room for one: refused rather than cut, so the path is never silently changed.
bool end_directory_spec(file_record& r) {
    std::size_t n = text_length(r.spec);
    while (n > 0 && r.spec[n - 1] == ' ') r.spec[--n] = 0;
    if (n > 0 && r.spec[n - 1] == '\\') return true;
    // Must come before the write below, which at n = 64 would land past the array. Blanks are cut
    // first, so 63 characters and a blank still leave room.
    if (n == r.spec.size()) return false;
    r.spec[n] = '\\';
    return true;
}

// Leaves no NUL in the field: a three-letter name in 8 bytes becomes the name and five blanks.
void nul_to_blank(std::span<std::uint8_t> text) {
    for (auto& b : text)
        if (b == 0) b = ' ';
}

}  // namespace

const screen_layout& layout_of(record_screen screen) {
    switch (screen) {
    case record_screen::file: return file_layout;
    case record_screen::directory: return directory_layout;
    case record_screen::password: return password_layout;
    // Leaves the switch for the return below, which also gives a value outside the enum a valid
    // layout.
    case record_screen::defaults: break;
    }
    return default_layout;
}

take_result take_field(vnsecu& p, const record_field& f, std::span<std::uint8_t> text) {
    // Numbers and groups are read from text and stored through this pointer. The name kinds change
    // text itself, so their padding reaches the record only if text is the record's own bytes. The
    // specification kinds work on p.file_rec and ignore text.
    std::uint8_t* value = f.where(p);
    switch (f.kind) {
    case fk::file_spec:
        set_kind_and_depth(p.file_rec);
        return take_result::taken;
    case fk::directory_spec:
        // The '\' must be in place before kind and depth are worked out, or the path would count
        // as a file. On refusal both stay as they were.
        if (!end_directory_spec(p.file_rec)) return take_result::invalid;
        set_kind_and_depth(p.file_rec);
        return take_result::taken;
    case fk::attribute: {
        // The limit is tested on *value after numeric_take has run; a result other than taken is
        // passed on as it is.
        take_result r = numeric_take(text, *value);
        return r == take_result::taken && *value > 9 ? take_result::invalid : r;
    }
    case fk::numeric:
    case fk::numeric_left3: return numeric_take(text, *value);
    case fk::group: return group_take(text, *value);
    case fk::name:
    case fk::user_password: nul_to_blank(text); return take_result::taken;
    case fk::node_id:
        // An empty entry of 12 places ends as '*' and 11 blanks. The text must have at least one
        // byte, since text[0] is read without a size test.
        if (text[0] == 0 || text[0] == ' ') text[0] = '*';
        nul_to_blank(text);
        return take_result::taken;
    }
    return take_result::taken;
}

}  // namespace security
