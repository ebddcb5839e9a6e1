#pragma once
// The sound tables: every BGM, sound effect and voice the game can play, built
// once from music.csv, se.csv and voice.csv. Everything else names a sound by
// its index in one of these tables.
#include <array>
#include <unordered_map>
#include <vector>

#include "engine/sound.h"
#include "engine/string.h"

namespace Zorel {

// The voice categories; the names are voice.csv's column names and the names
// getVoice accepts. "scenario" is filled only by the downloadable voices.
// clang-format off
#define ZOREL_VOICE_CATEGORIES(X)                                                                          \
    X(action1) X(action2) X(action3) X(attack) X(critical) X(cutin) X(damage1) X(damage2) X(damage3) X(win) \
    X(lose1) X(lose2) X(cattack) X(ccounter) X(cguard) X(skill1) X(skill2) X(skill3) X(skill4) X(skill5)    \
    X(skill6) X(skill7) X(skill8) X(skill9) X(skill10) X(other) X(scenario)
// clang-format on

enum class VoiceCategory {
#define ZOREL_VOICE_ENUM(name) name,
    ZOREL_VOICE_CATEGORIES(ZOREL_VOICE_ENUM)
#undef ZOREL_VOICE_ENUM
};

constexpr int voiceCategoryCount = 27;
constexpr int csvVoiceCategoryCount = 26;  // "action1" .. "other"
constexpr int scenarioVoiceCategory = 26;

const char* voiceCategoryName(int category);
// The category of that exact name, or -1.
int voiceCategoryByName(const String& name);

struct VoiceCategoryLists {
    std::array<std::vector<int>, voiceCategoryCount> lists;  // indexes into voiceTable
};

struct SoundTables {
    std::vector<Sound> bgmTable;
    std::vector<int> bgmVolumePercents;
    std::vector<Sound> seTable;
    // Entry 0 is the dummy voice; then one entry per voice file voice.csv names,
    // shared by every piece naming it, and the downloadable voices.
    std::vector<Sound> voiceTable;
    std::unordered_map<int, VoiceCategoryLists> voiceIndex;
    bool streamModeOn = false;
};
SoundTables& soundTables();

// What the sound tables read from the game database: the three sound tables by
// row number and column name, and the numbers of the voice-set names.
class SoundDatabase {
public:
    enum class Table { Music, Se, Voice };
    virtual ~SoundDatabase() = default;
    virtual int rowCount(Table table) const = 0;
    virtual ReturnValue get(Table table, int row, const String& column) = 0;
    // False when no row has that number: the row loads no sound (a lookup of
    // it would read another row's). Every row is there unless told.
    virtual bool hasRow(Table /*table*/, int /*row*/) const { return true; }
    virtual int voiceSetId(const String& name) = 0;
};
// Installed by the game before loadSoundTables; the tables keep no copy.
void setSoundDatabase(SoundDatabase* database);

// What the sound tables may hold decoded in memory in all (effects, voices
// and downloadable voices; music streams from its files). Each file counts
// once, however often and however spelled the tables name it; a sound past
// the bound is not loaded, with a warning, and plays nothing.
constexpr int64_t soundTablesMemoryLimit = int64_t(1536) << 20;

// The voices one voice.csv cell may list. A character has a few dozen voices
// of a category at most, and the file number takes two digits, so a stem
// names 100 files; the pieces past the bound are not read, with a warning.
constexpr int maxVoicePieces = 100;

void loadSoundTables();
void setBgmLoopPoints();
void loadDlcVoices(String name);

}  // namespace Zorel
