#pragma once
// The checks a game save passes before anything is restored from it, and the
// counts that place its item list and unit records. They read the block and
// the character tables alone, so a program that only reads save files
// (saveinfo) links them without the scenes.
#include "engine/string.h"
#include "saves/save_data.h"

// What the checks ask of the talk scene: the length of a script.
class SaveScriptLines {
public:
    virtual ~SaveScriptLines() = default;
    // How many lines the named script has as a talk loads it.
    virtual int scriptLineCount(const Zorel::String& script) const = 0;
};

// The counts of a game save's block. A save in "__stagesave" counts as a
// stage save whatever its kind byte.
struct SaveCounts {
    int party = 0;
    int items = 0;     // of the five bags together
    int warUnits = 0;  // war map saves only
    SaveKind kind = SaveKind::Talk;
};
SaveCounts saveCountsOf(const GameSaveData& block, const Zorel::String& folder);
// The offset of the first unit record: right after the item list.
int firstUnitRecord(const SaveCounts& counts);

// Checks an unscrambled block before anything live changes: the magic, the
// kind, a length that covers every offset its counts imply, and every unit
// record (known character ids, levels 1..50, sides 0..2, cells 0..47); with
// a talk scene, a talk save's line lies within its script (0 up to its line
// count). Empty when sound, else the reason.
Zorel::String validateGameSave(const GameSaveData& block, const Zorel::String& folder = {},
                               const SaveScriptLines* talk = nullptr);

// A party member's reference record by its shape alone (byte 0 = 255, bytes
// 2..1023 zero); the caller still needs a member with that id.
bool looksLikeReference(const GameSaveData& block, int offset);

// Checks a full unit record before any unit is built: a known character id,
// level 1..50, side 0..2, cells 0..47. Empty when sound, else the reason.
Zorel::String checkUnitRecord(const GameSaveData& block, int offset);
