// The talk scene's demo pictures: message window, name plates and icons,
// menu, choice bars, backlog, place plate, transition masks, backgrounds and
// the two heroines' stand pictures. Each is flat colour with its words drawn
// from the demo's own glyph sheets, so a screenshot shows what it is and can
// be checked by sampling colours away from the words.
#include "tools/demodata/talk_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/demodata/glyph_pen.h"
#include "tools/demodata/pictures.h"
#include "tools/demodata/png_file.h"

namespace demodata {

namespace {

namespace fs = std::filesystem;

const Rgba ink{16, 16, 24, 255};

// A grey transition mask: the new picture shows first where the mask is dark.
Picture mask(int kind) {
    Picture picture(1280, 720);
    uint32_t seed = 12345;
    std::vector<uint8_t> blocks(16 * 9);
    for (uint8_t& block : blocks) {
        seed = seed * 1103515245u + 12345u;
        block = static_cast<uint8_t>(seed >> 24);
    }
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            double v = 0;
            switch (kind) {
            case 0:  // fade: fine noise
                seed = seed * 1103515245u + 12345u;
                v = (seed >> 24) / 255.0;
                break;
            case 1:  // circle: from the centre out
                v = std::hypot(x - 640.0, y - 360.0) / std::hypot(640.0, 360.0);
                break;
            case 2:  // center: from the rim in
                v = 1.0 - std::hypot(x - 640.0, y - 360.0) / std::hypot(640.0, 360.0);
                break;
            case 3:  // moza: blocks of 80 pixels
                v = blocks[static_cast<size_t>((y / 80) * 16 + x / 80)] / 255.0;
                break;
            case 4:  // swim: waves along x
                v = (x / 1280.0) * 0.8 + 0.2 * (0.5 + 0.5 * std::sin(y / 24.0));
                break;
            default:  // yoko: left to right
                v = x / 1279.0;
                break;
            }
            const auto grey = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            picture.set(x, y, {grey, grey, grey, 255});
        }
    return picture;
}

// The expression slot of an expression number, as the game's variant table
// gives it for characters 0 (サユリ) and 1 (ヒャッカ).
int variantSlot(int chara, int expression) {
    const bool swapped = chara == 0;
    const bool tenFirst = chara == 0;
    switch (expression) {
    case 1:
        return 1;
    case 2:
        return swapped ? 2 : 3;
    case 3:
        return swapped ? 3 : 2;
    case 10:
        return tenFirst ? 10 : 11;
    case 11:
        return tenFirst ? 11 : 10;
    default:
        return expression;
    }
}

struct Face {
    const char* word;
    int number;
};
constexpr Face faces[] = {
    {"普通", 0},   {"微笑む", 1},   {"笑う", 2},  {"嬉しい", 3}, {"睨む", 4},    {"怒る", 5},    {"苦笑", 6},
    {"悲しむ", 7}, {"無表情", 8},   {"驚く", 9},  {"恐怖", 10},  {"考える", 11}, {"耐える", 12}, {"本気", 13},
    {"激怒", 14},  {"無表情2", 15}, {"困る", 16}, {"特殊1", 26}, {"特殊2", 27},
};

struct Heroine {
    int chara;
    const char* name;
    const char* file;
    Rgba body;
    Rgba face;
};
constexpr Heroine heroines[] = {
    {0, "サユリ", "sayuri", {232, 120, 150, 255}, {252, 210, 220, 255}},
    {1, "ヒャッカ", "hyakka", {110, 160, 230, 255}, {205, 225, 252, 255}},
};

// Cell k of the name plates (speaker k - 1): its own colour.
Rgba plateColour(int k) {
    return {static_cast<uint8_t>(40 + (k * 67) % 180), static_cast<uint8_t>(40 + (k * 113) % 180),
            static_cast<uint8_t>(60 + (k * 37) % 160), 255};
}

std::string speakerName(int speaker) {
    if (speaker == 0) return "サユリ";
    if (speaker == 1) return "ヒャッカ";
    return "話者" + std::to_string(speaker);
}

// The message window and the speaker's name plate behind it.
void writeMessageWindow(const fs::path& data, const GlyphSheetPen& pen) {
    Picture window = flat(1280, 218, {24, 40, 88, 255});
    pen.write(window, "talk.png メッセージウィンドウ", 1040, 196, 0, {150, 170, 220, 255});
    savePicture(data, "system/talk.png", window);

    Picture nameBack = flat(272, 48, {48, 48, 56, 255});
    pen.write(nameBack, "名前", 230, 16, 0, {150, 150, 160, 255});
    savePicture(data, "system/talknameback.png", nameBack);
}

// The speakers' icons and name plates.
void writeNamePictures(const fs::path& data, const GlyphSheetPen& pen) {
    Picture icons(2048, 2048);
    for (int k = 0; k < 64; ++k) {
        const int x = (k % 8) * 256, y = (k / 8) * 256;
        icons.fill(x, y, 256, 256, {64, 64, 80, 255});
        pen.write(icons, "アイコン" + std::to_string(k), x + 8, y + 8, 1, white);
    }
    savePicture(data, "system/nameicon.png", icons);

    for (int sheet = 0; sheet < 2; ++sheet) {
        Picture plates(224, 1920);
        for (int cell = 0; cell < 40; ++cell) {
            const int k = sheet * 40 + cell;
            plates.fill(0, cell * 48, 224, 48, plateColour(k));
            pen.write(plates, k == 0 ? "（なし）" : speakerName(k - 1), 6, cell * 48 + 2, 1, white);
        }
        savePicture(data, sheet == 0 ? "system3/name.png" : "system3/name2.png", plates);
    }
}

// The talk's menu, cursor, choice bars and place plate.
void writeTalkMenuAndBars(const fs::path& data, const GlyphSheetPen& pen) {
    const char* menuLabels[] = {"セーブ", "スキップ", "ログ", "設定", "タイトル"};
    Picture menu(320, 120);
    for (int k = 0; k < 5; ++k)
        for (int hover = 0; hover < 2; ++hover) {
            const int x = hover * 160, y = k * 24;
            menu.fill(x, y, 160, 24, hover ? Rgba{120, 120, 190, 255} : Rgba{50, 50, 80, 255});
            pen.write(menu, menuLabels[k], x + (160 - GlyphSheetPen::width(menuLabels[k], 0)) / 2, y + 4, 0, white);
        }
    savePicture(data, "system/talkmenu.png", menu);

    savePicture(data, "system/cur.png", flat(24, 24, white));
    Picture bar = flat(1280, 34, {30, 30, 70, 255});
    savePicture(data, "system3/selbar.png", bar);
    savePicture(data, "system3/selbar2.png", flat(1280, 34, {110, 70, 30, 255}));

    Picture place = flat(240, 80, {20, 24, 28, 255});
    savePicture(data, "system/date.png", place);
}

// The backlog's background, its name bars and its close button.
void writeBacklog(const fs::path& data, const GlyphSheetPen& pen) {
    Picture logBack = flat(1280, 720, {16, 16, 32, 255});
    pen.write(logBack, "バックログ", 40, 20, 2, {200, 200, 230, 255});
    savePicture(data, "system3/logback.png", logBack);
    for (int lines = 1; lines <= 3; ++lines)
        savePicture(data, "system/namebar" + std::to_string(lines) + ".png",
                    flat(880, 10 + 40 * lines, {36, 40, 64, 255}));
    Picture close = flat(98, 30, {90, 40, 40, 255});
    pen.write(close, "閉じる", 26, 7, 0, white);
    savePicture(data, "system/saveclose.png", close);
}

// The transitions' blend masks.
void writeTransitionMasks(const fs::path& data) {
    savePicture(data, "transition/fade.png", mask(0));
    savePicture(data, "transition/circle.png", mask(1));
    savePicture(data, "0125/center.png", mask(2));
    savePicture(data, "0125/moza.png", mask(3));
    savePicture(data, "transition/swim.png", mask(4));
    savePicture(data, "chara2/yoko.png", mask(5));
}

// The talk backgrounds.
void writeTalkBackgrounds(const fs::path& data, const GlyphSheetPen& pen) {
    // "none": no background at all, so an event talk leaves the war map visible.
    savePicture(data, "back/1280/none.png", flat(1280, 720, {0, 0, 0, 0}));
    Picture school = flat(1280, 720, {90, 140, 90, 255});
    pen.write(school, "背景 school", 40, 40, 3, white);
    savePicture(data, "back/1280/school.png", school);
    Picture vista = flat(2560, 1440, {120, 100, 160, 255});
    pen.write(vista, "背景 vista 2560x1440", 80, 80, 6, white);
    savePicture(data, "back/1280/vista.png", vista);
}

// The heroines' stand pictures: a body each and an expression per face slot.
void writeStandPictures(const fs::path& data, const GlyphSheetPen& pen) {
    for (const Heroine& heroine : heroines) {
        Picture base = flat(480, 920, heroine.body);
        const int w = GlyphSheetPen::width(heroine.name, 2);
        pen.write(base, heroine.name, (480 - w) / 2, 200, 2, ink);
        savePicture(data, std::string("chara2/") + heroine.file + "_base.png", base);
        std::map<int, std::string> slots;  // a slot shown by two numbers keeps the first word
        for (const Face& face : faces) slots.try_emplace(variantSlot(heroine.chara, face.number), face.word);
        for (const auto& [slot, word] : slots) {
            Picture expression = flat(240, 240, heroine.face);
            pen.write(expression, heroine.name, 12, 60, 1, ink);
            pen.write(expression, word, 12, 110, 2, ink);
            savePicture(data, std::string("chara2/") + heroine.file + "_emo_" + std::to_string(slot + 1) + ".png",
                        expression);
        }
    }
}

}  // namespace

void writeTalkPictures(const fs::path& data) {
    const GlyphSheetPen pen(data / "font");
    writeMessageWindow(data, pen);
    writeNamePictures(data, pen);
    writeTalkMenuAndBars(data, pen);
    writeBacklog(data, pen);
    writeTransitionMasks(data);
    writeTalkBackgrounds(data, pen);
    writeStandPictures(data, pen);
}

}  // namespace demodata
