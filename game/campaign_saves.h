#pragma once
// The intermission's part of a game save (its sortie selection), served by
// the campaign part over the real intermission.
#include "saves/save_game.h"

SaveIntermission& intermissionSaveState();
