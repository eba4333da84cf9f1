#include "calendar/lib/cal_errors.h"
#include "calendar/lib/cal_files.h"
#include "calendar/lib/day_numbers.h"

namespace cal {

cal_files::~cal_files() {
    if (master_handle > 0) files.dos_close(master_handle);
    if (schedule_handle > 0) files.dos_close(schedule_handle);
}

std::string master_path(std::string_view dir, const date8& date) {
    std::string path(dir);
    path += "\\YEAR";
    path.append(date.data(), 4);
    path += ".MAS";
    return path;
}

bool master_exists(cal_files& cf, std::string_view dir, const date8& date) {
    std::string name;
    return find_first(cf, master_path(dir, date), 3, name) != 0;
}

int master_open(cal_files& cf, std::string_view dir, const date8& date, int mode) {
    int handle = cf.files.dos_open(master_path(dir, date), mode);
    if (handle < 0) return err_io;
    cf.master_handle = handle;
    return 0;
}

bool master_open_retrying(cal_files& cf, std::string_view dir, const date8& date, int mode) {
    retry_limit limit;
    limit.give_up = cf.master_give_up;
    const int handle = open_retrying(cf, master_path(dir, date), mode, cf.master_retry, limit);
    if (handle < 0) return false;
    cf.master_handle = handle;
    return true;
}

// A master file shorter than its record counts as unreadable: a partial record is no year.
int master_read(cal_files& cf, master_record& rec) {
    master_bytes bytes{};
    if (cf.files.dos_seek(cf.master_handle, 0, 0) < 0) return err_io;
    if (cf.files.dos_read(cf.master_handle, bytes.data(), bytes.size()) !=
        static_cast<long>(bytes.size()))
        return err_io;
    rec = decode_master(bytes);
    return 0;
}

int master_write(cal_files& cf, const master_record& rec) {
    master_bytes bytes = encode_master(rec);
    if (cf.files.dos_seek(cf.master_handle, 0, 0) < 0) return err_io;
    if (cf.files.dos_write(cf.master_handle, bytes.data(), bytes.size()) !=
        static_cast<long>(bytes.size()))
        return err_io;
    return 0;
}

int master_close(cal_files& cf) {
    int result = cf.files.dos_close(cf.master_handle);
    cf.master_handle = 0;
    return result < 0 ? err_io : 0;
}

int master_create(cal_files& cf, std::string_view dir, const date8& date, master_record& rec) {
    const date8 previous_year = with_year(date, year_of(date) - 1);
    bool from_template = false;
    if (master_open(cf, dir, previous_year, 0) == 0) {
        master_record template_rec = rec;
        from_template = master_read(cf, template_rec) == 0;
        if (from_template) rec = template_rec;
        master_close(cf);
    }
    if (!from_template) set_master_defaults(rec);
    rec.holidays.fill(no_date);  // holidays never carry over to the next year

    // Written whole beside its place and only then named: a year is never there half-made,
    // which every later start would take for a damaged year.
    const std::string path = master_path(dir, date);
    platform::dos_services& dos = cf.files.services();
    int handle = dos.create_replacement(path);
    if (handle < 0) return err_io;
    cf.master_handle = handle;
    int result = master_write(cf, rec);
    if (result == 0 && dos.install_replacement(handle, path) < 0) result = err_io;
    int closed = master_close(cf);
    return result != 0 ? result : closed;
}

int master_load_or_create(cal_files& cf, std::string_view dir, const date8& date,
                          master_record& rec) {
    if (!master_exists(cf, dir, date)) return master_create(cf, dir, date, rec);
    if (!master_open_retrying(cf, dir, date, 0)) return err_io;
    int result = master_read(cf, rec);
    master_close(cf);
    return result;
}

int master_load(cal_files& cf, std::string_view dir, const date8& date, master_record& rec) {
    if (!master_exists(cf, dir, date)) {
        cf.out << "No master file, Use vncalmas to create " << master_path(dir, date) << '\n';
        cf.out.flush();
        return master_missing;
    }
    if (!master_open_retrying(cf, dir, date, 0)) return err_io;
    int result = master_read(cf, rec);
    master_close(cf);
    return result;
}

}  // namespace cal
