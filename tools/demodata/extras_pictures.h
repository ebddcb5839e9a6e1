#pragma once
// The demo's pictures and movies of the save screen, the gallery, the movie
// scene and the ending: each shows its own name in plain letters.
#include <filesystem>

namespace demodata {

// Writes them below the data folder; throws on a failed write.
void writeExtras(const std::filesystem::path& data);

}  // namespace demodata
