#pragma once
// The parts of the game, each made with the table of its neighbours and owned
// by the wiring. The table is filled while the parts are made: a part keeps
// it and reads a neighbour only when it builds its scene or runs, never while
// it is made.
#include <memory>

#include "game/parts.h"

// game/units_part.cpp, skills_part.cpp, effects_part.cpp, party_part.cpp,
// movie_part.cpp: parts that need no neighbour.
std::unique_ptr<UnitsPart> makeUnitsPart();
std::unique_ptr<SkillsPart> makeSkillsPart();
std::unique_ptr<EffectsPart> makeEffectsPart();
std::unique_ptr<PartyPart> makePartyPart();
std::unique_ptr<MoviePart> makeMoviePart();
// game/war_map_part.cpp
std::unique_ptr<WarMapPart> makeWarMapPart(const GameParts& neighbours);
// game/talk_part.cpp
std::unique_ptr<TalkPart> makeTalkPart(const GameParts& neighbours);
// game/saves_part.cpp
std::unique_ptr<SavesPart> makeSavesPart(const GameParts& neighbours);
// game/ending_part.cpp, gallery_part.cpp
std::unique_ptr<EndingPart> makeEndingPart(const GameParts& neighbours);
std::unique_ptr<GalleryPart> makeGalleryPart(const GameParts& neighbours);
// game/shell_part.cpp: the title, the options screen, the shared widgets.
std::unique_ptr<TitlePart> makeTitlePart(const GameParts& neighbours);
std::unique_ptr<OptionsPart> makeOptionsPart();
std::unique_ptr<WidgetsPart> makeWidgetsPart();

// game/fight_part.cpp: the fight part, which is also the talk's fight and the
// fight of the talk's war-map commands.
struct FightFaces {
    std::unique_ptr<FightPart> part;
    TalkFight* talk = nullptr;
    CampaignFight* campaign = nullptr;
};
FightFaces makeFightPart(const GameParts& neighbours);

// game/campaign_part.cpp: scenario progress and the intermission; also the
// talk's campaign and the intermission's part of a game save.
struct CampaignFaces {
    std::unique_ptr<CampaignPart> part;
    TalkCampaign* talk = nullptr;
    SaveIntermission* saves = nullptr;
};
CampaignFaces makeCampaignPart(const GameParts& neighbours);

// Every part of the game, made once; the program keeps it for the whole run.
// The top-level scene deletes the scene objects before the wiring goes.
class GameWiring {
public:
    GameWiring();
    ~GameWiring();
    GameWiring(const GameWiring&) = delete;
    GameWiring& operator=(const GameWiring&) = delete;

    // The table the parts and the top-level scene read; a bench may put a
    // part of its own into a slot before the game starts.
    GameParts parts;

private:
    std::unique_ptr<UnitsPart> units;
    std::unique_ptr<WarMapPart> war;
    std::unique_ptr<SkillsPart> skills;
    std::unique_ptr<EffectsPart> effects;
    FightFaces fight;
    std::unique_ptr<PartyPart> party;
    std::unique_ptr<TalkPart> talk;
    CampaignFaces campaign;
    std::unique_ptr<TitlePart> title;
    std::unique_ptr<OptionsPart> options;
    std::unique_ptr<WidgetsPart> widgets;
    EngineMusic music;
    std::unique_ptr<MoviePart> movie;
    std::unique_ptr<EndingPart> ending;
    std::unique_ptr<GalleryPart> gallery;
    std::unique_ptr<SavesPart> saves;
};
