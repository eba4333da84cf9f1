// The four record screens, shared by definition and Modify: draw the labels and blank fields,
// show a record's values, and edit the fields with their take-back rules.
#pragma once
#include "security/program.h"

namespace security {

// Which record each screen edits: p.file_rec (file, directory), p.password_rec, or the default
// record in p.header.
enum class record_screen { file, directory, password, defaults };

void draw_record_screen(vnsecu& p, record_screen screen);
void show_record_values(vnsecu& p, record_screen screen);
// Edits from the first field. Leaves p.state 0 when the record was completed (modified and
// record_saved set), 2 after F4, 3 after F5.
void edit_record_screen(vnsecu& p, record_screen screen);
// After help inside a field: the screen of p.help_context with the values being edited.
void redraw_record_screen(vnsecu& p);

}  // namespace security
