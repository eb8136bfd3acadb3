/*
 * Looks through the arguments in order and lets the first known option decide: its text is written
 * to the given stream, and success or failure becomes the exit status.
 */
#include "arguments.h"

#include <cstring>

namespace host::qt {

std::optional<int> answerOptions(int argc, char** argv, std::FILE* out) {
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* text = nullptr;
        if (std::strcmp(argv[i], "--help") == 0)
            text =
                "Usage: tamborel [--help | --version]\n"
                "Tamborel, a game of paddle and bricks; it takes no other arguments.\n";
        else if (std::strcmp(argv[i], "--version") == 0)
            text = "tamborel " TAMBOREL_VERSION "\n";
        // Unknown arguments are passed over, so "tamborel x --version" still prints the version.
        if (!text) continue;
        // A full disk or a closed pipe is a failure, not an answer.
        if (std::fputs(text, out) < 0 || std::fflush(out) != 0) {
            std::fprintf(stderr, "tamborel: could not write the answer to %s\n", argv[i]);
            return 1;
        }
        return 0;
    }
    return std::nullopt;
}

}  // namespace host::qt
