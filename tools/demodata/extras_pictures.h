#pragma once
// The demo's pictures and movies of the save screen, the gallery, the movie
// scene and the ending: each shows its file name and, in the game's words,
// what it is.
#include <filesystem>

namespace demodata {

// The pictures, drawn with the glyph sheets (rendered already, not yet packed
// into the font atlas); throws on a failed write.
void writeExtraPictures(const std::filesystem::path& data);
// The movies; throws on a failed write.
void writeExtras(const std::filesystem::path& data);

}  // namespace demodata
