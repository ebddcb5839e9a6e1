#pragma once
// The unit windows' faces: three sheets, one per expression, of 192 x 256
// cells by chara.csv "faceno", each a portrait that names its character and
// its expression; and the windows' emotion plates.
#include <filesystem>

#include "tools/demodata/glyph_pen.h"

namespace demodata {

void writeFacePictures(const std::filesystem::path& data, const GlyphSheetPen& pen);

}  // namespace demodata
