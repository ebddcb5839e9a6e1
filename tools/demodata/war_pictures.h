#pragma once
// The war map's turn banners: the words that fly across the screen when a
// side's turn starts.
#include <filesystem>

#include "tools/demodata/glyph_pen.h"

namespace demodata {

void writeWarPictures(const std::filesystem::path& data, const GlyphSheetPen& pen);

}  // namespace demodata
