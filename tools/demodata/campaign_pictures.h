#pragma once
// The campaign's demo pictures (title cards, intermission, shop), drawn with
// the demo's glyph sheets (they must be rendered already and not yet packed
// into the font atlas).
#include <filesystem>

namespace demodata {

void writeCampaignPictures(const std::filesystem::path& data);

}  // namespace demodata
