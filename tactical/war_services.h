#pragma once
// What the war scene asks of the parts of the game around it, in narrow
// interfaces: the fight scene, the talk player, the party, the campaign
// (scenario, intermission, medals), the saves, the music, the options screen
// and the title. The program hands the scene one of each when it builds it
// (game/war_map_part.cpp); a part not built yet is a logged stand-in there
// (game/stand_ins.h). The tests hand in recording fakes
// (tests/tactical/war_fakes.h).
#include <vector>

#include "engine/string.h"
#include "units/exchange_answer.h"

class CChara;
class OptionsScreen;

// The fight scene: one exchange of blows between an attacker and its targets.
// The war scene owns it.
class WarFight {
public:
    virtual ~WarFight() = default;

    // Starts an exchange; the fight scene plays it in its own update and
    // calls CWar::onBattleEnd when it is over. Skill -1 is a normal attack.
    virtual void start(CChara* attacker, const std::vector<CChara*>& targets, CChara* partner1, CChara* partner2,
                       CChara* partner3, int skill, const ExchangeAnswer& answer) = 0;
    // The fight's two backdrops, "data/back/1280/" + name.
    virtual void setBackBase(const Zorel::String& name) = 0;
    virtual void setBackground(const Zorel::String& name) = 0;
    // The number of units the running attack hits.
    virtual int targetCount() const = 0;
    // Zeroes the exchange's own counts; called before every start.
    virtual void resetExchange() = 0;
    // Drops a running exchange without finishing it: the units it held are
    // gone (the return to the title).
    virtual void stop() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // A fight has started, has run a frame and plays in its full form (not
    // the short form of battle animation off or skip mode): it covers the
    // whole screen and the map is not drawn under it.
    virtual bool coversScreen() const = 0;
};

// The talk player that runs a stage's scenes over the map. Whether a talk
// runs is asked here, by the war map and the top-level scene alike.
class WarTalk {
public:
    virtual ~WarTalk() = default;

    // A talk script runs: the war map's phases stand still.
    virtual bool isActive() const = 0;
    // Runs the script of that name from the line after the label.
    virtual void start(const Zorel::String& name, const Zorel::String& label) = 0;
    // The label lines of the script, in file order (listTalkLabels reads them).
    virtual std::vector<Zorel::String> labels(const Zorel::String& name) const = 0;
};

// The party: its units and the difficulty chosen for the game.
class WarParty {
public:
    virtual ~WarParty() = default;

    // 0 normal, 1 hard.
    virtual int difficulty() const = 0;
    // The party's units in party order.
    virtual std::vector<CChara*> party() const = 0;
    // Takes every rescue item (8017) out of the party's war-map bag.
    virtual void removeRescueItems() = 0;
};

// The campaign: the scenario that runs, what follows a map, the medals.
class WarCampaign {
public:
    virtual ~WarCampaign() = default;

    // The current scenario number (row of scenario.csv).
    virtual int scenarioId() const = 0;
    virtual void startAfterTalk() = 0;
    virtual void startAdvance() = 0;
    virtual void pickTip() = 0;
    // Gives a medal once.
    virtual void awardMedal(int medal) = 0;
    // The map hands back to the intermission: its selection is cleared.
    virtual void returnToIntermission() = 0;
};

// The suspend save's slot: the war menu's suspend entry saves the game there
// (folder "default"; the file is "save/suspend.png" whatever the folder) and
// the title's Continue loads it. The saves read every negative slot as this
// one.
constexpr int suspendSlot = -1;

// The saves and the save screen. Whether the save screen is open is asked
// here, by the war map and the title alike.
class WarSaves {
public:
    virtual ~WarSaves() = default;

    virtual void saveGame(const Zorel::String& folder, int slot) = 0;
    // The same, answering whether the file was written (a failed write has
    // already told the player); the suspend save asks.
    virtual bool trySaveGame(const Zorel::String& folder, int slot) {
        saveGame(folder, slot);
        return true;
    }
    virtual void deleteTurnSaves() = 0;
    // The save screen over the map.
    virtual bool isOpen() const = 0;
    // Opens the save screen at (x, y).
    virtual void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
};

// The background music.
class WarMusic {
public:
    virtual ~WarMusic() = default;

    // Music n (-1 fades the music out) over the frames.
    virtual void playBgm(int n, int fadeFrames, bool fromStart) = 0;
    // The main track from the top, its companion kept in step at volume 0.
    virtual void playPair(int main, int companion) = 0;
    // Stops every track at once and forgets the pair.
    virtual void stopAll() = 0;
    virtual void fadeOut(int frames) = 0;
    // Fades the pair over to its companion (true) or back to its main track.
    virtual void crossFadePair(bool toCompanion) = 0;
    // Sound effect n, and a voice of the voice set in that category.
    virtual void playSe(int n) = 0;
    virtual void playVoice(const Zorel::String& category, int voiceSet) = 0;
};

// The engine's playback (engine/sound_playback.h).
class EngineMusic final : public WarMusic {
public:
    void playBgm(int n, int fadeFrames, bool fromStart) override;
    void playPair(int main, int companion) override;
    void stopAll() override;
    void fadeOut(int frames) override;
    void crossFadePair(bool toCompanion) override;
    void playSe(int n) override;
    void playVoice(const Zorel::String& category, int voiceSet) override;
};

// The title screen the map returns to.
class WarTitle {
public:
    virtual ~WarTitle() = default;

    // Back to the start of the intro, with both menus hidden.
    virtual void reset() = 0;
};

// The services a war scene uses; every member is set before the scene runs.
struct WarServiceSet {
    WarTalk* talk = nullptr;
    WarParty* party = nullptr;
    WarCampaign* campaign = nullptr;
    WarSaves* saves = nullptr;
    WarMusic* music = nullptr;
    OptionsScreen* options = nullptr;
    WarTitle* title = nullptr;
};

// Reads "data/scenario/" + name + ".txt" whole, splits it at "\r\n" and
// returns, in file order, the lines whose first byte is "*". A missing file
// gives none.
std::vector<Zorel::String> listTalkLabels(const Zorel::String& name);
