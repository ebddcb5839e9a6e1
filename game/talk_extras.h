#pragma once
// What the talk asks of the parts around it besides the campaign, the fight
// and the shell: movies, the ending, the save screen and character cards.
#include <memory>

#include "game/parts.h"
#include "story/talk_services.h"

// The talk's extras, served from the game's parts (read when called).
std::unique_ptr<TalkExtras> makeTalkExtras(const GameParts& parts);
