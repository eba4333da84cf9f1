// Start-up checks, the user's name, and the small helpers every screen of the run uses.
#include <thread>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/program.h"

namespace vncal {

// cal_dir, me and master come from the start_info that check_start filled. The run begins on
// today's date by the console's clock, with the user's own schedule as the one shown.
program::program(console::session& s, const start_info& start, std::ostream& out)
    : con(s.con), files(s.files, out), ed(s.con), cal_dir(start.cal_dir), me(start.me),
      shown_user(start.me), work_date(cal::today(s.con.clock())), master(start.master) {
    // The lambda keeps this object's address, so a program must stay where it was built; a copied
    // stamp_pause would still poll through the original.
    stamp_pause = [this] {
        con.kbd_ready();  // brings the screen up to date, notices a terminal gone away
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    };
}

std::uint16_t fail(program& p, int code) {
    // The first error is kept, so a later failure met while unwinding cannot replace the cause.
    // The F4 bit goes back to the caller as if Quit had been pressed.
    if (p.fatal == 0) p.fatal = code;
    return cal::edit_bit::f4;
}

// " carol" gives "CAROL". An empty name or one longer than 8 leaves name_out as it was, but a
// refused character leaves the part before it: "BO B" returns false with "BO". So name_out counts
// only after true.
bool user_name_valid(std::string_view typed, std::string& name_out) {
    std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    std::size_t last = typed.find_last_not_of(' ');
    std::string_view name = typed.substr(first, last - first + 1);
    if (name.size() > 8) return false;
    name_out.clear();
    // A name is one directory below the calendar directory, nothing more: no wildcard that
    // would match another user's directory, no path that leads elsewhere, no blank inside.
    constexpr std::string_view refused = " *?\\/:.\"<>|+=;,[]";
    for (char c : name) {
        // Without the cast, a signed char would make bytes from 0x80 up negative and refuse them
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F) return false;
        if (refused.find(c) != std::string_view::npos) return false;
        name_out += cal::fold_upper(c);
    }
    return true;
}

std::string_view name_of(std::string_view user_ref) {
    return !user_ref.empty() && user_ref[0] == '\\' ? user_ref.substr(1) : user_ref;
}

bool same_user(std::string_view a, std::string_view b) {
    // Either side may come with or without the backslash: "\BOB" equals "bob". Sizes are compared
    // first because compare_folded gets one length for both.
    a = name_of(a);
    b = name_of(b);
    return a.size() == b.size() && cal::compare_folded(a.data(), b.data(), a.size()) == 0;
}

bool is_me(const program& p, std::string_view user_ref) { return same_user(p.me, user_ref); }

std::string no_master_text(const cal::date8& date) {
    std::string text = "No master file, Use vncalmas to create YEAR";
    text.append(date.data(), 4);
    text += ".MAS";
    return text;
}

int load_year(program& p, const cal::date8& date, cal::master_record& rec) {
    // The extra arguments pick the overload of day_files.h, so this is no recursion; read_day
    // below does the same.
    return load_year(p.files, p.cal_dir, date, rec);
}

int read_day(program& p, std::string_view user, const cal::date8& date,
             std::optional<day_records>& out) {
    return read_day(p.files, p.cal_dir, user, date, out);
}

int check_velna(network::net_state& net, std::ostream& out) {
    std::uint8_t edition = 0;
    // Zero means not loaded and a negative result the redirector alone; a positive one passes. The
    // edition is not looked at.
    int located = network::net_locate(net, edition);
    if (located == 0) {
        out << "VELNA Software is Not Loaded\n";
        return status_no_velna;
    }
    if (located < 0) {
        out << "VNCAL Not Supported with VNRDR\n";
        return status_no_velna;
    }
    return 0;
}

std::string calendar_dir_of(std::string_view drive_arg, platform::dos_services& dos) {
    // Only the first character counts: "VNCAL xyz" looks on x:.
    const char letter = drive_arg.empty() ? dos.current_drive() : drive_arg[0];
    return std::string(1, letter) + ":\\calendar";
}

int check_calendar_dir(cal::cal_files& cf, const std::string& cal_dir) {
    std::string found;
    // 0x10 is DOS's directory attribute, without which the search would pass over a directory.
    if (cal::find_first(cf, cal_dir, 0x10, found) != 0) return 0;
    cf.out << "Could not locate directory: " << cal_dir << '\n';
    return status_no_directory;
}

int check_user_dir(cal::cal_files& cf, const std::string& cal_dir, std::string_view typed,
                   std::string& user_ref) {
    std::string name;
    // The name is checked before it becomes part of a path. The message shows it as typed, and
    // user_ref is set on success alone.
    if (!user_name_valid(typed, name) || cal::user_dir_exists(cf, cal_dir, name) != 0) {
        cf.out << "Could not locate directory: " << cal_dir << '\\' << typed << '\n';
        return status_no_user;
    }
    user_ref = "\\" + name;
    return 0;
}

int check_start(const std::vector<std::string>& args, platform::dos_services& dos,
                network::net_state& net, std::ostream& out, start_info& info) {
    // VELNA comes first, so its absence is reported even when the arguments are wrong too.
    if (int status = check_velna(net, out)) return status;
    info.cal_dir = calendar_dir_of({}, dos);
    if (args.size() > 1) {
        out << "Syntax is 'VNCAL [d]'\n\td is drive where the CALENDAR directory is located\n";
        return status_usage;
    }
    if (!args.empty()) info.cal_dir = calendar_dir_of(args[0], dos);

    console::dos_files files(dos);
    cal::cal_files cf(files, out);
    if (int status = check_calendar_dir(cf, info.cal_dir)) return status;

    // Room for eight characters and the closing zero, up to which the view below reads.
    std::array<char, 9> raw{};
    network::net_user_name(net, raw);
    if (int status = check_user_dir(cf, info.cal_dir, std::string_view(raw.data()), info.me))
        return status;

    const cal::date8 today = cal::today(dos.clock());
    int loaded = cal::master_load(cf, info.cal_dir, today, info.master);
    // A missing master gets no text here; any other load failure gets the general line below, with
    // the same status.
    if (loaded == cal::master_missing) return status_no_master;
    if (loaded != 0) {
        out << "No master file, Use vncalmas to create \n";
        return status_no_master;
    }
    return 0;
}

}  // namespace vncal
