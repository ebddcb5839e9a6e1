// The intermission's drawing: background, main menu, the red corner and the
// stage picture that slide and fade in, the sub-screen's layer, the shop
// menu, the options and save screens, and the fades at entry and exit.
#include <algorithm>

#include "engine/color.h"
#include "shell/dia_menu.h"
#include "story/intermission.h"
#include "story/scenario.h"

namespace {

constexpr int screenW = 1280;
constexpr int screenH = 720;

float easeOutCubic(int t, int d) {
    const float u = static_cast<float>(t) / static_cast<float>(d) - 1.0f;
    return u * u * u + 1.0f;
}

void fillScreen(const Zorel::Color& colour, int opacity) {
    Zorel::setDrawBlend(17, std::clamp(opacity, 0, 255));
    Zorel::drawBox(0, 0, screenW, screenH, colour, true, false);
    Zorel::setDrawBlend(17, 255);
}

}  // namespace

void CIntermission::draw() {
    // A picture wider than the screen is a double-size one.
    const float scale = background.width > screenW ? 0.5f : 1.0f;
    background.drawRota(screenW / 2, screenH / 2, scale, 0.0f, false);
    fillScreen(Zorel::Black, 128);
    mainMenu->draw();
    Zorel::setDrawBlend(17, 255);
    if (frameCount >= 32) {
        const float e = 300.0f - 300.0f * easeOutCubic(std::min(frameCount - 32, 32), 32);
        drawQuadrangle(-e, 420 + e, 300 - e, 720 + e, -e, 1020 + e, -300 - e, 720 + e, Zorel::RGB(192, 32, 32), true);
    }
    if (frameCount >= 64) {
        Zorel::setDrawBlend(17, static_cast<int>(255 * easeOutCubic(std::min(frameCount - 64, 16), 16)));
        // Cell "no" - 2: the stage pictures start with the first intermission.
        const int cell = scenarioState.cell("no").toInt() - 2;
        if (cell >= 0 && cell < stageCellCount)
            stagePictures[static_cast<size_t>(cell)].draw(0, 464, 1.0f, 0.0f, false);
    }
    Zorel::setDrawBlend(17, 255);
    if (subMode == IntermissionScreen::Sortie) drawSortie();
    Zorel::setDrawBlend(17, 255);
    if (subMode == IntermissionScreen::Shop) drawPanel();
    shopMenu->draw();
    Zorel::setDrawBlend(17, 255);
    if (links.shell.configOpen()) links.shell.drawConfig();
    if (links.saves.isOpen()) links.saves.draw();
    if (frameCount < 32) fillScreen(Zorel::White, 255 - 8 * frameCount);
    if (leaveCountdown > 0) fillScreen(Zorel::Black, 255 - 4 * leaveCountdown);
}
