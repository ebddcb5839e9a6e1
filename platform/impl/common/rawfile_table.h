#pragma once
// The plain read handles shared by the raw layer and the game-facing layer.
#include <string>

namespace platform::impl {

// Opens a regular file by host path; read handle or 0.
int OpenLooseForRead(const std::string& hostPath);

}  // namespace platform::impl
