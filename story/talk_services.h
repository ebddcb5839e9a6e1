#pragma once
// What the talk scene asks of the parts of the game around it, in four narrow
// interfaces; the game hands the talk every one of them (TalkServices), the
// tests hand recording fakes.
//
//   TalkCampaign  scenario progress: the intermission, the scenario number,
//                 the title card, the finishing countdown and CScenario::set.
// A talk's war-map commands ("＠カメラ" and the rest) are not asked of these:
// the game registers them for every talk (registerTalkCommand).
//   TalkExtras    the save screen, the movie player, the ending and the
//                 character cards of the gallery.
//   TalkFight     the fight scene a talk script plays over the talk.
//   TalkShell     the war map under an event talk, the title screen, the
//                 options screen and the stage options of a map.
#include <vector>

#include "engine/string.h"

class CChara;
class CTalk;

class TalkCampaign {
public:
    virtual ~TalkCampaign() = default;
    // End state 1: the intermission of the current scenario, not a restore.
    virtual void enterIntermission() = 0;
    virtual int scenarioNumber() = 0;
    // The scenario's title card (its timer or its fade) still runs.
    virtual bool titleCardRunning() = 0;
    // The scenario's 96-frame finishing countdown.
    virtual void startAdvance() = 0;
    virtual void setScenario(int part, int scenario) = 0;
    // The talk has been reset for a new run: what its war-map commands made
    // for the earlier run (the units of a scripted fight) is released.
    virtual void talkReset() = 0;
};

class TalkExtras {
public:
    virtual ~TalkExtras() = default;
    virtual void playMovie(const Zorel::String& name) = 0;
    // Mode 6 has been set; ending variant n.
    virtual void startEnding(int variant) = 0;
    // The save screen at (40, 40), folder "", saving and closing allowed.
    virtual void openSave(bool loadingAllowed) = 0;
    virtual bool saveOpen() = 0;
    virtual void updateSave() = 0;
    virtual void drawSave() = 0;
    // The character card of a playable character, centred on (x, y).
    virtual void drawCharacterCard(int chara, int x, int y) = 0;
};

class TalkFight {
public:
    virtual ~TalkFight() = default;
    virtual bool active() = 0;
    virtual void update() = 0;
    // The fight scene and its overlay.
    virtual void draw() = 0;
    // The unit's battle actor starts over (its motion script's "Init").
    virtual void initBattler(CChara& unit) = 0;
};

class TalkShell {
public:
    virtual ~TalkShell() = default;
    // The war map's camera still has queued movement.
    virtual bool warCameraMoving() = 0;
    virtual void clearWarTargets() = 0;
    // Every unit of the war map runs its update.
    virtual void updateWarUnits() = 0;
    // The stage options of a map are applied to the war map.
    virtual void loadMapOptions(int map) = 0;
    // The title screen back at its start (the caller sets mode 1).
    virtual void resetTitle() = 0;
    // The options screen at (112, 66), shown.
    virtual void openConfig() = 0;
    virtual bool configOpen() = 0;
    virtual void updateConfig() = 0;
    virtual void drawConfig() = 0;
};

// The parts a talk scene uses, all of them.
struct TalkServices {
    TalkCampaign& campaign;
    TalkExtras& extras;
    TalkFight& fight;
    TalkShell& shell;
};
