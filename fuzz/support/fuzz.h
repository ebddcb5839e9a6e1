#pragma once
// Helpers shared by the fuzz targets. A target defines
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
// and is linked either with libFuzzer (the clang fuzz build) or with
// replay_main.cpp, which feeds it every file named on its command line (the
// ordinary build, where CTest replays the seed folders).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zorel::fuzz {

// Moves the process into a scratch folder of its own, made empty on every
// call: loaders take paths, and an input must never see the files of the
// input before it, nor touch anything outside the scratch folder by a
// relative name. The folder is removed when the process exits normally.
void enterScratch();

// Writes the bytes to `name` inside the scratch folder (after enterScratch).
void writeFile(const std::string& name, const uint8_t* data, size_t size);
void writeFile(const std::string& name, std::string_view text);

// The input's bytes as text.
inline std::string_view textOf(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace Zorel::fuzz
