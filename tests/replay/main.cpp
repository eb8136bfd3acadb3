// tamborel-replay: runs a scenario script against the board and prints one
// line per event. Reads standard input, or the file named as its only argument.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "script.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc > 2) {
        std::cerr << "usage: tamborel-replay [SCRIPT]\n";
        return replay::kMalformed;
    }
    if (argc == 1) return replay::run(std::cin, std::cout, std::cerr);

    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "replay: cannot open " << argv[1] << ": " << std::strerror(errno) << '\n';
        return replay::kMalformed;
    }
    return replay::run(file, std::cout, std::cerr);
}
