// A Samba server of a test's own: Debian's smbd with its configuration, state and logs in a
// temporary directory, one guest share, on a free loopback port; stopped by its pid. Reached
// with smbclient, as a Windows client would reach the share.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform::testing {

struct command_result {
    int status = -1;
    std::string out;  // standard output and error together
};

// Runs argv (argv[0] looked up in PATH) and waits for it, with a closed standard input.
command_result run_command(const std::vector<std::string>& argv);

class private_smbd {
public:
    // Why a test cannot have one here ("smbd is not installed"), or empty when it can.
    static std::string missing();

    // Serves share_dir as the share "share", with more lines for its section; throws when the
    // server does not come up.
    explicit private_smbd(const std::filesystem::path& share_dir, const std::string& share_options = "");
    ~private_smbd();
    private_smbd(const private_smbd&) = delete;
    private_smbd& operator=(const private_smbd&) = delete;

    // smbclient's commands (";"-separated) against the share; its output.
    command_result client(const std::string& commands) const;
    // The attribute letters smbclient lists for name ("H", "HA", "N"...), empty when not listed.
    std::string attributes_listed(const std::string& name) const;
    int port() const { return port_; }

private:
    void stop();

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace platform::testing
