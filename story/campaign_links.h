#pragma once
// What the scenario progress and the intermission ask of the parts of the
// game around them, in narrow interfaces: the talk scene, the saves, the war
// map, and the shell's sound, dialog, options screen and mode; and the fight
// scene, as a talk's scripted fight starts it (story/talk_war_commands.h).
// The game hands each object a CampaignLinks of the parts themselves: none
// can be left out, so a scenario or an intermission is only ever made with
// every part it talks to (the tests hand recording fakes).
#include <functional>
#include <vector>

#include "engine/string.h"

class CChara;

// The talk scene.
class CampaignTalk {
public:
    virtual ~CampaignTalk() = default;
    virtual bool active() const = 0;
    // Reads the script without starting it; `reset` starts the loaded script
    // from its first line.
    virtual void loadScript(const Zorel::String& name) = 0;
    virtual void reset() = 0;
    // Runs the script of that name from the line after the label (an empty
    // label: from its first line).
    virtual void start(const Zorel::String& name, const Zorel::String& label) = 0;
    virtual bool windowForcedHidden() const = 0;
    virtual void setWindowForcedHidden(bool hidden) = 0;
};

// The fight scene, as the talk's scripted fight starts it.
class CampaignFight {
public:
    virtual ~CampaignFight() = default;
    // A normal attack (skill -1) of attacker on target, without partners.
    virtual void start(CChara* attacker, CChara* target) = 0;
    virtual bool active() const = 0;
    // The unit's battle actor starts over (its motion script's "Init").
    virtual void initBattler(CChara& unit) = 0;
    // The unit's battle actor reads its picture's size again.
    virtual void updateSpriteSize(CChara& unit) = 0;
};

// The game saves and the save screen.
class CampaignSaves {
public:
    virtual ~CampaignSaves() = default;
    virtual void saveGame(const Zorel::String& folder, int slot) = 0;
    virtual void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
};

// The war map, as the intermission hands over to it.
class CampaignWar {
public:
    virtual ~CampaignWar() = default;
    // Sets the map up with the party units in the given order.
    virtual void loadMap(int mapId, const std::vector<CChara*>& units) = 0;
    // The free-cursor preview from which the map can come back.
    virtual void enterPreview() = 0;
    // The war map's list menu (the equipment screen's item lists).
    virtual bool listMenuOpen() const = 0;
    virtual void closeListMenu() = 0;
};

// The shell: mode, sound, dialogs, timed callbacks, the options screen, the
// window title and the few environment fields these objects write.
class CampaignShell {
public:
    virtual ~CampaignShell() = default;
    virtual void setMode(int mode) = 0;
    virtual bool developer() const = 0;
    virtual void playSe(int n) = 0;
    virtual void playBgm(int track, int fadeFrames, bool fromStart) = 0;
    virtual void fadeOutBgm(int frames) = 0;
    // kind 0 one button, 2 two; the first callback runs on the first button.
    virtual void openDialog(const Zorel::String& text, int buttonKind, int style, std::function<void()> first) = 0;
    virtual void addTimedCallback(int delay, std::function<void()> callback) = 0;
    virtual void openConfig(int x, int y) = 0;
    virtual bool configOpen() const = 0;
    virtual void closeConfig() = 0;
    virtual void updateConfig() = 0;
    virtual void drawConfig() = 0;
    virtual void setWindowTitle(const Zorel::String& title) = 0;
    // The highest scenario reached (kept in the system save).
    virtual int& maxScenario() = 0;
    virtual void setStoryFlag(int n) = 0;
};

struct CampaignLinks {
    CampaignTalk& talk;
    CampaignSaves& saves;
    CampaignWar& war;
    CampaignShell& shell;
};
