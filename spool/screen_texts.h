// VNSPOOL's fixed screen texts: one table of items, each with its place and attributes. Column 0
// with a centred item means it is drawn about the centre column.
#pragma once
#include <array>
#include <cstddef>

#include "console/console.h"
#include "console/text_item.h"

namespace spool {

using console::text_item;

namespace item {
// The values are positions in texts, so a name added, removed or moved here needs the same change
// at the same place in the table.
enum : std::size_t {
    program_name,
    // set_up() numbers the banner rows by their order in its own list, so the rows stored for
    // these four items do not decide where they appear.
    banner_product,
    banner_edition,  // its last character is replaced by the edition byte
    banner_year,
    banner_maker,
    main_title,
    enter_selection,
    menu_first,  // nine menu lines
    // An enumerator without a value continues from the one before it. With menu_first at 7 this is
    // 15, so main_keys becomes 16 and the seven menu lines between have no names of their own.
    // draw_menu() reaches them by counting from first to last.
    menu_last = menu_first + 8,
    main_keys,
    // Drawn after main_keys on the same row, it fills columns 41 to 55 of the blank stretch before
    // F8. The order matters, because main_keys drawn second would blank it again.
    main_keys_gap,
    initiate_title,
    template_title,
    device_label,
    file_name_label,
    queue_label,
    notice_label,
    notice_label_2,
    days_label,
    page_label,
    form_feed_label,
    test_print_label,
    text_label,
    enter_option,
    done_keys,
    // This and to_ascii_key share one place and are both seven characters wide, the shorter one
    // padded with a blank, so drawing either fully replaces the other without clearing the row.
    to_hex_key,
    to_ascii_key,
    terminate_title,
    abort_title,
    queue_title,
    select_file,
    queue_keys,
    files_at_node,  // row 5 of the queue; the all-users title on row 4
    lpt_mark,
    full_header,  // its first 13 characters and its part from column 40 head the other view
    // The row 23 prompts share their row with the message line. read_key() clears that row after a
    // key only when message_shown is set, so a prompt drawn while the flag is false outlives the
    // key wait.
    requeue_prompt,
    switch_prompt,
    test_prompt,
    pgup_mark,
    pgdn_mark,
    device_keys,
    non_spooled_title,
    shared_drives_label,
    path_label,
    enter_path,
    process_key,
    user_files_title,
    own_header,
    // The headings match the offsets in a line from spool_file_line() for all users: after the
    // 12-column name, created starts at 13, printed at 21, retention at 28 and the owner at 31.
    // Changing the spacing in one means changing the other.
    all_header,
    user_keys,
    // Like the HEX and ASCI pair, this and to_user_key have equal width and the same column, so
    // one overwrites the other.
    to_all_key,
    to_user_key,
    print_prompt,  // its field is the starting-block number
    help_more,
    help_end,
    help_general_title,
    help_initiate_title,
    help_terminate_title,
    help_queue_title,
    help_non_spooled_title,
    help_user_title,
    help_abort_title,
    help_template_title,
    // It must stay last, since its value is the size of the table.
    count
};
}  // namespace item

namespace detail {
using console::attr_text;
using console::attr_title;
// The two zeros are the place of an input field, which these items do not have; print_prompt is
// written out in full in the table because it does. Braces refuse to narrow an int parameter,
// hence the casts.
constexpr text_item plain(int row, int col, std::string_view text) {
    return {static_cast<std::int16_t>(row),
            static_cast<std::int16_t>(col),
            0,
            0,
            attr_text,
            attr_text,
            text};
}
// The column stays 0 because draw_centred() works from the centre column and the length of the
// text instead. The row still comes from the item.
constexpr text_item title(int row, std::string_view text) {
    return {static_cast<std::int16_t>(row), 0, 0, 0, attr_title, attr_text, text};
}
}  // namespace detail

// Entries are matched to names by position alone. An entry with %s or %c is a pattern: draw() has
// no values to pass for it, whereas draw_as() and draw_centred_as() take the finished text and use
// the entry just for its row, column and attribute.
inline constexpr std::array<text_item, item::count> texts{{
    detail::plain(0, 0, "VNSPOOL"),
    detail::plain(0, 0, "VELNA Local Area Network"),
    detail::plain(1, 0, "Print Spool Maintenance Utility, Edition A"),
    detail::plain(2, 0, "Version 1.00  (C) 1989"),
    detail::plain(3, 0, "VELNA Network Systems"),
    detail::title(4, "VELNA Print Spool Maintenance Program"),
    detail::title(21, "Please Enter Selection"),
    detail::plain(7, 24, "F1 = Initiate Print Spooler"),
    detail::plain(8, 24, "F2 = Terminate Print Spooler"),
    detail::plain(9, 24, "F3 = Help"),
    detail::plain(10, 24, "F4 = Quit"),
    detail::plain(11, 24, "F6 = Interactive Queue Change"),
    detail::plain(12, 24, "F7 = Queue Non-spooled File"),
    detail::plain(13, 24, "F8 = User Spool File Maintenance"),
    detail::plain(14, 24, "F9 = Abort Printing"),
    detail::plain(15, 24, "F10= Set VOVA Initiate Defaults"),
    detail::plain(
        24, 0, "F1=INIT F2=TERM F3=HELP F4=QUIT                         F8=USER F9=ABRT F10=SET"),
    detail::plain(24, 41, "F6=INT  F7=QUE "),
    detail::title(4, "Print Spool Initiate Function"),
    detail::title(4, "Set VOVA Initiate Template"),
    detail::plain(6, 5, "Device"),
    detail::plain(8, 5, "File Name"),
    detail::plain(8, 41, "Queue     (1=Top, 2=Normal, 3=Not qued)"),
    detail::plain(10, 5, "Notice       (0=None, 1=Start of print, 2=1 & Requires response,"),
    detail::plain(11, 19, "4=Print completion, 5=1&4, 6=2&4)"),
    detail::plain(12, 5, "Days         (00=Keep until next spooled file, 99=Keep forever)"),
    detail::plain(14, 5, "Page         (Enter 'Y' to print ID page)"),
    detail::plain(15, 5, "Form Feed    (Enter 'N' for no form feed at end of print)"),
    detail::plain(16, 5, "Test Print      bytes"),
    detail::plain(18, 5, "Text"),
    detail::title(21, "Please Enter Option"),
    detail::plain(24, 11, "F3=HELP F4=QUIT F5=BACK F6=DONE"),
    detail::plain(24, 48, "F7=HEX "),
    detail::plain(24, 48, "F7=ASCI"),
    detail::title(4, "Print Spool Terminate Function"),
    detail::title(4, "Abort Printing Function"),
    detail::title(4, "Interactive Queue Change Function"),
    detail::title(21, "Please Select File and Enter Function"),
    detail::plain(24, 0, "F1=QFIL F2=DQUE F3=HELP F4=QUIT F5=BACK F6=SWCH F7=TEST"),
    detail::plain(5, 0, "Spooled Files at NODE %s"),
    detail::plain(4, 67, "LPT%c"),
    detail::plain(6, 0,
                  "File         Created Q/LPTn RT USER     Description/Path(Non-spooled file)"),
    detail::plain(23, 0, "'%s' will be queued. Enter a queue location (F5=BACK) "),
    detail::plain(23, 0, "'%s' will be switched. Press a number from '1-3' (F5=BACK) "),
    detail::plain(23, 0, "Test print '%s'. How many bytes? (F5=BACK) "),
    detail::plain(20, 70, "PgUp"),
    detail::plain(20, 75, "PgDn"),
    detail::plain(24, 0, "F8=LPT%c F9=LPT%c F10=LPT%c"),
    detail::title(4, "Non-spooled File Queue Function"),
    detail::plain(8, 5, "Shared Drives "),
    detail::plain(10, 5, "Path"),
    detail::title(21, "Please Enter Path Name"),
    detail::plain(24, 0, "F1=PROCESS"),
    detail::title(4, "Spooled Files for %s at NODE %s"),
    detail::plain(6, 0, "   File      Created  Printed Retention"),
    detail::plain(6, 0, "   File      CREAT   PRINT  RT USER"),
    detail::plain(24, 0, "F1=PRNT F2=DEL  F3=HELP F4=QUIT F5=BACK"),
    detail::plain(24, 42, "F7=ALL "),
    detail::plain(24, 42, "F7=USER"),
    {23, 0, 23, 70, console::attr_text, console::attr_title,
     "Print file '%s'. Specify the starting block number (F5=BACK) "},
    detail::title(21, "Press F3=HELP for more information"),
    detail::title(21, "All help information displayed - Consult your manual"),
    detail::title(4, "General Help Information"),
    detail::title(4, "How to use Print Spool Initiate Function"),
    detail::title(4, "How to use Print Spool Terminate Function"),
    detail::title(4, "Interactive Queue Change Function Help"),
    detail::title(4, "Queue Non-spooled File Function Help"),
    detail::title(4, "User Spool File Maintenance Help"),
    detail::title(4, "Abort Printing Function Help"),
    detail::title(4, "How to use Set VOVA Initiate Template"),
}};
// This counts the names, not the entries: an array given too few initialisers still compiles, with
// empty items at its end.
static_assert(item::count == 70);
// The table and its names must not drift apart.
static_assert(texts[item::menu_last].text == "F10= Set VOVA Initiate Defaults");
// A field column of 70 belongs to print_prompt alone, so a shift in the entries before it stops
// the build here.
static_assert(texts[item::print_prompt].field_col == 70);
// The last entry catches a missing one anywhere, because everything after the gap moves up and the
// final place is left empty. Two neighbours swapped between the checked entries would still pass,
// so their order has to be kept by hand.
static_assert(texts[item::help_template_title].text == "How to use Set VOVA Initiate Template");

}  // namespace spool
