#pragma once
// What the top-level scene, start-up and the load phases need of the parts of
// the game that other folders build. Each part is one narrow interface whose
// base versions are stand-ins that do nothing (a scene that is not built yet
// keeps its slot of the environment empty); the program installs the real
// ones as they exist, and the tests install recording fakes.
#include "script/host.h"
#include "shell/game_env.h"

namespace Zorel {

// Units: the character table and the pictures every unit shares.
class UnitsSeam {
public:
    virtual ~UnitsSeam() = default;
    virtual void buildCharaTable() {}
    virtual void loadSharedImages() {}
    // A new unit of the character at level 1, tile (0, 0), side 0.
    virtual CChara* createChara(int charaId) {
        (void)charaId;
        return nullptr;
    }
};

// The war map and its terrain table.
class TacticalSeam {
public:
    virtual ~TacticalSeam() = default;
    virtual void loadTerrainTable() {}
    virtual CWar* createWar() { return nullptr; }
    virtual void deleteWar(CWar*) {}
    virtual void update() {}
    virtual void draw() {}
    // The return to the title: drop the units that are not the party's own,
    // close the list menu, finish the camera's movement.
    virtual void clearUnits() {}
    virtual void closeMenu() {}
    virtual void finishCamera() {}
    // A fight is running (the war map's battle phase): its overlay is drawn.
    virtual bool inBattle() { return false; }
    // The war map's units in list order, as the sound playback reads them.
    virtual int unitCount() { return 0; }
    virtual UnitReading unit(int index) {
        (void)index;
        return {};
    }
};

// Battle and skills: the skill records, the battle actors' scripts, the
// fight scene's overlay.
class BattleSeam {
public:
    virtual ~BattleSeam() = default;
    virtual CSkill* createSkill() { return nullptr; }
    virtual void deleteSkill(CSkill*) {}
    virtual void loadBattlerScripts() {}
    virtual void clearBattlerScriptCache() {}
    virtual void drawBattleOverlay() {}
};

// Script bindings and the effect manager, with the developer's effect viewer.
class BindingsSeam {
public:
    virtual ~BindingsSeam() = default;
    // The hook that installs a group of native functions; null installs none.
    virtual psl::BindHook scriptNatives() { return nullptr; }
    // Created and initialised (the effect script loaded).
    virtual CEffect* createEffect() { return nullptr; }
    virtual void deleteEffect(CEffect*) {}
    virtual void update() {}
    virtual void draw() {}
    virtual void clearDrawPasses() {}
    // The effect viewer of developer mode: F5 reloads the effects and the list.
    virtual void updateViewer(bool reloadPushed) { (void)reloadPushed; }
    virtual void drawViewer() {}
};

// Story and campaign: movie, ending, intermission, party, scenario, talk.
class StorySeam {
public:
    virtual ~StorySeam() = default;
    virtual CMovie* createMovie() { return nullptr; }
    virtual CEnding* createEnding() { return nullptr; }
    virtual CIntermission* createIntermission() { return nullptr; }
    // Created with empty lists, then reset.
    virtual CPlayer* createPlayer() { return nullptr; }
    virtual CScenario* createScenario() { return nullptr; }
    virtual CTalk* createTalk() { return nullptr; }
    virtual void deleteMovie(CMovie*) {}
    virtual void deleteEnding(CEnding*) {}
    virtual void deleteIntermission(CIntermission*) {}
    virtual void deletePlayer(CPlayer*) {}
    virtual void deleteScenario(CScenario*) {}
    virtual void deleteTalk(CTalk*) {}
    // The war map returns to the intermission: its selection is cleared.
    virtual void resetIntermission() {}

    virtual bool moviePlaying() { return false; }
    virtual void updateMovie() {}
    virtual void drawMovie() {}
    virtual void updateEnding() {}
    virtual void drawEnding() {}
    virtual void updateIntermission() {}
    virtual void drawIntermission() {}
    virtual void updateScenario() {}
    virtual void drawScenario() {}
    // No chapter advance or chapter card pending.
    virtual void clearScenarioTimers() {}
    // The current scenario's number.
    virtual int scenarioNumber() { return 0; }
    virtual bool talkActive() { return false; }
    virtual void updateTalk() {}
    virtual void drawTalk() {}
    // Ends the talk layer and drops its portraits.
    virtual void clearTalk() {}

    // What the title reads and starts of the campaign.
    virtual void setScenario(int part, int scenario) {
        (void)part;
        (void)scenario;
    }
    virtual void resetPlayer() {}
    virtual bool medalHeld(int medal) {
        (void)medal;
        return false;
    }
    virtual int difficulty() { return 0; }
    virtual void setDifficulty(int value) { (void)value; }
    // The item (no enchantments, no red name) into the party's bags, no toast.
    virtual void obtainItem(int item) { (void)item; }
    virtual void addMember(CChara* unit) { (void)unit; }
};

// Saves and extras: the gallery, the save screen, the system save and the
// music-volume file.
class SavesSeam {
public:
    virtual ~SavesSeam() = default;
    virtual CGallery* createGallery() { return nullptr; }
    virtual CSave* createSave() { return nullptr; }
    virtual void deleteGallery(CGallery*) {}
    virtual void deleteSave(CSave*) {}
    virtual void updateGallery() {}
    virtual void drawGallery() {}
    virtual void closeSave() {}
    virtual void loadVolumes() {}
    virtual void loadSystemData() {}

    // The save screen opened by the title, and what the title starts there.
    virtual bool saveActive() { return false; }
    virtual void updateSave() {}
    virtual void drawSave() {}
    // Opens the save screen at (40, 40) for loading only (closing allowed).
    virtual void openSaveForLoading() {}
    // Loads the suspend save (folder "default", slot -1); it sets the mode.
    virtual void loadSuspendSave() {}
    virtual void openMedals() {}
};

// The title screen, the options screen and the title banners. They live in
// this folder: the part installed by default runs the real ones (shellTitle).
class TitleSeam {
public:
    virtual ~TitleSeam() = default;
    virtual CTitle* createTitle() { return nullptr; }
    virtual CConfig* createConfig() { return nullptr; }
    virtual void deleteTitle(CTitle*) {}
    virtual void deleteConfig(CConfig*) {}
    virtual void updateTitle() {}
    virtual void drawTitle() {}
    virtual void resetTitle() {}
    // The options screen (gameEnv->config) opened at (112, 66); see
    // shell/config.h for how an owner drives it.
    virtual void openConfig() {}
    virtual bool configActive() { return false; }
    virtual void updateConfig() {}
    virtual void drawConfig() {}
    virtual void closeConfig() {}
    // Banner names and pictures, and the user name.
    virtual void fetchBanners() {}
};

// The shared widgets the top-level scene drives: the modal dialog, the
// sub-window frame and the toasts. They live in this folder, so the part
// installed by default is the real one (shellWidgets); tests record instead.
class WidgetsSeam {
public:
    virtual ~WidgetsSeam() = default;
    virtual void loadDialog() {}
    virtual void loadSubWindow() {}
    virtual bool dialogOpen() { return false; }
    virtual void updateDialog() {}
    virtual void drawDialog() {}
    // Closes the dialog without running its callbacks.
    virtual void closeDialog() {}
    virtual CToast* createToast() { return nullptr; }
    virtual void deleteToast(CToast*) {}
    virtual void updateToast() {}
    virtual void drawToast() {}
};

// The modal dialog and the toasts of shell/dialog.h and shell/toast.h.
WidgetsSeam& shellWidgets();
// The title screen of shell/title.h.
TitleSeam& shellTitle();

struct GameSeams {
    UnitsSeam* units;
    TacticalSeam* tactical;
    BattleSeam* battle;
    BindingsSeam* bindings;
    StorySeam* story;
    SavesSeam* saves;
    TitleSeam* title;
    WidgetsSeam* widgets;
};

// The installed parts; stand-ins for every one not installed (the shell's
// own widgets for the widgets).
GameSeams& seams();
// Installs the given parts; a null member puts that part's stand-in back.
void installSeams(const GameSeams& parts);

}  // namespace Zorel
