#pragma once
// The plain read handles shared by the raw layer and the game-facing layer.
#include <sys/types.h>

#include <string>

namespace platform::impl {

// Opens a regular file by host path; read handle or 0.
int OpenLooseForRead(const std::string& hostPath);

// open(2) with O_NONBLOCK and O_CLOEXEC added, so that a named pipe or a
// device in place of a file cannot block; a descriptor that is not a regular
// file is closed again with a Warn naming the path. The descriptor, or -1.
int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode = 0);

}  // namespace platform::impl
