#pragma once

#include <string>

namespace gasmixer {

// Whether a program holds its lock on the file: a journal or a record of
// equipment that is still written. The lock goes with its program, however
// that ends.
bool LockedByItsProgram(const std::string& path);

}  // namespace gasmixer
