// The help topics' lines; a blank line is a text of one blank.
#include <array>

#include "spool/help.h"

namespace spool {

namespace {

// At 14 lines a page these 23 lines take two pages, and the first ends inside the F8 entry.
// help_show hands over each line whole, to start at column 0, so the line breaks and the doubled
// blanks that even out the right edge belong to the text. The array size must match the number of
// lines: a smaller one does not compile, a larger one adds empty lines at the end.
constexpr std::array<std::string_view, 23> general{{
    "F1 - To initiate spool  you must be  LOGGED-IN to  a superstation who is sharing",
    "     a printer,  and the LPT device must be mounted to it.  Initiation can also",
    "     be automated by the 'AUTOSP' parameter of the VELNA profile.",
    "F2 - Terminating closes the spool file and queues it for printing at the super-",
    "     station.  With the 'AUTOSP' parameter set terminating is unnecessary.",
    "F3 - Shows help information for the screen you are on.",
    "F4 - Quits VNSPOOL and returns to DOS.",
    "F6 - Priority queuing can be accomplished using this function. Also a Non-",
    "     spooled file can be requeued, dequeued, switched to another LPT device or",
    "     test printed.  Spool files are normally queued first in, first out.",
    "F7 - Queues a file that lies on a shared drive of the superstation for printing",
    "     without spooling it first.",
    "F8 - Shows your spool files stored at the superstation.  A file can be printed",
    "     again from a starting block, or deleted.  At the superstation all stored",
    "     spool files can be shown by referencing a Non-mounted LPTn.",
    "F9 - Aborting  acts on the file currently being printed  at the superstation and",
    "     returns the block number the printing stopped on.",
    "F10- This  function is  specified exactly  like initiate  but does not  initiate",
    "     spooling.  It sets the 'TEMPLATE' VELNA uses for VOVA spool initiation:",
    "     its text becomes the default text of initiations that bring none of their",
    "     own.",
    " ",
    "Press F5 or F6 to return to the menu.",
}};

constexpr std::array<std::string_view, 27> initiate{{
    "File Name - DOS file name that will be created when spooled print is sent to the",
    "            superstation.  If no name is given, VELNA assigns a default name in",
    "            the form 'PRNT--nn'.  A drive letter may be given for shared drives;",
    "            the spool file is always created in the user's sub-directory.",
    "Queue - 1 puts the file on top of the queue, 2 at its end, 3 does not queue it.",
    "Notice - The  originating node  can be notified via a 'QUILL' message  either at",
    "         the start of print,  at the start with a response required,  at its",
    "         completion, or at the start and at the completion.",
    "Days - Approximate  number of days the file will be retained at the superstation",
    "       after printing.  00 keeps it until the next spooled file, 99 for ever.",
    "Page - If 'Y' is enter,  an ID page is  printed with  the USER-ID or description",
    "       text before the file.  Without text a default ID page is printed.",
    "Form Feed - Spool print  normally does its own form feed at completion of print-",
    "            ing.  Enter 'N' when the file ends with a form feed of its own.",
    "Test Print - Non zero value (max 9999)  will print  the corresponding  number of",
    "             bytes first;  the superstation operator is then prompted, so that",
    "             the forms can be adjusted before the whole file is printed.",
    "Text - This can be descriptive ASCII text (F7-ASCI) and/or printer control info-",
    "       rmation (F7-HEX).  The text is printed on the ID page and shown by the",
    "       maintenance and queueing functions.  The text, and so also printer",
    "      control,  specified in HEX (2char/byte),   is sent to the printer when the",
    "       file is printed, ahead of the file's own data.",
    " ",
    "Keys - The arrows and Enter move between the fields; Backspace and Del remove",
    "       a character.  F7 switches the text between ASCII and HEX.  F6 initiates",
    "       spooling; F5 returns to the menu without initiating.  The values are",
    "       checked when F6 is pressed.",
}};

// Four lines fit on one page, so F3 shows the same page again. device_screen picks this topic for
// the letter T.
constexpr std::array<std::string_view, 4> terminate{{
    "Terminating flushes the last print spool buffer and closes the remote file.",
    "Only then is the file queued for printing at the superstation.",
    "Terminating is not needed when the VELNA profile sets the 'AUTOSP' parameter.",
    "Select the device with the arrows and press F6.",
}};

// The blanks in front of 01 and 02 are part of the lines and indent them; the text of one blank
// leaves an empty row before the last sentence.
constexpr std::array<std::string_view, 7> queue_change{{
    "Select a job with the arrows and press a function key:  F1 moves it to another",
    "queue location, F2 removes it, F6 switches it to another LPT, F7 test prints it.",
    "The Q/LPTn column shows where a job stands in the queue:",
    "   01 = first on queue.",
    "   02 = second on queue, etc.",
    " ",
    "If your job doesn't appear on this screen, it has already been printed.",
}};

// The 35 bytes are the same limit as path_max in list_entries.cpp, where the path of a queue entry
// is read, so the two go together.
constexpr std::array<std::string_view, 3> non_spooled{{
    "A file that lies on a shared drive is queued for printing directly at the super-",
    "station. Entered path and drive is limited to 35 bytes. Notification, Retention,",
    "and Test printing are not supported in this mode.",
}};

// The date it speaks of is the printed day and month that read_spool_file_entry takes from an
// entry.
constexpr std::array<std::string_view, 2> user_files{{
    "Absence of date under the 'Printed' header indicates file has never been printed",
    "(IE. It is currently queued to be printed).",
}};

// device_screen picks this topic for a letter other than T.
constexpr std::array<std::string_view, 2> abort_printing{{
    "Aborting acts on the file currently being printed at the superstation and",
    "returns the block number the printing stopped on.",
}};

// Two bytes of hex zeros are four 0 digits in the form's hex text, since convert_text makes one
// byte of each pair of digits.
constexpr std::array<std::string_view, 5> set_template{{
    "This function is specified exactly like initiate but does not initiate spooling.",
    "It sets a 'TEMPLATE' for VOVA spool initiation:  VELNA saves the text and uses",
    "it for later initiations through VOVA that bring no text",
    "of their own.    IE. becomes 'default' text. To clear enter 2 bytes of hex zeros",
    "for text.",
}};

}  // namespace

// The spans point at the constexpr arrays above, which last as long as the program, so a caller
// may keep one. The switch has no default, so a compiler that checks enum switches can report a
// topic added without a case.
std::span<const std::string_view> help_lines(help_topic topic) {
    switch (topic) {
        case help_topic::general:
            return general;
        case help_topic::initiate:
            return initiate;
        case help_topic::terminate:
            return terminate;
        case help_topic::queue_change:
            return queue_change;
        case help_topic::non_spooled:
            return non_spooled;
        case help_topic::user_files:
            return user_files;
        case help_topic::abort:
            return abort_printing;
        case help_topic::set_template:
            return set_template;
    }
    // Reached only with a value outside the enum; the empty span gives the caller no lines to
    // show.
    return {};
}

}  // namespace spool
