#pragma once
// The pieces of the war map's frame that war_draw.cpp and war_hud.cpp share:
// screen positions of cells, the mouse cell, and the layers over the map.
#include "platform/draw.h"
#include "tactical/war.h"

namespace WarDraw {

inline float radians(float degrees) { return degrees / 180.0f * 3.1415927f; }
inline void normalBlend() { platform::SetBlendMode(17, 255); }

// The centre of cell (x, y) on the screen.
inline int cellCentreX(const CWar& war, int x) {
    return static_cast<int>(static_cast<float>(64 * x + 640 + 32) - war.camera.x);
}
inline int cellCentreY(const CWar& war, int y) {
    return static_cast<int>(static_cast<float>(64 * y + 360 + 32) - war.camera.y);
}

// The cell under the mouse; onGrid when it lies on the 48 x 48 grid, onStage
// when the mouse is over one of the stage's own cells.
struct MouseCell {
    int x = 0;
    int y = 0;
    bool onGrid = false;
    bool onStage = false;
};
// The stage's cells: the first `width` columns and `height` rows of the grid.
struct StageCells {
    int width = 0;
    int height = 0;
    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};
StageCells stageCells(const CWar& war);
MouseCell mouseCell(const CWar& war);

// Whether the cell can be seen: always, but under the option Dark only the
// cells of the vision grid.
bool cellVisible(const CWar& war, int x, int y);

void drawOptionLayers(const CWar& war);

// The forecast panels' numbers: 0 when a panel is not drawn.
struct Forecast {
    int damage = 0;
    int counterDamage = 0;
};
Forecast drawForecast(const CWar& war);
void drawInfoWindows(const CWar& war, const Forecast& forecast);
void drawTerrainPanel(const CWar& war, const MouseCell& mouse);
void drawTurnDisplay(const CWar& war);
void drawTurnBanner(const CWar& war);
void drawTroopPanel(CWar& war);
void drawDetailBackdrop(CWar& war);
void drawOpeningCard(CWar& war);
void drawClosingOverlays(const CWar& war);

}  // namespace WarDraw
