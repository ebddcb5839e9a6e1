// The unit windows' faces and emotion plates. A window draws the face centred 96 pixels in from
// its screen edge, the right-hand window mirrored, and writes the unit's
// name, HP and MP from 120 pixels in: a face 192 pixels wide would hide
// them. So each cell holds a portrait in its outer 112 pixels only and is
// clear elsewhere; the words on the portrait are written mirrored for the
// enemies, whose window stands on the right, so that they read there.
#include "tools/demodata/face_pictures.h"

#include <string>
#include <vector>

#include "tools/demodata/pictures.h"
#include "tools/demodata/png_file.h"

namespace demodata {
namespace {

constexpr int cellWidth = 192, cellHeight = 256;
constexpr int columns = 10, rows = 7;
// The portrait's width: the window's words begin 120 pixels in from the edge.
constexpr int portraitWidth = 112;

struct FaceSpec {
    int number;  // chara.csv "faceno"
    const char* name;
    Rgba colour;
    bool enemy;
};

// clang-format off
const FaceSpec faces[] = {
    {0,  "サユリ",   {232, 120, 150, 255}, false},
    {1,  "サユリ別", {200, 100, 170, 255}, false},
    {2,  "ヒャッカ", {110, 160, 230, 255}, false},
    {3,  "ヒャ別",   {90, 130, 200, 255},  false},
    {4,  "ノルヴィ", {120, 190, 120, 255}, false},
    {5,  "ノル別",   {100, 160, 100, 255}, false},
    {10, "兵士",     {150, 150, 130, 255}, true},
    {11, "隊長",     {170, 90, 80, 255},   true},
    {12, "門番",     {130, 130, 150, 255}, true},
};
// clang-format on

// By sheet: the window's expression 0 (normal), 1 and 2 (losing).
const char* const expressions[] = {"通常", "優勢", "劣勢"};

Picture mirrored(const Picture& picture) {
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) out.set(picture.width - 1 - x, y, picture.get(x, y));
    return out;
}

// A portrait: a head and shoulders in the character's colour, its name and
// the expression below the head.
Picture portrait(const GlyphSheetPen& pen, const std::string& name, const char* expression, Rgba colour, bool enemy) {
    Picture p(portraitWidth, cellHeight);
    p.fill(0, 0, portraitWidth, cellHeight, colour);
    outline(p, 0, 0, portraitWidth, cellHeight, white, 2);
    const Rgba skin{244, 216, 188, 255};
    for (int y = -34; y <= 34; ++y)
        for (int x = -30; x <= 30; ++x)
            if (x * x * 34 * 34 + y * y * 30 * 30 <= 30 * 30 * 34 * 34) p.set(56 + x, 60 + y, skin);
    Picture words(portraitWidth, 120);
    words.fill(0, 0, portraitWidth, 120, colour);
    pen.centre(words, name, 2, 8, portraitWidth - 4, 36, 1, white);
    pen.centre(words, "顔", 2, 46, portraitWidth - 4, 32, 1, white);
    pen.centre(words, expression, 2, 82, portraitWidth - 4, 32, 1, white);
    p.paste(enemy ? mirrored(words) : words, 0, 110);
    return p;
}

// The emotion plate, 144 x 144, drawn at the window's emotion corner: the
// window turns the emotion number by -45 degrees and centres it 45 pixels
// right of and 44 below the plate's corner, so the plate is a diamond around
// that point; the rest stays clear for the unit's name and HP beside it.
Picture emotionPlate(const GlyphSheetPen& pen, Rgba fill, const char* words) {
    Picture p(144, 144);
    diamond(p, 45, 44, 40, fill, white);
    pen.centre(p, words, 25, 54, 40, 16, 0, white);
    return p;
}

}  // namespace

void writeFacePictures(const std::filesystem::path& data, const GlyphSheetPen& pen) {
    for (int sheet = 0; sheet < 3; ++sheet) {
        Picture picture(columns * cellWidth, rows * cellHeight);
        for (int number = 0; number < columns * rows; ++number) {
            std::string name = "顔" + std::to_string(number);
            Rgba colour{160, 140, 120, 255};
            bool enemy = false;
            for (const FaceSpec& face : faces)
                if (face.number == number) {
                    name = face.name;
                    colour = face.colour;
                    enemy = face.enemy;
                }
            picture.paste(portrait(pen, name, expressions[sheet], colour, enemy), (number % columns) * cellWidth,
                          (number / columns) * cellHeight);
        }
        savePicture(data, "system3/face" + std::to_string(sheet + 1) + ".png", picture);
    }
    savePicture(data, "system/emotion1.png", emotionPlate(pen, {200, 120, 160, 255}, "感情"));
    savePicture(data, "system/emotion2.png", emotionPlate(pen, {248, 96, 144, 255}, "最大"));
}

}  // namespace demodata
