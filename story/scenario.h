#pragma once
// CScenario: where the campaign stands (the current part and scenario) and
// the title card of each scenario: the stage background over black, a
// jittering overlay, the chapter label and the scenario's title, then a fade
// to black whose end starts the scenario's "before" talk. When a scenario is
// finished it counts down 96 frames, awards the clear medal, moves on to the
// next scenario and writes the stage save. It also shows a one-line tip at
// the bottom of the screen on request. The scenario's row of scenario.csv is
// read at the moment of each call.
#include <array>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "story/campaign_links.h"

class CPlayer;

// The scenarios whose card cannot be cut short; 26 and 35 also lie over a
// running talk instead of black.
constexpr int lastScenarioOfPart1 = 21;
constexpr int lastScenarioOfPart2 = 26;
constexpr int finalEpisodeScenario = 35;
constexpr int cardFrames = 352;
constexpr int cardFadeFrames = 64;
constexpr int advanceFrames = 96;
constexpr int tipFrames = 300;

class CScenario : public CObject<GameEnv> {
public:
    // Loads the card pictures; images that are missing fail to draw. The
    // party is the one its medals go to; the links are the parts it talks to.
    explicit CScenario(CPlayer& player, const CampaignLinks& links);
    ~CScenario() override = default;
    CScenario(const CScenario&) = delete;
    CScenario& operator=(const CScenario&) = delete;

    // Moves to the scenario and starts its card; loads its "before" talk.
    void set(int newPart, int newScenario);
    void update() override;
    void draw() override;
    // The 96-frame finishing countdown.
    void startAdvance() { advanceCountdown = advanceFrames; }
    // Starts the current scenario's "after" talk from its first line.
    void startAfterTalk();
    void pickTip();

    // Cells of the current scenario's row.
    int getMapId() const;             // "map" through the map name table
    bool isSortieSelectable() const;  // "irekae" is 1
    bool isNoIntermission() const;    // "noim" is 1
    int getMax() const;               // "max": the sortie limit
    Zorel::String getImback() const;  // "imback": the intermission background
    Zorel::String getForce() const;   // "force": the forced sortie list
    Zorel::String getNg() const;      // "ng": the sortie exclusion list
    Zorel::String getShop() const;    // "shop": the shop list
    // Any cell of the current row.
    Zorel::String cell(const char* column) const;
    // The map of any scenario, as getMapId gives the current one's.
    static int mapIdOf(int scenario);
    // Save-slot captions of any scenario.
    static Zorel::String getScenarioName(int scenario);
    static Zorel::String getName(int scenario);

    std::array<Zorel::Sprite, 32> chapterLabels;
    std::array<Zorel::Sprite, 72> titleImages;
    Zorel::Sprite noiseImage;
    Zorel::Sprite stageBackground;
    int part = 0;
    int scenario = 0;
    int advanceCountdown = 0;
    int cardTimer = 0;
    int cardFade = 0;
    std::vector<Zorel::String> tips;
    int tipIndex = 0;
    int tipTimer = 0;

private:
    void updateCard();
    void updateFade();
    void updateAdvance();
    void moveOn();
    void drawCard() const;
    void drawCard21() const;
    void drawTip() const;

    CPlayer& player;
    CampaignLinks links;
};
