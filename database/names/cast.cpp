// The cast: character numbers, the playable characters, standing pictures
// and voice sets.
#include "database/names/name_lists.h"

namespace NameLists {
namespace {

// A character's number is also its chara.csv row.
constexpr NameRun charasRuns[] = {
    {-1, {"None"}},
    {0, {"Sayuri", "Hyakka", "Norvi", "Hikari", "Tsubasa", "Hanabi", "Haya", "Usagi", "Mehiko", "Kouga"}},
    {10, {"Otoya", "Shion", "Karen", "Matsuri", "Hubuki", "Mary", "Remelon", "Nemuri", "Yongou", "Kanae"}},
    {20, {"Kaede", "Shizuku", "Kanon", "Ayame", "Yuri", "Rikka", "Mio", "Sara", "SayuriOld", "Friend"}},
    {30, {"NpcStudent", "NpcKouga", "Kavka"}},
    {50,
     {"EnemyTsubasa", "EnemyKouga1", "EnemyKanae1", "EnemyRemelon", "HunterBoss1", "EnemyKaren", "EnemyShion",
      "NpcMatsuri", "EnemyKanae2", "EnemyYongou"}},
    {60,
     {"EnemyMary", "EnemyNemuri", "HunterKavka", "EnemyKouga2", "EnemyOtoya", "EnemyKanae3", "EnemyHanabi1",
      "HunterBoss3", "HunterBoss4", "EnemyHagi"}},
    {70,
     {"EnemySetsuna1", "EnemyMio1", "EnemySara1", "EnemyRikka1", "EnemyHanabi2", "EnemyRikka2", "EnemyMio2",
      "EnemySara2", "EnemySetsuna2", "EnemyEmi"}},
    {80, {"EnemyMayuri1", "EnemyYurika", "Otoko", "NpcMayuri", "EnemyMayuri2"}},
    {100,
     {"Student1", "Student2", "Student3", "Student4", "Student5", "Student6", "Student7", "Student8", "Hunter1",
      "Hunter2"}},
    {110,
     {"Hunter3", "Hunter4", "Hunter5", "Hunter6", "Hunter7", "Hunter8", "Soldier1", "Soldier2", "Soldier3",
      "Soldier4"}},
    {120, {"Soldier5", "Soldier6", "Soldier7", "Soldier8", "Hutei", "Doro", "Atama", "Tori", "Eye", "Hebi"}},
    {130, {"Koukaku", "Hito", "Nou", "Ghost", "Miira", "Toge", "Mouju", "Jikkentai", "Haiki", "Nikukai"}},
    {140, {"Zouma"}},
    {200, {"Shooter", "Yoru", "Switch", "Bomb", "Iwa", "Breakiwa", "Star1", "Star2", "Star3"}},
};

// Twenty characters in an order of their own.
constexpr NameRun playableCharasRuns[] = {
    {-1, {"None"}},
    {0, {"Sayuri", "Hyakka", "Norvi", "Haya", "Tsubasa", "Hikari", "Usagi", "Mehiko", "Hanabi", "Kouga"}},
    {10, {"Otoya", "Shion", "Karen", "Matsuri", "Hubuki", "Mary", "Remelon", "Nemuri", "Yongou", "HubukiFake"}},
};

// Standing pictures; 73 has none.
constexpr NameRun charadicsRuns[] = {
    {-1, {"None"}},
    {0, {"Sayuri", "Hyakka", "Norvi", "Tsubasa", "Haya", "Hikari", "Usagi", "Mehiko", "Hanabi", "Kouga"}},
    {10, {"Otoya", "Shion", "Karen", "Hubuki", "Matsuri", "Mary", "Remelon", "Nemuri", "Yongou", "Kanae"}},
    {20, {"Tsuki", "Kaede", "Shizuku", "Kanon", "Ayame", "Setsuna", "Hagi", "Kavka", "Rikka", "Mio"}},
    {30, {"Sara", "Emi", "Mayuri", "Yuri", "Yurika", "Eve", "Makina", "Velk", "Student", "Hunter"}},
    {40,
     {"Sayuribattle", "Hyakkabattle", "Norvibattle", "Tsubasabattle", "Hayabattle", "Hikaribattle", "Usagibattle",
      "Mehikobattle", "Hanabibattle", "Kougabattle"}},
    {50, {"Otoyan", "Shionn", "Karenn", "Hubukin", "Matsurin", "Maryn", "Remelonn", "Nemurin", "Yongoun", "Kanaeb"}},
    {60,
     {"Kaedebattle", "Shizukubattle", "Kanonbattle", "Ayamebattle", "Setsunabattle", "Mayuribattle", "Yuribattle",
      "Yurikabattle", "Hatena", "Clear"}},
    {70, {"Unten", "Student2", "Student3"}},
    {74, {"SayuriOld", "Friend", "Otoko", "Hyakka3", "Sayuri2", "Hijiri"}},
    {80,
     {"Okaasan", "Ojiityan", "SayuriBlood", "Mayuri2", "Sayuris", "Hyakkas", "Norvis", "Tsubasas", "Hayas", "Hikaris"}},
    {90, {"Usagis", "Mehikos", "Hanabis", "Kougas", "Otoyas", "Shions", "Karens", "Hubukis", "Matsuris", "Marys"}},
    {100, {"Remelons", "Nemuris", "Yongous"}},
};

// Second voice sets stand next to their first one, so these numbers drift from the character
// numbers: "Sayuri2" takes 1, which moves "Hyakka" to 2 against 1 among the characters, and
// "Hanabi2" at 7 moves "Haya" to 8 against 6. The runs are contiguous from -1 to 36. A name
// inserted in the middle renumbers the rest of its run, while one appended after "Mayuri2" takes
// 37 and moves nothing.
constexpr NameRun voicesRuns[] = {
    {-1, {"None"}},
    {0, {"Sayuri", "Sayuri2", "Hyakka", "Norvi", "Hikari", "Tsubasa", "Hanabi", "Hanabi2", "Haya", "Usagi"}},
    {10, {"Mehiko", "Kouga", "Otoya", "Shion", "Karen", "Matsuri", "Hubuki", "Mary", "Remelon", "Nemuri"}},
    {20, {"Yongou", "Kanae", "Kaede", "Shizuku", "Kanon", "Ayame", "Yuri", "Rikka", "Mio", "Sara"}},
    {30, {"Hagi", "Setsuna", "Emi", "Mayuri", "Yurika", "Kavka", "Mayuri2"}},
};

}  // namespace

// Numbers are sparse: nothing is named for 33 to 49, 85 to 99 or 141 to 199, so code walking the
// characters must not treat the count of names as the highest number, which is 208 ("Star3"). A
// name appended to the run at 30 would take 33 without moving the run at 50.
constinit const NameRuns charas = charasRuns;
// These numbers are not interchangeable with character numbers: "Haya" is 3 here but 6 in charas,
// and 19 is "HubukiFake" here but "Kanae" there. "HubukiFake" has no entry in charas at all, so
// converting by name between the two lists needs a check that the name exists.
constinit const NameRuns playableCharas = playableCharasRuns;
// The run at 70 stops at 72 and the next one starts at 74, which is how 73 stays unnamed. Closing
// that gap would shift "SayuriOld" and the five names after it.
constinit const NameRuns charadics = charadicsRuns;
// constinit makes the compiler reject an initialiser that needs run-time code, so this list is
// ready before any dynamic initialiser reads it.
constinit const NameRuns voices = voicesRuns;

}  // namespace NameLists
