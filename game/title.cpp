/*
 * Runs the title screen: an intro, a waiting picture, a main menu and a difficulty choice, then
 * the change to a new game or the gallery. update() advances introFrames, stateFrames and
 * transitionFrames and passes input to one branch per frame; draw() derives positions and
 * opacities from the same counters. State changes go through setState(), which restarts the
 * state's clock. Menus are shown and closed through scheduleReset() and closeMenu(), which share
 * one request counter per menu.
 */
#include "game/title.h"

#include <algorithm>
#include <cmath>

#include "engine/game_vars.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "database/text_table.h"
#include "engine/color.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/image_cache.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/net.h"
#include "platform/time.h"
#include "platform/window.h"
#include "saves/save_files.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"

namespace {

// The logo fades in from frame 96 in 16 steps, so the intro ends at 96 + 16 = 112.
constexpr int introEnd = 112;
// This length and the next fit the steps in drawTransition(): 64 frames at 4 each and 32 at 8 each
// both cover 256. A change here needs a new factor there.
constexpr int newGameFrames = 64;
constexpr int galleryFrames = 32;
constexpr int titleBgm = 0;
constexpr int newGameItem = 8001;

const std::vector<DiaMenuEntry> mainEntries = {
    {293, 353, 125}, {163, 483, 125}, {422, 440, 83}, {335, 527, 83}, {248, 614, 83}};
const std::vector<DiaMenuEntry> rankEntries = {{304, 294, 125}, {436, 426, 125}};

// The setting stays in force for later drawing, so code that lowers it calls fullOpacity()
// afterwards.
void setOpacity(int opacity) { platform::SetBlendMode(17, opacity); }
void fullOpacity() { Zorel::setDrawBlend(17, 255); }

// Fast at first and slow at the end: 0 gives 0, 0.5 gives 0.875 and 1 gives 1. Callers keep t
// within 0 to 1.
float outCubic(float t) { return (t - 1) * (t - 1) * (t - 1) + 1; }

bool bannerShown() { return !gameEnv->bannerNames[0].empty(); }

// Only web addresses are handed to the system's browser.
bool isWebLink(const Zorel::String& link) { return link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0; }

}  // namespace

CTitle::CTitle(const GameParts& parts)
    : background(systemPath + "titleback.png"),
      logos{Zorel::Sprite(systemPath + "titlelogo.png"), Zorel::Sprite(system3Path + "titlelogo2.png"),
            Zorel::Sprite(system3Path + "titlelogo3.png"), Zorel::Sprite(system3Path + "titlelogo4.png")},
      heroines{Zorel::Sprite(systemPath + "titlesayuri.png"), Zorel::Sprite(chara2Path + "titlesayuri2.png")},
      parts(parts) {
    // Decided once, here: a name set later leaves bannerArea null, which is why later uses test
    // both.
    if (bannerShown()) {
        banners = {Zorel::Sprite("data/" + gameEnv->bannerNames[0]), Zorel::Sprite("data/" + gameEnv->bannerNames[1])};
        bannerArea = std::make_unique<Zorel::PushRect>(1000, 600, 300, 100);
        // The area points into the member banners, so the pictures must stay in place as long as
        // it lives.
        bannerArea->image = &banners[0];
        bannerArea->hoverImage = &banners[1];
    }
    whiteImage = platform::LoadGraph((transitionPath + "white.png").c_str());
    cloudMask = platform::LoadBlendMaskGraph((transitionPath + "cloud.png").c_str());
    mainMenu = std::make_unique<CDiaMenu>(systemPath + "titledia.png", mainEntries);
    rankMenu = std::make_unique<CDiaMenu>(systemPath + "rankdia.png", rankEntries);
    square = getSprite(systemPath + "square.png");
    // Comes last because reset() goes through both menus, which must exist by then.
    reset();
}

CTitle::~CTitle() {
    rankMenu.reset();
    mainMenu.reset();
    bannerArea.reset();
    if (whiteImage != -1) platform::DeleteGraph(whiteImage);
    if (cloudMask != -1) platform::DeleteGraph(cloudMask);
}

// previousState tells the drawing which fade to play. hoverSince is measured in stateFrames, so
// the two go back to 0 together.
void CTitle::setState(int next) {
    previousState = state;
    state = next;
    stateFrames = 0;
    hoverSince = 0;
}

// Every way back to the title comes here. A tip of the map or the story that
// is still showing is left alone: it slides out over the title when its time
// ends.
void CTitle::reset() {
    state = previousState = introFrames = stateFrames = hoverSince = transitionFrames = 0;
    lastHover = -1;
    awaitingResume = loadScreenPending = false;
    gameEnv->vars[10] = 0;
    // Raised, not set to 0, so that a ticket still waiting in a callback cannot match again.
    ++mainMenuRequest;
    ++rankMenuRequest;
    mainMenu->visible = false;
    rankMenu->visible = false;
}

// A menu reset always runs later, through the frame loop's timed callbacks.
// A close or a return to the title in between withdraws it: a menu closed
// before it appeared must not appear afterwards over whatever came next.
void CTitle::scheduleReset(CDiaMenu* menu, int delay) {
    // If the counter stands at 4, this request takes ticket 5. A closeMenu() before the delay ends
    // makes it 6, and the callback, finding 6 and not 5, does nothing. A second request replaces
    // the first in the same way.
    int& request = pendingReset(menu);
    const int ticket = ++request;
    addTimedCallback(delay, [menu, &request, ticket] {
        if (request == ticket) menu->reset();
    });
}

int& CTitle::pendingReset(const CDiaMenu* menu) { return menu == mainMenu.get() ? mainMenuRequest : rankMenuRequest; }

void CTitle::closeMenu(CDiaMenu* menu, int item) {
    ++pendingReset(menu);
    menu->close(item);
}

// Input goes to the first that applies: intro, transition, save screen, options screen, then the
// current state. Both menus are updated before the branches that read their clickResult and
// hoverIndex. The counters go up whichever branch ran, so a setState() in this call leaves
// stateFrames at 1.
void CTitle::update() {
    if (introFrames == 0) Zorel::playBgm(titleBgm, 0, true);
    if (awaitingResume) handleResumeAnswer();
    if (loadScreenPending && !dialogState().open) openLoadScreenAfterFailedResume();
    mainMenu->update();
    rankMenu->update();
    if (introFrames < introEnd) {
        // The click is used up here: updateWaiting() does not run in this frame, so skipping the
        // intro does not open the menu as well.
        if (Zorel::checkMouse(0, 0)) introFrames = introEnd;
    } else if (transitionFrames > 0) {
        // A count of 64 set by updateDifficulty() brings endTransition() on the 64th update after
        // it.
        if (--transitionFrames == 0) endTransition();
    } else if (parts.saves->isOpen()) {
        parts.saves->update();
    } else if (parts.options->isOpen()) {
        parts.options->update();
    } else if (state == static_cast<int>(TitleState::Waiting)) {
        updateWaiting();
    } else if (state == static_cast<int>(TitleState::MainMenu)) {
        updateMainMenu();
    } else {
        updateDifficulty();
    }
    if (gameEnv->dev) {
        if (Zorel::isKeyPushed(titleResetKey)) reset();
        if (Zorel::isKeyDown(titleSpeedKey)) introFrames += 3;
    }
    ++introFrames;
    ++stateFrames;
}

// Result 0 resumes and 1 declines, leaving state and menu as they were. Any other value keeps
// awaitingResume set, and the next update looks again.
void CTitle::handleResumeAnswer() {
    if (dialogState().result == 0) {
        Zorel::playSe(numberOf(SoundEffect::Ok));
        Zorel::fadeOutBgm(0);
        awaitingResume = false;
        if (!parts.saves->loadSuspendSave()) {
            // The failure's dialog stands over the title as it was, its
            // music back; the load screen comes after the dialog.
            Zorel::playBgm(titleBgm, 0, true);
            loadScreenPending = true;
        }
    } else if (dialogState().result == 1) {
        awaitingResume = false;
    }
}

// The failure has been answered: the title goes on as a Continue without a
// suspend save.
void CTitle::openLoadScreenAfterFailedResume() {
    loadScreenPending = false;
    setState(static_cast<int>(TitleState::Waiting));
    parts.saves->openForLoading();
    closeMenu(mainMenu.get(), 1);
}

void CTitle::updateWaiting() {
    if (!Zorel::checkMouse(0, 0)) return;
    setState(static_cast<int>(TitleState::MainMenu));
    scheduleReset(mainMenu.get(), 16);
}

void CTitle::updateMainMenu() {
    // The difficulty menu may still be fading out after a right click; an
    // entry that opens a dialog stops the title's updates, which would leave
    // it frozen half-faded under the dialog.
    if (mainMenu->clickResult >= 0) rankMenu->finishClose();
    switch (mainMenu->clickResult) {
    case 0:
        Zorel::playSe(numberOf(SoundEffect::Ok));
        setState(static_cast<int>(TitleState::Difficulty));
        // The longer delay lets the logo finish its 16-frame fade and the panel's square, which
        // sets off at frame 16, come most of the way first.
        scheduleReset(rankMenu.get(), 48);
        closeMenu(mainMenu.get(), 0);
        break;
    case 1:
        Zorel::playSe(numberOf(SoundEffect::Ok));
        // With a suspend save the state does not change yet; handleResumeAnswer() acts on the
        // answer in a later update.
        if (Zorel::fileExists(suspendSavePath())) {
            openDialog("中断データが残っています。\n再開しますか？\n（中断データは削除されます。）", 2, 0);
            awaitingResume = true;
        } else {
            setState(static_cast<int>(TitleState::Waiting));
            parts.saves->openForLoading();
            closeMenu(mainMenu.get(), 1);
        }
        break;
    case 2:
        // Medal 0 opens the gallery. The mode itself changes in endTransition(), when the 32
        // frames are over.
        if (parts.party->medalHeld(0)) {
            closeMenu(mainMenu.get(), 2);
            transitionFrames = galleryFrames;
            transitionTarget = static_cast<int>(TitleTransition::Gallery);
            Zorel::playSe(numberOf(SoundEffect::Ok));
            Zorel::fadeOutBgm(0);
        } else {
            openDialog("ギャラリーは未開放です", 0, 0);
        }
        break;
    case 3:
        Zorel::playSe(numberOf(SoundEffect::Ok));
        setState(static_cast<int>(TitleState::Waiting));
        parts.options->open();
        closeMenu(mainMenu.get(), 3);
        break;
    case 4:
        gameEnv->quit = true;  // no sound; the menu stays
        break;
    case -2:
        setState(static_cast<int>(TitleState::Waiting));
        closeMenu(mainMenu.get(), -1);
        break;
    default:
        break;
    }
    if (bannerShown() && bannerArea && bannerArea->isClicked() && !gameEnv->bannerLink.empty()) {
        Zorel::playSe(numberOf(SoundEffect::Ok));
        if (isWebLink(gameEnv->bannerLink)) platform::OpenUrl(gameEnv->bannerLink.c_str());
    }
}

void CTitle::updateDifficulty() {
    // Notes the frame at which the entry under the mouse changed; drawDifficultyPanel() starts its
    // slide from there.
    if (rankMenu->hoverIndex != lastHover) hoverSince = stateFrames;
    lastHover = rankMenu->hoverIndex;
    if (Zorel::checkMouse(1, 0)) {
        Zorel::playSe(numberOf(SoundEffect::Cancel));
        setState(static_cast<int>(TitleState::MainMenu));
        closeMenu(rankMenu.get(), -1);
        scheduleReset(mainMenu.get(), 16);
        return;
    }
    const int chosen = rankMenu->clickResult;
    if (chosen < 0) return;
    // Stored before the transition starts, because the panel reads the choice back from the party
    // while it runs.
    parts.party->setDifficulty(chosen == 0 ? 0 : 1);
    closeMenu(rankMenu.get(), chosen);
    Zorel::playSe(numberOf(SoundEffect::Ok));
    transitionFrames = newGameFrames;
    transitionTarget = static_cast<int>(TitleTransition::NewGame);
    Zorel::fadeOutBgm(0);
}

void CTitle::endTransition() {
    if (transitionTarget == static_cast<int>(TitleTransition::Gallery)) {
        gameEnv->mode = GameMode::Gallery;
        parts.gallery->openMedals();
    } else {
        startNewGame();
    }
}

// The campaign starts in the story mode with characters 0 and 1 and item 8001;
// game variables 800 and 801 get a random byte each.
void CTitle::startNewGame() {
    // Must come before the random values are written below, or it would wipe them.
    gameEnv->vars.fill(0);
    gameEnv->mode = GameMode::Story;
    parts.campaign->setScenario(0, 0);
    parts.party->reset();
    CChara* first = parts.units->createChara(0);
    CChara* second = parts.units->createChara(1);
    parts.party->obtainItem(newGameItem);
    gameEnv->frameCount = 0;
    parts.party->addMember(first);
    parts.party->addMember(second);
    randomGen.seed(static_cast<uint32_t>(platform::GetMillisecondTimer()));
    gameEnv->vars[numberOf(GameVar::CampaignRandom)] = randomGen.next(0, 255);
    gameEnv->vars[numberOf(GameVar::LatentSeed)] = randomGen.next(0, 255);
    gameEnv->mode = GameMode::Story;
    parts.campaign->setScenario(0, 0);
}

// The order of calls is the layering: an open save or options screen covers the title, the
// transition covers both, and the menus lie on top.
void CTitle::draw() {
    int width = 0, height = 0;
    platform::GetClientAreaSize(&width, &height);
    platform::DrawRect(0, 0, width, height, platform::GetColor(0, 0, 0), 1);
    drawBackground();
    if (state != static_cast<int>(TitleState::Difficulty) && introFrames >= 32) drawHeroine(width, height);
    if (state == static_cast<int>(TitleState::MainMenu) && bannerShown() && bannerArea) {
        fullOpacity();
        bannerArea->draw(0);
    }
    drawLogo();
    // Needed because drawLogo() returns with its own opacity still set.
    fullOpacity();
    if (state == static_cast<int>(TitleState::Difficulty)) drawDifficultyPanel(width, height);
    if (parts.saves->isOpen()) parts.saves->draw();
    if (parts.options->isOpen()) parts.options->draw();
    drawTransition(width, height);
    mainMenu->draw();
    rankMenu->draw();
}

void CTitle::drawBackground() {
    // The picture loops every 3600 frames, moving from y -980 to about -7. Fades hide the jump
    // back: opacity climbs by 4 per frame over the first 64 and is down to 4 at frame 3599.
    const int t = introFrames % 3600;
    if (t < 64) {
        setOpacity(4 * t);
    } else if (t >= 3536) {
        setOpacity(4 * (3600 - t));
    } else {
        fullOpacity();
    }
    background.drawF(0.0f, static_cast<float>(t) / 3.7f - 980.0f, 1.0f, 0.0f, false);
    fullOpacity();
}

namespace {

// Adapts the heroine's opacity to a change of state. From state 0 to the main menu it falls by 16
// per frame: 240 at frame 1, 0 from frame 16. Back in waiting she stays hidden for 48 frames, then
// rises from 16 at frame 49 to 240 at frame 63. Otherwise the opacity passed in holds.
int heroineStateOpacity(int state, int previousState, int stateFrames, int opacity) {
    if (state == static_cast<int>(TitleState::MainMenu)) {
        return previousState == 0 && stateFrames < 16 ? 16 * (16 - stateFrames) : 0;
    }
    if (state == static_cast<int>(TitleState::Waiting) && previousState == 1 && stateFrames < 64) {
        return stateFrames < 48 ? 0 : 16 * (stateFrames - 48);
    }
    return opacity;
}

// An interface text by its key's number: the rows of text.csv are fixed by
// their numbers, whatever their "id" cells say.
Zorel::String interfaceText(const char* key) { return textById(textKeyIds[key]); }

}  // namespace

// Eight passes: the heroine (n = 0, on top) and seven fainter copies trailing
// it two frames apart while it slides in.
void CTitle::drawHeroine(int, int) {
    const int f = introFrames;
    const Zorel::Sprite& picture = parts.party->medalHeld(62) ? heroines[1] : heroines[0];
    for (int n = 7; n >= 0; --n) {
        // Each copy starts 2 frames after the one before. At f = 40 the heroine is at 8 and copy 4
        // at 0, while copies 5 to 7 have not started and are skipped.
        const int h = f - 2 * n - 32;
        if (h < 0) continue;
        float e = 1.0f;
        int base = 255;
        if (h < 64) {
            e = outCubic(static_cast<float>(h) / 64.0f);
            // Copy 1 gets 112 and copy 7 gets 16. A copy that has run its 64 frames is dropped, so
            // in the end only the heroine remains.
            base = n == 0 ? 255 : 16 * (8 - n);
        } else if (n != 0) {
            continue;
        }
        // The fade-in caps the base: at f = 64 the heroine has 4 * 32 = 128 and copy 1 has
        // min(112, 96) = 96.
        int opacity = std::min(base, 4 * (f - 8 * n - 32));
        opacity = heroineStateOpacity(state, previousState, stateFrames, opacity);
        setOpacity(opacity);
        // f / 20 is an angle in degrees, so one full swing takes 7200 frames.
        const double bob = 40.0 * std::cos(static_cast<double>(f) / 20.0 * M_PI / 180.0);
        picture.drawRotaF(900.0f - 520.0f * e, static_cast<float>(600.0 - 130.0 * e - bob),
                          static_cast<float>(1.0 - 0.5 * e), 0.0f, false);
    }
    fullOpacity();
}

void CTitle::drawLogo() {
    if (introFrames < 96) return;
    int opacity = introFrames < introEnd ? 16 * (introFrames - 96) : 255;
    // The difficulty choice overrides the intro's fade: the logo goes out over 16 frames, stays at
    // 0, and returns at 16 per frame once that state is left.
    if (state == static_cast<int>(TitleState::Difficulty)) opacity = stateFrames < 16 ? 16 * (16 - stateFrames) : 0;
    if (previousState == static_cast<int>(TitleState::Difficulty) && stateFrames < 16) opacity = 16 * stateFrames;
    setOpacity(opacity);
    // The first match wins: medal 62, then story flag 1, then story flag 0.
    const Zorel::Sprite& logo = parts.party->medalHeld(62) ? logos[3]
                                : gameEnv->storyFlags[1]   ? logos[2]
                                : gameEnv->storyFlags[0]   ? logos[1]
                                                           : logos[0];
    logo.drawRota(1000, 220, 1.0f, 0.0f, false);
}

void CTitle::drawDifficultyPanel(int width, int height) {
    const int s = stateFrames;
    if (s >= 16) {
        const float e = outCubic(static_cast<float>(std::min(s - 16, 48)) / 48.0f);
        setOpacity(static_cast<int>(e * 255));
        // With a width of 1280, x runs from -640 to 1280 during frames 16 to 64; after that min()
        // holds the square in place.
        square.drawRotaF(static_cast<float>(width + 640) * e - 640.0f, static_cast<float>(height), 1.0f,
                         e * 315.0f * static_cast<float>(M_PI) / 180.0f, false);
        fullOpacity();
    }
    if (s < 64) return;
    // The menu has been closed once the transition runs, so the choice comes from the party then,
    // not from the mouse.
    const int shown = transitionFrames > 0 ? parts.party->difficulty() : rankMenu->hoverIndex;
    if (shown < 0) {
        drawText(interfaceText("SelectRank"), "titleRankSelectBase", static_cast<float>(width - 48), 648, 2, 2, -1,
                 false, 0, false);
        return;
    }
    // Starts anew whenever the entry changes. After 8 frames the value is 0.875, which gives
    // opacity 223 and a shift of 14 pixels; at the end x is width - 48, the place of the prompt
    // above.
    const float e2 = outCubic(static_cast<float>(std::min(s - hoverSince, 16)) * 0.0625f);
    setOpacity(static_cast<int>(e2 * 255));
    const float x = static_cast<float>(width - 64) + 16.0f * e2;
    // Holds for both sources of shown, since updateDifficulty() stores 0 for entry 0 and 1 for the
    // other.
    const bool heroic = shown == 0;
    drawText(interfaceText("GameMode"), "titleRankSelectBase", x, 350, 2, 2, -1, false, 0, false);
    drawText(interfaceText(heroic ? "Heroic" : "Tactical"), "titleRankSelectHeader", x, 382, 2, 2, -1, false, 0, false);
    drawTextLines(heroic ? "味方が戦闘不能になるたび救済アイテム入手\\nステータス経験値が有効\\n任意のターンまで時間を"
                           "巻き戻すことが可能"
                         : "勝利条件・敗北条件にやりごたえがある",
                  "titleRankSelectRule", x, 442);
    drawTextLines(interfaceText(heroic ? "HeroicComment" : "TacticalComment"), "titleRankSelectBase", x, 534);
    fullOpacity();
}

void CTitle::drawTransition(int width, int height) {
    const int r = transitionFrames;
    if (r <= 0) return;
    if (transitionTarget == static_cast<int>(TitleTransition::NewGame)) {
        platform::DrawGraphWithBlendMask(0, 0, whiteImage, 0, cloudMask, 4 * r, 255);
    } else {
        // The white thickens as the count falls: 127 at r = 16 and 247 at r = 1, just before the
        // gallery opens.
        setOpacity(255 - 8 * r);
        platform::DrawRect(0, 0, width, height, platform::GetColor(255, 255, 255), 1);
        fullOpacity();
    }
}
