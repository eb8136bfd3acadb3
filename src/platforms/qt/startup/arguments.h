#pragma once

#include <cstdio>
#include <optional>

namespace host::qt {

// The two options a new player tries first, --help and --version, answered
// on `out` before Qt is made, so that they need no display: the exit status
// (0) when the first argument is one of them, none otherwise. Every other
// argument is ignored, as the game takes no command line.
std::optional<int> answerOptions(int argc, char** argv, std::FILE* out);

}  // namespace host::qt
