#pragma once
// The parts of the game as the top-level scene, start-up and the title use
// them: one narrow interface per part. Where the war map asks the same part
// something too, the part's interface here extends the war map's own
// (tactical/war_services.h), so each question has one answer: whether a talk
// runs (WarTalk::isActive), whether the save screen is open
// (WarSaves::isOpen), the difficulty (WarParty::difficulty).
//
// Each part keeps its scene object in its slot of the environment while the
// program runs: create fills the slot (a part not built yet leaves it empty),
// destroy deletes the object and empties the slot.
//
// Each part is made in game/<part>_part.cpp; game/wiring.cpp owns them and
// puts them together.
#include <memory>

#include "script/host.h"
#include "shell/config.h"
#include "story/campaign_links.h"
#include "story/talk_services.h"
#include "tactical/war_services.h"

class CChara;
class CPlayer;
class CWar;
class SaveIntermission;

// Units (units/): the character table, the pictures every unit shares, new
// units.
class UnitsPart {
public:
    virtual ~UnitsPart() = default;
    virtual void buildCharaTable() = 0;
    virtual void loadSharedImages() = 0;
    // A new unit of the character at level 1, tile (0, 0), side 0.
    virtual CChara* createChara(int charaId) = 0;
};

// The war map (tactical/): the terrain table, the war scene (gameEnv->war).
class WarMapPart {
public:
    virtual ~WarMapPart() = default;
    virtual void loadTerrainTable() = 0;
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // The return to the title: drop the units that are not the party's own
    // (and a fight that held them), close the list menu, finish the camera's
    // movement.
    virtual void clearUnits() = 0;
    virtual void closeMenu() = 0;
    virtual void finishCamera() = 0;
    // A fight is running (the war map's battle phase).
    virtual bool inBattle() const = 0;
};

// Skills (battle/): the skill records (gameEnv->skill).
class SkillsPart {
public:
    virtual ~SkillsPart() = default;
    virtual void create() = 0;
    virtual void destroy() = 0;
};

// The fight scene: the battle actors' scripts, the overlay drawn over the
// war map while a fight runs, and the fight each war scene owns.
class FightPart {
public:
    virtual ~FightPart() = default;
    virtual void loadBattlerScripts() = 0;
    virtual void clearBattlerScriptCache() = 0;
    virtual void drawOverlay() = 0;
    virtual std::unique_ptr<WarFight> createFight() = 0;
};

// Script bindings and effects (bindings/): the native functions, the effect
// manager (gameEnv->effect) and the developer's effect viewer.
class EffectsPart {
public:
    virtual ~EffectsPart() = default;
    // The hook that installs the groups of native functions into each host.
    virtual Zorel::psl::BindHook scriptNatives() = 0;
    // Created and initialised (the effect script loaded).
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void clearDrawPasses() = 0;
    // The effect viewer: F5 reloads the effects and the list.
    virtual void updateViewer(bool reloadPushed) = 0;
    virtual void drawViewer() = 0;
};

// The party (story/): the player's campaign state (gameEnv->player).
class PartyPart : public WarParty {
public:
    // The campaign state itself: made empty with the part, so the
    // scenario and the intermission, made before the party's slot is filled,
    // are made with it.
    virtual CPlayer& player() = 0;
    // The state into its slot; destroy empties the slot and deletes the
    // state, leaving a new empty one.
    virtual void create() = 0;
    virtual void destroy() = 0;
    // A new game's party: no members, no items; difficulty and medals stay.
    virtual void reset() = 0;
    virtual void setDifficulty(int value) = 0;
    virtual bool medalHeld(int medal) const = 0;
    // The item (no enchantments, no red name) into the party's bags, no toast.
    virtual void obtainItem(int item) = 0;
    // The party takes the unit over.
    virtual void addMember(CChara* unit) = 0;
};

// Talk: the talk layer over every mode (gameEnv->talk).
class TalkPart : public WarTalk {
public:
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // Ends the talk layer and drops its portraits.
    virtual void clear() = 0;
};

// Campaign: the scenario runner over every mode (gameEnv->scenario) and the
// intermission (gameEnv->intermission).
class CampaignPart : public WarCampaign {
public:
    virtual void createIntermission() = 0;
    virtual void destroyIntermission() = 0;
    virtual void createScenario() = 0;
    virtual void destroyScenario() = 0;
    virtual void updateIntermission() = 0;
    virtual void drawIntermission() = 0;
    virtual void updateScenario() = 0;
    virtual void drawScenario() = 0;
    // No chapter advance or chapter card pending.
    virtual void clearScenarioTimers() = 0;
    // Where a new game starts.
    virtual void setScenario(int part, int scenario) = 0;
};

// Saves: the save screen (gameEnv->save), the system save, the music-volume
// file and the suspend save.
class SavesPart : public WarSaves {
public:
    virtual void create() = 0;
    virtual void destroy() = 0;
    // Closed at once (the return to the title).
    virtual void close() = 0;
    virtual void loadVolumes() = 0;
    virtual void loadSystemData() = 0;
    // Opens the save screen at (40, 40) for loading only (closing allowed).
    virtual void openForLoading() = 0;
    // Loads the suspend save (folder "default", suspendSlot); it sets the mode.
    // False when the file could not be loaded: it has been reported and
    // moved aside, so the other saves stay within reach.
    virtual bool loadSuspendSave() = 0;
};

// Movies, played over every mode (gameEnv->movie).
class MoviePart {
public:
    virtual ~MoviePart() = default;
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual bool playing() const = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
};

// The ending (gameEnv->ending).
class EndingPart {
public:
    virtual ~EndingPart() = default;
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
};

// The gallery (gameEnv->gallery) and its medal page.
class GalleryPart {
public:
    virtual ~GalleryPart() = default;
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void openMedals() = 0;
};

// The title screen (game/title.h, gameEnv->title); reset comes from WarTitle.
class TitlePart : public WarTitle {
public:
    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // Banner names and pictures, and the user name.
    virtual void fetchBanners() = 0;
};

// The options screen (shell/config.h, gameEnv->config).
class OptionsPart : public OptionsScreen {
public:
    virtual void create() = 0;
    virtual void destroy() = 0;
};

// The shared widgets (shell/): the modal dialog, the sub-window frame and the
// toasts (gameEnv->toast).
class WidgetsPart {
public:
    virtual ~WidgetsPart() = default;
    virtual void loadDialog() = 0;
    virtual void loadSubWindow() = 0;
    virtual bool dialogOpen() const = 0;
    virtual void updateDialog() = 0;
    virtual void drawDialog() = 0;
    // Closes the dialog without running its callbacks.
    virtual void closeDialog() = 0;
    virtual void createToast() = 0;
    virtual void destroyToast() = 0;
    virtual void updateToast() = 0;
    virtual void drawToast() = 0;
};

// Every part, as game/wiring.cpp builds them; none is null. Where a part
// also serves a library's own interface, that face is a member of its own
// (the fight part is the talk's fight and the fight of the talk's war-map
// commands; the campaign part is the talk's campaign and keeps the
// intermission's part of a game save).
struct GameParts {
    UnitsPart* units = nullptr;
    WarMapPart* war = nullptr;
    SkillsPart* skills = nullptr;
    FightPart* fight = nullptr;
    EffectsPart* effects = nullptr;
    PartyPart* party = nullptr;
    TalkPart* talk = nullptr;
    CampaignPart* campaign = nullptr;
    SavesPart* saves = nullptr;
    MoviePart* movie = nullptr;
    EndingPart* ending = nullptr;
    GalleryPart* gallery = nullptr;
    TitlePart* title = nullptr;
    OptionsPart* options = nullptr;
    WidgetsPart* widgets = nullptr;
    WarMusic* music = nullptr;
    TalkFight* talkFight = nullptr;
    CampaignFight* campaignFight = nullptr;
    TalkCampaign* talkCampaign = nullptr;
    SaveIntermission* intermissionSaves = nullptr;
};
