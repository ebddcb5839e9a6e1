#pragma once
// Where each part of the game is wired. Every wire function fills its slots
// of the parts with the part that serves them; a part that needs its
// neighbours keeps the parts and reads them when it builds its scene.
#include "game/parts.h"

void wireUnits(GameParts& parts);     // game/units_part.cpp
void wireWarMap(GameParts& parts);    // game/war_map_part.cpp
void wireSkills(GameParts& parts);    // game/skills_part.cpp
void wireEffects(GameParts& parts);   // game/effects_part.cpp
void wireFight(GameParts& parts);     // game/fight_part.cpp
void wireParty(GameParts& parts);     // game/party_part.cpp
void wireTalk(GameParts& parts);      // game/talk_part.cpp
void wireCampaign(GameParts& parts);  // game/campaign_part.cpp: scenario progress and the intermission
void wireShell(GameParts& parts);     // game/shell_part.cpp: title, options, widgets, music
void wireMovie(GameParts& parts);     // game/movie_part.cpp
void wireEnding(GameParts& parts);    // game/ending_part.cpp
void wireGallery(GameParts& parts);   // game/gallery_part.cpp
void wireSaves(GameParts& parts);     // game/saves_part.cpp

// Every part of the game, wired once; the program keeps it for the whole run.
class GameWiring {
public:
    GameWiring();
    GameWiring(const GameWiring&) = delete;
    GameWiring& operator=(const GameWiring&) = delete;

    GameParts parts;
};
