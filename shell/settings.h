#pragma once
// The 23 named settings: their fixed order (the byte order of "config.dat"),
// their defaults and the largest value the file reader keeps; and the
// settings file itself.
#include <array>

struct SettingSpec {
    const char* key;
    int defaultValue;
    int fileCap;  // a larger byte in the settings file is read as this
};

// clang-format off
inline constexpr std::array<SettingSpec, 23> settingTable = {{
    {"bgmVol", 50, 100},      {"seVol", 50, 100},      {"voiceVol", 50, 100},   {"textType", 0, 2},
    {"textSpeed", 1, 4},      {"gridAlpha", 128, 255}, {"gridColor", 0, 1},     {"animeOff", 0, 1},
    {"cutinOff", 0, 1},       {"wheelFocus", 0, 2},    {"menuScroll", 1, 1},    {"clickScroll", 0, 1},
    {"scrollSlow", 0, 30},    {"rightNorev", 0, 1},    {"buyDialogOff", 0, 1},  {"mouseFixed", 0, 1},
    {"doNonActive", 0, 1},    {"drawFPS", 1, 1},       {"clickEffect", 1, 1},   {"onlyAbleEquip", 1, 1},
    {"no99Range", 0, 1},      {"useSet", 0, 1},        {"useOldFont", 0, 1},
}};
// clang-format on

constexpr const char* configFileName = "config.dat";
constexpr int configFileSize = 32;

// Every key of the table gets its default, in table order.
void setDefaultSettings();
// Reads "config.dat" into the settings, each byte capped for its key; bytes a
// short file lacks leave their settings as they are. False when the file is
// missing.
bool loadConfig();
// Writes "config.dat": the low byte of each setting in table order, the rest
// of the 32 bytes zero. False when the file could not be written.
bool saveConfig();
