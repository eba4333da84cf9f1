// velna: the operator's console of a VELNA node.
#include <iostream>

#include "velna/tool/velna_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return velna::tool::run(args, std::cout, std::cerr);
}
