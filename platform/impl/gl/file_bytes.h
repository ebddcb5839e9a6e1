#pragma once
// Whole-file reads and writes for images, through the file layer.
#include <cstdint>
#include <vector>

namespace platform::impl::gl {

bool ReadFileBytes(const char* path, std::vector<uint8_t>& out);
bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);

}  // namespace platform::impl::gl
