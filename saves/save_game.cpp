/*
 * Turns the running game into one save block and back. Saving measures what the game holds,
 * refuses it if it cannot fit, fills a fresh block section by section, then scrambles the used
 * bytes and writes them into a picture. Loading does its checks on the block first and only then
 * clears the live game, so a refused file leaves the game as it was. It restores the shared part,
 * the items and the party, then one scene chosen by the save's kind; the war scene has to come
 * after the party because its records may refer to party members.
 */
#include "saves/save_game.h"

#include <algorithm>

#include "database/items.h"
#include "engine/sound_playback.h"
#include "platform/file.h"
#include "saves/save_picture.h"
#include "saves/system_save.h"
#include "saves/unit_record.h"
#include "shell/dialog.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "tactical/war_services.h"
#include "units/chara.h"

namespace L = SaveLayout;

namespace {

// Stands for a track below 0: the two bytes are read back unsigned and cannot give -1, so 65535 is
// written and read back as no music.
constexpr int noTrack = 0xFFFF;
constexpr int noFallen = 0xFFFF;
// A cell without an overlay has to be written out as 255, since the block starts as zeros and 0
// would read back as overlay kind 0.
constexpr int noOverlayByte = 255;
constexpr int brokenByte = 1;
constexpr int gridCellSize = 4;
constexpr int joinedFlags = 1;  // the system flags of the characters that joined

int flag(bool on) { return on ? 1 : 0; }

// The folder outranks the mode: a save into the stage folder is a stage save even while a war map
// is running. Any mode but Intermission and War counts as Talk.
SaveKind kindFor(const Zorel::String& folder) {
    if (folder == stageSaveFolder) return SaveKind::Stage;
    if (gameEnv->mode == GameMode::Intermission) return SaveKind::Intermission;
    if (gameEnv->mode == GameMode::War) return SaveKind::War;
    return SaveKind::Talk;
}

int itemCount(const CPlayer& player) {
    int count = 0;
    for (const auto& bag : player.bags) count += static_cast<int>(bag.size());
    return count;
}

// The 192 bytes of a row are 48 cells of 4. The last cell, 47 and 47, lies at 4112 + 9024 + 188 =
// 13324 and ends at 13328, where the condition texts begin.
int cellOffset(int x, int y) { return L::warCells + 192 * y + gridCellSize * x; }

// Game variable 701: the character id + 1 of the unit copied by the last
// party member under StatusCopy, else 0. Set in the live game too.
void recordStatusCopy(const CPlayer& player) {
    int value = 0;
    for (const CChara* member : player.party) {
        if (member->stateTurns(UnitRecord::statusCopyState) == 0) continue;
        value = member->copiedUnit ? member->copiedUnit->charaId + 1 : 0;
    }
    // writeVariables stores only the low byte of this, and buildBlock has to call here first so
    // that the new value is the one stored; id 300 is kept as 301 - 256 = 45.
    gameEnv->vars[L::statusCopyVar] = value;
}

void writeHeader(GameSaveData& block, const SaveParts& parts, SaveKind kind) {
    block.putText(0, 6, gameSaveMagic);
    block.put(L::version, 1, gameEnv->version);
    block.put(L::playTime, 4, gameEnv->frameCount);
    for (int k = 0; k < ticketKinds; ++k) block.put(L::tickets + k, 1, parts.player->tickets[static_cast<size_t>(k)]);
    block.put(L::part, 1, parts.scenario->part());
    block.put(L::scenario, 1, parts.scenario->scenario());
    block.put(L::kind, 1, static_cast<int>(kind));
    block.put(L::difficulty, 1, parts.player->difficulty);
    if (kind == SaveKind::War) block.put(L::headerTurn, 2, parts.war->turn());
    block.put(L::partySize, 1, parts.player->partySize());
    static_assert(L::bags == bagCount);
    for (int b = 0; b < bagCount; ++b)
        block.put(L::bagCounts + 2 * b, 2, static_cast<int>(parts.player->bags[static_cast<size_t>(b)].size()));
}

void writeVariables(GameSaveData& block) {
    for (int i = 0; i < L::variableCount; ++i) block.put(L::variables + i, 1, gameEnv->vars[static_cast<size_t>(i)]);
    for (int i = 0; i < L::stringVariableCount; ++i)
        block.putText(L::stringVariables + L::stringSlot * i, L::stringSlot, gameEnv->strVars[static_cast<size_t>(i)]);
}

void writeTalk(GameSaveData& block, const SaveParts& parts) {
    const SaveTalk& talk = *parts.talk;
    block.put(L::talkStartLine, 4, talk.messageStartLine());
    int track = parts.music->currentTrack();
    block.put(L::talkMusic, 2, track < 0 ? noTrack : track);
    block.putText(L::talkBackground, L::nameSlot, talk.backgroundName());
    block.putText(L::talkScript, L::nameSlot, talk.scriptName());
    std::vector<SavedPortrait> portraits = talk.portraits();
    // 74 portraits of 128 bytes from 4176 end at 13648; a 75th would run past 13720 into the
    // equipment sets. Those after the 74th are dropped and the save goes on.
    if (portraits.size() > static_cast<size_t>(L::maxPortraits)) {
        Zorel::String("セーブ: 立ち絵 %d 枚のうち %d 枚だけを記録します", static_cast<int>(portraits.size()),
                      L::maxPortraits)
            .logWarn();
        portraits.resize(L::maxPortraits);
    }
    block.put(L::talkPortraitCount, 1, static_cast<int>(portraits.size()));
    for (size_t k = 0; k < portraits.size(); ++k) {
        const SavedPortrait& p = portraits[k];
        int at = L::talkPortraits + L::portraitSize * static_cast<int>(k);
        block.putText(at, L::nameSlot, p.name);
        block.put(at + 32, 1, p.picture);
        block.put(at + 64, 1, p.second);
        // Kept as the low 16 bits, so a negative place survives: -20 is stored as 65516, and the
        // int16_t cast in restoreTalk turns it back.
        block.put(at + 65, 2, p.x);
        block.put(at + 67, 2, p.y);
        block.put(at + 69, 2, p.scale);
    }
}

void writeIntermission(GameSaveData& block, const SaveParts& parts) {
    std::vector<std::pair<int, bool>> entries = parts.intermission->sortieSelection();
    // The count is one byte, so entries past the 255th are cut off; 255 entries of 4 bytes end at
    // 5120, inside the scene block.
    if (entries.size() > static_cast<size_t>(L::maxCount)) entries.resize(L::maxCount);
    block.put(L::sortieCount, 1, static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        block.put(L::sortieEntries + 4 * static_cast<int>(i), 2, entries[i].first);
        block.put(L::sortieEntries + 4 * static_cast<int>(i) + 2, 1, flag(entries[i].second));
    }
}

void writeConditions(GameSaveData& block, int offset, const std::vector<SavedCondition>& list) {
    for (int k = 0; k < L::conditionsKept && k < static_cast<int>(list.size()); ++k) {
        // A condition is 16 bytes of text and a type byte. Four of them take 68 bytes, so the win
        // list at 13584 ends at 13652, where the lose list starts, and that one ends at 13720.
        int at = offset + L::conditionSize * k;
        block.putText(at, 16, list[static_cast<size_t>(k)].parameter);
        block.put(at + 16, 1, list[static_cast<size_t>(k)].type);
    }
}

// Condition texts are stored in the order 0, 2, 1, 3.
constexpr std::array<int, 4> conditionTextOrder = {0, 2, 1, 3};

void writeWar(GameSaveData& block, const SaveParts& parts) {
    const SaveWar& war = *parts.war;
    block.put(L::warTurn, 2, war.turn());
    block.put(L::warBoss, 1, flag(war.bossBattle()));
    block.put(L::warUnitCount, 1, static_cast<int>(war.units().size()));
    std::array<int, 3> defeated = war.defeatedCounts();
    for (int s = 0; s < 3; ++s) block.put(L::warDefeated + s, 1, defeated[static_cast<size_t>(s)]);
    int fallen = war.fallenCharaId();
    block.put(L::warFallenChara, 2, fallen < 0 ? noFallen : fallen);
    block.put(L::warFallenX, 1, war.fallenCell()[0]);
    block.put(L::warFallenY, 1, war.fallenCell()[1]);
    for (int y = 0; y < L::gridSize; ++y) {
        for (int x = 0; x < L::gridSize; ++x) {
            int kind = war.overlayKind(x, y);
            block.put(cellOffset(x, y), 1, kind < 0 ? noOverlayByte : kind);
            block.put(cellOffset(x, y) + 1, 1, war.overlayTurns(x, y));
            block.put(cellOffset(x, y) + 2, 1, flag(war.isBroken(x, y)));
        }
    }
    // The slots hold texts 0 and 2 side by side, then 1 and 3: the pairs that restoreWar reads 128
    // bytes apart.
    for (int slot = 0; slot < 4; ++slot)
        block.putText(L::conditionTexts + L::conditionTextSlot * slot, L::conditionTextSlot,
                      war.conditionText(conditionTextOrder[static_cast<size_t>(slot)]));
    writeConditions(block, L::winConditions, war.winConditions());
    writeConditions(block, L::loseConditions, war.loseConditions());
}

void writeEquipmentSets(GameSaveData& block, const CPlayer& player) {
    for (int r = 0; r < L::setCharas; ++r) {
        for (int s = 0; s < L::setsKept; ++s) {
            const std::vector<int>& keys = player.equipmentSets[static_cast<size_t>(r)][static_cast<size_t>(s)];
            // Sets lie 30 bytes apart, four to a character: character 18, set 3 begins at 13720 +
            // 30 x 75 = 15970 and ends at 16000, where the items start. Entries the set does not
            // fill stay 0, which the reader skips.
            for (int j = 0; j < L::setEntries && j < static_cast<int>(keys.size()); ++j)
                block.put(L::equipmentSets + 30 * (4 * r + s) + 2 * j, 2, keys[static_cast<size_t>(j)]);
        }
    }
}

int writeItems(GameSaveData& block, const CPlayer& player) {
    // The items of all bags follow one another with no bag number, each using 14 of its 16 bytes.
    // The position returned is where the unit records begin and must agree with firstUnitRecord.
    int position = L::items;
    for (const auto& bag : player.bags) {
        for (const ItemObject& item : bag) {
            block.put(position, 2, item.itemId);
            for (int slot = 0; slot < 4; ++slot) block.put(position + 2 + 2 * slot, 2, item.enchantId(slot));
            block.put(position + 10, 1, flag(item.redName));
            block.put(position + 11, 1, item.favMark);
            block.put(position + 12, 2, item.key);
            position += L::itemSize;
        }
    }
    return position;
}

// ---- Reading ----------------------------------------------------------------

int highestKeyOf(const CChara& unit) {
    // Looks at the weapon, the armor and every awake slot, so that applyBlock can raise the key
    // counter for gear in unit records as well as for the item list.
    int highest = std::max(unit.weapon.key, unit.armor.key);
    for (int g = 0; g < AwakeSlots::groupCount; ++g)
        for (int s = 0; s < AwakeSlots::slotsPerGroup; ++s) highest = std::max(highest, unit.awakeSlots.at(g, s).key);
    return highest;
}

// Runs before any unit is read: readUnitBlock is passed the difficulty set here, and
// relinkStatusCopy needs variable 701 back in place.
void restoreCommon(const GameSaveData& block, const SaveParts& parts) {
    gameEnv->frameCount = block.get(L::playTime, 4);
    for (int k = 0; k < ticketKinds; ++k) parts.player->tickets[static_cast<size_t>(k)] = block.get(L::tickets + k, 1);
    parts.scenario->setPosition(block.get(L::part, 1), block.get(L::scenario, 1));
    parts.player->difficulty = block.get(L::difficulty, 1);
    for (int i = 0; i < L::variableCount; ++i) gameEnv->vars[static_cast<size_t>(i)] = block.get(L::variables + i, 1);
    for (int i = 0; i < L::stringVariableCount; ++i)
        gameEnv->strVars[static_cast<size_t>(i)] = block.text(L::stringVariables + L::stringSlot * i, L::stringSlot);
    for (int r = 0; r < L::setCharas; ++r) {
        for (int s = 0; s < L::setsKept; ++s) {
            std::vector<int>& keys = parts.player->equipmentSets[static_cast<size_t>(r)][static_cast<size_t>(s)];
            // Emptied first so that the stored keys are not added to those already there. Zeros
            // are unused entries; the other keys close up in their order.
            keys.clear();
            for (int j = 0; j < L::setEntries; ++j) {
                int key = block.get(L::equipmentSets + 30 * (4 * r + s) + 2 * j, 2);
                if (key != 0) keys.push_back(key);
            }
        }
    }
}

int restoreItems(const GameSaveData& block, CPlayer& player, int count) {
    int highestKey = 0;
    for (int i = 0; i < count; ++i) {
        int at = L::items + L::itemSize * i;
        ItemObject item(block.get(at, 2), block.get(at + 2, 2), block.get(at + 4, 2), block.get(at + 6, 2),
                        block.get(at + 8, 2), block.get(at + 10, 1) == 1);
        item.favMark = block.get(at + 11, 1);
        item.key = block.get(at + 12, 2);
        highestKey = std::max(highestKey, item.key);
        player.obtainItem(item, false);
    }
    return highestKey;
}

// Names are read back from their whole 32-byte slots, so a name of 17 to 32
// bytes survives a save.
void restoreTalk(const GameSaveData& block, const SaveParts& parts) {
    gameEnv->mode = GameMode::Story;
    SaveTalk& talk = *parts.talk;
    talk.start(block.text(L::talkScript, L::nameSlot));
    talk.setCurrentLine(block.get(L::talkStartLine, 4));
    int track = block.get(L::talkMusic, 2);
    if (track != noTrack) parts.music->play(track);
    talk.setBackground(block.text(L::talkBackground, L::nameSlot));
    int count = block.get(L::talkPortraitCount, 1);
    for (int k = 0; k < count; ++k) {
        int at = L::talkPortraits + L::portraitSize * k;
        // The scale is kept in hundredths and may be negative: 150 gives 1.5, while 65436 reads as
        // -100 and gives -1.0.
        talk.addPortrait(block.text(at, L::nameSlot), block.get(at + 64, 1), block.get(at + 32, 1),
                         static_cast<int16_t>(block.get(at + 65, 2)),
                         static_cast<float>(static_cast<int16_t>(block.get(at + 69, 2))) / 100.0f);
    }
}

void restoreIntermission(const GameSaveData& block, const SaveParts& parts) {
    gameEnv->mode = GameMode::Intermission;
    parts.intermission->enterFromSave();
    std::vector<std::pair<int, bool>> entries;
    int count = block.get(L::sortieCount, 1);
    for (int i = 0; i < count; ++i)
        entries.emplace_back(block.get(L::sortieEntries + 4 * i, 2), block.get(L::sortieEntries + 4 * i + 2, 1) == 1);
    parts.intermission->setSortieSelection(entries);
}

// A party member under StatusCopy is relinked to the unit of the restored
// list with the stored character id, party member or not; with none (or
// variable 701 at 0) its StatusCopy ends.
void relinkStatusCopy(const CPlayer& player, const std::vector<CChara*>& units) {
    int stored = gameEnv->vars[L::statusCopyVar];
    for (CChara* member : player.party) {
        StateSlot& copy = member->states[UnitRecord::statusCopyState];
        if (copy.turns == 0) continue;
        CChara* partner = nullptr;
        if (stored != 0) {
            // The id + 1 is cut to one byte here because the variable was saved that way. The
            // first match in the list wins, and a member cannot be its own partner.
            for (CChara* unit : units)
                if (unit != member && ((unit->charaId + 1) & 0xFF) == stored) {
                    partner = unit;
                    break;
                }
        }
        member->copiedUnit = partner;
        if (!partner) copy = {};  // ended, as a state that runs out: no turns, no value
    }
}

std::vector<SavedCondition> readConditions(const GameSaveData& block, int offset) {
    std::vector<SavedCondition> list;
    for (int k = 0; k < L::conditionsKept; ++k) {
        int at = offset + L::conditionSize * k;
        int type = block.get(at + 16, 1);
        // Type 0 marks an unused place, as the zeroed block leaves it; gaps are skipped and the
        // list closes up.
        if (type != 0) list.push_back({type, block.text(at, 16)});
    }
    return list;
}

// Rebuilds the unit list from the records at position, loads the map with it and sets the saved
// state on top. highestKey is raised in the caller, which needs it for the key counter once the
// scene is back.
void restoreWar(const GameSaveData& block, const SaveParts& parts, const Zorel::String& folder, int position,
                int& highestKey) {
    gameEnv->mode = GameMode::War;
    SaveWar& war = *parts.war;
    std::vector<CChara*> units;
    int count = block.get(L::warUnitCount, 1);
    for (int i = 0; i < count; ++i, position += L::unitRecordSize) {
        // A reference holds no unit to build, so its shape is tested before readUnitBlock sees the
        // record. It stands for a party member already loaded, so the map and the party share one
        // object.
        if (looksLikeReference(block, position)) {
            CChara* member = partyReference(block, position, parts.player->party);
            // The same member listed twice would put one object on the map twice. A skipped record
            // still moves position on, as the loop's own step does that.
            if (!member || std::find(units.begin(), units.end(), member) != units.end()) {
                Zorel::String("ロード: 戦場 %d 番目の参照 %d に当たる仲間がいません", i, block.get(position + 1, 1))
                    .logWarn();
                continue;
            }
            units.push_back(member);
            continue;
        }
        CChara* unit = readUnitBlock(block, position, parts.player->difficulty);
        highestKey = std::max(highestKey, highestKeyOf(*unit));
        // A side-0 unit of the map that is no party member belongs to the
        // map, as the war map's guests do: marked so, the war map deletes it
        // with its own units instead of leaving it to nobody.
        if (unit->side == 0 && !unit->guest) {
            Zorel::String("ロード: 戦場 %d 番目の味方ユニット %d を客将として扱います", i, unit->charaId).logWarn();
            unit->guest = true;
        }
        units.push_back(unit);
    }
    // Only now is the unit list whole, so a partner that comes later in it than the member is
    // found too.
    relinkStatusCopy(*parts.player, units);
    war.loadMap(parts.scenario->mapId(), units);

    std::array<int, 3> defeated{};
    for (int s = 0; s < 3; ++s) defeated[static_cast<size_t>(s)] = block.get(L::warDefeated + s, 1);
    int fallen = block.get(L::warFallenChara, 2);
    war.setCounters(block.get(L::warTurn, 2), block.get(L::warBoss, 1) == 1, defeated, fallen == noFallen ? -1 : fallen,
                    {block.get(L::warFallenX, 1), block.get(L::warFallenY, 1)});
    for (int y = 0; y < L::gridSize; ++y) {
        for (int x = 0; x < L::gridSize; ++x) {
            int kind = block.get(cellOffset(x, y), 1);
            if (kind != noOverlayByte) war.setOverlay(x, y, kind, block.get(cellOffset(x, y) + 1, 1));
            if (block.get(cellOffset(x, y) + 2, 1) == brokenByte) war.setBroken(x, y);
        }
    }
    // A pair counts only when both its texts are there. With no whole pair the conditions are not
    // replaced and stay as they stand after loadMap.
    bool restored = false;
    for (int n = 0; n < 2; ++n) {
        Zorel::String text = block.text(L::conditionTexts + 128 * n, L::conditionTextSlot);
        Zorel::String partner = block.text(L::conditionTexts + 64 + 128 * n, L::conditionTextSlot);
        if (text.empty() || partner.empty()) continue;
        war.setConditionTexts(n, text, partner);
        restored = true;
    }
    if (restored)
        war.replaceConditions(readConditions(block, L::winConditions), readConditions(block, L::loseConditions));
    war.resume();
    // Only loads from the turn folder fire this event, and only after resume.
    if (folder == turnSaveFolder) war.firePlayerEvent();
}

// The picture of a game save: the reduced screen capture for a slot save
// into a user folder, an empty picture otherwise.
Zorel::Bytes gameSavePicture(const Zorel::String& folder, SaveSlot slot) {
    bool withCapture = slot >= 0 && folder != stageSaveFolder && folder != turnSaveFolder;
    return thumbnailPng(withCapture ? saveScreenState().captureScreen : -1);
}

}  // namespace

void reportSaveFailure(const Zorel::String& what, const Zorel::String& path, const Zorel::String& reason) {
    Zorel::String line("%s: %s: %s", what.c_str(), path.c_str(), reason.c_str());
    line.logWarn();
    openDialog(Zorel::String("%sに失敗しました。\\n%s\\n%s", what.c_str(), path.c_str(), reason.c_str()), 0, 0);
}

GameSaves::GameSaves(SaveParts parts) : parts(std::move(parts)) {}

bool GameSaves::buildBlock(const Zorel::String& folder, GameSaveData& out, Zorel::String& reason) {
    const CPlayer& player = *parts.player;
    std::vector<CChara*> warUnits = parts.war->units();
    int items = itemCount(player);
    int records = player.partySize() + static_cast<int>(warUnits.size());
    // Measured before anything is written, because writes past the block are dropped without a
    // word. 10 items and 8 records need 16000 + 160 + 8192 = 24352 bytes. With no items 234
    // records fit, so the limits of 255 are not enough alone.
    long long length =
        L::items + static_cast<long long>(L::itemSize) * items + static_cast<long long>(L::unitRecordSize) * records;
    if (player.partySize() > L::maxCount || warUnits.size() > static_cast<size_t>(L::maxCount)) {
        reason = Zorel::String("仲間 %d 人、戦場のユニット %d 体は記録できる数 (255) を超えています",
                               player.partySize(), static_cast<int>(warUnits.size()));
        return false;
    }
    if (length > L::capacity) {
        reason = Zorel::String("データが %lld バイトになり、上限の 256000 バイトを超えています", length);
        return false;
    }

    SaveKind kind = kindFor(folder);
    // The zeros matter: the readers take a 0 key or condition type as unused, and fields that a
    // kind does not write must not carry old data.
    out = GameSaveData();
    writeHeader(out, parts, kind);
    recordStatusCopy(player);
    writeVariables(out);
    if (kind == SaveKind::Talk) writeTalk(out, parts);
    if (kind == SaveKind::Intermission) writeIntermission(out, parts);
    if (kind == SaveKind::War) writeWar(out, parts);
    writeEquipmentSets(out, player);
    int position = writeItems(out, player);
    for (CChara* member : player.party) {
        writeUnitBlock(out, *member, position);
        position += L::unitRecordSize;
    }
    for (CChara* unit : warUnits) {
        bool inParty = std::find(player.party.begin(), player.party.end(), unit) != player.party.end();
        // A party member of side 0 was written in full above, so a reference is enough here; a
        // second full record would load as a separate object and be marked a guest.
        if (unit->side == 0 && inParty)
            writeUnitReference(out, *unit, position);
        else
            writeUnitBlock(out, *unit, position);
        position += L::unitRecordSize;
    }
    // Marks how far saveGame copies; what lies behind it in the 256,000 bytes does not reach the
    // file.
    out.usedLength = position;
    return true;
}

bool GameSaves::saveGame(const Zorel::String& folder, SaveSlot slot) {
    Zorel::String path = saveGamePath(folder, slot);
    GameSaveData block;
    Zorel::String reason;
    if (!buildBlock(folder, block, reason)) {
        reportSaveFailure("セーブ", path, reason);
        return false;
    }
    // Comes after the block is built, so a save that buildBlock refuses touches no file.
    saveSystemData(*parts.player);
    Zorel::Bytes stored(block.bytes.begin(), block.bytes.begin() + block.usedLength);
    scrambleSaveBytes(stored);
    Zorel::Bytes png = gameSavePicture(folder, slot);
    if (!writeSaveFile(path, png, stored)) {
        reportSaveFailure("セーブ", path, writeFailureText());
        return false;
    }
    return true;
}

bool GameSaves::loadGame(const Zorel::String& folder, SaveSlot slot) {
    Zorel::String path = saveGamePath(folder, slot);
    SaveChunk chunk = readSaveChunk(path);
    if (!chunk.ok()) {
        reportSaveFailure("ロード", path, chunk.problem);
        return false;
    }
    unscrambleSaveBytes(chunk.data);
    GameSaveData block(std::move(chunk.data));
    // The last point at which the load can be refused: applyBlock clears the live game and has no
    // way back.
    Zorel::String problem = validateGameSave(block, folder, parts.talk);
    if (!problem.empty()) {
        reportSaveFailure("ロード", path, problem);
        return false;
    }
    applyBlock(folder, block);
    // Deleted only after it was applied, so a suspend save that was refused stays on disk.
    if (slot == suspendSlot) platform::fs::DeleteFile(path.c_str());
    return true;
}

void GameSaves::applyBlock(const Zorel::String& folder, const GameSaveData& block) {
    SaveCounts counts = saveCountsOf(block, folder);
    parts.music->stopAll();
    // The war map's list can hold party members, so it is emptied before the party is reset.
    parts.war->clearUnits();
    parts.player->reset();
    parts.talk->clearCharacters();
    if (parts.closeScreens) parts.closeScreens();

    restoreCommon(block, parts);
    int highestKey = restoreItems(block, *parts.player, counts.items);
    int position = firstUnitRecord(counts);
    for (int i = 0; i < counts.party; ++i, position += L::unitRecordSize) {
        CChara* member = readUnitBlock(block, position, parts.player->difficulty);
        highestKey = std::max(highestKey, highestKeyOf(*member));
        std::vector<bool>& joined = gameEnv->systemFlags[joinedFlags];
        if (member->charaId >= 0 && static_cast<size_t>(member->charaId) < joined.size())
            joined[static_cast<size_t>(member->charaId)] = true;
        parts.player->addMember(member);
    }

    switch (counts.kind) {
    case SaveKind::Stage:
        gameEnv->mode = GameMode::Story;
        parts.scenario->restart(block.get(L::part, 1), block.get(L::scenario, 1));
        break;
    case SaveKind::Talk:
        restoreTalk(block, parts);
        break;
    case SaveKind::Intermission:
        restoreIntermission(block, parts);
        break;
    case SaveKind::War:
        restoreWar(block, parts, folder, position, highestKey);
        break;
    }
    // New instance keys come from variable 21: keep it above every key that
    // came back, so no two items share one (the variable keeps one byte).
    int& nextKey = gameEnv->vars[itemKeyVar];
    // Runs after the scene, since war units may carry the highest key. A counter of 300 was saved
    // as its low byte, 44; if key 300 came back, it is raised to 300 again. It is never lowered.
    nextKey = std::max(nextKey, highestKey);
}

// ---- The engine's music -------------------------------------------------------

namespace {

// Passes each call on to the engine and holds no state of its own, so the one instance from
// engineSaveMusic can serve every caller.
class EngineSaveMusic : public SaveMusic {
public:
    int currentTrack() const override { return Zorel::playbackState().currentBgm; }
    void stopAll() override {
        Zorel::fadeOutBgm(0);
        Zorel::clearBgmCompanion();
    }
    void play(int track) override { Zorel::playBgm(track, 0, true); }
};

}  // namespace

SaveMusic& engineSaveMusic() {
    static EngineSaveMusic music;
    return music;
}
