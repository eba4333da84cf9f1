#include "news/start.h"

#include "news/news_dates.h"

namespace news {

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int check_start(const std::vector<std::string>& args, network::net_state& net,
                platform::dos_services& dos, std::ostream& out, const std::function<void()>& beep,
                start_info& start) {
    std::uint8_t edition = 0;
    int located = network::net_locate(net, edition);
    // Without VELNA, or with only its redirector, nothing can run: a failure.
    if (located <= 0) {
        out << (located == 0 ? "velna not loaded." : "VNNews Not Supported with VNRDR")
            << std::flush;
        beep();
        return status_no_velna;
    }
    if (args.size() > 1) {
        out << "Too many arguments\n";
        return status_too_many_arguments;
    }
    if (args.empty()) {
        out << "No device ID specified\n";
        return status_no_argument;
    }
    std::string drive = args[0];
    if (drive.size() >= 2 && drive[1] == ':') drive.resize(1);  // "c:" and "c:\" are c
    if (drive.size() != 1 || !is_letter(drive[0])) {
        out << "Invalid device ID\n";
        return status_invalid_drive;
    }
    platform::find_state search;
    if (dos.find_first(drive + ":\\MAIL", platform::dos_attr::directory, search) < 0) {
        out << "No NEWS directory on device " << drive << "\n";
        return status_failed;
    }
    start.drive = drive[0];
    std::array<char, 9> user{};
    network::net_user_name(net, user);
    start.user = user.data();
    start.today = today_of(dos.clock());
    return 0;
}

}  // namespace news
