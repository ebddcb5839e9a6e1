// The war map's frame: its pictures, and the draw in its fixed order. The
// map pass (floor, cell marks, area and fog, units, the partner link, the
// weather of the map options, target markers, cursor and diamond menus, then
// the heads-up display of war_hud.cpp) is skipped while a full fight covers
// the screen; what lies over it is always drawn.
#include <algorithm>
#include <cmath>

#include "database/name_tables.h"
#include "engine/color.h"
#include "engine/constants.h"
#include "engine/game_services.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/window.h"
#include "shell/dia_menu.h"
#include "shell/menu.h"
#include "shell/config.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "tactical/war_draw_parts.h"
#include "units/chara.h"

namespace {

using WarDraw::cellCentreX;
using WarDraw::cellCentreY;
using WarDraw::normalBlend;
using WarDraw::radians;

constexpr int typhoonOption = static_cast<int>(MapOption::Typhoon);

// Held digit keys in the order 1 .. 9, 0 (main row and keypad alike); the
// last one held gives the distance, key 0 counting 10.
int distanceKey() {
    static constexpr int mainRow[10] = {
        platform::key::Num1, platform::key::Num2, platform::key::Num3, platform::key::Num4, platform::key::Num5,
        platform::key::Num6, platform::key::Num7, platform::key::Num8, platform::key::Num9, platform::key::Num0};
    static constexpr int keypad[10] = {platform::key::Numpad1, platform::key::Numpad2, platform::key::Numpad3,
                                       platform::key::Numpad4, platform::key::Numpad5, platform::key::Numpad6,
                                       platform::key::Numpad7, platform::key::Numpad8, platform::key::Numpad9,
                                       platform::key::Numpad0};
    // Stays 0 when no digit is held, which drawCellMarks takes as no ruler. With 3 and 7 held
    // together the later pass overwrites the earlier, giving 7.
    int n = 0;
    for (int i = 0; i < 10; ++i)
        if (Zorel::isKeyDown(mainRow[i]) || Zorel::isKeyDown(keypad[i])) n = i + 1;
    return n;
}

int absolute(int v) { return v < 0 ? -v : v; }

// The opacity of the cell marks: a slow pulse while a unit is selected or
// aims, steady otherwise.
int markPulse(const CWar& war) {
    WarPhase phase = war.currentPhase();
    if (phase != WarPhase::UnitSelected && phase != WarPhase::AttackTarget) return 128;
    // Swings between 96 and 160 around the steady 128. The angle grows by pi every 60 frames, so
    // one full pulse takes 120.
    return static_cast<int>(128.0 + 32.0 * std::sin(3.0 * war.frameCount / 180.0 * 3.14159265358979323846));
}

void drawCentred(const Zorel::Sprite& sprite, int x, int y, float scale = 1.0f, float angle = 0.0f) {
    sprite.drawRota(x, y, scale, angle, false);
}

// Where a unit's frame stands on the screen, as the partner link and the
// warning bubbles anchor to it.
std::pair<int, int> unitAnchor(const CWar& war, const CChara& unit) {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    // A picture taller than a cell has its middle above the cell's middle, so the anchor rises by
    // half the excess: a 96 pixel frame gives (96 - 64) / 2 = 16. Without a usable picture handle
    // there is no lift.
    int lift = unit.walkFrames[0].getHandle() > 1 ? (unit.walkFrames[0].height - 64) / 2 : 0;
    return {static_cast<int>(static_cast<float>(unit.pixelX() + w / 2) - war.camera.x),
            static_cast<int>(static_cast<float>(unit.pixelY() + h / 2) - war.camera.y - static_cast<float>(lift))};
}

}  // namespace

namespace WarDraw {

MouseCell mouseCell(const CWar& war) {
    const Zorel::InputRecords& input = Zorel::gameServices().input();
    // The inverse of fillCell's placement. With camera.x at 128 and the mouse at 700, mx is 700 -
    // 640 + 128 = 188, which is cell 2; fillCell puts that cell at 640 to 704, around the mouse.
    // Both must change together.
    int mx = input.mouseX - 640 + static_cast<int>(war.camera.x);
    int my = input.mouseY - 360 + static_cast<int>(war.camera.y);
    MouseCell cell;
    cell.x = mx / 64;
    cell.y = my / 64;
    cell.onGrid = cell.x >= 0 && cell.y >= 0 && mx < 3072 && cell.y < 48;
    // Measured in pixels: a mouse just left of or above the stage is off it,
    // though its cell number rounds to 0.
    const StageCells stage = stageCells(war);
    // A true onStage also makes cell.x and cell.y valid grid indexes, because stageCells caps the
    // stage at gridSize. drawScopeAndFog relies on this when it reads targetGrid.
    cell.onStage = mx >= 0 && my >= 0 && mx < 64 * stage.width && my < 64 * stage.height;
    return cell;
}

StageCells stageCells(const CWar& war) {
    const CMap& map = war.grid();
    // The grids are fixed arrays of gridSize cells a side, so the map's own size is capped before
    // it bounds a loop over them.
    return {std::clamp(map.width, 0, gridSize), std::clamp(map.height, 0, gridSize)};
}

// Without the dark option every position counts as visible, even one off the grid. With it, the
// grid check has to come before the lookup, and a cell off the grid counts as hidden.
bool cellVisible(const CWar& war, int x, int y) {
    if (!war.hasDarkOption()) return true;
    if (!isOnGrid(x, y)) return false;
    return war.visionGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0;
}

}  // namespace WarDraw

// ---- Pictures -----------------------------------------------------------------

void CWar::loadImages() {
    auto system = [](const char* name) { return Zorel::Sprite(systemPath + name); };
    terrainPanel = system("warterrain.png");
    turnPlate = system("warturn.png");
    turnBannerPlates = {system("bluefdl.png"), system("redfdl.png"), Zorel::Sprite(system2Path + "greenfdl.png")};
    turnBannerLabels = {system("turn1.png"), system("turn2.png"), system("turn3.png")};
    cursorImage = system("warcur.png");
    Zorel::loadDivSprites(system3Path + "minimapchara.png", 3, 3, 1, 16, 16, minimapCharaMarks.data());
    Zorel::loadDivSprites(systemPath + "charanum.png", 3, 3, 1, 24, 24, sideMarks.data());
    // The number in the file name is the bit sum that drawCellMarks works out for a cell's
    // borders, so the slot order must follow those bits. Slot 0 means no border and is not drawn
    // there.
    for (int i = 0; i < 16; ++i) {
        cellFrames[static_cast<size_t>(i)] =
            Zorel::Sprite(Zorel::String("%smasuwaku/waku%d.png", systemPath.c_str(), i));
        cellFramesNarrow[static_cast<size_t>(i)] =
            Zorel::Sprite(Zorel::String("%smasuwaku/nwaku%d.png", systemPath.c_str(), i));
    }
    // Files count from 1 and slots from 0. The 64 pictures form a loop that the draw steps through
    // by frameCount % 64.
    for (int i = 0; i < 64; ++i)
        cellShades[static_cast<size_t>(i)] =
            Zorel::Sprite(Zorel::String("%smasushadow/a%d.png", systemPath.c_str(), i + 1));
    moveCellMark = system("bluemasu.png");
    attackCellMark = system("redmasu.png");
    // Slot 0 holds the picture for distance 1, which is why the ruler looks up D - 1.
    for (int i = 0; i < 10; ++i)
        distanceNumbers[static_cast<size_t>(i)] =
            Zorel::Sprite(Zorel::String("%smasunum/masu%d.png", systemPath.c_str(), i + 1));
    warningBubble = system("warninghukidasi.png");
    titleCard = system("wartitle.png");
    Zorel::loadDivSprites(systemPath + "condition.png", 4, 1, 4, 320, 48, conditionHeadings.data());
    windImage = system("wind.png");
    Zorel::loadDivSprites(systemPath + "win.png", 4, 4, 1, 96, 96, winLetters.data());
    transitionPicture = platform::LoadGraph((transitionPath + "black.png").c_str(), 0);
    transitionMask = platform::LoadBlendMaskGraph((transitionPath + "cloud.png").c_str());
    targetCircles = {system("targetcircle1.png"), system("targetcircle2.png"), system("targetcircle3.png")};
    cloudShadow = system("shadow.png");
    lightFog = system("lightfog.png");
    auraLayer = Zorel::Sprite(system2Path + "back_title.png");
    snowImage = system("snow.png");
}

// The sizes are taken from the client area at the time of the call: a 1280 x 720 window gives one
// target of that size and two of 320 x 180. CWar::draw sends the map into the first during the
// opening.
void CWar::createRenderTargets() {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    renderTargets = {Zorel::Sprite(w, h, false), Zorel::Sprite(w / 4, h / 4, false),
                     Zorel::Sprite(w / 4, h / 4, false)};
}

// With the camera at 0 the corner of cell (0, 0) lies at (640, 360). The blend mode is left to the
// caller, so set it before calling.
void CWar::fillCell(int x, int y, const Zorel::Color& c) const {
    int sx = static_cast<int>(static_cast<float>(x * 64 + 640) - camera.x);
    int sy = static_cast<int>(static_cast<float>(y * 64 + 360) - camera.y);
    platform::DrawRect(sx, sy, sx + 64, sy + 64, c.colour, 1);
}

// ---- The frame ------------------------------------------------------------------

namespace {

// Range marks growing out from the selected unit, the shown ranges with
// their frame, and the distance ruler of a held number key, on the stage's
// cells only: a range that reaches past the stage's edge is cut there.
void drawCellMarks(const CWar& war, int pulse, int distance, const WarDraw::MouseCell& mouse) {
    // With no active unit these placeholders still enter the distance d below, but the growth step
    // tests activeUnit first and ignores it.
    int ux = -1, uy = 0;
    if (war.activeUnit) {
        ux = war.activeUnit->tileX();
        uy = war.activeUnit->tileY();
    }
    const int m = war.frameCount - war.hoverStartFrame;
    const Zorel::Sprite& shade = war.cellShades[static_cast<size_t>(war.frameCount % 64)];
    const auto& shown = war.shownRangeGrid;
    auto empty = [&](int x, int y) { return shown[static_cast<size_t>(x)][static_cast<size_t>(y)] == 0; };
    auto filled = [&](int x, int y) { return !empty(x, y); };

    const WarDraw::StageCells stage = WarDraw::stageCells(war);
    for (int x = 0; x < stage.width; ++x) {
        for (int y = 0; y < stage.height; ++y) {
            const int cx = cellCentreX(war, x), cy = cellCentreY(war, y);
            // The unit's own cell (d = 0) always takes the full opacity.
            int d = absolute(ux - x) + absolute(uy - y);
            int q = pulse;
            double scale = 1.0;
            if (war.activeUnit && d > 0) {
                // The marks spread at four frames a cell, gaining opacity and size together. For d
                // = 3, m = 6 and pulse 128, q is 128 / 12 * 6 = 60 in whole numbers and the scale
                // is 6 / 12 = 0.5. From m = 13 the cell has its full pulse. The d > 0 test above
                // keeps both divisions away from zero.
                if (4 * d >= m) q = pulse / (4 * d) * m;
                scale = std::min(1.0, static_cast<double>(m) / (4.0 * d));
            }
            int code = war.targetGrid[static_cast<size_t>(x)][static_cast<size_t>(y)];
            // Codes 1 and 101 share the movement mark and 2 takes the attack mark, both under a
            // moving shade at a quarter of the opacity. Code 3 gets a plain fill at half opacity.
            if (code == 1 || code == 101 || code == 2) {
                platform::SetBlendMode(17, q);
                drawCentred(code == 2 ? war.attackCellMark : war.moveCellMark, cx, cy, static_cast<float>(scale));
                platform::SetBlendMode(17, q / 4);
                drawCentred(shade, cx, cy);
            } else if (code == 3) {
                platform::SetBlendMode(17, q / 2);
                war.fillCell(x, y, Zorel::Magenta);
            }

            if (filled(x, y)) {
                platform::SetBlendMode(17, 64);
                war.fillCell(x, y, Zorel::Red);
                platform::SetBlendMode(17, 128);
                // A neighbour off the stage never counts as empty.
                const bool right = x + 1 < stage.width, down = y + 1 < stage.height, left = x > 0, up = y > 0;
                // One bit for each side where the range ends: right 1, down 2, left 4, up 8. A
                // lone filled cell inside the stage gives 15; one open to the right and below
                // gives 3. The stage test must stand before empty() so that no index leaves the
                // grid.
                int e = (right && empty(x + 1, y) ? 1 : 0) + (down && empty(x, y + 1) ? 2 : 0) +
                        (left && empty(x - 1, y) ? 4 : 0) + (up && empty(x, y - 1) ? 8 : 0);
                if (e != 0) drawCentred(war.cellFrames[static_cast<size_t>(e)], cx, cy);
                int c = 0;
                // Inner corners, where two adjoining sides are filled but the diagonal between
                // them is not. The sides alone give no border there, so e may be 0 while c is not.
                // If only the upper right diagonal is missing, c is 8. These bits stand for other
                // directions than those of e.
                if (right && up && filled(x, y - 1) && filled(x + 1, y) && empty(x + 1, y - 1)) c += 8;
                if (left && up && filled(x, y - 1) && filled(x - 1, y) && empty(x - 1, y - 1)) c += 4;
                if (left && down && filled(x, y + 1) && filled(x - 1, y) && empty(x - 1, y + 1)) c += 2;
                if (right && down && filled(x, y + 1) && filled(x + 1, y) && empty(x + 1, y + 1)) c += 1;
                if (c != 0) drawCentred(war.cellFramesNarrow[static_cast<size_t>(c)], cx, cy);
            }

            int D = absolute(mouse.x - x) + absolute(mouse.y - y);
            if (distance > 0 && D <= distance) {
                normalBlend();
                // The mouse's own cell gets no number, and the upper limit matches the ten loaded
                // pictures.
                if (D > 0 && D <= 10) drawCentred(war.distanceNumbers[static_cast<size_t>(D - 1)], cx, cy);
            }
        }
    }
}

// The effect area of the aimed attack under the cursor (on the stage's cells),
// and the fog.
void drawScopeAndFog(const CWar& war, int pulse, const WarDraw::MouseCell& mouse) {
    const WarDraw::StageCells stage = WarDraw::stageCells(war);
    // onStage is tested first because the mouse cell may lie outside targetGrid. Code 2 is the
    // attack code, so the area appears only while the cursor is on a cell that can be aimed at.
    const bool aimingHere =
        mouse.onStage && war.targetGrid[static_cast<size_t>(mouse.x)][static_cast<size_t>(mouse.y)] == 2;
    const bool dark = war.hasDarkOption();
    const int black = platform::GetColor(0, 0, 0);
    const Zorel::Sprite& shade = war.cellShades[static_cast<size_t>(war.frameCount % 64)];
    for (int i = 0; i < gridSize; ++i) {
        for (int j = 0; j < gridSize; ++j) {
            // The pattern's centre (24, 24) falls on the mouse cell: entry (25, 24) marks the cell
            // to its right. The same i and j serve below as plain map cells for the fog, so the
            // two halves of this loop read their indexes differently.
            const int x = mouse.x - 24 + i, y = mouse.y - 24 + j;
            if (aimingHere && war.scopePattern[static_cast<size_t>(i)][static_cast<size_t>(j)] == 2 &&
                stage.holds(x, y)) {
                platform::SetBlendMode(17, pulse);
                war.fillCell(x, y, Zorel::Magenta);
                platform::SetBlendMode(17, pulse / 4);
                drawCentred(shade, cellCentreX(war, x), cellCentreY(war, y));
            }
            // The fog covers the whole grid, not just the stage, and comes after the area mark, so
            // an aimed cell out of sight is darkened too.
            if (dark && war.visionGrid[static_cast<size_t>(i)][static_cast<size_t>(j)] == 0) {
                platform::SetBlendMode(17, 192);
                int sx = static_cast<int>(static_cast<float>(i * 64 + 640) - war.camera.x);
                int sy = static_cast<int>(static_cast<float>(j * 64 + 360) - war.camera.y);
                platform::DrawRect(sx, sy, sx + 64, sy + 64, black, 1);
            }
        }
    }
}

// Top to bottom so lower units stand in front; units on one row keep their
// list order, so a frame is the same every time it is drawn.
void drawUnits(const CWar& war) {
    // Sorting a copy of the pointers leaves war.units in its own order, which other code depends
    // on: firstUnitOfChara returns the first match in the list.
    std::vector<CChara*> order = war.units;
    std::stable_sort(order.begin(), order.end(),
                     [](const CChara* a, const CChara* b) { return a->pixelY() < b->pixelY(); });
    for (CChara* unit : order)
        if (WarDraw::cellVisible(war, unit->tileX(), unit->tileY())) unit->draw();
}

// The line from the joining partner to the target, with a dot running along it.
void drawPartnerLink(const CWar& war) {
    // A partner on the target's own side gets no line, so a link shows only for two units of
    // different sides.
    if (!war.couplePartner || !war.targetUnit || war.couplePartner->side == war.targetUnit->side) return;
    platform::SetBlendMode(18, 255);
    auto [px, py] = unitAnchor(war, *war.couplePartner);
    auto [tx, ty] = unitAnchor(war, *war.targetUnit);
    const int colour = platform::GetColor(0, 128, 255);
    platform::DrawLineSegmentAA(static_cast<float>(px), static_cast<float>(py), static_cast<float>(tx),
                                static_cast<float>(ty), colour, 4.0f);
    float dx = static_cast<float>(tx - px), dy = static_cast<float>(ty - py);
    float length = std::sqrt(dx * dx + dy * dy);
    float theta = std::atan2(dy, dx);
    // The dot covers the line in 50 frames whatever its length: at frame 25 it is at 0.5 * length,
    // halfway. A longer line therefore has a faster dot.
    float t = static_cast<float>(war.frameCount % 50) * 0.02f * length;
    platform::DrawCircleSmooth(static_cast<float>(px) + std::cos(theta) * t,
                               static_cast<float>(py) + std::sin(theta) * t, 8.0f, 16, colour, 1, 1.0f);
    normalBlend();
}

// Four strips of wind drifting across the map in the kit's 3-D view.
void drawWind(const CWar& war) {
    constexpr uint32_t white = 0xFFFFFFFF;
    // Two triangles that share a diagonal, so corners 1 and 2 appear again as 5 and 4.
    const platform::Vertex3D quad[6] = {
        {-1024, 0, 96, white, 0, 0}, {1024, 0, 96, white, 1, 0},   {-1024, 0, -96, white, 0, 1},
        {1024, 0, -96, white, 1, 1}, {-1024, 0, -96, white, 0, 1}, {1024, 0, 96, white, 1, 0},
    };
    // The drift restarts after 128 frames, having moved 2048, which is both the width of the quad
    // and the spacing of its copies. The restart therefore puts a copy where its neighbour was and
    // no jump is seen. Two strips add the drift and two subtract it, so they move in opposite
    // directions.
    const int drift = (war.frameCount * 16) % 2048;
    for (int k = 0; k <= 4096; k += 2048) {
        for (float z : {1184.0f, 1824.0f})
            Zorel::drawPolygonsAt(quad, war.windImage.getHandle(), static_cast<float>(drift - 1536 + k), 32, z, true);
        for (float z : {1568.0f, 2208.0f})
            Zorel::drawPolygonsAt(quad, war.windImage.getHandle(), static_cast<float>(k - drift + 512), 32, z, true);
    }
}

void drawTargetMarkers(const CWar& war) {
    for (const TargetMarker& marker : war.targetMarkers) {
        const int cx = cellCentreX(war, marker.x), cy = cellCentreY(war, marker.y);
        const int a = marker.age;
        platform::SetBlendMode(18, 255);
        // Full size is reached at age 20. The two circles turn one degree a frame in opposite
        // directions.
        float s = std::min(1.0f, static_cast<float>(a) / 20.0f);
        drawCentred(war.targetCircles[0], cx, cy, s, radians(static_cast<float>(a)));
        drawCentred(war.targetCircles[1], cx, cy, s, radians(static_cast<float>(45 - a)));
        // The arrows fade in, reaching full strength at age 32, where 8 * 32 passes the cap of
        // 255.
        platform::SetBlendMode(18, std::min(8 * a, 255));
        // The arrows move in and out by up to 4 pixels, one cycle every 60 frames. Adding o on the
        // right and below but subtracting it on the left and above keeps the four moving together,
        // away from the cell or towards it.
        int o = static_cast<int>(4.0f * std::sin(radians(static_cast<float>(6 * a))));
        const Zorel::Sprite& arrow = war.targetCircles[2];
        drawCentred(arrow, cx - 80 - o, cy, 1.0f, 0.0f);
        drawCentred(arrow, cx, cy - 80 - o, 1.0f, 1.5707964f);
        drawCentred(arrow, cx + 80 + o, cy, 1.0f, 3.1415927f);
        drawCentred(arrow, cx, cy + 80 + o, 1.0f, 4.712389f);
        normalBlend();
    }
}

// Bubbles over the enemies that carry a favourite-marked awakening item,
// popping up over five frames after a unit is selected.
void drawWarningBubbles(const CWar& war) {
    // The scale counts from phaseFrame: two frames in it is 0.4. The clamp holds it at 1 once the
    // five frames have passed.
    double s = std::clamp(static_cast<double>(war.frameCount - war.phaseFrame) / 5.0, 0.0, 1.0);
    for (const CChara* unit : war.units) {
        if (unit->side != 1 || !unit->favouriteAwakeEquipped) continue;
        auto [x, y] = unitAnchor(war, *unit);
        drawCentred(war.warningBubble, x, y - 40, static_cast<float>(s));
    }
}

}  // namespace

// The weather of the map options and the target markers, in their order.
void WarDraw::drawOptionLayers(const CWar& war) {
    const CMap& map = war.grid();
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    if (map.hasOption(typhoonOption)) drawWind(war);
    if (map.hasOption(MapOption::Storm)) {
        for (const StormParticle& p : war.stormParticles) {
            if (!p.active) continue;
            // Particles fade as they age: at age 100 the strength is 55. Their positions are used
            // as screen positions, without subtracting the camera.
            platform::SetBlendMode(17, 255 - 2 * p.age);
            drawCentred(war.snowImage, p.x, p.y, p.scale);
        }
        normalBlend();
    }
    drawTargetMarkers(war);
    // The tints of Night and Hell lie over what has been drawn so far, units and target markers
    // included. The cursor, menus and windows come later in CWar::draw and keep their colours. A
    // map with both options gets both tints.
    if (map.hasOption(MapOption::Night)) {
        platform::SetBlendMode(11, 128);
        platform::DrawRect(0, 0, w, h, platform::GetColor(0, 32, 192), 1);
        normalBlend();
    }
    if (map.hasOption(MapOption::Hell)) {
        platform::SetBlendMode(11, 128);
        platform::DrawRect(0, 0, w, h, platform::GetColor(160, 0, 0), 1);
        normalBlend();
    }
    if (map.hasOption(MapOption::Cloud)) {
        platform::SetBlendMode(17, 80);
        for (int i = 0; i <= 6400; i += 1600) {
            for (int j = 0; j <= 4800; j += 1200) {
                // The shadows drift right one pixel every two frames and up one every four. Each
                // offset wraps at the spacing of the copies, 1600 or 1200, so the pattern repeats
                // without a jump. Copies wholly outside a 1280 x 720 view are skipped below.
                int x = static_cast<int>(static_cast<float>((war.frameCount / 2) % 1600) - (war.camera.x + 3200) +
                                         static_cast<float>(i));
                int y = static_cast<int>(static_cast<float>(j - (war.frameCount / 4) % 1200) - (war.camera.y + 1200));
                if (x >= -1600 && x <= 1279 && y >= -1200 && y <= 719) war.cloudShadow.draw(x, y, 2.0f, 0.0f, false);
            }
        }
        normalBlend();
    }
    if (map.hasOption(MapOption::Aura)) {
        // The strength swings between about 0 and 255, one cycle every 180 frames.
        platform::SetBlendMode(
            17, static_cast<int>(128.0f * std::sin(radians(static_cast<float>(2 * war.frameCount))) + 127.0f));
        // A new random offset each frame makes the layer flicker. Four copies spaced 1280 x 720
        // keep the view covered: with r1 = 500 they start at -500 and 780. Each drawn frame takes
        // two numbers from randomGen, so drawing affects what later calls to it return.
        int r1 = randomGen.next(0, 1280);
        int r2 = randomGen.next(0, 720);
        for (int a = 0; a <= 1; ++a)
            for (int b = 0; b <= 1; ++b) war.auraLayer.draw(-r1 + 1280 * a, -r2 + 720 * b, 1.0f, 0.0f, false);
        normalBlend();
    }
    if (map.hasOption(MapOption::Flare)) {
        platform::SetBlendMode(18, 255);
        war.lightFog.draw(0, 0, 1.0f, 0.0f, false);
        normalBlend();
    }
}

void CWar::draw() {
    const WarPhase current = currentPhase();
    if (!battle->coversScreen()) {
        // During the opening the map goes into the first render target, cleared beforehand so that
        // nothing of the previous frame remains. The terrain panel and turn display are left out
        // of this picture.
        if (current == WarPhase::Opening) {
            Zorel::setDrawTarget(renderTargets[0]);
            platform::ClearDrawTarget();
        }
        // scrollCamera moves the camera without a limit, so it is brought back here before
        // anything reads it. mouseCell uses the camera as well, and must see the same position as
        // the cells drawn below.
        clampCamera();
        platform::SetModelDrawPasses(2);
        stage->draw();
        stage->drawGrid();

        const int distance = distanceKey();
        const WarDraw::MouseCell mouse = WarDraw::mouseCell(*this);
        const int pulse = markPulse(*this);
        drawCellMarks(*this, pulse, distance, mouse);
        platform::SetBlendMode(17, pulse);
        drawScopeAndFog(*this, pulse, mouse);
        // The helpers above leave their own blend modes set; without this reset the units would be
        // drawn with the last one.
        normalBlend();
        // Units are drawn after the fog, so the fog cannot cover them. drawUnits has to leave out
        // those on unseen cells itself.
        drawUnits(*this);
        drawPartnerLink(*this);
        WarDraw::drawOptionLayers(*this);
        // The cursor marks a cell of the stage; off the stage there is none.
        if (mouse.onStage)
            cursorImage.draw(static_cast<int>(static_cast<float>(64 * mouse.x + 640) - camera.x),
                             static_cast<int>(static_cast<float>(64 * mouse.y + 360) - camera.y), 1.0f, 0.0f, false);
        warMenu->draw();
        previewMenu->draw();
        commandMenu->draw();
        if (current == WarPhase::UnitSelected) drawWarningBubbles(*this);
        // The forecast comes first because drawInfoWindows takes its result.
        WarDraw::Forecast forecast = WarDraw::drawForecast(*this);
        WarDraw::drawInfoWindows(*this, forecast);
        if (current != WarPhase::Opening) {
            WarDraw::drawTerrainPanel(*this, mouse);
            WarDraw::drawTurnDisplay(*this);
        }
        if (current == WarPhase::TurnStart) WarDraw::drawTurnBanner(*this);
    }
    // From here on the drawing does not depend on coversScreen(), so the list, the fight and the
    // save and option screens appear even when the map pass was skipped. Later calls lie on top of
    // earlier ones, which puts the closing overlays above everything else.
    if (listMenu->isOpen()) listMenu->draw();
    if (current == WarPhase::Battle) battle->draw();
    if (current == WarPhase::TroopPanel) WarDraw::drawTroopPanel(*this);
    if (current == WarPhase::UnitDetail) WarDraw::drawDetailBackdrop(*this);
    if (saves().isOpen()) saves().draw();
    if (options().isOpen()) options().draw();
    if (current == WarPhase::Opening) WarDraw::drawOpeningCard(*this);
    WarDraw::drawClosingOverlays(*this);
}
