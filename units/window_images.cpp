// The interface image sets of the unit windows, shared by every unit.
#include "units/chara.h"

std::array<Zorel::Sprite, 2> CChara::infoWindowImages;
std::array<Zorel::Sprite, 4> CChara::gaugeImages;
std::array<Zorel::Sprite, 3> CChara::detailImages;
std::array<Zorel::Sprite, 24> CChara::attributeIcons;
// Valid indexes run from 0 to 299; read through UnitWindows::spriteAt, -1 or 300 gives null
// instead of a read outside the array.
std::array<Zorel::Sprite, 300> CChara::faceImages;
std::array<Zorel::Sprite, 2> CChara::emotionImages;
Zorel::Sprite CChara::emotionCanvas;
std::array<Zorel::Sprite, 2> CChara::newMarkImages;
std::array<Zorel::Sprite, 2> CChara::setButtonImages;
Zorel::Sprite CChara::screenCanvas;

#include "platform/draw.h"
#include "shell/game_env.h"
#include "units/window_drawing.h"

void UnitWindows::drawToScreen() {
    // gameEnv is tested first because screen is read through it; a null gameEnv and an empty
    // screen both lead to the back buffer.
    if (gameEnv && !gameEnv->screen.empty())
        Zorel::setDrawTarget(gameEnv->screen);
    else
        platform::SelectDrawTarget(platform::kBackBuffer);
}

void CChara::drawGauge(int, int, int, int, int, bool) const {}
