#include "platform/dos/dos_path_name.h"

#include "platform/dos/dos.h"

namespace platform {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view without_trailing(std::string_view s, std::string_view chars) {
    while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
    return s;
}

void append_upper(std::string& out, std::string_view part, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) out += ascii_upper(part[i]);
}

}  // namespace

std::string dos_path_name::text() const {
    std::string out{drive, ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) out += '\\';
        out += components[i];
    }
    if (directory && !components.empty()) out += '\\';
    return out;
}

std::string dos_component(std::string_view name) {
    name = without_trailing(name, " .");
    const std::size_t dot = name.find('.');
    std::string_view base = without_trailing(name.substr(0, dot), " ");
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return {};
    std::string out;
    append_upper(out, base, 8);
    if (!ext.empty()) {
        out += '.';
        append_upper(out, ext, 3);
    }
    return out;
}

bool is_dos_name(std::string_view host_name) {
    const std::string read = dos_component(host_name);
    if (read.empty() || read.size() != host_name.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i] != ascii_upper(host_name[i])) return false;
    return true;
}

int read_dos_path(std::string_view path, char default_drive, const std::vector<std::string>& base,
                  dos_path_name& out) {
    out = dos_path_name{};
    out.drive = ascii_upper(default_drive);
    if (path.size() >= 2 && path[1] == ':') {
        out.drive = ascii_upper(path[0]);
        path.remove_prefix(2);
    }
    if (path.empty() || !is_separator(path[0])) out.components = base;
    out.directory = !path.empty() && is_separator(path.back());
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        const std::string_view raw = path.substr(i, j - i);
        const std::string_view part = without_trailing(raw, " ");
        const bool first = i == 0, last = j >= path.size();
        i = j + 1;
        if (raw.empty()) {
            // Only the root's '\' and a directory's closing '\' have nothing beside them.
            if (first || last) continue;
            return -dos_error::path_not_found;
        }
        if (part == ".") continue;
        if (part == "..") {
            if (!out.components.empty()) out.components.pop_back();
            continue;
        }
        std::string name = dos_component(part);
        if (name.empty()) return -dos_error::path_not_found;
        out.components.push_back(std::move(name));
    }
    return 0;
}

}  // namespace platform
