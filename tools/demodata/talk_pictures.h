#pragma once
// The talk scene's demo pictures, drawn with the demo's glyph sheets (they
// must be rendered already and not yet packed into the font atlas).
#include <filesystem>

namespace demodata {

void writeTalkPictures(const std::filesystem::path& data);

}  // namespace demodata
