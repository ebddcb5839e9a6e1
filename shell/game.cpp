/*
 * The top-level scene: it loads the game's data, passes each frame to the part in charge, and
 * tears the scene objects down. The work is done by parts reached through seams(), while the
 * objects they create sit in slots of gameEnv. loadResources must run before finishLoading, which
 * ends by setting the title mode. From then on update and draw choose the scene by gameEnv->mode,
 * with an open dialog or a playing movie holding up the scene's updates.
 */
#include "shell/game.h"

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
#include "script/host.h"
#include "shell/seams.h"
#include "shell/settings.h"
#include "shell/sound_database.h"

namespace {

using Zorel::seams;

bool inMode(GameMode mode) { return gameEnv->mode == static_cast<int>(mode); }

// The effect viewer is a developer's screen: outside developer mode mode 7
// runs no scene.
bool inViewer() { return gameEnv->dev && inMode(GameMode::EffectViewer); }

int setting(const char* key) { return gameEnv->settings[key]; }

void runFontScript() {
    Zorel::psl host;
    host.load("data/psl/font.psl");
}

// Parents stand before their children, so "save" exists by the time its sub-folders are made.
constexpr const char* saveFolders[] = {"ss", "save", "save/default", "save/__stagesave", "save/__turnsave"};

void createFolders() {
    for (const char* folder : saveFolders) {
        if (!platform::fs::IsDirectory(folder)) platform::fs::MakeDirectory(folder);
    }
}

void resetGameState() {
    gameEnv->vars.fill(0);
    for (Zorel::String& text : gameEnv->strVars) text.clear();
    gameEnv->storyFlags.fill(false);
    gameEnv->maxScenario = 0;
}

// The slots are overwritten without deleting what they held, so this must run once per game; a
// second run would leak the first set. The destructor hands each object back to the part that made
// it.
void createSceneObjects() {
    Zorel::GameSeams& parts = seams();
    gameEnv->effect = parts.bindings->createEffect();
    gameEnv->title = parts.title->createTitle();
    gameEnv->gallery = parts.saves->createGallery();
    gameEnv->movie = parts.story->createMovie();
    gameEnv->ending = parts.story->createEnding();
    gameEnv->intermission = parts.story->createIntermission();
    gameEnv->skill = parts.battle->createSkill();
    gameEnv->player = parts.story->createPlayer();
    gameEnv->scenario = parts.story->createScenario();
    gameEnv->talk = parts.story->createTalk();
    gameEnv->war = parts.tactical->createWar();
    gameEnv->save = parts.saves->createSave();
    gameEnv->config = parts.title->createConfig();
    gameEnv->toast = parts.widgets->createToast();
}

// Deletes one scene object through its part and empties its slot.
template <class Scene, class Seam>
void deleteSlot(Scene*& slot, Seam* seam, void (Seam::*remove)(Scene*)) {
    // An empty slot is skipped, so the destructor also works when loading never got as far as
    // creating the objects.
    if (!slot) return;
    (seam->*remove)(slot);
    slot = nullptr;
}

// The launcher and patcher programs are never written out from data; their
// presence is only noted.
void noteLauncherFiles() {
    for (const char* file : {"data/launcher.dat", "data/patcher.dat"}) {
        if (Zorel::fileExists(file)) Zorel::String("%s is present; nothing is extracted from it", file).logInfo();
    }
}

}  // namespace

CGame::~CGame() {
    // The settings can still be read here because CFrameWork deletes the game before the
    // environment.
    saveConfig();
    Zorel::GameSeams& parts = seams();
    parts.battle->clearBattlerScriptCache();
    deleteSlot(gameEnv->effect, parts.bindings, &Zorel::BindingsSeam::deleteEffect);
    deleteSlot(gameEnv->title, parts.title, &Zorel::TitleSeam::deleteTitle);
    deleteSlot(gameEnv->gallery, parts.saves, &Zorel::SavesSeam::deleteGallery);
    deleteSlot(gameEnv->movie, parts.story, &Zorel::StorySeam::deleteMovie);
    deleteSlot(gameEnv->ending, parts.story, &Zorel::StorySeam::deleteEnding);
    deleteSlot(gameEnv->intermission, parts.story, &Zorel::StorySeam::deleteIntermission);
    deleteSlot(gameEnv->scenario, parts.story, &Zorel::StorySeam::deleteScenario);
    deleteSlot(gameEnv->talk, parts.story, &Zorel::StorySeam::deleteTalk);
    deleteSlot(gameEnv->war, parts.tactical, &Zorel::TacticalSeam::deleteWar);
    deleteSlot(gameEnv->player, parts.story, &Zorel::StorySeam::deletePlayer);
    deleteSlot(gameEnv->skill, parts.battle, &Zorel::BattleSeam::deleteSkill);
    deleteSlot(gameEnv->save, parts.saves, &Zorel::SavesSeam::deleteSave);
    deleteSlot(gameEnv->config, parts.title, &Zorel::TitleSeam::deleteConfig);
    deleteSlot(gameEnv->toast, parts.widgets, &Zorel::WidgetsSeam::deleteToast);
}

void CGame::update() {
    Zorel::updateSound();
    Zorel::GameSeams& parts = seams();
    // The dialog goes before a movie, and either one holds up the scene, the scenario, the
    // bindings and the toast for the frame. After an answer the scene therefore resumes in the
    // next frame at the earliest. Only the sound update above runs regardless.
    if (parts.widgets->dialogOpen()) {
        parts.widgets->updateDialog();
    } else if (parts.story->moviePlaying()) {
        parts.story->updateMovie();
    } else {
        updateScene();
        parts.story->updateScenario();
        parts.bindings->update();
        parts.widgets->updateToast();
    }
    // Tested outside the branches, so both keys also work while a dialog is open or a movie plays.
    if (Zorel::isKeyPushed(returnToTitleKey)) returnToTitle();
    if (gameEnv->dev && Zorel::isKeyPushed(reloadKey)) reloadData();
}

void CGame::updateScene() {
    Zorel::GameSeams& parts = seams();
    switch (static_cast<GameMode>(gameEnv->mode)) {
    case GameMode::Title:
        parts.title->updateTitle();
        break;
    case GameMode::Gallery:
        parts.saves->updateGallery();
        break;
    // Story mode has no scene object of its own to update here: the talk runs if active, and
    // update() advances the scenario right afterwards.
    case GameMode::Story:
        if (parts.story->talkActive()) parts.story->updateTalk();
        break;
    case GameMode::Intermission:
        if (parts.story->talkActive()) parts.story->updateTalk();
        parts.story->updateIntermission();
        break;
    case GameMode::War:
        if (parts.story->talkActive()) parts.story->updateTalk();
        parts.tactical->update();
        break;
    case GameMode::Ending:
        parts.story->updateEnding();
        break;
    default:
        if (inViewer()) parts.bindings->updateViewer(Zorel::isKeyPushed(reloadKey));
        break;
    }
}

// Nothing else is reset: the party, the game variables, a playing movie and
// the music keep running.
void CGame::returnToTitle() {
    Zorel::GameSeams& parts = seams();
    parts.tactical->clearUnits();
    parts.story->clearScenarioTimers();
    parts.story->clearTalk();
    parts.saves->closeSave();
    parts.title->closeConfig();
    parts.tactical->closeMenu();
    parts.tactical->finishCamera();
    parts.widgets->closeDialog();
    parts.title->resetTitle();
    // runFrame draws straight after the update, so the title already appears in the frame in which
    // the key was pressed.
    gameEnv->mode = static_cast<int>(GameMode::Title);
    parts.bindings->clearDrawPasses();
}

// The CSV tables and the fonts only: the catalogues built from the tables at
// load time keep their contents.
void CGame::reloadData() {
    gameDatabase.load("");
    // The tables are emptied before the script runs again. The cached text pictures go with them,
    // as they were made with the old fonts and styles and would otherwise stay on the screen.
    fontTable.clear();
    styleTable.clear();
    clearTextCache();
    runFontScript();
}

void CGame::draw() {
    Zorel::GameSeams& parts = seams();
    platform::ClearDrawTarget();
    // The order of the calls is the depth: what is drawn later covers what came before. The dialog
    // thus lies above the scene and the talk, the toast above the dialog, and a movie above them
    // all.
    drawScene();
    if (parts.story->talkActive()) parts.story->drawTalk();
    parts.story->drawScenario();
    parts.bindings->draw();
    if (inMode(GameMode::War) && parts.tactical->inBattle()) parts.battle->drawBattleOverlay();
    if (parts.widgets->dialogOpen()) parts.widgets->drawDialog();
    parts.widgets->drawToast();
    if (parts.story->moviePlaying()) parts.story->drawMovie();
    if (setting("drawFPS") != 0) {
        int width = 0, height = 0;
        platform::GetClientAreaSize(&width, &height);
        drawText(Zorel::String("FPS:%d", gameEnv->fps), "defaultDisable", static_cast<float>(width - 68),
                 static_cast<float>(height - 20), 0, 2, -1, false, 0.0f, false);
    }
}

void CGame::drawScene() {
    Zorel::GameSeams& parts = seams();
    switch (static_cast<GameMode>(gameEnv->mode)) {
    case GameMode::Title:
        parts.title->drawTitle();
        break;
    case GameMode::Gallery:
        parts.saves->drawGallery();
        break;
    case GameMode::Intermission:
        parts.story->drawIntermission();
        break;
    case GameMode::War:
        parts.tactical->draw();
        break;
    case GameMode::Ending:
        parts.story->drawEnding();
        break;
    // Story mode also ends up here and draws nothing, since inViewer is false for it; its picture
    // comes from the talk and scenario calls in draw().
    default:
        if (inViewer()) parts.bindings->drawViewer();
        break;
    }
}

void CGame::fetchBanners() { seams().title->fetchBanners(); }

void CGame::loadResources() {
    Zorel::GameSeams& parts = seams();
    platform::SetWindowResizable(0, 0);
    createFolders();
    setDefaultSettings();
    // Developer mode switches all entries on. Otherwise they start off and the file turns on the
    // first one alone.
    gameEnv->dlc.fill(gameEnv->dev);
    if (Zorel::fileExists("data/dlc1.dat")) gameEnv->dlc[0] = true;
    resetGameState();
    // Must follow setDefaultSettings, which would otherwise overwrite the loaded values, and
    // precede the useOldFont test below, which reads one of them.
    loadConfig();
    parts.units->buildCharaTable();
    parts.tactical->loadTerrainTable();
    fetchBanners();
    if (setting("useOldFont") == 0) loadTextureAtlas(fontPath + "atlus.xml");
    loadStateCatalogue();
    createSceneObjects();
    parts.widgets->loadDialog();
    parts.widgets->loadSubWindow();
    loadItemCatalogue();
    parts.units->loadSharedImages();
    parts.battle->loadBattlerScripts();
    Zorel::installSoundDatabase();
    Zorel::loadSoundTables();
    parts.saves->loadVolumes();
    noteLauncherFiles();
}

void CGame::finishLoading() {
    // Uses the entries of the atlas read in loadResources; with useOldFont set, that atlas was not
    // loaded and adds nothing here.
    for (const auto& [group, entries] : atlasEntries) registerAtlasSprites(group, entries);
    runFontScript();
    seams().saves->loadSystemData();
    Zorel::setBgmLoopPoints();
    Zorel::applyVolumes(setting("bgmVol"), setting("seVol"), setting("voiceVol"));
    // The two window flags are touched only when their setting is 1; with another value the
    // platform's own state stays.
    if (setting("mouseFixed") == 1) platform::SetCursorLeaveWindowFlag(0);
    if (setting("doNonActive") == 1) platform::SetRunInBackground(1);
    // The switch comes last: while the mode is Loading, runFrame gives its frames to the loading
    // object, and afterwards to the game.
    gameEnv->mode = static_cast<int>(GameMode::Title);
}
