// The campaign: stage maps, scenarios, shops, medals, music tracks, sound
// effects, parts, jobs and scenario events.
#include "database/names/name_lists.h"
#include "database/sound_effects.h"

namespace NameLists {
namespace {

// Stages are named "S<series>_<stage>".
struct StageSeries {
    int series;
    int stages;
};

constexpr StageSeries mapSeries[] = {{1, 22}, {2, 5}, {3, 11}};
constexpr StageSeries medalSeries[] = {{1, 22}, {2, 5}, {3, 10}};

// Stages whose medal is for clearing them only, without an extra medal.
constexpr StageSeries stagesWithoutExtraMedal[] = {{1, 8}, {2, 4}, {3, 8}};

// Scenarios after the stages; nothing looks them up by name.
constexpr int extraScenarios = 3;
// Scenario events; nothing looks them up by name, and only the first is named.
constexpr int eventCount = 448;

bool hasExtraMedal(int series, int stage) {
    for (const StageSeries& without : stagesWithoutExtraMedal)
        if (without.series == series && without.stages == stage) return false;
    return true;
}

std::vector<NameEntry> stageNames(std::span<const StageSeries> allSeries) {
    std::vector<NameEntry> list;
    for (const StageSeries& series : allSeries)
        for (int stage = 1; stage <= series.stages; ++stage)
            list.push_back({Zorel::String("S%d_%d", series.series, stage), static_cast<int>(list.size())});
    return list;
}

// The keys and numbers of the music and sound-effect tables are those of the
// music.csv and se.csv rows; scripts and screens also play some by number.
constexpr NameRun musicRuns[] = {
    {-1, {"None"}},
    {0,
     {"Title", "School_day", "School_enjoy", "School_night", "School_sad", "School_strain", "Intermission1",
      "Intermission2", "War1", "War1battle"}},
    {10, {"War2", "War2battle", "War3", "War3battle", "Sayuri", "Kanae", "Mayuri", "Yuri", "Setuna", "Counter1"}},
    {20,
     {"Counter2", "Vskouga", "Vskanae", "Vsshakuna", "Vshagi", "Vssetuna", "Vsemi", "Vsmayuri", "Vsyurika",
      "Counter3"}},
    {30, {"Op1off", "Ed", "Op1", "Op1_short1", "Op1_short2", "Op2_short1", "Op2_short2", "Op2", "Op2off", "Edoff"}},
    {40, {"D38", "D39", "D40", "D41", "D42", "D43", "D44", "D45", "D46", "D47"}},
    {50, {"City", "Settle", "Dream", "Grace03", "Recollection", "Kaede", "Strain", "Enjoy", "Comical", "Sad1"}},
    {60, {"Grace", "Leaden", "Fdl", "Warning2", "Strain2", "Peace", "Mystic", "Regret", "Sad3", "Strain1"}},
    {70, {"Pain", "Night", "Resolution", "Sad2", "Disquiet", "Morning", "Aquarium", "Awake", "Hope", "Player6"}},
    {80, {"Enemy6", "Vsmakina", "Slschool", "Dlc1_01", "Dlc1_02", "Dlc1_03", "Dlc1_04", "Dlc1_05", "Dlc1_06"}},
};

#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(SoundEffect::name)},
constexpr NamedNumber soundEffectRows[] = {ZOREL_SOUND_EFFECT_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

constexpr NameRun shopsRuns[] = {
    {0, {"S1_1", "S1_2", "S1_3", "S1_4", "S1_5", "S1_6", "S1_7", "S1_8", "S1_9", "S1_10"}},
    {10, {"S1_11", "S1_12", "S1_13", "S1_14", "S1_15", "S1_16", "S1_17", "S1_18", "S1_19", "S1_20"}},
    {20, {"S1_21", "S1_22", "S1_23", "S2_1", "S2_2", "S2_3", "S2_4", "S2_5", "S3_1", "S3_2"}},
    {30, {"S3_3", "S3_4", "S3_5", "S3_6", "S3_7", "S3_8", "S3_9", "S3_10", "S3_11", "S5_3"}},
    {40, {"S5_4", "S5_5", "S5_6", "S5_7", "Sx0", "S6_1", "Free", "C8", "C9"}},
};

constexpr NameRun partsRuns[] = {
    {0, {"P1", "P2", "P3", "P4"}},
};

constexpr NameRun jobsRuns[] = {
    {0, {"None"}},
};

}  // namespace

constinit const NameRuns music = musicRuns;
constinit const NamedNumbers soundEffects = soundEffectRows;
constinit const NameRuns shops = shopsRuns;
constinit const NameRuns parts = partsRuns;
constinit const NameRuns jobs = jobsRuns;

std::vector<NameEntry> maps() { return stageNames(mapSeries); }

std::vector<NameEntry> scenarios() {
    std::vector<NameEntry> list = stageNames(mapSeries);
    for (int extra = 0; extra < extraScenarios; ++extra) {
        int number = static_cast<int>(list.size());
        list.push_back({Zorel::String("Scenario%d", number), number});
    }
    return list;
}

// Per stage "Clear<series>_<stage>" and, for most stages, "Ex<series>_<stage>";
// "AllClear" last. Medal numbers leave no gap where a stage has no Ex medal.
std::vector<NameEntry> medals() {
    std::vector<NameEntry> list;
    auto add = [&list](Zorel::String name) { list.push_back({std::move(name), static_cast<int>(list.size())}); };
    for (const StageSeries& series : medalSeries) {
        for (int stage = 1; stage <= series.stages; ++stage) {
            add(Zorel::String("Clear%d_%d", series.series, stage));
            if (hasExtraMedal(series.series, stage)) add(Zorel::String("Ex%d_%d", series.series, stage));
        }
    }
    add("AllClear");
    return list;
}

std::vector<NameEntry> events() {
    std::vector<NameEntry> list = {{"EventImoni", 0}};
    for (int number = 1; number < eventCount; ++number) list.push_back({Zorel::String("Event%d", number), number});
    return list;
}

}  // namespace NameLists
