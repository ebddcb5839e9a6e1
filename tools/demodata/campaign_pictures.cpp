// The campaign's demo pictures: the title card's chapter labels and
// scenario titles, the stage and intermission backgrounds, the two diamond
// menus, the sortie faces, the stage pictures, the tickets and the shop's
// marks. Each is flat colour with its words drawn from the demo's glyph
// sheets, so a screenshot says what it shows.
#include "tools/demodata/campaign_pictures.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/demodata/glyph_pen.h"
#include "tools/demodata/pictures.h"
#include "tools/demodata/png_file.h"

namespace demodata {

namespace {

namespace fs = std::filesystem;

// The title cards' chapter labels and scenario titles.
void writeCardLabels(const fs::path& data, const GlyphSheetPen& pen) {
    // Chapter labels by scenario.csv "snid", titles by scenario number.
    std::vector<std::string> chapters = {"序章", "第一章", "第一章 二", "終章"};
    for (int i = static_cast<int>(chapters.size()); i < 30; ++i) chapters.push_back("章ラベル" + std::to_string(i));
    savePicture(data, "system3/scenarioname.png",
                labelledCells(pen, chapters, 30, 224, 64, true, {48, 32, 96, 255}, white, 2));
    std::vector<std::string> titles = {"旅立ちの朝", "三人目の仲間", "見張りの丘", "丘を越えて", "森を抜けて"};
    for (int i = static_cast<int>(titles.size()); i < 24; ++i) titles.push_back("シナリオ名" + std::to_string(i));
    savePicture(data, "system3/scenario1.png",
                labelledCells(pen, titles, 24, 768, 80, true, {96, 24, 24, 255}, white, 2));
    std::vector<std::string> later;
    for (int i = 24; i < 48; ++i) later.push_back("シナリオ名" + std::to_string(i));
    savePicture(data, "system3/scenario2.png",
                labelledCells(pen, later, 24, 768, 80, true, {96, 24, 24, 255}, white, 2));
}

// The stage and intermission backgrounds.
void writeBackgrounds(const fs::path& data, const GlyphSheetPen& pen) {
    savePicture(data, "back/1280/st_back1.png",
                labelledBackground(pen, "ステージ背景 北の丘", {40, 72, 120, 255}, {24, 96, 48, 255}));
    savePicture(data, "back/1280/st_back2.png",
                labelledBackground(pen, "ステージ背景 南の森", {24, 64, 40, 255}, {8, 40, 24, 255}));
    savePicture(data, "back/1280/im_back1.png",
                labelledBackground(pen, "幕間背景 丘の小屋", {128, 96, 64, 255}, {72, 48, 32, 255}));
    savePicture(data, "back/1280/im_back2.png",
                labelledBackground(pen, "幕間背景 森の野営地", {64, 96, 72, 255}, {32, 48, 40, 255}));
}

// The intermission's and the shop's diamond menus and the dialog's buttons.
void writeIntermissionMenus(const fs::path& data, const GlyphSheetPen& pen) {
    savePicture(data, "system3/imdia.png",
                diamondMenu(pen,
                            {{"出撃", 125},
                             {"出撃選択", 92},
                             {"ショップ", 92},
                             {"マップ", 60},
                             {"設定", 60},
                             {"セーブ", 60},
                             {"難易度", 60}},
                            {40, 64, 128, 255}, {64, 112, 200, 255}));
    savePicture(data, "system3/shopdia.png",
                diamondMenu(pen, {{"武器", 125}, {"防具", 125}, {"消耗品", 125}, {"改造", 125}, {"倉庫", 83}},
                            {120, 72, 24, 255}, {192, 120, 40, 255}));

    // The dialog's buttons, 4 x 2 cells: 0 the single answer, 2 and 3 the
    // two answers, 4, 6 and 7 the same hovered (1 and 5 are not used).
    Picture buttons = labelledCells(pen, {"OK", "", "はい", "いいえ"}, 4, 128, 32, false, {200, 96, 48, 255}, white, 1);
    Picture hovered =
        labelledCells(pen, {"OK", "", "はい", "いいえ"}, 4, 128, 32, false, {240, 144, 72, 255}, white, 1);
    Picture dialogButtons(512, 64);
    dialogButtons.paste(buttons, 0, 0);
    dialogButtons.paste(hovered, 0, 32);
    savePicture(data, "system2/dialogbutton.png", dialogButtons);
}

// The title's menus, the war map's opening card headings and its diamond menus.
void writeTitleAndWarMenus(const fs::path& data, const GlyphSheetPen& pen) {
    // The title's menus.
    savePicture(
        data, "system/titledia.png",
        diamondMenu(pen,
                    {{"ニューゲーム", 125}, {"コンティニュー", 125}, {"ギャラリー", 83}, {"設定", 83}, {"終了", 83}},
                    {48, 160, 160, 255}, {72, 208, 208, 255}));
    savePicture(
        data, "system/rankdia.png",
        diamondMenu(pen, {{"ヒロイック", 125}, {"タクティカル", 125}}, {160, 160, 48, 255}, {208, 208, 72, 255}));

    // The headings of the war map's opening card: win, lose, the extra condition.
    savePicture(
        data, "system/condition.png",
        labelledCells(pen, {"勝利条件", "敗北条件", "特別条件", ""}, 4, 320, 48, true, {64, 96, 128, 255}, white, 1));

    // The war map's three diamond menus, in the order of their entries.
    savePicture(data, "system/wardia.png",
                diamondMenu(pen, {{"ターン終了", 125}, {"部隊", 83}, {"セーブ", 83}, {"設定", 83}, {"中断", 83}},
                            {40, 96, 64, 255}, {64, 160, 104, 255}));
    savePicture(data, "system/previewdia.png",
                diamondMenu(pen, {{"準備に戻る", 125}, {"部隊", 83}}, {40, 96, 64, 255}, {64, 160, 104, 255}));
    savePicture(data, "system/comdia.png",
                diamondMenu(pen, {{"攻撃", 125}, {"スキル", 83}, {"アイテム", 83}, {"待機", 83}}, {128, 48, 40, 255},
                            {200, 80, 64, 255}));
}

// The detail screen's status pictures.
void writeStatusPictures(const fs::path& data, const GlyphSheetPen& pen) {
    // The detail screen's status pictures by chara.csv "status" / "status2".
    const struct {
        const char* file;
        const char* words;
        Rgba colour;
    } statuses[] = {{"sayuri.png", "サユリ", {232, 120, 150, 255}},
                    {"sayuri2.png", "サユリ 別衣装", {200, 100, 170, 255}},
                    {"hyakka.png", "ヒャッカ", {110, 160, 230, 255}},
                    {"soldier.png", "兵士", {150, 150, 130, 255}}};
    for (const auto& status : statuses) {
        Picture picture = flat(400, 560, status.colour);
        outline(picture, 0, 0, 400, 560, white, 4);
        pen.centre(picture, status.words, 0, 200, 400, 80, 2, white);
        pen.centre(picture, "ステータス絵", 0, 290, 400, 60, 1, white);
        savePicture(data, std::string("system2/") + status.file, picture);
    }
}

// The four ticket kinds, 48 x 48 cells: a ticket of 28 x 44 pixels at the
// cell's left edge, its kind's initial on it. A shop row right-aligns the
// price at 64 pixels right of the icon's corner, and a price of up to three
// digits begins 30 or more pixels in: the right of the cell stays clear.
Picture ticketIcons(const GlyphSheetPen& pen) {
    Picture icons(4 * 48, 48);
    const char* const kinds[] = {"武", "防", "消", "改"};
    for (int k = 0; k < 4; ++k) {
        const int x = 48 * k;
        icons.fill(x + 1, 2, 26, 44, {248, 216, 96, 255});
        outline(icons, x, 2, 28, 44, {144, 96, 24, 255}, 2);
        pen.centre(icons, kinds[k], x + 2, 4, 24, 24, 0, black);
        pen.centre(icons, "券", x + 2, 24, 24, 20, 0, {144, 96, 24, 255});
    }
    return icons;
}

// The shop's two marks, 96 x 24 cells centred 24 pixels left of a row's item
// icon: the badge fills only the cell's left 28 pixels, which stand left of
// the icon, so neither the icon nor the item's name is covered.
Picture shopMarks(const GlyphSheetPen& pen) {
    Picture marks(96, 48);
    const char* const words[] = {"新", "終"};
    for (int k = 0; k < 2; ++k) {
        marks.fill(0, 24 * k + 1, 26, 22, {224, 32, 32, 255});
        outline(marks, 0, 24 * k + 1, 26, 22, white, 1);
        pen.centre(marks, words[k], 1, 24 * k + 2, 24, 20, 0, white);
    }
    return marks;
}

// The sortie faces, the stage pictures, the tickets and the shop's marks.
void writeFacesStagesAndMarks(const fs::path& data, const GlyphSheetPen& pen) {
    // Face cells by chara.csv "imface" / "imface2".
    std::vector<std::string> faces(22);
    // Two full-width characters fill a 64-pixel cell: the names are cut short.
    faces[0] = "サユ";
    faces[1] = "サ別";
    faces[2] = "ヒャ";
    faces[3] = "ヒ別";
    faces[4] = "ノル";
    faces[10] = "兵士";
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].empty()) faces[i] = std::to_string(i);
    // The sortie column stands the faces 30 pixels apart on both axes, and a
    // face answers the mouse inside the diamond of radius 28 around its
    // centre: each face is that diamond on a clear cell, so the faces fit
    // together without covering each other's names.
    Picture faceCells(22 * 64, 64);
    for (size_t i = 0; i < faces.size(); ++i) {
        const int cx = static_cast<int>(i) * 64 + 32;
        diamond(faceCells, cx, 32, 28, {232, 200, 168, 255}, {150, 110, 80, 255});
        pen.centre(faceCells, faces[i], cx - 20, 24, 40, 16, 0, black);
    }
    savePicture(data, "system3/imface.png", faceCells);

    // Stage pictures: cell k belongs to scenario "no" k + 2.
    Picture stages(2048, 1536);
    for (int k = 0; k < 48; ++k) {
        const int x = (k % 8) * 256, y = (k / 8) * 256;
        stages.fill(x, y, 256, 256, {static_cast<uint8_t>(40 + 4 * k), 120, 160, 255});
        outline(stages, x, y, 256, 256, white);
        pen.centre(stages, "ステージ絵", x, y + 64, 256, 64, 2, white);
        pen.centre(stages, "シナリオ" + std::to_string(k + 2), x, y + 128, 256, 64, 2, white);
    }
    savePicture(data, "system3/imstage.png", stages);

    savePicture(data, "system/ticket.png", ticketIcons(pen));
    savePicture(data, "system3/new.png", shopMarks(pen));
}

}  // namespace

void writeCampaignPictures(const fs::path& data) {
    const GlyphSheetPen pen(data / "font");
    writeCardLabels(data, pen);
    writeBackgrounds(data, pen);
    writeIntermissionMenus(data, pen);
    writeTitleAndWarMenus(data, pen);
    writeStatusPictures(data, pen);
    writeFacesStagesAndMarks(data, pen);
}

}  // namespace demodata
