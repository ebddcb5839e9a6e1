// The talk scene's object, its script loading and the line interpreter.
#include "story/talk.h"

#include <algorithm>
#include <cmath>

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "platform/file.h"
#include "platform/image.h"
#include "shell/scroll.h"
#include "story/player.h"

namespace {

// Handlers registered for every talk scene (registerTalkCommand).
std::unordered_map<Zorel::String, TalkCommand>& sharedCommands() {
    // A function-local static is built on first use, so handlers can be registered before any talk
    // scene exists, even during static initialisation.
    static std::unordered_map<Zorel::String, TalkCommand> table;
    return table;
}

// The full-width at sign that starts command and portrait lines.
const Zorel::String atSign = "＠";

// Compares bytes, which suits the full-width at sign: the prefix is longer than one byte, so
// testing line[0] would not do.
bool startsWith(const Zorel::String& text, const Zorel::String& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The script's text: the file up to its first zero byte.
std::string readScript(const Zorel::String& path) {
    // With no zero byte in the file, find returns the end and the whole file is the text.
    Zorel::Bytes bytes = Zorel::readFile(path);
    const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    std::string text(bytes.begin(), zero);
    return text;
}

// A column value below 16 counts in steps of 160 pixels.
int portraitX(int value) {
    // 4 gives 640, 15 gives 2400, but 16 is already a plain pixel position. Negative values are
    // columns too, so a written -1 becomes -160 and is not mistaken for the -1 that means "no
    // position". The product is 64-bit so that a large negative value cannot overflow before it is
    // clamped.
    const long long x = value < 16 ? value * 160LL : value;
    const int held = static_cast<int>(std::clamp<long long>(x, -portraitXLimit, portraitXLimit));
    if (held != x) Zorel::String("立ち絵のX座標が範囲外 %lld", x).logError();
    return held;
}

float portraitScale(const Zorel::String& field) {
    const float scale = field.toFloat();
    // NaN needs its own test: every comparison with it is false, so clamp would hand it through
    // unchanged.
    if (std::isnan(scale)) {
        Zorel::String(std::string("立ち絵の倍率が数値でない ") + field).logError();
        return 1.0f;
    }
    const float held = std::clamp(scale, -portraitScaleLimit, portraitScaleLimit);
    if (held != scale) Zorel::String(std::string("立ち絵の倍率が範囲外 ") + field).logError();
    return held;
}

}  // namespace

// A script the data folder does not hold has no lines: its talk ends at once.
int talkScriptLineCount(const Zorel::String& name) {
    const Zorel::String path = scenarioPath + name + ".txt";
    if (Zorel::fileSize(path) == -1) return 0;
    return static_cast<int>(TalkLines(readScript(path)).size());
}

// Logs and clamps instead of failing, so a script with a bad number plays on. low must not exceed
// high, as std::clamp requires.
int talkNumberInRange(const char* command, int value, int low, int high) {
    if (value >= low && value <= high) return value;
    Zorel::String("%s の数値が範囲外 %d (%d..%d)", command, value, low, high).logError();
    return std::clamp(value, low, high);
}

// Registering a name again replaces its handler. runScript looks here before the talk's own table,
// so an entry here also overrides a built-in command of the same name.
void registerTalkCommand(const Zorel::String& name, TalkCommand handler) {
    sharedCommands()[name] = std::move(handler);
}

// Finds the first "/" with more than `after` characters before it and returns that character
// count, or -1 if there is none. A "/" that is passed over counts as a character itself: in
// "ab/cd/e", after 0 gives 2, and after 2 gives 5.
int nextPausePoint(const Zorel::String& text, int after) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    int n = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        // Double-byte characters must be tested first, because a Shift-JIS trail byte can have the
        // value of a backslash, "@" or "[" and would be taken for markup. Each pair counts as one
        // character.
        if (Zorel::isSjisLeadByte(byte) && i + 1 < size && Zorel::isSjisTrailByte(bytes[i + 1])) {
            ++n;
            i += 2;
            continue;
        }
        if (byte == '/' && n > after) return n;
        if (byte == '\\') {
            // The escape and the byte it escapes; a final "\" ends the text.
            i += 2;
        } else if (byte == '@') {
            // Everything from "@" through the closing bracket adds nothing to the count. An
            // unclosed tag ends the search.
            const size_t close = text.find(']', i);
            if (close == std::string::npos) return -1;
            i = close + 1;
        } else if (byte == '[') {
            const size_t close = text.find(']', i);
            if (close == std::string::npos) return -1;
            // The bracketed text counts as double-byte characters: two of them fill 4 bytes, close
            // - i is 5, and 5 / 2 gives 2. The part in parentheses after it counts nothing.
            n += static_cast<int>(close - i) / 2;
            const size_t paren = text.find(')', close);
            if (paren == std::string::npos) return -1;
            i = paren + 1;
        } else {
            ++n;
            ++i;
        }
    }
    return -1;
}

CTalk::CTalk(const TalkServices& services, CPlayer& player) : linkedParts(services), playerPart(player) {
    addBuiltInTalkCommands(*this);

    // The first column is the name setBackground looks up; "fade" must stay, since it is the
    // default there.
    const char* maskFiles[][2] = {
        {"fade", "data/transition/fade.png"}, {"Circle", "data/transition/circle.png"},
        {"Center", "data/0125/center.png"},   {"Moza", "data/0125/moza.png"},
        {"Swim", "data/transition/swim.png"}, {"Yoko", "data/chara2/yoko.png"},
    };
    for (const auto& mask : maskFiles) transitionMasks[mask[0]] = platform::LoadBlendMaskGraph(mask[1]);
    windowImage = Zorel::Sprite(systemPath + "talk.png");
    nameBack = Zorel::Sprite(systemPath + "talknameback.png");
    Zorel::loadDivSprites(systemPath + "nameicon.png", 64, 8, 8, 256, 256, nameIcons.data());
    Zorel::loadDivSprites(system3Path + "name.png", 40, 1, 40, 224, 48, namePlates.data());
    // The second sheet continues the first, so plates 0 to 39 come from name.png and 40 to 79 from
    // name2.png. The arrays need room for 80.
    Zorel::loadDivSprites(system3Path + "name2.png", 40, 1, 40, 224, 48, namePlates.data() + 40);
    Zorel::loadDivSprites(system3Path + "name.png", 40, 1, 40, 224, 48, backlogPlates.data());
    Zorel::loadDivSprites(system3Path + "name2.png", 40, 1, 40, 224, 48, backlogPlates.data() + 40);
    Zorel::loadDivSprites(systemPath + "talkmenu.png", 10, 2, 5, 160, 24, menuFrames.data());
    // One height per menu button, so menuButtons may not grow past five entries without extending
    // this table.
    const int menuY[5] = {528, 550, 572, 597, 627};
    for (size_t k = 0; k < menuButtons.size(); ++k) {
        menuButtons[k] = Zorel::PushRect(1184, menuY[k], 160, 20);
        // Frames come in pairs, normal then hover: button 2 uses frames 4 and 5. The button keeps
        // a pointer into menuFrames, so that array must stay where it is.
        menuButtons[k].image = &menuFrames[2 * k];
        menuButtons[k].hoverImage = &menuFrames[2 * k + 1];
    }
    cursor = Zorel::Sprite(systemPath + "cur.png");
    choiceBars[0] = Zorel::Sprite(system3Path + "selbar.png");
    choiceBars[1] = Zorel::Sprite(system3Path + "selbar2.png");
    placePlate = Zorel::Sprite(systemPath + "date.png");
    talkScreen = Zorel::Sprite(1280, 720, true);
    monochromeScreen = Zorel::Sprite(1280, 720, true);
    backlogBack = Zorel::Sprite(system3Path + "logback.png");
    for (size_t k = 0; k < backlogBars.size(); ++k)
        backlogBars[k] = Zorel::Sprite(Zorel::String("%snamebar%d.png", systemPath.c_str(), static_cast<int>(k) + 1));
    backlogCloseImage = Zorel::Sprite(systemPath + "saveclose.png");
    backlogClose = Zorel::PushRect(1213, 35, 98, 30);
    backlogScroll = std::make_unique<CScroll>(80, 64, 1120, 592, 4, 4);
    background = Zorel::Sprite(back1280Path + "none.png");
    previousBackground = background;
    view.z = 1.0f;
}

CTalk::~CTalk() {
    // The portraits are owned through raw pointers, so whoever drops one from the list has to
    // delete it.
    for (CCutin* portrait : portraits) delete portrait;
    portraits.clear();
}

// Gives 3 while there is no gameEnv, so callers need no null check of their own.
int CTalk::mode() const { return gameEnv ? static_cast<int>(gameEnv->mode) : 3; }

void CTalk::addCommand(const Zorel::String& name, TalkCommand handler) { commands[name] = std::move(handler); }

bool CTalk::isCommand(const Zorel::String& name) const {
    return commands.contains(name) || sharedCommands().contains(name);
}

void CTalk::loadScript(const Zorel::String& name) {
    // Both backgrounds are blanked before the script is looked for, so a missing script does not
    // leave the last talk's picture either.
    background = Zorel::Sprite(back1280Path + "none.png");
    previousBackground = Zorel::Sprite(back1280Path + "none.png");
    scriptName = name;
    const Zorel::String path = scenarioPath + name + ".txt";
    scriptMissing = Zorel::fileSize(path) == -1;
    // Cleared ahead of the early return, or the labels of the previous script would survive with
    // line numbers that no longer apply.
    labels.clear();
    if (scriptMissing) {
        // Another script's lines would tell the wrong story: the talk ends.
        Zorel::String(std::string("存在しない会話スクリプト ") + path).logError();
        lines = TalkLines();
        releaseStandPictures();
        return;
    }
    lines = TalkLines(readScript(path));
    // Must precede the loop below, which fills the cache for this script; releasing later would
    // throw away what was just loaded.
    releaseStandPictures();
    const int cutinRows = gameDatabase().cutin.rowCount();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Zorel::String& line = lines[i];
        if (!line.empty() && line[0] == '*') {
            // The key is the whole line including "*", so start needs its label in that form.
            // emplace keeps the first of two equal labels; the second is only logged.
            if (!labels.emplace(line, static_cast<int>(i)).second)
                Zorel::String("同じ名前のラベルが存在 %s %d", line.c_str(), static_cast<int>(i)).logWarn();
            continue;
        }
        if (!startsWith(line, atSign)) continue;
        const std::vector<Zorel::String> fields = line.split("、");
        if (fields.empty()) continue;
        // Command lines start with the same sign. Their name normally matches no row of the table,
        // so they load nothing.
        const Zorel::String chara(fields[0], static_cast<int>(atSign.size()), 256);
        for (int row = 0; row < cutinRows; ++row) {
            if (gameDatabase().cutin.get(row, "name") != chara) continue;
            for (const Zorel::String& field : fields) {
                if (!isFaceLabel(field)) continue;
                const Zorel::String key = getFaceKey(field);
                // Goes through standVariant just as setPicture does for these lines, so the slot
                // filled here is the one the portrait will show.
                if (!key.empty()) loadStandPicture(row, getFaceId(key));
            }
            break;
        }
    }
}

// Returns the per-talk state to its start but leaves the loaded lines, the labels and the
// portraits alone; clearCharacters is what removes portraits.
void CTalk::reset() {
    frameCount = storyMode() ? 0 : 64;
    backgroundFade = battleFrames = closeCountdown = shownChars = 0;
    waitFrames = waitTotal = waitKind = endState = 0;
    currentLine = messageStartLine = choiceFrames = 0;
    backgroundName.clear();
    message.clear();
    previousMessage.clear();
    backlogOpen = choicesShown = false;
    speaker = -1;
    nextPause = -1;
    backlog.clear();
    active = true;
    skipMode = titleConfirmPending = false;
    windowVisible = true;
    windowForcedHidden = skipForbidden = systemMessageShown = saveForbidden = false;
    panMode = waitForClick = monochrome = raisedWindow = false;
    cardFrames = 0;
    choiceTexts.clear();
    choiceLabels.clear();
    choiceButtons.clear();
    view.queue.clear();
    view.x = view.y = 0.0f;
    view.z = 1.0f;
    shake.queue.clear();
    shake.x = shake.y = shake.z = 0.0f;
    placeFrames = 0;
    backgroundEffect = foregroundEffect = 0;
    backgroundEffectFrames = foregroundEffectFrames = 0;
    flashFrames = 0;
    unitsRunDuringWait = false;
    for (TalkParticle& particle : particles) particle.active = false;
    campaign().talkReset();
    // Has to come last, since the assignments above would wipe out any end state it sets.
    if (scriptMissing) finishScript();
}

void CTalk::start(const Zorel::String& name, const Zorel::String& label) {
    loadScript(name);
    auto& services = Zorel::gameServices();
    // Only a talk played from the top applies the volume settings; one entered at a label keeps
    // the volumes in force.
    if (label.empty())
        Zorel::applyVolumes(services.setting("bgmVol"), services.setting("seVol"), services.setting("voiceVol"));
    // Follows loadScript because it reads scriptMissing, and precedes the choice of line because
    // it sets currentLine to 0.
    reset();
    if (label.empty()) {
        currentLine = 0;
        return;
    }
    // reset has already ended this talk; going on would add the label to an empty script.
    if (scriptMissing) return;
    auto found = labels.find(label);
    if (found == labels.end()) {
        // The label is taken as the script's first line: the talk plays from
        // line 1, so a script can open with the lines meant for any label it
        // does not name.
        Zorel::String(std::string("存在しないラベル") + label).logError();
        found = labels.emplace(label, 0).first;
    }
    currentLine = found->second + 1;
}

// Also switches the talk off. Pointers to its portraits are invalid after this call.
void CTalk::clearCharacters() {
    active = false;
    shell().clearWarTargets();
    for (CCutin* portrait : portraits) delete portrait;
    portraits.clear();
}

// Runs one block of the script: commands act at once and text lines are joined into one message,
// until a blank line, the end of the script or a handler stops it. The next call carries on from
// currentLine.
void CTalk::runScript() {
    messageStartLine = currentLine;
    systemMessageShown = false;
    previousMessage = message;
    message.clear();
    const int lineCount = static_cast<int>(lines.size());
    int jumps = 0;
    std::vector<bool> jumpTargets;
    while (currentLine >= 0 && currentLine < lineCount) {
        const Zorel::String& line = lines[static_cast<size_t>(currentLine)];
        if (line.empty()) break;
        // In story mode labels are mere markers and are passed over. In other modes the next label
        // marks the end of the talk, so one script can hold many short talks, each under its own
        // label.
        if (line[0] == '*') {
            if (storyMode()) {
                ++currentLine;
                continue;
            }
            endState = TalkEndClose;
            closeCountdown = 1;
            return;
        }
        if (!startsWith(line, atSign)) {
            if (line.size() >= 2 && line[1] == ':') {
                const int difficulty = player().getDifficulty();
                // "N:" lines are dropped at difficulty 1 and "H:" lines at difficulty 0; any other
                // difficulty shows both. Another character before the colon does not restrict the
                // line, but its two-byte prefix is cut as well.
                const bool skipped = (line[0] == 'N' && difficulty == 1) || (line[0] == 'H' && difficulty == 0);
                if (!skipped) {
                    if (!message.empty()) message += "\n";
                    message += Zorel::String(line, 2, 256);
                }
            } else {
                if (!message.empty()) message += "\n";
                message += line;
            }
            ++currentLine;
            continue;
        }
        const std::vector<Zorel::String> fields = line.split("、");
        const Zorel::String command = fields.empty() ? Zorel::String() : fields[0];
        const TalkCommand* handler = nullptr;
        if (auto shared = sharedCommands().find(command); shared != sharedCommands().end())
            handler = &shared->second;
        else if (auto own = commands.find(command); own != commands.end())
            handler = &own->second;
        // A line without a handler is taken as a portrait line; if its name is no character
        // either, runPortraitLine logs it and changes nothing.
        if (!handler) {
            runPortraitLine(fields);
            ++currentLine;
            continue;
        }
        const TalkFlow flow = (*handler)(*this, fields);
        // Leaves currentLine as the handler set it and skips completeMessage, so nothing is added
        // to the backlog.
        if (flow == TalkFlow::Return) return;
        if (flow == TalkFlow::Complete) {
            ++currentLine;
            break;
        }
        if (flow == TalkFlow::Next) {
            ++currentLine;
            continue;
        }
        // A jump. Nothing but jumps moves through the lines, so a jump to a
        // line this call has jumped to before would repeat for ever.
        if (jumpTargets.empty()) jumpTargets.assign(static_cast<size_t>(lineCount) + 1, false);
        const size_t target = static_cast<size_t>(std::clamp(currentLine, 0, lineCount));
        // The record lasts for one call, so a script may loop as long as it stops for a message on
        // the way round. Only coming back to the same target within a single call counts as
        // endless.
        if (jumpTargets[target] || ++jumps > lineCount) {
            Zorel::String("会話スクリプトのジャンプが終わらない %s %d", scriptName.c_str(), currentLine).logError();
            // Puts the position past the last line, so later calls find nothing more to run.
            currentLine = lineCount;
            break;
        }
        jumpTargets[target] = true;
    }
    completeMessage();
}

void CTalk::completeMessage() {
    nextPause = nextPausePoint(message, 0);
    // Steps over the blank line that ended the block. It must come before the return for an empty
    // message, or the next call would stop at the same blank line again.
    ++currentLine;
    shownChars = 0;
    if (message.empty()) return;
    Zorel::String("talk %s line %d", scriptName.c_str(), messageStartLine).logInfo();
    backlog.push_back({message, speaker});
    // One entry is added per call, so dropping the single oldest one is enough to hold the limit.
    if (static_cast<int>(backlog.size()) > talkBacklogLimit) backlog.erase(backlog.begin());
}

// Reads the fields in whatever order they come, each recognised by its form, then changes, removes
// or creates one portrait. The order of the tests matters, since a number can be a scale or a
// position.
void CTalk::runPortraitLine(const std::vector<Zorel::String>& fields) {
    Zorel::String id;
    int x = -1;
    int expression = -1;
    float scale = 1.0f;
    bool slide = false;
    int slideX = 0;
    int slideFrames = 0;
    Zorel::EaseFunction slideEase = nullptr;
    bool remove = false;
    const int cutinRows = gameDatabase().cutin.rowCount();
    for (const Zorel::String& field : fields) {
        if (startsWith(field, atSign)) {
            const Zorel::String chara(field, static_cast<int>(atSign.size()), 256);
            bool found = false;
            for (int row = 0; row < cutinRows && !found; ++row) {
                if (gameDatabase().cutin.get(row, "name") != chara) continue;
                id = gameDatabase().cutin.get(row, "id");
                // The speaker changes even if the line goes on to touch no portrait; the next
                // backlog entry takes it from here.
                speaker = gameDatabase().cutin.get(row, "nameno").toInt();
                found = true;
            }
            if (!found) {
                // A name that is no character must not act on whatever
                // portrait stands at the line's position.
                Zorel::String(std::string("会話スクリプト解析エラー 存在しないキャラ ") + chara).logError();
                return;
            }
        } else if (field.find('.') != std::string::npos) {
            // The decimal point alone marks a scale: "1.0" is a scale, while "1" is a column and
            // means x 160. A line without one asks for scale 1.
            scale = portraitScale(field);
        } else if (startsWith(field, "to")) {
            const std::vector<Zorel::String> parts = field.split(",");
            slide = true;
            slideX =
                portraitX(parts.empty() ? 0 : Zorel::String(parts[0], 2, static_cast<int>(parts[0].size())).toInt());
            slideFrames = parts.size() > 1 ? parts[1].toInt() : 0;
            slideEase = easingTable[parts.size() > 2 ? parts[2] : Zorel::String()];
        } else if (!field.empty() && ((field[0] >= '0' && field[0] <= '9') || field[0] == '-')) {
            x = portraitX(field.toInt());
        } else if (field == "左") {
            // The three words stand for columns 2, 4 and 6 of the numeric form.
            x = 320;
        } else if (field == "中央") {
            x = 640;
        } else if (field == "右") {
            x = 960;
        } else if (field == "消去") {
            remove = true;
        } else if (isFaceLabel(field)) {
            expression = getFaceId(getFaceKey(field));
        } else {
            // An unknown field is logged and skipped; the rest of the line still counts.
            Zorel::String(std::string("会話スクリプト解析エラー 存在しない表情 ") + field).logError();
        }
    }
    const int talky = gameDatabase().cutin.get(getCharadicId(id), "talky").toInt();
    // With neither position nor face the line only names the speaker, and a scale or slide on it
    // is dropped too. Hatena never gets a portrait.
    if (!remove && ((x == -1 && expression == -1) || id == "Hatena")) return;
    CCutin* target = nullptr;
    for (CCutin* portrait : portraits) {
        // A portrait matches by place or by character, and the first in the list wins. A newcomer
        // placed where someone stands thus takes over that portrait and fades in over the old
        // picture.
        if (static_cast<int>(portrait->x) == x || portrait->getName() == id) {
            target = portrait;
            break;
        }
    }
    if (remove) {
        if (!target) {
            Zorel::String(std::string("会話スクリプト解析エラー 削除できないキャラ ") + id).logError();
            return;
        }
        // Only starts the fade; the object stays in the list until it reports isRemoved.
        target->requestChange("", 0, 0, 0, 0, 1.0f);
    } else if (target) {
        // Without this test, a line repeating the same face would restart the 16-frame fade each
        // time.
        if ((expression != -1 && expression != target->getExpression()) || scale != target->getExtend() ||
            target->getName() != id)
            target->requestChange(id, 0, expression, x, talky, scale);
    } else {
        target = new CCutin();
        // Nothing stands here yet, so the picture is set directly instead of being queued for the
        // next update.
        target->setPicture(id, 0, expression, x, talky, scale, false);
        portraits.push_back(target);
    }
    // target is set on every path that gets here, so a slide can go with a change, a new portrait
    // or a removal.
    if (slide) target->tweenX(static_cast<float>(slideX), slideFrames, slideEase);
}

void CTalk::setBackground(const Zorel::String& name, const Zorel::String& mask) {
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    backgroundName = name;
    // Kept as the picture to fade from, so it must be copied before background is replaced.
    previousBackground = background;
    // system2Path is searched before back1280Path. If neither holds the file, background stays as
    // it was and the fade runs between two equal pictures.
    const Zorel::String file = name + ".png";
    if (Zorel::fileSize(system2Path + file) != -1)
        background = Zorel::Sprite(system2Path + file);
    else if (Zorel::fileSize(back1280Path + file) != -1)
        background = Zorel::Sprite(back1280Path + file);
    const Zorel::String maskName = mask.empty() ? Zorel::String("fade") : mask;
    auto found = transitionMasks.find(maskName);
    // An unknown mask name gives handle 0 rather than the default mask; only an empty name selects
    // "fade".
    transitionMask = found == transitionMasks.end() ? 0 : found->second;
    backgroundFade = 64;
}

void CTalk::showChoices(const std::vector<Zorel::String>& fields) {
    const int given = static_cast<int>(fields.size()) - 1;
    // The fields are the command, then n texts, then their n labels. Five fields give n = 2: texts
    // in fields 1 and 2, labels in 3 and 4. A leftover odd field is ignored.
    const int n = given / 2;
    choiceTexts.clear();
    choiceLabels.clear();
    choiceButtons.clear();
    for (int k = 0; k < n; ++k) {
        choiceTexts.push_back(fields[static_cast<size_t>(1 + k)]);
        choiceLabels.push_back(fields[static_cast<size_t>(1 + n + k)]);
        // More choices start higher, with bars 60 apart: two stand at 238 and 298, three at 206,
        // 266 and 326.
        Zorel::PushRect bar(1280 / 2, 302 - 32 * n + 60 * k, 1280, 34);
        // All bars share the two pictures by pointer, so choiceBars must outlive the buttons.
        bar.image = &choiceBars[0];
        bar.hoverImage = &choiceBars[1];
        choiceButtons.push_back(std::move(bar));
    }
    choiceFrames = 0;
    choicesShown = true;
}
