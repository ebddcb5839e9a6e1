#pragma once
// The fight scene's demo data: actor sheets, motion scripts and the scene's
// pictures, written after the glyph sheets (their letters name each picture).
#include <filesystem>

#include "tools/demodata/png_file.h"

namespace demodata {

void writeBattleData(const std::filesystem::path& source, const std::filesystem::path& data);

}  // namespace demodata
