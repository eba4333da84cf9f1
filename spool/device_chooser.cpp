// The device chooser of row 6 and the F8/F9/F10 line that picks a device by key.
#include <cstdio>

#include "console/keys.h"
#include "spool/screen.h"

namespace spool {

namespace {
constexpr std::size_t key_entry_width = 8;
}

void device_chooser(vnspool& s, int selection) {
    for (int i = 1; i <= s.devices.count; ++i) {
        // available counts from 0 and the chooser's positions from 1; the entry is the LPT number,
        // so position 1 may well show LPT2.
        std::string label =
            "LPT" + std::to_string(s.devices.available[static_cast<std::size_t>(i - 1)]);
        s.con->put_text(device_row, device_col(i),
                        i == selection ? console::attr_title : console::attr_text, label);
    }
}

int next_device(const vnspool& s, int selection) {
    // With three devices, 3 wraps to 1.
    return selection >= s.devices.count ? 1 : selection + 1;
}

int previous_device(const vnspool& s, int selection) {
    return selection <= 1 ? s.devices.count : selection - 1;
}

// Eight characters a device: the entries of the devices that are not there are cut off.
std::string device_keys_text(const vnspool& s) {
    char digits[3] = {' ', ' ', ' '};
    // The limit of 3 keeps the loop inside digits; places with no device stay blank.
    for (int i = 0; i < s.devices.count && i < 3; ++i)
        digits[i] = static_cast<char>('0' + s.devices.available[static_cast<std::size_t>(i)]);
    char buf[40];
    std::snprintf(buf, sizeof buf, std::string(texts[item::device_keys].text).c_str(), digits[0],
                  digits[1], digits[2]);
    std::string line = buf;
    // Two devices leave 16 characters; min keeps resize from padding a shorter line.
    line.resize(std::min(line.size(), key_entry_width * static_cast<std::size_t>(s.devices.count)));
    return line;
}

void device_keys_line(vnspool& s, int col) {
    // With a single device there is nothing to pick, so no key line is drawn.
    if (s.devices.count < 2) return;
    s.con->put_text(key_row, col, texts[item::device_keys].text_attr, device_keys_text(s));
}

// Gives the position in the chooser, counted from 1, not the LPT number, and 0 for a key that
// picks no device.
int device_of_key(const vnspool& s, std::uint16_t key) {
    namespace k = console::key;
    if (key == k::f8 && s.devices.count > 1) return 1;
    if (key == k::f9 && s.devices.count > 1) return 2;
    if (key == k::f10 && s.devices.count == 3) return 3;
    return 0;
}

}  // namespace spool
