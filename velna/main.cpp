// velnad --profile FILE: play VELNA for one node. velnad --new-key FILE: make a LAN key.
#include <iostream>
#include <string_view>

#include "velna/daemon.h"
#include "velna/key.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--profile") return velna::run_node(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--new-key") {
        std::string error;
        if (!velna::write_new_key(argv[2], error)) {
            std::cerr << "velnad: " << error << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "usage: velnad --profile FILE\n"
                 "       velnad --new-key FILE\n";
    return 2;
}
