// The "＠" commands of talk scripts: backgrounds, pictures, waits and sound;
// flow, choices and campaign state. The war-map commands are handed to the
// campaign part. Each handler reads its arguments from the line's fields: a
// missing field is empty and a missing number reads 0.
#include <algorithm>
#include <cmath>
#include <limits>

#include "bindings/effect.h"
#include "database/database.h"
#include "database/items.h"
#include "database/latent_items.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "engine/constants.h"
#include "engine/game_services.h"
#include "engine/game_vars.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "shell/toast.h"
#include "story/player.h"
#include "story/talk.h"
#include "units/chara.h"
#include "units/item_object.h"
#include "units/level_cap.h"

namespace {

using Fields = std::vector<Zorel::String>;

// Returns a reference, so the empty fallback is a static: a local string would be gone before the
// caller read it. The result otherwise points into the line's own fields and is good only as long
// as they are, that is, during the handler's run.
const Zorel::String& field(const Fields& fields, size_t i) {
    static const Zorel::String none;
    return i < fields.size() ? fields[i] : none;
}

int intField(const Fields& fields, size_t i) { return field(fields, i).toInt(); }

// The values of one field, separated by ",".
std::vector<Zorel::String> values(const Fields& fields, size_t i) { return field(fields, i).split(","); }

int intValue(const std::vector<Zorel::String>& list, size_t i) { return i < list.size() ? list[i].toInt() : 0; }

// Must be asked before gameVar is called with an index that comes from a script, as gameVar does
// no check in this code. variableCommand and endIfVariable do so; latentCommand has a range test
// of its own, because it reads two variables at once.
bool validVar(int index) { return index >= 0 && index < Zorel::gameVarCount; }

// A save keeps one byte of each game variable.
constexpr int savedVarMax = 255;

// Gives the variable itself, not a copy: variableCommand assigns through it and switchBroken
// counts up through it.
int& gameVar(int index) { return Zorel::gameServices().var(index); }

// Both counts start at the number in field 1, so a new wait replaces whatever was left of an
// earlier one instead of adding to it. The wait commands differ only in the kind they pass, and in
// the flag that ＠キャラウェイト sets first.
TalkFlow wait(CTalk& talk, const Fields& fields, int kind) {
    talk.waitFrames = talk.waitTotal = intField(fields, 1);
    talk.waitKind = kind;
    return TalkFlow::Next;
}

// The four slots are shared by both kinds of effect. Background 100 fills slots 0 to 2 and 105
// fills 0 and 1, while the foreground effects use 1 to 3; foreground effect 1, started during
// background effect 100, therefore replaces the picture in slot 1. The slot must be below 4.
void loadEffectImage(CTalk& talk, size_t slot, const Zorel::String& path) {
    talk.effectImages[slot] = Zorel::Sprite(path);
}

// The number is stored and its frame count restarted for any value, but only the five numbers with
// a case load pictures and start a transition. Any other number, 0 or 101 for instance, returns
// from the default case and leaves the background fade as it was.
TalkFlow backgroundEffect(CTalk& talk, const Fields& fields) {
    const int n = intField(fields, 1);
    talk.backgroundEffect = n;
    talk.backgroundEffectFrames = 0;
    switch (n) {
    case 100:
        loadEffectImage(talk, 0, back1280Path + "../kunren_tw.png");
        loadEffectImage(talk, 1, system3Path + "evhubuki.png");
        loadEffectImage(talk, 2, system3Path + "evsayuri.png");
        break;
    case 102:
        loadEffectImage(talk, 0, "data/effect/bluetubu.png");
        break;
    case 103:
        loadEffectImage(talk, 0, system3Path + "whitetubu.png");
        break;
    case 104:
        loadEffectImage(talk, 0, system3Path + "redtubu.png");
        break;
    case 105:
        loadEffectImage(talk, 0, systemPath + "titleback.png");
        loadEffectImage(talk, 1, chara2Path + "titlesayuri2.png");
        // Takes back the raised window that foreground effect 3 may have left on.
        talk.raisedWindow = false;
        break;
    default:
        return TalkFlow::Next;
    }
    // Effects 102 to 104 share one particle array. Without this, going from 102 to 104 would carry
    // the old effect's live particles over into the new one.
    if (n >= 102 && n <= 104)
        for (TalkParticle& particle : talk.particles) particle.active = false;
    // The present background is kept as the picture to change from before the fade count is set,
    // so the effect comes in through a transition instead of at once.
    talk.previousBackground = talk.background;
    talk.backgroundFade = 64;
    return TalkFlow::Next;
}

// Unlike backgroundEffect, this starts no background transition, and an unlisted number is simply
// stored with no picture loaded. Slot 0 is left alone by every case, so the first picture of a
// running background effect survives.
TalkFlow foregroundEffect(CTalk& talk, const Fields& fields) {
    const int n = intField(fields, 1);
    talk.foregroundEffect = n;
    talk.foregroundEffectFrames = 0;
    switch (n) {
    case 1:
        loadEffectImage(talk, 1, chara2Path + "sword1.png");
        break;
    case 2:
        loadEffectImage(talk, 2, chara2Path + "sword2.png");
        break;
    case 3:
        loadEffectImage(talk, 2, chara2Path + "sword3.png");
        loadEffectImage(talk, 3, chara2Path + "hane.png");
        // Outlasts the effect: ＠演出終了 clears only the effect number. Among the commands of this
        // file, background effect 105 is the one that lowers the window again.
        talk.raisedWindow = true;
        break;
    case 4:
        loadEffectImage(talk, 2, system3Path + "titlelogo3.png");
        loadEffectImage(talk, 3, system3Path + "titlelogo4.png");
        break;
    default:
        break;
    }
    return TalkFlow::Next;
}

// Queues six moves and returns at once, so the script reads on while the picture shakes. Each axis
// swings to -32, then to 32, then back to 0, over 8 + 16 + 8 = 32 frames; X goes first and Y
// follows, 64 frames together. The closing move to 0 on each axis is what leaves the picture in
// its normal place. There is no finish() here, so a second shake queues behind a running one.
TalkFlow shakeCommand(CTalk& talk, const Fields&) {
    const Zorel::EaseFunction ease = Zorel::easeOutCubic;
    talk.shake.addMove(8, ease, {{MoveChannel::X, -32.0f}});
    talk.shake.addMove(16, ease, {{MoveChannel::X, 32.0f}});
    talk.shake.addMove(8, ease, {{MoveChannel::X, 0.0f}});
    talk.shake.addMove(8, ease, {{MoveChannel::Y, -32.0f}});
    talk.shake.addMove(16, ease, {{MoveChannel::Y, 32.0f}});
    talk.shake.addMove(8, ease, {{MoveChannel::Y, 0.0f}});
    return TalkFlow::Next;
}

// Takes one of four named views or a custom "x,y,zoom" list. A custom view should give all three
// numbers: "30,-20,1.2" sets each of them, while a zoom that is left out reads 0, not the normal
// 1.
TalkFlow viewCommand(CTalk& talk, const Fields& fields) {
    const Zorel::String& where = field(fields, 1);
    float x = 0, y = 0, zoom = 1.0f;
    if (where == "左") {
        x = -90, y = -60, zoom = 1.5f;
    } else if (where == "中央") {
        x = 0, y = -60, zoom = 1.5f;
    } else if (where == "右") {
        x = 90, y = -60, zoom = 1.5f;
    } else if (where == "普通") {
        x = 0, y = 0, zoom = 1.0f;
    } else {
        const auto list = where.split(",");
        x = list.size() > 0 ? list[0].toFloat() : 0.0f;
        y = list.size() > 1 ? list[1].toFloat() : 0.0f;
        zoom = list.size() > 2 ? list[2].toFloat() : 0.0f;
    }
    // Moves queued behind a running one start from its end.
    talk.view.finish();
    // One move carries all three channels, so the offset and the zoom arrive together.
    talk.view.addMove(60, Zorel::easeOutCubic, {{MoveChannel::X, x}, {MoveChannel::Y, y}, {MoveChannel::Z, zoom}});
    return TalkFlow::Next;
}

// The field is "name" or "name,position". The count of values decides, not the number itself:
// "name,0" also takes the seeking branch. There the seek must come before the play call, which
// then gets false as its last argument instead of true.
TalkFlow bgmCommand(CTalk& talk, const Fields& fields) {
    const auto list = values(fields, 1);
    const Zorel::String name = list.empty() ? Zorel::String() : list[0];
    talk.currentBgm = getMusicId(name);
    if (list.size() > 1) {
        Zorel::seekBgm(talk.currentBgm, list[1].toInt());
        Zorel::playBgm(talk.currentBgm, 0, false);
    } else {
        Zorel::playBgm(talk.currentBgm, 0, true);
    }
    return TalkFlow::Next;
}

// The field holds the name, four numbers and an optional sixth value, which is 0 when left out.
// With no game environment or no effect player the command is skipped without a log line.
TalkFlow effectCommand(CTalk&, const Fields& fields) {
    const auto list = values(fields, 1);
    const Zorel::String name = list.empty() ? Zorel::String() : list[0];
    const int target = list.size() < 6 ? 0 : intValue(list, 5);
    if (gameEnv && gameEnv->effect)
        gameEnv->effect->start(name, intValue(list, 1), intValue(list, 2), intValue(list, 3), intValue(list, 4), target,
                               false);
    return TalkFlow::Next;
}

TalkFlow jumpCommand(CTalk& talk, const Fields& fields) {
    const Zorel::String& label = field(fields, 1);
    auto found = talk.labels.find(label);
    if (found == talk.labels.end()) {
        Zorel::String(std::string("存在しないラベル") + label).logError();
        talk.currentLine = 0;
    } else {
        talk.currentLine = found->second;
    }
    return TalkFlow::Stay;
}

// The fields after the command are counted in pairs. Three of them are logged as a wrong number
// but the choice is still shown; a single one is logged and the command skipped; four make two
// choices without a log line.
TalkFlow choiceCommand(CTalk& talk, const Fields& fields) {
    const int given = static_cast<int>(fields.size()) - 1;
    if (given % 2 != 0 || given < 2) Zorel::String("選択肢の数がおかしい").logError();
    // Without one whole pair there would be no bar to click and no way on.
    if (given < 2) return TalkFlow::Next;
    // Puts the question back on show beside the bars, as message no longer has to hold it by now.
    // Return then keeps the interpreter from reading past the choice before the player has picked.
    talk.message = talk.previousMessage;
    talk.showChoices(fields);
    return TalkFlow::Return;
}

// Only prepares the end: endState takes effect when closeCountdown has run out, 64 frames from
// here. Return stops the reading, so the lines after the command do not run in this call.
TalkFlow closeWith(CTalk& talk, int state, bool stopMusic) {
    if (stopMusic) Zorel::fadeOutBgm(0);
    talk.endState = state;
    talk.closeCountdown = 64;
    return TalkFlow::Return;
}

// The field is "index,value". A bad index is logged and nothing is written, while a bad value is
// still stored at the nearer end of its range: 300 becomes 255 and -4 becomes 0.
TalkFlow variableCommand(CTalk&, const Fields& fields) {
    const auto list = values(fields, 1);
    const int index = intValue(list, 0);
    if (!validVar(index)) {
        Zorel::String("変数の番号が範囲外 %d", index).logError();
        return TalkFlow::Next;
    }
    gameVar(index) = talkNumberInRange("＠変数", intValue(list, 1), 0, savedVarMax);
    return TalkFlow::Next;
}

// One more broken barrier switch; the count stops at what a save keeps.
TalkFlow switchBroken(CTalk&, const Fields&) {
    int& broken = gameVar(numberOf(GameVar::BarrierSwitchesBroken));
    if (broken >= savedVarMax) {
        Zorel::String("＠スイッチ破壊処理 の数が上限 %d に達しています (%d)", savedVarMax, broken).logError();
        return TalkFlow::Next;
    }
    ++broken;
    return TalkFlow::Next;
}

// Closes with a countdown of 1 instead of the 64 of closeWith, so there is no long fade. It
// returns Next whether or not the variable is set; the handler itself does not stop the
// interpreter, only the countdown ends the talk.
TalkFlow endIfVariable(CTalk& talk, const Fields& fields) {
    const int index = intField(fields, 1);
    if (!validVar(index)) {
        Zorel::String("変数の番号が範囲外 %d", index).logError();
        return TalkFlow::Next;
    }
    if (gameVar(index) != 0) {
        talk.endState = TalkEndClose;
        talk.closeCountdown = 1;
    }
    return TalkFlow::Next;
}

TalkFlow addMemberCommand(CTalk& talk, const Fields& fields) {
    const int id = getCharaId(field(fields, 1));
    // The unit is created at the level in its "deflv" column and handed to addMember; it is not
    // deleted here. The toast reads its name after that call, so the pointer has to stay valid
    // beyond it.
    auto* unit = new CChara(id, gameDatabase().chara.get(id, "deflv").toInt(), 0, 0, 0);
    talk.player().addMember(unit);
    CToast::add(Zorel::String("%sが加入！", unit->name().c_str()), 2);
    return TalkFlow::Next;
}

// Only a character of the party leaves it: any other name (none included)
// would read as character 0.
TalkFlow leaveCommand(CTalk& talk, const Fields& fields) {
    CPlayer& player = talk.player();
    const Zorel::String& name = field(fields, 1);
    if (!isCharaName(name)) {
        Zorel::String(std::string("＠離脱 存在しないキャラ ") + name).logError();
        return TalkFlow::Next;
    }
    // A known character who is not in the party is a second, separate failure. Both are logged and
    // the script goes on.
    if (!player.removeMember(getCharaId(name)))
        Zorel::String(std::string("＠離脱 仲間にいないキャラ ") + name).logError();
    return TalkFlow::Next;
}

// The item carries nothing but its id. The latent and treasure commands pass false for the toast
// because they announce the item in the message window themselves.
void obtain(CTalk& talk, int item, bool toast) { talk.player().obtainItem(ItemObject(item, 0, 0, 0, 0, false), toast); }

// Builds a throwaway item just to read its display name. The prefix leaves the first line blank
// and indents the second. The format must hold exactly one %s.
Zorel::String itemText(const char* format, int item) {
    const Zorel::String name = ItemObject(item, 0, 0, 0, 0, false).displayName();
    return Zorel::String("　\n　　") + Zorel::String(format, name.c_str());
}

// "＠潜在、i": the item id of variable 201 + i, its latent number in 191 + i.
constexpr int latentItemVar = 201;
// The two runs start ten apart, so they stay separate for i from 0 to 9. With i = 10 this one
// reads variable 201, which is also the first of the other run.
constexpr int latentBaseVar = 191;

int clearSpeaker() { return getCharadicId("Clear"); }
// The plate of the found-treasure messages is that of the stand-picture row 69.
// Without that row the message names no speaker: a missing row would read
// as the table's first row and put its character's name over the message.
constexpr int treasureSpeakerRow = 69;
int moneySpeaker() {
    const Zorel::DB& cutin = gameDatabase().cutin;
    return cutin.hasRow(treasureSpeakerRow) ? cutin.get(treasureSpeakerRow, "nameno").toInt() : -1;
}

// With three or more values the item is drawn at random; with fewer, only the first value is used,
// as the offset i of a pair of variables that holds the item id.
TalkFlow latentCommand(CTalk& talk, const Fields& fields) {
    const auto list = values(fields, 1);
    int item = 0;
    if (list.size() >= 3) {
        // The first two values change places here: the second one in the script is the first
        // argument.
        item = drawRandomLatent(list[1], list[0], static_cast<uint32_t>(list[2].toInt()));
    } else {
        // Variables 201 + i and 191 + i must both exist.
        const int i = intValue(list, 0);
        // The lower bound keeps 191 + i from going below 0, the upper one keeps 201 + i below the
        // variable count. Comparing i itself, before any adding, also keeps a huge number from
        // overflowing.
        if (i < -latentBaseVar || i >= Zorel::gameVarCount - latentItemVar) {
            Zorel::String("変数の番号が範囲外 %d", i).logError();
            return TalkFlow::Next;
        }
        // A saved variable holds one byte, so the id is split over two: 3 in 201 + i and 5 in 191
        // + i give 3 * 256 + 5 = 773. The sum is made in long long, since larger values in the
        // variables could overflow an int; it is clamped only afterwards.
        const long long number = gameVar(latentItemVar + i) * 256LL + gameVar(latentBaseVar + i);
        item = static_cast<int>(
            std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        // The two differ only if the clamp had to cut the number.
        if (item != number) Zorel::String("＠潜在 のアイテム番号が範囲外 %lld", number).logError();
    }
    talk.systemMessageShown = true;
    obtain(talk, item, false);
    talk.speaker = clearSpeaker();
    talk.message = itemText("潜在能力「%s」を入手！", item);
    Zorel::String("表示されちゃダメなメッセージ").logError();
    return TalkFlow::Complete;
}

// The id comes whole from one variable here, not from the pair that latentCommand joins. Complete
// makes the text built here the finished message and uses up the line after the command as well.
TalkFlow askLatent(CTalk& talk, const Fields&) {
    talk.systemMessageShown = true;
    const int item = gameVar(numberOf(GameVar::TreasureFound));
    obtain(talk, item, false);
    talk.speaker = clearSpeaker();
    talk.message = itemText("潜在能力「%s」を入手！", item);
    return TalkFlow::Complete;
}

// Only announces the amount. Unlike askLatent and askItem, it gives the player nothing.
TalkFlow askMoney(CTalk& talk, const Fields&) {
    talk.systemMessageShown = true;
    talk.speaker = moneySpeaker();
    talk.message = Zorel::String("　\n　　") + Zorel::String("%d円を入手！", gameVar(numberOf(GameVar::TreasureFound)));
    return TalkFlow::Complete;
}

TalkFlow askItem(CTalk& talk, const Fields&) {
    talk.systemMessageShown = true;
    const int item = gameVar(numberOf(GameVar::TreasureFound));
    obtain(talk, item, false);
    talk.speaker = moneySpeaker();
    talk.message = itemText("「%s」を入手！", item);
    return TalkFlow::Complete;
}

// The kind is one of the four counters; the amount at most what a save
// keeps of a counter, either way.
TalkFlow ticketCommand(CTalk& talk, const Fields& fields) {
    // The field is "kind,amount", and a negative amount takes tickets away: "3,-50" passes -50 for
    // counter 3. A bad kind is refused outright, since there is no nearest counter to use, while a
    // bad amount is held to its range.
    const auto list = values(fields, 1);
    const int kind = intValue(list, 0);
    if (kind < 0 || kind >= ticketKinds) {
        Zorel::String("チケットの種類が範囲外 %d", kind).logError();
        return TalkFlow::Next;
    }
    const int n = talkNumberInRange("＠チケット", intValue(list, 1), -ticketLimit, ticketLimit);
    talk.player().addTickets(kind, n);
    return TalkFlow::Next;
}

TalkFlow levelCommand(CTalk& talk, const Fields& fields) {
    const int n = talkNumberInRange("＠Lv", intField(fields, 1), 1, levelCap);
    for (CChara* unit : talk.player().party) {
        if (!unit) continue;
        // Counted before the loop because levelUp changes the level. With n = 15, a unit at level
        // 12 gets three calls; one at level 20 gives -5, the loop does not run, and it keeps its
        // level. The command therefore never lowers anyone.
        const int times = n - unit->level;
        for (int k = 0; k < times; ++k) unit->levelUp(1);
    }
    return TalkFlow::Next;
}

// Credits tickets for each category 9 item in the bag: the prices of its enchants go to counter 3
// and its own price to counter 0. An item priced 100 with enchants priced 20 and 30 adds 50 and
// 100. At most four slots are read, and id 0 marks an empty one. The items are only read here, not
// taken out.
TalkFlow fireworksLeave(CTalk& talk, const Fields&) {
    CPlayer& player = talk.player();
    for (const ItemObject& item : player.bag0Items(nullptr)) {
        if (item.category() != 9) continue;
        for (int slot = 0; slot < item.slotCount() && slot < 4; ++slot)
            if (item.enchantId(slot) != 0) player.addTickets(3, enchantData(item.enchantId(slot)).price);
        player.addTickets(0, itemData(item.itemId).price);
    }
    return TalkFlow::Next;
}

// Acts on every party member with that character id, skipping empty party places. If nobody
// matches, nothing happens and nothing is logged.
TalkFlow reloadPlayerSprites(CTalk& talk, const Fields& fields) {
    const int id = getCharaId(field(fields, 1));
    for (CChara* unit : talk.player().party) {
        if (!unit || unit->charaId != id) continue;
        talk.fight().initBattler(*unit);
        unit->loadWalkFrames();
    }
    return TalkFlow::Next;
}

// A handler that always goes on with the next line.
template <typename Handler>
TalkCommand next(Handler fn) {
    // The handler is captured by value because the wrapper lives on in the command table long
    // after next has returned. Whatever the handler returns is dropped, so a command that must
    // jump, stop or complete a message has to be added without this wrapper.
    return [fn](CTalk& t, const Fields& f) {
        fn(t, f);
        return TalkFlow::Next;
    };
}

// The handlers outlive this call in the scene's table. None of them captures talk; each works on
// the CTalk it is given when it runs.
void addPictureAndSoundCommands(CTalk& talk) {
    auto add = [&talk](const char* name, TalkCommand handler) { talk.addCommand(name, std::move(handler)); };
    add("＠背景", next([](CTalk& t, const Fields& f) {
            // An effect is drawn in place of the background, so it has to be switched off or it
            // would hide the new picture.
            t.backgroundEffect = 0;
            t.setBackground(field(f, 1), f.size() >= 3 ? f[2] : Zorel::String());
        }));
    add("＠背景白黒化", next([](CTalk& t, const Fields& f) { t.monochrome = field(f, 1) == "1"; }));
    add("＠背景演出", backgroundEffect);
    add("＠演出", foregroundEffect);
    add("＠背景演出終了", next([](CTalk& t, const Fields&) {
            // Both pictures become the empty one, so a fade still under way has no old background
            // left to show.
            t.backgroundEffect = 0;
            t.background = Zorel::Sprite(back1280Path + "none.png");
            t.previousBackground = t.background;
        }));
    add("＠演出終了", next([](CTalk& t, const Fields&) { t.foregroundEffect = 0; }));
    add("＠動画", next([](CTalk& t, const Fields& f) { t.extras().playMovie(field(f, 1)); }));
    add("＠ヴェルクカード", next([](CTalk& t, const Fields& f) {
            t.waitForClick = true;
            t.cardChara = getPlayableCharaId(field(f, 1));
            t.cardFrames = 16;
            Zorel::playSe(numberOf(SoundEffect::Miss));
        }));
    add("＠約束", next([](CTalk& t, const Fields&) {
            Zorel::playSe(numberOf(SoundEffect::Fdl));
            t.flashFrames = 32;
        }));
    add("＠揺れ", shakeCommand);
    add("＠視点", viewCommand);
    add("＠地名", next([](CTalk& t, const Fields& f) {
            t.placeName = field(f, 1);
            // Cleared when the line gives no second text; otherwise the caption of an earlier
            // place would keep its sub text under the new name.
            t.placeSubText = f.size() < 3 ? Zorel::String() : f[2];
            t.placeFrames = 300;
        }));
    add("＠クリア", next([](CTalk& t, const Fields&) {
            // The portraits are asked to change to no picture but stay in the list, unlike
            // clearCharacters, which deletes them.
            for (CCutin* portrait : t.portraits) portrait->requestChange("", 0, 0, 0, 0, 1.0f);
        }));
    // Only 1 hides the window. Any other value, a missing one included, lifts the hiding, also
    // when one of the final-episode commands set it.
    add("＠強制会話消去", next([](CTalk& t, const Fields& f) { t.windowForcedHidden = intField(f, 1) == 1; }));
    add("＠ウェイト", [](CTalk& t, const Fields& f) { return wait(t, f, TalkWaitPlain); });
    add("＠ウェイトin", [](CTalk& t, const Fields& f) { return wait(t, f, TalkWaitIn); });
    add("＠ウェイトout", [](CTalk& t, const Fields& f) { return wait(t, f, TalkWaitOut); });
    add("＠ウェイトinout", [](CTalk& t, const Fields& f) { return wait(t, f, TalkWaitInOut); });
    add("＠ウェイトno", [](CTalk& t, const Fields& f) { return wait(t, f, TalkWaitNoFade); });
    add("＠キャラウェイト", [](CTalk& t, const Fields& f) {
        // The one difference from a plain wait. No command in this file clears the flag.
        t.unitsRunDuringWait = true;
        return wait(t, f, TalkWaitPlain);
    });
    add("＠ウェイトDLC", [](CTalk& t, const Fields& f) { return wait(t, f, TalkWaitBgm); });
    add("＠BGM", bgmCommand);
    add("＠フェードアウト", next([](CTalk&, const Fields& f) { Zorel::fadeOutBgm(intField(f, 1)); }));
    add("＠SE", next([](CTalk&, const Fields& f) { Zorel::playSe(getSeId(field(f, 1))); }));
    add("＠ボイス", next([](CTalk&, const Fields& f) {
            const auto list = values(f, 1);
            const Zorel::String who = list.size() > 0 ? list[0] : Zorel::String();
            const Zorel::String category = list.size() > 1 ? list[1] : Zorel::String();
            // The script gives the speaker first and the category second; getVoice takes them the
            // other way round.
            Zorel::playSeDelayed(Zorel::getVoice(category, getVoiceId(who), intValue(list, 2)), 0);
        }));
    add("＠DLCボイス読み込み", next([](CTalk&, const Fields& f) { Zorel::loadDlcVoices(field(f, 1)); }));
    add("＠エフェクト", effectCommand);
}

void addFlowCommands(CTalk& talk) {
    auto add = [&talk](const char* name, TalkCommand handler) { talk.addCommand(name, std::move(handler)); };
    add("＠ジャンプ", jumpCommand);
    add("＠選択肢", choiceCommand);
    add("＠終了", [](CTalk& t, const Fields&) { return closeWith(t, TalkEndScenario, true); });
    add("＠エンディング", [](CTalk& t, const Fields& f) {
        // 0 is the return to the title (end state 3), as ＠タイトル.
        const int n = talkNumberInRange("＠エンディング", intField(f, 1), 0, storyFlagCount);
        // Ending 0 gives state 3, the title, and ending 2 gives 5, which plays variant 1. Only
        // ending 1 lets the music play on.
        return closeWith(t, n + 3, n != 1);
    });
    add("＠タイトル", [](CTalk& t, const Fields&) { return closeWith(t, TalkEndTitle, true); });
    add("＠変数で終了", endIfVariable);
    // A save made from this screen resumes after the command: the screen that
    // made the save is not part of it, and loading must not open it again.
    add("＠セーブ", next([](CTalk& t, const Fields&) {
            t.extras().openSave(true);
            t.messageStartLine = t.currentLine + 1;
        }));
    add("＠セーブ禁止", next([](CTalk& t, const Fields&) {
            // Also turns panMode on. No command in this file undoes either one, whereas ＠スキップ禁止
            // has its counterpart.
            t.saveForbidden = true;
            t.panMode = true;
        }));
    add("＠スキップ禁止", next([](CTalk& t, const Fields&) { t.skipForbidden = true; }));
    add("＠スキップ許可", next([](CTalk& t, const Fields&) { t.skipForbidden = false; }));
    // The lock belongs to CToast as a whole, not to this talk, and the closing commands here do
    // not release it. A script that locks should also unlock.
    add("＠トーストロック", next([](CTalk&, const Fields&) { CToast::setLock(true); }));
    add("＠トーストロック解除", next([](CTalk&, const Fields&) { CToast::setLock(false); }));
}

void addCampaignCommands(CTalk& talk) {
    auto add = [&talk](const char* name, TalkCommand handler) { talk.addCommand(name, std::move(handler)); };
    add("＠変数", variableCommand);
    add("＠スイッチ破壊処理", switchBroken);
    add("＠チケット", ticketCommand);
    add("＠Lv", levelCommand);
    add("＠追加", addMemberCommand);
    add("＠離脱", leaveCommand);
    add("＠アイテム", next([](CTalk& t, const Fields& f) { obtain(t, getItemId(field(f, 1)), false); }));
    add("＠アイテムトースト", next([](CTalk& t, const Fields& f) { obtain(t, getItemId(field(f, 1)), true); }));
    // These names do nothing but log an error, and the script goes on.
    for (const char* name : {"＠アイテム削除", "＠スロットアップ", "＠スロットアップ2"})
        add(name, next([](CTalk&, const Fields&) { Zorel::String("nouse").logError(); }));
    add("＠潜在", latentCommand);
    add("＠？潜在", askLatent);
    add("＠？お金", askMoney);
    add("＠？アイテム", askItem);
    add("＠第2部最終話演出", next([](CTalk& t, const Fields&) {
            t.campaign().setScenario(1, 26);
            t.player().awardMedal(49);
            t.windowForcedHidden = true;
        }));
    // Differs from the second part's command in also loading the map options, with the same number
    // 35 that it gives setScenario.
    add("＠第3部最終話演出", next([](CTalk& t, const Fields&) {
            t.campaign().setScenario(2, 35);
            t.player().awardMedal(66);
            t.shell().loadMapOptions(35);
            t.windowForcedHidden = true;
        }));
    add("＠花火離脱処理", fireworksLeave);
    add("＠スプライトリロードPlayer", reloadPlayerSprites);
    // Accepted without effect or log line. Without an entry, a line that starts with one of these
    // names would not be found as a command and could be taken for a portrait line.
    for (const char* name :
         {"＠スイッチ", "＠開花置換準備", "＠開花置換終了", "＠お金", "＠PP", "＠用語", "＠アンロック"})
        add(name, [](CTalk&, const Fields&) { return TalkFlow::Next; });
}

}  // namespace

// addCommand replaces an entry of the same name, but no name occurs twice across the three groups,
// so their order does not matter. A name added to two of them would keep the later handler.
void addBuiltInTalkCommands(CTalk& talk) {
    addPictureAndSoundCommands(talk);
    addFlowCommands(talk);
    addCampaignCommands(talk);
}
