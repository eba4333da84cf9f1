// Days of several users held open together for writing, so that what a meeting finds free in
// them stays free until it is written. They are always taken in one order, by user and then by
// date, so that two nodes taking days in common never each hold one that the other waits for:
// the first to take the first common day has them all, the other waits and then finds them as
// the first left them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "calendar/lib/cal_files.h"

namespace vncal {

struct held_day {
    std::string user;  // user_ref
    cal::date8 date{};
    int handle = 0;  // 0: another program held it for longer than the schedule retry waits
};

class day_holds {
public:
    explicit day_holds(cal::cal_files& cf) : cf_(cf) {}
    ~day_holds();  // lets go of whatever is still held
    day_holds(const day_holds&) = delete;
    day_holds& operator=(const day_holds&) = delete;

    // Takes every day (user_ref and date; a day named twice is taken once) with mode 2, making
    // those that have no file; once per set, so that the order holds across all its days. 0, or
    // 6 when a day cannot be made; what was taken stays held.
    int take(std::string_view cal_dir, std::vector<held_day> days);
    const std::vector<held_day>& days() const { return days_; }
    // Makes a held day the schedule file that cf reads and writes.
    void use(const held_day& day);
    // Closes every day: 0, or 6 when a close failed.
    int release();

private:
    cal::cal_files& cf_;
    std::vector<held_day> days_;
};

}  // namespace vncal
