// Skill numbers, the rows of skill.csv. Number 0 is not used.
#include "database/names/name_lists.h"

namespace NameLists {
namespace {

// Each name's number is its run's first number plus its place in the run, counted from 0:
// "Bladerush" is 3, "Deadlyarms" 21, "Cc10" 1011 and "Makotonohosi", the last, 1148. A name
// inserted inside a run moves all later names of that run on to other rows of skill.csv, so
// additions belong at a run's end. Most runs leave room for that: the one from 20 ends at 27, and
// 28 to 39 are free. A run must not grow into the start of the next, or two names would share a
// number.
constexpr NameRun skillsRuns[] = {
    {-1, {"None"}},
    {1, {"Clearlance", "Firesword", "Bladerush", "Zankinokensen", "Iyasinonegai", "Aurablade", "Liscralte",
         "Ultimatejustice", "Carnagedance"}},
    {20, {"Lightningbolt", "Deadlyarms", "Twilightzone", "Thunderrain", "Photonbreak", "Restinpeace",
         "Risingsun", "Tudoisihikari"}},
    {40, {"Rejectpain", "Sonzainokyozetu", "Releasewish", "Clearpollution", "Absolutefield",
         "Ketubetumelodia", "Lifefarwell", "Perfectcounter"}},
    {60, {"Atomiclaser", "Sienceheal", "Tonneleffect", "Futurewall", "Magicreacter", "Superstring",
         "Fullrecovery", "Tilnanoge"}},
    {80, {"Longrangecutter", "Airealfield", "Tenkunosiki", "Airknock", "Flyhighthigh", "Aeroblast",
         "Skybleeze", "Flugels"}},
    {100, {"Bloodmisty", "Emotional", "Venombomb", "Mistcloak", "Criticalslash", "Soulsteal", "Matennokiri",
         "Diamonddust"}},
    {120, {"Ironhummer", "Earthenergy", "Rockon", "Metalcrash", "Divortion", "Gatlingfever", "Powerofgaia",
         "Ironmaiden"}},
    {140, {"Rockshoot", "Sandstorm", "Grandcannon", "Bunkerbuster", "Earthquake", "Fullslotle",
         "Sabakunokiba", "Sandbarserk"}},
    {160, {"Petitburn", "Sinosoukou", "Kakunohanabi", "Kakunohanabi2"}},
    {180, {"Bubblecage", "Magicarrow", "Aquaring", "Lorerei", "Blueenagy", "Nereides", "Arrowrainstorm",
         "Navyaura"}},
    {200, {"Rendanken", "Shunpunotumuji", "Kajinsenku", "Nengekihou", "Shunpushunkyaku", "Rasetukokuken",
         "Sintenhakkei", "Butoukaijin"}},
    {220, {"Firsthit", "Charming", "Blinkshot", "Showtime", "Heartcatch", "Grandfinale", "Pearcingpalse",
         "Karennauta"}},
    {240, {"Timeskip", "Darkweapon", "Tokiubai", "Poweralternate", "Chainclock", "Pararelltime", "Neverstep",
         "Atarasikisekai"}},
    {260, {"Freezegust", "Icicleray", "Hubukinokabe", "Cocutos", "Snegratika", "Fimblubet", "Mirrorburn",
         "Snowcradle"}},
    {280, {"Adrenarinrush", "Firehummber", "Fullswing", "Protection", "Goldrush", "Magmacrasher",
         "Blazingarm", "Mugennokajisi"}},
    {300, {"Poisonneedle", "Rottenland", "Injection", "Trip", "Sweetdrug", "Venomsparash", "Deadlypoison",
         "Extacy"}},
    {320, {"Darkhole", "Yorusanoide", "Tokoyaminoaruji", "Brandishsword", "Blackburst", "Omegaterror",
         "Abyserequiem", "Midnightprincess"}},
    {340, {"Tettui", "Shukukou", "Hukunen", "Sange", "Mizukiri", "Tiyu", "Shunten", "Muzan"}},
    {360, {"Murderer", "Bloodpower", "Invitation", "Horocoast"}},
    {380, {"Tiyunohikari", "Piacingbolt", "Heatplume", "Photonringk", "Shiningray", "Eiyunogaika"}},
    {400, {"Suiganoissi", "Gensenseisui", "Suikonojin", "Kegonsuirou", "Suiryuranbu", "Kousiissi"}},
    {420, {"Juryokudan", "Gravitation", "Scramble", "Blackhole", "Greatattractor", "Lumpageflare"}},
    {440, {"Inorinouta", "Hypnoschorus", "Blessingbreath", "Rockrumble", "Hauringvoice", "Healingsong"}},
    {460, {"Drugshoot", "Wingblow", "Shadowrush", "Crowscream", "Blackdisaster", "Ravencry"}},
    {480, {"Noirray", "Lifebabilon", "Chaoscrisis"}},
    {500, {"Shieldattack", "Shieldboomerang", "Grandshield", "Tatekensin", "Chargestrike", "Tatenoarasi"}},
    {520, {"Oide", "Sayounara", "Abarenaide", "Korenaradoukana", "Minnadaijoubu", "Kietesimae"}},
    {540, {"Meltslash", "Heatisland", "Heatshock", "Prominence", "Meltweapon", "Overheat"}},
    {560, {"Imortaleye", "Manipulate", "Lifeeater", "Mindbreaker", "Allendmyarm"}},
    {580, {"Panzerfaust", "Animakerapse"}},
    {600, {"Kyrie", "Gloria", "Sanctus", "Agnusdei"}},
    {1000, {"Linkattack", "Norev", "Cc1", "Cc2", "Cc3", "Cc4", "Cc5", "Cc6", "Cc7", "Cc8", "Cc9", "Cc10",
         "Cc11", "Cc12", "Cc13", "Cc14", "Cc15", "Cc16", "Cc17", "Cc18", "Cc19"}},
    {1100, {"Energyball", "Energyrush", "Energystorm", "Longattack", "Rushattack", "Longvenom", "Longburn",
         "Longflash", "Longterror", "Longstone", "Longfreeze", "Longseal", "Warp", "Call", "Weak", "Gravity",
         "Enemyheal", "Allheal", "Taiatari", "Mayuriinori", "Longrange", "Masuiyaku", "Fire", "Ice", "Wind",
         "Rock", "Light", "Dark", "Poison", "Venomwave", "Burnwave", "Flashwave", "Terrorwave", "Stonewave",
         "Freezewave", "Sealwave", "Weakwave", "Magicattack", "Attackball", "Darkhole2", "Photonprism",
         "Shineaura", "Rayofcosmos", "Darkcomet", "Worldend", "Countdown", "Akebosirenge", "Changeattack",
         "Makotonohosi"}},
};

}  // namespace

// These numbers are what the getters in database/skills.cpp take as their skill argument. A number
// listed here does not prove that skill.csv has the row, since a missing row reads as the first
// data row; usableSkillsOf therefore compares the row's "no" cell with the number before it
// accepts a skill. As in the other lists, constinit makes the compiler reject an initialiser that
// would have to run at start-up, so code that runs before main can already read the list.
constinit const NameRuns skills = skillsRuns;

}  // namespace NameLists
