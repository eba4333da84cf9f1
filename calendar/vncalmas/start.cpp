/*
 * Takes the drive from the first argument, or the current drive when there is none, and checks
 * that the calendar directory exists there. cal_dir is set before the search, so the caller can
 * name the place even when the check fails.
 */
#include "calendar/lib/cal_files.h"
#include "calendar/vncalmas/program.h"

namespace vncalmas {

int check_start(const std::vector<std::string>& args, platform::dos_services& dos, std::ostream& out,
                std::string& cal_dir) {
    if (args.size() > 1) {
        out << "Syntax is 'VNCALMAS [d]'\n\td is drive where the CALENDAR directory is located\n";
        return status_usage;
    }
    // Only the first character counts: "VNCALMAS xyz" looks on x:.
    char drive = !args.empty() && !args[0].empty() ? args[0][0] : dos.current_drive();
    cal_dir = std::string(1, drive) + ":\\calendar";
    console::dos_files files(dos);
    cal::cal_files search(files, out);
    std::string name;
    // Here 0 from find_first means nothing was found, the reverse of this function's own return
    // value.
    if (cal::find_first(search, cal_dir, 0x10, name) == 0) {
        out << " CALENDAR directory does not exist\n";
        return status_no_directory;
    }
    return 0;
}

}  // namespace vncalmas
