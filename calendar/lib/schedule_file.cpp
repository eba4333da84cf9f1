#include "calendar/lib/cal_errors.h"
#include "calendar/lib/cal_files.h"

namespace cal {

std::string schedule_path(std::string_view dir, std::string_view user, const date8& date) {
    std::string path(dir);
    path += user;
    path += '\\';
    path.append(date.data(), date.size());
    path += ".ACT";
    return path;
}

bool schedule_exists(cal_files& cf, std::string_view dir, const date8& date, std::string_view user) {
    std::string name;
    return find_first(cf, schedule_path(dir, user, date), 1, name) != 0;
}

// Whatever DOS answers, a refused open means another node has the day: "File in use".
int schedule_open(cal_files& cf, std::string_view path, int mode) {
    int handle = cf.files.dos_open(path, mode);
    if (handle < 0) return err_file_in_use;
    cf.schedule_handle = handle;
    return 0;
}

int schedule_open_waiting(cal_files& cf, std::string_view path, int mode) {
    int handle = open_retrying(cf, path, mode, cf.schedule_retry, cf.schedule_limit);
    if (handle < 0) return err_file_in_use;
    cf.schedule_handle = handle;
    return 0;
}

int schedule_create_missing(cal_files& cf, std::string_view dir, const date8& date,
                            std::string_view user) {
    if (schedule_exists(cf, dir, date, user)) return 0;
    // Written whole beside its place and named only if the name is still free: a day is never
    // there half-made, and of two creators only one day is kept; the other opens it.
    const std::string path = schedule_path(dir, user, date);
    platform::dos_services& dos = cf.files.services();
    int handle = dos.create_replacement(path);
    if (handle < 0) return err_io;
    cf.schedule_handle = handle;
    const schedule_record blank;
    int result = 0;
    for (int n = 0; n < schedule_record_count && result == 0; ++n)
        result = schedule_write(cf, n, blank);
    if (result == 0) {
        int e = dos.install_new(handle, path);
        if (e < 0 && e != -platform::dos_error::file_exists) result = err_io;
    }
    schedule_close(cf);
    return result != 0 ? err_io : 0;
}

int schedule_open_or_create(cal_files& cf, std::string_view dir, const date8& date,
                            std::string_view user, int mode) {
    if (int rc = schedule_create_missing(cf, dir, date, user)) return rc;
    return schedule_open(cf, schedule_path(dir, user, date), mode);
}

int schedule_read(cal_files& cf, int n, schedule_record& rec) {
    schedule_bytes bytes{};
    if (cf.files.dos_seek(cf.schedule_handle, static_cast<long>(schedule_record_size) * n, 0) < 0)
        return err_io;
    if (cf.files.dos_read(cf.schedule_handle, bytes.data(), bytes.size()) !=
        static_cast<long>(bytes.size()))
        return err_io;
    rec = decode_schedule(bytes);
    return 0;
}

int schedule_write(cal_files& cf, int n, const schedule_record& rec) {
    schedule_bytes bytes = encode_schedule(rec);
    if (cf.files.dos_seek(cf.schedule_handle, static_cast<long>(schedule_record_size) * n, 0) < 0)
        return err_io;
    if (cf.files.dos_write(cf.schedule_handle, bytes.data(), bytes.size()) !=
        static_cast<long>(bytes.size()))
        return err_io;
    return 0;
}

int schedule_close(cal_files& cf) {
    int result = cf.files.dos_close(cf.schedule_handle);
    cf.schedule_handle = 0;
    return result < 0 ? err_io : 0;
}

int record_line(cal_files& cf, int n, const std::array<char, line_text_size>& text,
                std::string_view user, char kind, const date8& date, const time4& time) {
    schedule_record rec;
    if (schedule_read(cf, n, rec) != 0) return err_io;
    if (rec.line_state == 'U' && compare_folded(text.data(), rec.line_text.data(), line_text_size) == 0)
        return 0;
    bool blank = true;
    for (char c : text) blank = blank && c == ' ';
    if (blank) {
        rec.line_state = 'C';
    } else {
        rec.line_state = 'U';
        rec.line_kind = kind;
        rec.line_text = text;
        rec.stamp_date = date;
        rec.stamp_time = time;
        rec.stamp_user = fixed_text<8>(user.empty() ? user : user.substr(1));
    }
    return schedule_write(cf, n, rec);
}

int user_dir_exists(cal_files& cf, std::string_view dir, std::string_view name) {
    std::string path(dir);
    path += '\\';
    path += name;
    std::string found;
    return find_first(cf, path, 0x10, found) != 0 ? 0 : err_invalid_user;
}

}  // namespace cal
