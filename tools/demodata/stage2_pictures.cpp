#include "tools/demodata/stage2_pictures.h"

#include <string>

#include "tools/demodata/pictures.h"

namespace demodata {
namespace {

constexpr Rgba captainColour{160, 72, 64, 255};
constexpr Rgba captainDark{96, 40, 36, 255};

// Four by two cells of 80 x 80 (chara.csv "battlersep" 4|2|80|80): a figure
// in the captain's colour, its feet on the cell's bottom edge, with the
// words "隊長" and the cell number above it.
Picture captainSheet(const GlyphSheetPen& pen) {
    constexpr int w = 80, h = 80;
    Picture sheet(4 * w, 2 * h);
    for (int cell = 0; cell < 8; ++cell) {
        const int x0 = (cell % 4) * w, y0 = (cell / 4) * h, cx = x0 + w / 2;
        sheet.fill(cx - 7, y0 + 24, 14, 12, {240, 208, 176, 255});  // head
        sheet.fill(cx - 9, y0 + 20, 18, 6, captainDark);            // helmet
        sheet.fill(cx - 12, y0 + 36, 24, 24, captainColour);        // body
        sheet.fill(cx - 10, y0 + 60, 8, h - 60, captainDark);       // legs
        sheet.fill(cx + 2, y0 + 60, 8, h - 60, captainDark);
        const int raise = cell < 4 ? 0 : (cell - 3) * 6;  // the swing cells lift the sword
        sheet.fill(cx + 13, y0 + 30 - raise, 3, 24, {220, 220, 230, 255});
        pen.write(sheet, "隊長" + std::to_string(cell), x0 + 2, y0 + 2, 0, white);
    }
    return sheet;
}

}  // namespace

void writeStage2Pictures(const std::filesystem::path& data, const GlyphSheetPen& pen) {
    savePicture(data, "battler/captain.png", captainSheet(pen));

    Picture status = flat(400, 560, {190, 96, 84, 255});
    outline(status, 0, 0, 400, 560, white, 4);
    pen.centre(status, "隊長", 0, 200, 400, 80, 2, white);
    pen.centre(status, "ステータス絵", 0, 290, 400, 60, 1, white);
    savePicture(data, "system2/captain.png", status);
}

}  // namespace demodata
