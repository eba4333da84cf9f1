#include "platform/dos/testing/temp_tree.h"

#include <sys/xattr.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::testing {

temp_tree::temp_tree() {
    std::string templ = (std::filesystem::temp_directory_path() / "vntree-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    root_ = templ;
    drive('C');
}

temp_tree::~temp_tree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path temp_tree::drive(char letter) {
    auto p = root_ / (std::string("drive_") + letter);
    std::filesystem::create_directories(p);
    return p;
}

void temp_tree::write_file(std::string_view relative, std::string_view bytes) {
    auto p = path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string temp_tree::read_file(std::string_view relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool temp_tree::exists(std::string_view relative) const {
    return std::filesystem::exists(path(relative));
}

dos_config temp_tree::config() {
    dos_config cfg;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        auto name = entry.path().filename().string();
        if (entry.is_directory() && name.size() == 7 && name.rfind("drive_", 0) == 0)
            cfg.drives[name[6]] = entry.path().string();
    }
    cfg.cwd = drive('C').string();
    cfg.clock = (root_ / "node.clock").string();
    return cfg;
}

bool user_xattrs_work(const std::filesystem::path& p) {
    return setxattr(p.c_str(), "user.vntest", "1", 1, 0) == 0 && removexattr(p.c_str(), "user.vntest") == 0;
}

}  // namespace platform::testing
