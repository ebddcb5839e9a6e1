/*
 * Chooses the draw target afresh on each call, so a screen created or emptied between calls
 * counts.
 */
#include "units/window_drawing.h"

#include "platform/draw.h"
#include "shell/game_env.h"

void UnitWindows::drawToScreen() {
    if (gameEnv && !gameEnv->screen.empty())
        Zorel::setDrawTarget(gameEnv->screen);
    else
        platform::SelectDrawTarget(platform::kBackBuffer);
}
