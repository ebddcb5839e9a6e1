#pragma once
// What the war scene asks of the parts of the game around it, in narrow
// interfaces: the fight scene, the talk player, the campaign (party,
// difficulty, scenario) and the saves. Each base version is a stand-in that
// does nothing (the talk is never active, no save is written); the program
// installs the real ones as they exist and the tests install recording fakes
// (tests/tactical/war_fakes.h). Add to an interface with a default body so
// every implementer keeps building.
#include <vector>

#include "engine/string.h"

class CChara;

// The fight scene: one exchange of blows between an attacker and its targets.
// The war scene owns it.
class WarFight {
public:
    virtual ~WarFight() = default;

    // Starts an exchange; the fight scene plays it in its own update and
    // calls CWar::onBattleEnd when it is over. Skill -1 is a normal attack.
    virtual void start(CChara* attacker, const std::vector<CChara*>& targets, CChara* partner1, CChara* partner2,
                       CChara* partner3, int skill, bool flag, int counterSkill, bool noCounter) {
        (void)attacker, (void)targets, (void)partner1, (void)partner2, (void)partner3, (void)skill, (void)flag,
            (void)counterSkill, (void)noCounter;
    }
    // The fight's two backdrops, "data/back/1280/" + name.
    virtual void setBackBase(const Zorel::String& name) { (void)name; }
    virtual void setBackground(const Zorel::String& name) { (void)name; }
    // The number of units the running attack hits.
    virtual int targetCount() const { return 0; }
    // Zeroes the exchange's own counts; called before every start.
    virtual void resetExchange() {}
    // Drops a running exchange without finishing it: the units it held are
    // gone (the return to the title).
    virtual void stop() {}
    virtual void update() {}
    virtual void draw() {}
    // A fight has started, has run a frame and plays in its full form (not
    // the short form of battle animation off or skip mode): it covers the
    // whole screen and the map is not drawn under it.
    virtual bool coversScreen() const { return false; }
};

// The talk player that runs a stage's scenes over the map.
class WarTalk {
public:
    virtual ~WarTalk() = default;

    // A talk script runs: the war map's phases stand still.
    virtual bool isActive() const { return false; }
    // Runs the script of that name from the line after the label.
    virtual void start(const Zorel::String& name, const Zorel::String& label) {
        (void)name;
        (void)label;
    }
    // The label lines of the script, in file order (listTalkLabels).
    virtual std::vector<Zorel::String> labels(const Zorel::String& name) const;
};

// The campaign: the party, its difficulty and the scenario that runs.
class WarCampaign {
public:
    virtual ~WarCampaign() = default;

    // 0 normal, 1 hard.
    virtual int difficulty() const { return 0; }
    // The current scenario number (row of scenario.csv); by default what the
    // game services report.
    virtual int scenarioId() const;
    // The party's units in party order; by default the installed party stock.
    virtual std::vector<CChara*> party() const;
    virtual void startAfterTalk() {}
    virtual void startAdvance() {}
    virtual void pickTip() {}
    // Gives a medal once.
    virtual void awardMedal(int medal) { (void)medal; }
    // Takes every rescue item (8017) out of the party's war-map bag; by
    // default out of the installed party stock.
    virtual void removeRescueItems();
};

// The saves and the save screen.
class WarSaves {
public:
    virtual ~WarSaves() = default;

    virtual void saveGame(const Zorel::String& folder, int slot) {
        (void)folder;
        (void)slot;
    }
    virtual void deleteTurnSaves() {}
    // The save screen over the map.
    virtual bool isOpen() const { return false; }
    // Opens the save screen at (x, y).
    virtual void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) {
        (void)folder, (void)x, (void)y, (void)canSave, (void)canLoad, (void)canClose;
    }
    virtual void update() {}
    virtual void draw() {}
};

// The background music; by default the engine's playback.
class WarMusic {
public:
    virtual ~WarMusic() = default;

    // Music n (-1 fades the music out) over the frames.
    virtual void playBgm(int n, int fadeFrames, bool fromStart);
    // The main track from the top, its companion kept in step at volume 0.
    virtual void playPair(int main, int companion);
    // Stops every track at once and forgets the pair.
    virtual void stopAll();
    virtual void fadeOut(int frames);
    // Fades the pair over to its companion (true) or back to its main track.
    virtual void crossFadePair(bool toCompanion);
    // Sound effect n, and a voice of the voice set in that category.
    virtual void playSe(int n);
    virtual void playVoice(const Zorel::String& category, int voiceSet);
};

// The services a war scene uses; a null member is the stand-in.
struct WarServiceSet {
    WarTalk* talk = nullptr;
    WarCampaign* campaign = nullptr;
    WarSaves* saves = nullptr;
    WarMusic* music = nullptr;
};

// Reads "data/scenario/" + name + ".txt" whole, splits it at "\r\n" and
// returns, in file order, the lines whose first byte is "*". A missing file
// gives none.
std::vector<Zorel::String> listTalkLabels(const Zorel::String& name);
