// The fields of each record screen: label item, width, where the value lives and how it is
// taken back.
#pragma once
#include <cstdint>
#include <span>

#include "security/field_editor.h"
#include "security/record_screens.h"
#include "console/text_item.h"

namespace security {

using console::text_item;

enum class field_kind {
    file_spec,
    directory_spec,
    attribute,
    numeric,
    numeric_left3,  // shown with "%-3d"
    group,
    name,           // owner, user name: NUL becomes blank
    user_password,  // as name, typed masked
    node_id,
};

struct record_field {
    const text_item* item;
    int width;
    field_kind kind;
    std::uint8_t* (*where)(vnsecu&);  // the value's first byte
};

struct screen_layout {
    const text_item* title;
    std::span<const record_field> fields;
    int help_context;
};

const screen_layout& layout_of(record_screen screen);

// Takes the edited text back into the record; invalid means the field is edited again.
take_result take_field(vnsecu& p, const record_field& f, std::span<std::uint8_t> text);

}  // namespace security
