#pragma once
// CTalk: the talk scene. It plays a talk script ("data/scenario/<name>.txt"):
// message lines shown in the message window with the speaker's name plate,
// label lines, portrait lines and full-width "＠" commands that change the
// background, the sound, the party, the war map and the course of the
// campaign. One lives for the whole run (GameEnv::talk). Story talks run in
// mode 3 and end by going on with the campaign; event talks run over the war
// map (or any other screen), start at a label and stop at the next one.
//
// Script format: Shift-JIS lines split at "\r\n" only (every empty line is a
// line). An empty line ends the message; "*name" is a label; a line starting
// with "＠" is a command or a portrait line, its fields split at "、"; "N:"
// and "H:" lines are read at difficulty 0 and 1 only; anything else is text.
//
// The commands live in a table from the command's name to its handler; other
// parts of the game add theirs with CTalk::addCommand or registerTalkCommand.
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/push_object.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "shell/moving_object.h"
#include "story/stand_picture.h"
#include "story/talk_lines.h"
#include "story/talk_services.h"

class CScroll;
class CPlayer;

// How a talk closes (the value of CTalk::endState when closeCountdown ends).
// 0 only closes, 1 enters the intermission, 2 finishes the scenario, 3 returns
// to the title, 3 + n plays ending variant n - 1.
enum TalkEndState : int {
    TalkEndClose = 0,
    TalkEndIntermission = 1,
    TalkEndScenario = 2,
    TalkEndTitle = 3,
};

// The kinds of a "＠ウェイト" wait: how the message window fades meanwhile.
enum TalkWaitKind : int {
    TalkWaitPlain = 0,
    TalkWaitIn = 1,
    TalkWaitOut = 2,
    TalkWaitInOut = 3,
    TalkWaitNoFade = 4,
    TalkWaitBgm = 5,
};

struct TalkBacklogEntry {
    Zorel::String text;
    int speaker = -1;  // name-plate number
};

// One particle of the background effects 102 to 104.
struct TalkParticle {
    float x = 0;
    float y = 0;
    int life = 0;
    float angle = 0;  // degrees; also the direction of travel
    float scale = 0;
    float speed = 0;
    float acceleration = 0;
    bool active = false;
};

constexpr int talkParticleCount = 256;
constexpr int talkBacklogLimit = 20;

// What a command handler tells the line interpreter to do next.
enum class TalkFlow {
    Next,      // the line is consumed; go on with the next line
    Stay,      // go on at currentLine as the handler left it (a jump)
    Return,    // the interpreter returns at once, nothing more is done
    Complete,  // currentLine += 1, then the message is complete (consuming one more line)
};

// A command handler: the talk and the line's fields (field 0 is the command).
using TalkCommand = std::function<TalkFlow(CTalk& talk, const std::vector<Zorel::String>& fields)>;

// Adds a handler for every talk scene; it takes the place of a built-in
// command of the same name. A name registered again replaces the earlier one.
void registerTalkCommand(const Zorel::String& name, TalkCommand handler);

// How many lines the talk of that name reads (as CTalk::loadScript splits
// it); 0 when "data/scenario/<name>.txt" does not exist.
int talkScriptLineCount(const Zorel::String& name);

// A number of a talk line held to its range low..high: one outside it is
// taken at the nearer end, with an Error line that names the command.
int talkNumberInRange(const char* command, int value, int low, int high);

// How far a portrait may stand from the screen's left edge either way, and
// how large its scale may be either way (what a talk save keeps of both).
constexpr int portraitXLimit = 5120;
constexpr float portraitScaleLimit = 16.0f;

// The display index of the first "/" pause after `after` displayed
// characters, or -1. A double-byte character counts one; "\" and the next
// byte, and "@...]" tags count nothing; "[base](reading)" counts half the
// bytes of its base. Never reads past the end of the text.
int nextPausePoint(const Zorel::String& text, int after);

class CTalk : public CObject<GameEnv> {
public:
    // Loads the talk's pictures and masks; not active. The player is read for
    // the difficulty and changed by the campaign commands; it outlives the talk.
    CTalk(const TalkServices& services, CPlayer& player);
    ~CTalk() override;
    CTalk(const CTalk&) = delete;
    CTalk& operator=(const CTalk&) = delete;

    // One frame: advance, waits, choices, menu, backlog and closing.
    void update() override;
    void draw() override;

    // Loads a script, its labels, and the stand pictures its portrait lines
    // name. A missing script is logged and leaves no lines.
    void loadScript(const Zorel::String& name);
    // Prepares a run of the loaded script and makes the talk active; a talk
    // whose script is missing ends at once, as at the end of a script.
    void reset();
    // loadScript, volumes (when label is empty), reset; then begins at line 0
    // or after the label line. A label the script lacks is logged and ends
    // the talk: no line of the script runs.
    void start(const Zorel::String& name, const Zorel::String& label);
    // The line interpreter: reads lines up to the end of the next message.
    void runScript();
    // Not active; the war map's target markers cleared; every portrait deleted.
    void clearCharacters();
    // A new background with a transition through the named mask ("" = "fade").
    void setBackground(const Zorel::String& name, const Zorel::String& mask);
    // The choice bars of a "＠選択肢" line.
    void showChoices(const std::vector<Zorel::String>& fields);

    // Adds (or replaces) a command of this scene's own table; a handler of
    // registerTalkCommand with the same name still goes first.
    void addCommand(const Zorel::String& name, TalkCommand handler);
    bool isCommand(const Zorel::String& name) const;

    // The scene's mode: GameEnv::mode, or 3 (story) while there is no game.
    int mode() const;
    bool storyMode() const { return mode() == 3; }

    TalkCampaign& campaign() { return linkedParts.campaign; }
    TalkExtras& extras() { return linkedParts.extras; }
    TalkFight& fight() { return linkedParts.fight; }
    TalkShell& shell() { return linkedParts.shell; }
    CPlayer& player() const { return playerPart; }

    // The background effect of "＠背景演出" (drawn in place of the background).
    void drawBackgroundEffect(int W, int H);
    // The foreground effect of "＠演出" (drawn after the background effect).
    void drawForegroundEffect(int W, int H);

    // Pictures.
    Zorel::Sprite background;
    Zorel::Sprite previousBackground;
    std::array<Zorel::Sprite, 4> effectImages;
    int transitionMask = 0;
    std::unordered_map<Zorel::String, int> transitionMasks;
    Zorel::Sprite windowImage;                    // "talk.png"
    Zorel::Sprite nameBack;                       // "talknameback.png"
    std::array<Zorel::Sprite, 64> nameIcons;      // "nameicon.png"
    std::array<Zorel::Sprite, 80> namePlates;     // "name.png", "name2.png"
    std::array<Zorel::Sprite, 80> backlogPlates;  // the same for the backlog
    std::array<Zorel::Sprite, 10> menuFrames;     // "talkmenu.png"
    std::array<Zorel::PushRect, 5> menuButtons;   // save, skip, backlog, options, title
    Zorel::Sprite cursor;                         // "cur.png"
    std::array<Zorel::Sprite, 2> choiceBars;      // "selbar.png", "selbar2.png"
    Zorel::Sprite placePlate;                     // "date.png"
    Zorel::Sprite talkScreen;                     // 1280 x 720 with alpha
    Zorel::Sprite monochromeScreen;               // 1280 x 720 with alpha
    Zorel::Sprite backlogBack;                    // "logback.png"
    std::array<Zorel::Sprite, 3> backlogBars;     // "namebar1.png" .. "namebar3.png"
    Zorel::Sprite backlogCloseImage;              // "saveclose.png"
    Zorel::PushRect backlogClose;

    // The talk camera: x, y the view offset, z the zoom (1 normal).
    CMovingObject view;
    bool skipMode = false;
    bool titleConfirmPending = false;
    int frameCount = 0;
    int backgroundFade = 0;
    int battleFrames = 0;
    int closeCountdown = 0;
    int shownChars = 0;
    int waitFrames = 0;
    int waitTotal = 0;
    int waitKind = 0;
    bool windowVisible = true;
    bool windowForcedHidden = false;
    bool skipForbidden = false;
    bool systemMessageShown = false;
    bool saveForbidden = false;
    bool panMode = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool waitForClick = false;
    int cardChara = 0;
    int cardFrames = 0;
    bool monochrome = false;
    bool raisedWindow = false;
    int currentBgm = -1;

    TalkLines lines;
    int currentLine = 0;
    int messageStartLine = 0;
    int speaker = -1;
    Zorel::String message;
    // The message before the running interpreter call (the question of a choice).
    Zorel::String previousMessage;
    int nextPause = -1;
    std::unordered_map<Zorel::String, int> labels;
    std::vector<TalkBacklogEntry> backlog;
    std::unique_ptr<CScroll> backlogScroll;
    bool backlogOpen = false;
    std::vector<CCutin*> portraits;  // owned, in creation order

    bool choicesShown = false;
    int choiceFrames = 0;
    std::vector<Zorel::String> choiceTexts;
    std::vector<Zorel::String> choiceLabels;
    std::vector<Zorel::PushRect> choiceButtons;

    int endState = 0;
    bool active = false;
    Zorel::String backgroundName;
    Zorel::String scriptName;
    // The last loadScript found no file of that name.
    bool scriptMissing = false;
    Zorel::String placeName;
    Zorel::String placeSubText;
    int placeFrames = 0;
    std::array<TalkParticle, talkParticleCount> particles{};
    // The shake offset of the talk picture (x, y, z).
    CMovingObject shake;
    int backgroundEffect = 0;
    int backgroundEffectFrames = 0;
    int flashFrames = 0;
    int foregroundEffect = 0;
    int foregroundEffectFrames = 0;
    bool unitsRunDuringWait = false;

    Zorel::RandomGen random;

private:
    void runPortraitLine(const std::vector<Zorel::String>& fields);
    void completeMessage();
    void closeTalk();
    void updateInput();
    void advance();
    void finishScript();
    void openBacklog();
    void spawnParticles(int kind);
    void moveParticles(int kind);
    // The steps of draw, in the order it runs them.
    void drawBackground(bool story);
    void showThroughTalkCamera();
    void drawPlaceCaption();
    void drawMessageWindow(bool story);
    void drawSpeakerName(int windowTop, float opacityFactor);
    void drawChoices();
    void drawBacklog();
    void drawRisingCard();
    void drawVeils();

    std::unordered_map<Zorel::String, TalkCommand> commands;
    TalkServices linkedParts;
    CPlayer& playerPart;
};

// The built-in commands of every talk scene (talk_commands.cpp).
void addBuiltInTalkCommands(CTalk& talk);
