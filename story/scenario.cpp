/*
 * Runs the change from one scenario to the next on frame countdowns. set() records the new
 * scenario, loads its background and usually its script, and starts the title card; when the card
 * ends a fade begins, and the end of the fade resets the talk or lets its window show again. The
 * advance countdown awards the clear medal and at zero moves to the next scenario and saves.
 * Drawing reads the same countdowns, so their values serve as the card's timeline, while the
 * scenario's other data come from its database row.
 */
#include "story/scenario.h"

#include <algorithm>

#include "database/database.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/random.h"
#include "engine/text.h"
#include "story/player.h"

namespace {

// The card's overlay offsets and the tip choice draw from this file's own
// generator.
Zorel::RandomGen scenarioRandom;

constexpr int screenW = 1280;
constexpr int screenH = 720;
constexpr int chapterLabelCount = 30;

// The titles of the later editions the window takes after scenarios 21 and 26.
const char* const laterTitles[2] = {"Zorel 第二部", "Zorel 第三部"};

// A scenario number without a row reads the table's first data row.
Zorel::String scenarioCell(int scenario, const char* column) { return gameDatabase().scenario.get(scenario, column); }

void opacity(int a) { Zorel::setDrawBlend(17, std::clamp(a, 0, 255)); }
void resetBlend() { Zorel::setDrawBlend(17, 255); }
void fillScreen(const Zorel::Color& colour) { Zorel::drawBox(0, 0, screenW, screenH, colour, true, false); }

// A cubic ease: 0 at p = 0, 0.875 at p = 32 and 1 at p = 64. A larger p would overshoot, so the
// callers cap it at 64.
float easeOut(int p) {
    const float t = static_cast<float>(p) / 64.0f - 1.0f;
    return t * t * t + 1.0f;
}

bool unskippable(int scenario) {
    return scenario == lastScenarioOfPart1 || scenario == lastScenarioOfPart2 || scenario == finalEpisodeScenario;
}
// These cards are laid over the talk: set() loads no script for them, drawCard() leaves out the
// black, and the end of the fade lets the talk window show again.
bool overTalk(int scenario) { return scenario == lastScenarioOfPart2 || scenario == finalEpisodeScenario; }

}  // namespace

CScenario::CScenario(CPlayer& party, const CampaignLinks& parts) : player(party), links(parts) {
    Zorel::loadDivSprites("data/system3/scenarioname.png", chapterLabelCount, 1, chapterLabelCount, 224, 64,
                          chapterLabels.data());
    Zorel::loadDivSprites("data/system3/scenario1.png", 24, 1, 24, 768, 80, titleImages.data());
    // The second sheet continues at entry 24, so a scenario number indexes straight across both
    // sheets: 30 is the seventh picture of scenario2.png.
    Zorel::loadDivSprites("data/system3/scenario2.png", 24, 1, 24, 768, 80, titleImages.data() + 24);
    noiseImage = Zorel::Sprite("data/system2/back_title.png");
    tips = {
        "F12キーでタイトルに戻ることができます。",
        "Pキーでssフォルダにスクリーンショットが撮影されます。",
        "範囲攻撃には反撃出来ませんが、反撃を範囲攻撃で行う事はできません。",
        "ターン数が∞の状態異常・状態変化はいかなる方法でも解除する事はできません。",
        "アイテムやスキルによって戦闘中に発生する効果の説明文で、「敵」とは自分から見て敵を、「相手」とは敵味方関わらず"
        "戦闘"
        "している相手を指します。",
        "戦闘マップ中にキーボードの0～9キーを押すとマス目のグリッドを表示できます。",
        "距離に関わらず反撃できる効果は反撃でのみ意味があるので、先制と併用しても無意味です。",
    };
}

void CScenario::set(int newPart, int newScenario) {
    int& highest = links.shell.maxScenario();
    if (newScenario >= highest) highest = newScenario;
    part = newPart;
    scenario = newScenario;
    cardTimer = cardFrames;
    cardFade = 0;
    tipTimer = 0;
    Zorel::String("scenario: set part %d, scenario %d", part, scenario).logInfo();
    if (!overTalk(scenario)) links.talk.loadScript(cell("id") + "before");
    stageBackground = Zorel::Sprite(Zorel::String("data/back/1280/") + cell("stback"));
}

void CScenario::update() {
    updateCard();
    updateFade();
    // Comes after the card's own step, so a card that set() starts in here keeps its full
    // cardTimer until the next update.
    updateAdvance();
    if (tipTimer > 0) --tipTimer;
}

void CScenario::updateCard() {
    if (cardTimer <= 0) return;
    // Tested before the decrement, so the sound plays at most once per card, and not at all when a
    // press ends the card earlier.
    if (cardTimer == 240) links.shell.playSe(numberOf(SoundEffect::Scenario));
    --cardTimer;
    const bool pressed = Zorel::checkMouse(0, 0);
    // A press in the card's first frame is the click that started the game.
    if (pressed && cardTimer != cardFrames - 1 && !unskippable(scenario)) {
        // With the timer at zero the drawing jumps to the finished card, and the fade then runs
        // over that.
        cardTimer = 0;
        cardFade = cardFadeFrames;
    } else if (cardTimer == 0) {
        cardFade = cardFadeFrames;
    }
}

void CScenario::updateFade() {
    if (cardFade <= 0) return;
    if (--cardFade > 0) return;
    if (overTalk(scenario))
        links.talk.setWindowForcedHidden(false);
    else
        links.talk.reset();
}

void CScenario::updateAdvance() {
    if (advanceCountdown <= 0) return;
    --advanceCountdown;
    // True on the first step of a countdown that starts at advanceFrames, so the medal is awarded
    // once, while scenario still names the one just cleared.
    if (advanceCountdown == advanceFrames - 1) {
        const Zorel::String medal = cell("clearmedal");
        if (!medal.empty()) player.awardMedal(getMedalId(medal));
    }
    if (advanceCountdown == 0) moveOn();
}

// Scenario 21 ends the first part and 26 the second: the window takes the
// next edition's title, and after 26 the ending remembers it (story flag 1).
void CScenario::moveOn() {
    if (scenario == lastScenarioOfPart1) {
        links.shell.setWindowTitle(laterTitles[0]);
        set(1, lastScenarioOfPart1 + 1);
    } else if (scenario == lastScenarioOfPart2) {
        links.shell.setStoryFlag(1);
        links.shell.setWindowTitle(laterTitles[1]);
        set(2, lastScenarioOfPart2 + 1);
    } else {
        set(part, scenario + 1);
    }
    Zorel::String("scenario: stage save in slot %d", scenario).logInfo();
    // set() has already run, so the slot is the new scenario's number: finishing scenario 5 saves
    // to slot 6.
    links.saves.saveGame("__stagesave", scenario);
}

void CScenario::startAfterTalk() { links.talk.start(cell("id") + "after", ""); }

void CScenario::pickTip() {
    tipTimer = tipFrames;
    tipIndex = static_cast<int>(scenarioRandom.step() % tips.size());
}

void CScenario::draw() {
    if (cardTimer > 0 || cardFade > 0) {
        if (scenario == lastScenarioOfPart1)
            drawCard21();
        else
            drawCard();
    }
    if (tipTimer > 0) drawTip();
}

namespace {

const Zorel::Sprite* labelPicture(const std::array<Zorel::Sprite, 32>& labels, int n) {
    // The array has 32 places but the strip fills 30, so the bound is the number of pictures; null
    // tells the caller to draw nothing.
    return n >= 0 && n < chapterLabelCount ? &labels[static_cast<size_t>(n)] : nullptr;
}
const Zorel::Sprite* titlePicture(const std::array<Zorel::Sprite, 72>& titles, int n) {
    return n >= 0 && n < 72 ? &titles[static_cast<size_t>(n)] : nullptr;
}

}  // namespace

void CScenario::drawCard21() const {
    const int t = cardTimer;
    resetBlend();
    fillScreen(Zorel::Black);
    // White comes up over 64 frames: opacity 0 at t = 352, 128 at t = 320, and at t = 288 the 256
    // is clamped to 255.
    if (t >= 288) opacity((352 - t) * 4);
    fillScreen(Zorel::White);
    if (t < 256) {
        if (t >= 224) opacity((256 - t) * 8);
        if (const auto* label = labelPicture(chapterLabels, cell("snid").toInt()))
            label->drawRota(screenW / 2 - 38, screenH / 2 - 48, 1.0f, 0.0f, false);
    }
    resetBlend();
    if (t < 192) {
        if (t >= 160) opacity((192 - t) * 8);
        if (const auto* title = titlePicture(titleImages, scenario))
            title->drawRota(screenW / 2 - 242, screenH / 2 + 48, 1.0f, 0.0f, false);
    }
    if (cardFade > 0) {
        // cardFade counts down, so the black thickens: at 64 the result of -1 is clamped to 0, at
        // 32 it is 127 and at 1 it is 251.
        opacity(255 - 4 * cardFade);
        fillScreen(Zorel::Black);
    }
    resetBlend();
}

void CScenario::drawCard() const {
    const int t = cardTimer;
    const bool overlay = overTalk(scenario);
    if (!overlay) fillScreen(Zorel::Black);
    if (t >= 288) opacity((352 - t) * 4);
    stageBackground.draw(0, 0, 1.0f, 0.0f, false);
    resetBlend();
    if (t < 256) {
        if (t >= 224) opacity((256 - t) * 8);
        // The generator lives at file level, so this const method can advance it. Each draw picks
        // new offsets, which makes the picture jump, and the copies set one screen apart follow
        // the shift in from the right and from below.
        const int x0 = -scenarioRandom.next(0, screenW);
        const int y0 = -scenarioRandom.next(0, screenH);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) noiseImage.draw(x0 + screenW * i, y0 + screenH * j, 1.0f, 0.0f, false);
        resetBlend();
    }
    if (t < 192) {
        if (t >= 160) opacity((192 - t) * 8);
        // The label glides right while it fades in. At t = 160 the capped value is 32, e is 0.875
        // and the offset is 28 pixels; from t = 128 on it rests at 32.
        const float e = easeOut(std::min(192 - t, 64));
        if (const auto* label = labelPicture(chapterLabels, cell("snid").toInt()))
            label->drawRotaF(screenW / 2 + 470 + 32 * e, screenH / 2 + 196, 1.0f, 0.0f, false);
        resetBlend();
    }
    if (t < 160) {
        if (t >= 128) opacity((160 - t) * 8);
        const float e = easeOut(std::min(160 - t, 64));
        if (const auto* title = titlePicture(titleImages, scenario))
            title->drawRotaF(screenW / 2 + 216 + 16 * e, screenH / 2 + 279, 1.0f, 0.0f, false);
    }
    if (cardFade > 0 && !overlay) {
        opacity(255 - 4 * cardFade);
        fillScreen(Zorel::Black);
    }
    resetBlend();
}

// The bar slides up over 24 frames, stays 24 pixels high and slides down
// over the last 24. A tip wider than the screen is squeezed to fit it rather
// than cut at its right edge.
void CScenario::drawTip() const {
    const int r = tipTimer;
    // At r = 288 the bar is 12 pixels high and rising; at r = 10 it is 10 pixels high and sinking.
    const int b = r >= 276 ? 300 - r : std::min(r, 24);
    resetBlend();
    Zorel::drawBox(0, screenH - b, screenW, screenH, Zorel::Black, true, false);
    drawTextBox(Zorel::String("Tips: ") + tips[static_cast<size_t>(tipIndex)], "default", 4, screenH - b + 4,
                screenW - 8, 0, 0);
}

// Reads the current scenario's row at each call, so the getters built on it change their answers
// as soon as set() has stored a new number.
Zorel::String CScenario::cell(const char* column) const { return scenarioCell(scenario, column); }
int CScenario::getMapId() const { return mapIdOf(scenario); }
int CScenario::mapIdOf(int scenario) { return mapIds[scenarioCell(scenario, "map")]; }
bool CScenario::isSortieSelectable() const { return cell("irekae").toInt() == 1; }
bool CScenario::isNoIntermission() const { return cell("noim").toInt() == 1; }
int CScenario::getMax() const { return cell("max").toInt(); }
Zorel::String CScenario::getImback() const { return cell("imback"); }
Zorel::String CScenario::getForce() const { return cell("force"); }
Zorel::String CScenario::getNg() const { return cell("ng"); }
Zorel::String CScenario::getShop() const { return cell("shop"); }
Zorel::String CScenario::getScenarioName(int scenario) { return scenarioCell(scenario, "scenarioname"); }
Zorel::String CScenario::getName(int scenario) { return scenarioCell(scenario, "name"); }
