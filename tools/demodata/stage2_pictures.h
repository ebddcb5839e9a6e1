#pragma once
// The second stage's own pictures: the captain's battle actor sheet and his
// status picture, each saying in words what it is.
#include <filesystem>

#include "tools/demodata/glyph_pen.h"

namespace demodata {

void writeStage2Pictures(const std::filesystem::path& data, const GlyphSheetPen& pen);

}  // namespace demodata
