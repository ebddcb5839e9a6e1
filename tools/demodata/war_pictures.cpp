// The turn banners' labels, 420 x 80: drawn added onto the darkened map over
// their side's coloured plate, so each is its side's turn in large letters on
// a clear ground (clear adds nothing), with the English words small below.
// And the attribute icons, whose 48-pixel cells the skill window and the
// unit window centre right beside their labels: a round badge of 30 pixels
// in the middle of a clear cell, the attribute's initial on it.
#include "tools/demodata/war_pictures.h"

#include "tools/demodata/pictures.h"
#include "tools/demodata/png_file.h"

namespace demodata {

namespace {

Picture attributeIcons(const GlyphSheetPen& pen) {
    const char* const initials[] = {"無", "炎", "水", "風", "地", "毒", "光", "闇"};
    const Rgba colours[] = {{128, 128, 128, 255}, {224, 72, 40, 255},  {48, 112, 224, 255}, {64, 176, 96, 255},
                            {160, 112, 56, 255},  {144, 64, 176, 255}, {216, 184, 48, 255}, {72, 48, 96, 255}};
    Picture icons(8 * 48, 48);
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const int dx = 2 * x - 47, dy = 2 * y - 47;  // twice the distance from the centre
                const int d2 = dx * dx + dy * dy;
                if (d2 <= 30 * 30) icons.set(48 * k + x, y, d2 >= 26 * 26 ? white : colours[k]);
            }
    for (int k = 0; k < 8; ++k) pen.centre(icons, initials[k], 48 * k + 12, 16, 24, 16, 0, white);
    return icons;
}

}  // namespace

void writeWarPictures(const std::filesystem::path& data, const GlyphSheetPen& pen) {
    savePicture(data, "system/attri.png", attributeIcons(pen));
    const struct {
        const char* file;
        const char* words;
        const char* english;
        Rgba colour;
    } banners[] = {{"system/turn1.png", "味方ターン", "PLAYER TURN", {170, 210, 255, 255}},
                   {"system/turn2.png", "敵ターン", "ENEMY TURN", {255, 150, 150, 255}},
                   {"system/turn3.png", "友軍ターン", "NPC TURN", {160, 255, 170, 255}}};
    for (const auto& banner : banners) {
        Picture picture(420, 80);
        pen.centre(picture, banner.words, 0, 0, 420, 64, 2, banner.colour);
        pen.centre(picture, banner.english, 0, 64, 420, 16, 0, banner.colour);
        savePicture(data, banner.file, picture);
    }
}

}  // namespace demodata
