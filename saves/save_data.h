#pragma once
// GameSaveData: the byte block of one saved game, and its layout.
//
// The block is at most 256,000 bytes, zero-filled, little-endian; a 1- or
// 2-byte field keeps the low bytes of its value; texts are Shift-JIS copied
// into a fixed slot, zero-padded and unterminated when full. Only bytes
// 0 .. the end of the last unit record are stored.
//
//     0      64   header ("v2save", version, play time, tickets, part,
//                 scenario, kind, difficulty, turn)
//     64     11   party size and the five bag counts
//     1024 1024   game variables, one byte each
//     2048 1024   string variables, 32 bytes each
//     4096 9624   scene block of the kind (talk, intermission, war map)
//     13720 2280  equipment sets of characters 0..18, sets 0..3, 15 keys
//     16000       16 bytes per item, then 1024 per unit record
#include <cstdint>

#include "engine/string.h"

enum class SaveKind : int { Talk = 0, Intermission = 1, War = 2, Stage = 3 };

namespace SaveLayout {
constexpr int capacity = 256000;
constexpr int headerCheckedLength = 32;  // what the slot headers read
constexpr int version = 7;
constexpr int playTime = 8;
constexpr int tickets = 12;
constexpr int part = 16;
constexpr int scenario = 17;
constexpr int kind = 18;
constexpr int difficulty = 19;
constexpr int headerTurn = 20;
constexpr int partySize = 64;
constexpr int bagCounts = 65;
constexpr int bags = 5;  // two bytes each
constexpr int variables = 1024;
constexpr int variableCount = 1024;
constexpr int stringVariables = 2048;
constexpr int stringSlot = 32;
constexpr int stringVariableCount = 32;
// Talk scene.
constexpr int talkStartLine = 4096;
constexpr int talkMusic = 4100;
constexpr int talkBackground = 4102;
constexpr int talkScript = 4134;
constexpr int talkPortraitCount = 4166;
constexpr int talkPortraits = 4176;
constexpr int portraitSize = 128;
constexpr int maxPortraits = 74;
constexpr int nameSlot = 32;
// Intermission.
constexpr int sortieCount = 4096;
constexpr int sortieEntries = 4100;
// War map.
constexpr int warTurn = 4096;
constexpr int warBoss = 4098;
constexpr int warUnitCount = 4099;
constexpr int warDefeated = 4100;
constexpr int warFallenChara = 4103;
constexpr int warFallenX = 4105;
constexpr int warFallenY = 4106;
constexpr int warCells = 4112;
constexpr int conditionTexts = 13328;  // entries 0, 2, 1, 3, 64 bytes each
constexpr int conditionTextSlot = 64;
constexpr int winConditions = 13584;
constexpr int loseConditions = 13652;
constexpr int conditionSize = 17;
constexpr int conditionsKept = 4;
// Equipment sets and stock.
constexpr int equipmentSets = 13720;
constexpr int setCharas = 19;
constexpr int setsKept = 4;
constexpr int setEntries = 15;
constexpr int items = 16000;
constexpr int itemSize = 16;
constexpr int unitRecordSize = 1024;
constexpr int maxCount = 255;  // party and war unit counts are one byte
constexpr int statusCopyVar = 701;
constexpr int gridSize = 48;
}  // namespace SaveLayout

constexpr char gameSaveMagic[] = "v2save";

// The block with bounds-safe access: writes outside it are dropped, reads
// outside it give 0.
class GameSaveData {
public:
    GameSaveData() : bytes(SaveLayout::capacity, 0) {}
    explicit GameSaveData(Zorel::Bytes block) : bytes(std::move(block)) {}

    int size() const { return static_cast<int>(bytes.size()); }
    // The unsigned little-endian value of width 1, 2 or 4 bytes.
    int get(int offset, int width) const;
    // The low `width` bytes of value.
    void put(int offset, int width, int value);
    // At most maxBytes from offset, up to the first zero byte.
    Zorel::String text(int offset, int maxBytes) const;
    // The text cut to the slot, the rest of the slot zero.
    void putText(int offset, int slot, const Zorel::String& text);
    bool holds(int offset, int length) const { return offset >= 0 && length >= 0 && offset + length <= size(); }

    Zorel::Bytes bytes;
    int usedLength = 0;  // bytes 0 .. usedLength - 1 are stored
};
