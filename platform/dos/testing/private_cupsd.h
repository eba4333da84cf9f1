// A print server of the test's own: Debian's cupsd with its configuration, spool and state in a
// temporary directory, listening on a unix socket there, with one raw queue whose backend
// appends each job to a file. Stopped by its pid when the fixture ends.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace platform::testing {

class private_cupsd {
public:
    // Starts it; available() says whether that worked, why() why not (no cupsd, not root...).
    private_cupsd();
    ~private_cupsd();
    private_cupsd(const private_cupsd&) = delete;
    private_cupsd& operator=(const private_cupsd&) = delete;

    bool available() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    // For CUPS_SERVER: the socket the server listens on.
    std::string server() const { return (dir_ / "cups.sock").string(); }
    // The queue, and the file its backend appends the jobs to.
    std::string queue() const { return "vnq"; }
    std::string printed() const;
    std::filesystem::path printed_path() const { return dir_ / "printed"; }
    // The job states the server reports, as `lpstat -W all -o` lists them (empty when none).
    std::string jobs(const char* which = "all") const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::string why_;
};

}  // namespace platform::testing
