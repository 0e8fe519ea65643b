#pragma once

#include "remote/ListenAddress.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gasmixer {

// What the window's command line asks before any window exists, so that
// --help and --version work without a display.
// Answers --help and --version on out and gives the exit status; nothing for
// a command line that starts the window.
// A malformed --api is answered too, with status 2.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::ostream& out);

// --api [ADDRESS:]PORT: where the remote access listens this run; nothing without it.
std::optional<ListenAddress> ApiOption(const std::vector<std::string>& args);

}  // namespace gasmixer
