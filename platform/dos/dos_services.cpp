// dos_services: configuration, drives, the handle table and print string.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos/dos_impl.h"
#include "platform/link/velna_link.h"

namespace platform {

using namespace dos_detail;

namespace {
// Handles 0..4 are the standard devices; DOS's largest handle table ends at 254.
constexpr int first_handle = 5;
constexpr int last_handle = 254;
}  // namespace

dos_services::dos_services(dos_config config, dos_clock::host_now now)
    : impl_(std::make_unique<impl>(config)), clock_(config.clock, std::move(now)) {}

dos_services::~dos_services() {
    for (auto& [h, f] : impl_->handles) impl_->close_file(f);
}

std::unique_ptr<dos_services> dos_services::from_env() {
    dos_config cfg;
    for (char l = 'A'; l <= 'Z'; ++l) {
        std::string name = std::string("VN_DRIVE_") + l;
        if (const char* v = std::getenv(name.c_str()); v && *v) cfg.drives[l] = v;
    }
    for (int n = 1; n <= 3; ++n) {
        std::string name = "VN_LPT" + std::to_string(n);
        if (const char* v = std::getenv(name.c_str()); v && *v) cfg.printers[n] = v;
    }
    if (const char* v = std::getenv("VN_CLOCK")) cfg.clock = v;
    cfg.velna_socket = velna_socket_path();
    std::error_code ec;
    cfg.cwd = std::filesystem::current_path(ec).string();
    add_node_drives(cfg);
    return std::make_unique<dos_services>(std::move(cfg));
}

char dos_services::current_drive() const { return impl_->drives.current_drive(); }

std::string dos_services::current_directory(char drive) const {
    return impl_->drives.current_directory(drive);
}

bool dos_services::drive_exists(char drive) const { return impl_->drives.exists(drive); }

real_name dos_services::name_of(std::string_view path) const {
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return impl_->unresolved(path, e);
    return r.name();
}

real_name dos_services::impl::unresolved(std::string_view path, int error) const {
    real_name n;
    n.error = error;
    dos_path_name read;
    if (error == -dos_error::path_not_found && drives.read(path, read) == 0) n.asked = read.text();
    return n;
}

const dos_services::print_refusal& dos_services::last_print_refusal() const {
    return *impl_->print_refused;
}

void dos_services::print_string(std::string_view text) {
    text = text.substr(0, text.find('$'));
    std::fflush(stdout);  // keep order with anything the program printed through stdio
    while (!text.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

int dos_services::impl::add_handle(open_file f) {
    for (int h = first_handle; h <= last_handle; ++h) {
        if (handles.count(h)) continue;
        handles.emplace(h, std::move(f));
        return h;
    }
    close_file(f);
    return -dos_error::too_many_open_files;
}

open_file* dos_services::impl::find(int handle) {
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : &it->second;
}

int dos_services::impl::close_file(open_file& f) {
    int r = 0;
    if (f.sink) r = f.sink->close();
    unlock_ranges(f);
    if (f.shared) shares.release(f.key, f.rule);
    f.shared = false;
    // Abandoned before it was installed: the half-written file goes.
    discard_replacement(f);
    f.fd.reset();
    return r;
}

int dos_services::impl::replacement_dir(const open_file& f) const {
    if (!f.replacement_dir) return -1;
    return fcntl(f.replacement_dir.get(), F_DUPFD_CLOEXEC, 0);
}

void dos_services::impl::discard_replacement(open_file& f) {
    if (!f.replacement) return;
    f.replacement = false;
    if (f.replacement_leaf.empty()) return;
    int dfd = replacement_dir(f);
    if (dfd < 0) return;
    unlinkat(dfd, f.replacement_leaf.c_str(), 0);
    ::close(dfd);
}

int dos_services::impl::open_device(int device, int mode) {
    open_file f;
    f.mode = mode;
    f.device = device;
    if (device != device_nul) {
        // Printing is VELNA's where it captures the port; the port's own sink otherwise.
        int refused = 0;
        if ((f.sink = open_captured_port(velna_socket, device, refused, print_refused)))
            return add_handle(std::move(f));
        if (refused) return refused;
        auto it = printers.find(device);
        if (it == printers.end()) return -dos_error::access_denied;
        int error = dos_error::access_denied;
        f.sink = open_printer(it->second, error);
        if (!f.sink) return -error;
    }
    return add_handle(std::move(f));
}

}  // namespace platform
