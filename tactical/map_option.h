#pragma once
// The stage-wide switches a map.csv row lists in its "option" column; the
// numbers are those of the map-option name table.
enum class MapOption {
    SealAwake = 0,
    SealSkill = 1,
    SealItem = 2,
    Soutou = 3,
    Baisoku = 4,
    MovePlus = 5,
    Typhoon = 6,
    Fog = 7,
    Storm = 8,
    River = 9,
    Aquarium = 10,
    Cloud = 11,
    Flare = 12,
    Night = 13,
    Hell = 14,
    Dark = 15,
    Grass = 16,
    Aura = 17,
    Final = 18,
};
