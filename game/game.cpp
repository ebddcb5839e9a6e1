/*
 * Runs the game from loading to shutdown by calling the parts in a fixed order. The constructor
 * fills a table indexed by game mode, and each frame update() and draw() look up the entry of
 * gameEnv->mode, so a change of that field switches the scene. loadResources() must run before
 * finishLoading(), which uses the settings and the parts prepared there and then enters the title.
 * Dialogs, movies, the talk, effects and the toast lie outside the table and are handled around
 * the current scene.
 */
#include "game/game.h"

#include "database/database.h"
#include "database/items.h"
#include "database/states.h"
#include "engine/atlas.h"
#include "engine/color.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/font.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/window.h"
#include "saves/save_files.h"
#include "script/host.h"
#include "shell/settings.h"
#include "shell/sound_database.h"

namespace {

bool inMode(GameMode mode) { return gameEnv->mode == mode; }

int setting(const char* key) { return gameEnv->settings[key]; }

// The host lives only for this call, so the script is loaded anew each time: once at the end of
// loading and again at each data reload.
void runFontScript() {
    Zorel::psl host;
    host.load("data/psl/font.psl");
}

// Parents stand before their children: "save" has to exist before "save/default" can be made
// inside it.
constexpr const char* saveFolders[] = {"ss", "save", "save/default", "save/__stagesave", "save/__turnsave"};

void createFolders() {
    for (const char* folder : saveFolders) {
        if (!platform::fs::IsDirectory(folder)) platform::fs::MakeDirectory(folder);
    }
    removeStaleSaveTemporaries();
}

// Runs before loadConfig() and loadSystemData(), so whatever those two read in is not wiped by it.
void resetGameState() {
    gameEnv->vars.fill(0);
    for (Zorel::String& text : gameEnv->strVars) text.clear();
    gameEnv->storyFlags.fill(false);
    gameEnv->maxScenario = 0;
}

// The launcher and patcher programs are never written out from data; their
// presence is only noted.
void noteLauncherFiles() {
    for (const char* file : {"data/launcher.dat", "data/patcher.dat"}) {
        if (Zorel::fileExists(file)) Zorel::String("%s is present; nothing is extracted from it", file).logInfo();
    }
}

}  // namespace

// Each entry holds the talkOver flag, the update and the draw. With talkOver set, updateScene()
// also runs an active talk ahead of the scene. The lambdas capture this, so the object must stay
// where it was built for as long as they are used.
CGame::CGame(const GameParts& parts) : p(parts) {
    auto at = [this](GameMode mode) -> ModeScene& { return scenes[static_cast<size_t>(mode)]; };
    at(GameMode::Title) = {false, [this] { p.title->update(); }, [this] { p.title->draw(); }};
    at(GameMode::Gallery) = {false, [this] { p.gallery->update(); }, [this] { p.gallery->draw(); }};
    // The story mode is the talk layer alone.
    at(GameMode::Story) = {true, nullptr, nullptr};
    at(GameMode::Intermission) = {true, [this] { p.campaign->updateIntermission(); },
                                  [this] { p.campaign->drawIntermission(); }};
    at(GameMode::War) = {true, [this] { p.war->update(); }, [this] { p.war->draw(); }};
    at(GameMode::Ending) = {false, [this] { p.ending->update(); }, [this] { p.ending->draw(); }};
    // The effect viewer is a developer's screen: outside developer mode it
    // runs nothing.
    at(GameMode::EffectViewer) = {false,
                                  [this] {
                                      if (gameEnv->dev) p.effects->updateViewer(Zorel::isKeyPushed(reloadKey));
                                  },
                                  [this] {
                                      if (gameEnv->dev) p.effects->drawViewer();
                                  }};
}

CGame::~CGame() {
    // A game closed while it was still loading has only the zeroed settings
    // of a fresh environment: writing them would wipe the saved ones.
    if (settingsLoaded) saveConfig();
    p.fight->clearBattlerScriptCache();
    p.effects->destroy();
    p.title->destroy();
    p.gallery->destroy();
    p.movie->destroy();
    p.ending->destroy();
    p.campaign->destroyIntermission();
    p.campaign->destroyScenario();
    p.talk->destroy();
    p.war->destroy();
    // The skills and the party are created before the scenario, the talk and the war scene but
    // destroyed after them; the other scenes go in the order of their creation.
    p.party->destroy();
    p.skills->destroy();
    p.saves->destroy();
    p.options->destroy();
    p.widgets->destroyToast();
}

// The mode is used as an array index, so a value outside the table gives null, and both callers
// then do nothing.
const CGame::ModeScene* CGame::currentScene() const {
    const int mode = static_cast<int>(gameEnv->mode);
    return mode >= 0 && mode < gameModeCount ? &scenes[static_cast<size_t>(mode)] : nullptr;
}

void CGame::update() {
    Zorel::updateSound();
    // Only one branch runs per frame: an open dialog holds up the movie, and either of them holds
    // up the scene, the scenario, the effects and the toast. Sound and the two keys below stand
    // outside the chain and work in every case.
    if (p.widgets->dialogOpen()) {
        p.widgets->updateDialog();
    } else if (p.movie->playing()) {
        p.movie->update();
    } else {
        updateScene();
        p.campaign->updateScenario();
        p.effects->update();
        p.widgets->updateToast();
    }
    if (Zorel::isKeyPushed(returnToTitleKey)) returnToTitle();
    if (gameEnv->dev && Zorel::isKeyPushed(reloadKey)) reloadData();
}

void CGame::updateScene() {
    // The entry is looked up before the talk runs. If the talk changes the mode, the old scene
    // still gets its update in this frame, while draw() looks the mode up again and shows the new
    // one.
    const ModeScene* scene = currentScene();
    if (!scene) return;
    if (scene->talkOver && p.talk->isActive()) p.talk->update();
    if (scene->update) scene->update();
}

// Nothing else is reset: the party, the game variables, a playing movie and
// the music keep running.
void CGame::returnToTitle() {
    p.war->clearUnits();
    p.campaign->clearScenarioTimers();
    p.talk->clear();
    p.saves->close();
    p.options->close();
    p.war->closeMenu();
    p.war->finishCamera();
    p.widgets->closeDialog();
    p.title->reset();
    gameEnv->mode = GameMode::Title;
    // Switches off the effect manager's layeredDraw, which would otherwise stay set on the title.
    p.effects->clearDrawPasses();
}

// The CSV tables and the fonts only: the catalogues built from the tables at
// load time keep their contents.
void CGame::reloadData() {
    gameDatabase().load("");
    // Fonts, styles and cached text are emptied before the font script runs; in the other order,
    // anything the script had registered there would be lost again.
    fontRegistry().fonts.clear();
    textStyles().table.clear();
    clearTextCache();
    runFontScript();
}

// Later calls paint over earlier ones, so the order sets the layers: scene, talk, scenario,
// effects, fight overlay, dialog, toast, movie, and the frame rate on top. The talk is drawn in
// any mode while it is active, though it is updated only where talkOver is set.
void CGame::draw() {
    platform::ClearDrawTarget();
    drawScene();
    if (p.talk->isActive()) p.talk->draw();
    p.campaign->drawScenario();
    p.effects->draw();
    if (inMode(GameMode::War) && p.war->inBattle()) p.fight->drawOverlay();
    if (p.widgets->dialogOpen()) p.widgets->drawDialog();
    p.widgets->drawToast();
    if (p.movie->playing()) p.movie->draw();
    if (setting("drawFPS") != 0) {
        int width = 0, height = 0;
        platform::GetClientAreaSize(&width, &height);
        // Placed from the bottom right corner: a client area of 1280 by 720 puts the text at x =
        // 1212, y = 700.
        drawText(Zorel::String("FPS:%d", gameEnv->fps), "defaultDisable", static_cast<float>(width - 68),
                 static_cast<float>(height - 20), 0, 2, -1, false, 0.0f, false);
    }
}

void CGame::drawScene() {
    const ModeScene* scene = currentScene();
    if (scene && scene->draw) scene->draw();
}

void CGame::loadResources() {
    platform::SetWindowResizable(0, 0);
    createFolders();
    // Defaults go in before loadConfig(), since the other way round they would overwrite the saved
    // values.
    setDefaultSettings();
    // Developer mode turns on every entry; otherwise all start off and only entry 0 can be turned
    // on, by the presence of data/dlc1.dat.
    gameEnv->dlc.fill(gameEnv->dev);
    if (Zorel::fileExists("data/dlc1.dat")) gameEnv->dlc[0] = true;
    resetGameState();
    loadConfig();
    // Set as soon as the settings are read, so a game closed during the rest of the loading still
    // saves them.
    settingsLoaded = true;
    p.units->buildCharaTable();
    p.war->loadTerrainTable();
    p.title->fetchBanners();
    // Reads a setting, so it has to come after loadConfig().
    if (setting("useOldFont") == 0) loadTextureAtlas(fontPath + "atlus.xml");
    loadStateCatalogue();
    // The fourteen scene objects, in this order.
    p.effects->create();
    p.title->create();
    p.gallery->create();
    p.movie->create();
    p.ending->create();
    p.campaign->createIntermission();
    p.skills->create();
    p.party->create();
    p.campaign->createScenario();
    p.talk->create();
    p.war->create();
    p.saves->create();
    p.options->create();
    p.widgets->createToast();
    p.widgets->loadDialog();
    p.widgets->loadSubWindow();
    loadItemCatalogue();
    p.units->loadSharedImages();
    p.fight->loadBattlerScripts();
    Zorel::installSoundDatabase();
    Zorel::loadSoundTables();
    p.saves->loadVolumes();
    noteLauncherFiles();
}

void CGame::finishLoading() {
    for (const auto& [group, entries] : atlasStore().entries) registerAtlasSprites(group, entries);
    runFontScript();
    p.saves->loadSystemData();
    Zorel::setBgmLoopPoints();
    Zorel::applyVolumes(setting("bgmVol"), setting("seVol"), setting("voiceVol"));
    if (setting("mouseFixed") == 1) platform::SetCursorLeaveWindowFlag(0);
    if (setting("doNonActive") == 1) platform::SetRunInBackground(1);
    // The mode changes last, once the sprites, the font script, the system data and the volumes
    // have been dealt with.
    gameEnv->mode = GameMode::Title;
}
