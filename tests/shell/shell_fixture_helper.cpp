/*
 * Lets the shell run in tests without the real game parts: small fakes append the names of calls
 * to a shared Recorder, and a private copy of the test data serves as the game folder. Creating or
 * destroying a scene through a fake also fills or clears its pointer in gameEnv, with addresses
 * that must not be followed. Questions such as whether a dialog is open are answered from one
 * PartState that tests edit. SetUp prepares folder, configuration, platform, fakes and environment
 * in that order, then boot starts the game and runUntilTitle drives the loading frames.
 */
#include "shell/shell_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/kit.h"
#include "platform/sjis.h"
#include "platform/testing_gfx.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "game/startup.h"
#include "tests/support/game_env.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace ShellFixture {
namespace {

// Owns the temporary game folder for the life of the process. An empty root means that none was
// made, and the error-code overload keeps a failed removal from throwing out of the destructor.
struct PrivateFolder {
    fs::path root;
    ~PrivateFolder() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};
PrivateFolder privateFolder;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error, so a caller cannot tell it from an empty file.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the UTF-8 tables of the test data into data/db as Shift-JIS, under the same file names.
// Only the top level of the source folder is walked, and a table that cannot be converted stops
// the setup with an exception.
void copyDatabase(const fs::path& root) {
    const fs::path source = fs::path(testsupport::testData()) / "database" / "db";
    fs::create_directories(root / "data" / "db");
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        std::optional<std::string> sjis = platform::FromUtf8(readText(entry.path()));
        if (!sjis) throw std::runtime_error("fixture table without a Shift-JIS form");
        std::ofstream(root / "data" / "db" / entry.path().filename(), std::ios::binary) << *sjis;
    }
}

// Shared by the fakes and the tests. It outlives a single test, so ShellTest::SetUp resets it
// before building new fakes.
PartState state;

// A distinct address per slot, never dereferenced.
std::array<char, 16> dummies;
// Slots 0 to 13 stand for scenes of gameEnv, 14 and 15 for characters. The index is not checked,
// so slot must stay within 0 to 15, and a new scene needs a number no other fake uses or two
// pointers would compare equal.
template <class Scene>
Scene* dummy(int slot) {
    return reinterpret_cast<Scene*>(&dummies[static_cast<size_t>(slot)]);
}

// A slot of the environment filled with the dummy and noted, or emptied and
// noted when it holds one.
template <class Scene>
void fill(Scene*& slot, int index, Recorder& r, const std::string& call) {
    r.note(call);
    slot = dummy<Scene>(index);
}
template <class Scene>
void empty(Scene*& slot, Recorder& r, const std::string& call) {
    // Destroying an empty slot leaves no trace, so the log holds a delete entry only for a scene
    // that existed at that moment.
    if (!slot) return;
    r.note(call);
    slot = nullptr;
}

class Units : public UnitsPart {
public:
    explicit Units(Recorder& r) : r(r) {}
    void buildCharaTable() override { r.note("units.buildCharaTable"); }
    // The address encodes the id: 0 gives slot 14 and 1 gives slot 15, the last one. Only these
    // two ids fit in the array, and addMember reads the id back from the address.
    CChara* createChara(int id) override {
        r.note("units.createChara " + std::to_string(id));
        return dummy<CChara>(14 + id);
    }
    void loadSharedImages() override { r.note("units.loadSharedImages"); }
    Recorder& r;
};

class WarMap : public WarMapPart {
public:
    explicit WarMap(Recorder& r) : r(r) {}
    void loadTerrainTable() override { r.note("tactical.loadTerrainTable"); }
    void create() override { fill(gameEnv->war, 10, r, "create.war"); }
    void destroy() override { empty(gameEnv->war, r, "delete.war"); }
    void update() override { r.note("update.war"); }
    void draw() override { r.note("draw.war"); }
    void clearUnits() override { r.note("f12.clearUnits"); }
    void closeMenu() override { r.note("f12.closeMenu"); }
    void finishCamera() override { r.note("f12.finishCamera"); }
    // Answers from the shared state and leaves no note, so queries do not disturb the recorded
    // order of calls.
    bool inBattle() const override { return state.inBattle; }
    Recorder& r;
};

class Skills : public SkillsPart {
public:
    explicit Skills(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->skill, 6, r, "create.skill"); }
    void destroy() override { empty(gameEnv->skill, r, "delete.skill"); }
    Recorder& r;
};

class Fight : public FightPart {
public:
    explicit Fight(Recorder& r) : r(r) {}
    void loadBattlerScripts() override { r.note("battle.loadBattlerScripts"); }
    void clearBattlerScriptCache() override { r.note("battle.clearBattlerScriptCache"); }
    void drawOverlay() override { r.note("draw.battleOverlay"); }
    std::unique_ptr<WarFight> createFight() override { return nullptr; }  // the war map is a dummy
    Recorder& r;
};

class Effects : public EffectsPart {
public:
    explicit Effects(Recorder& r) : r(r) {}
    Zorel::psl::BindHook scriptNatives() override { return nullptr; }
    void create() override { fill(gameEnv->effect, 0, r, "create.effect"); }
    void destroy() override { empty(gameEnv->effect, r, "delete.effect"); }
    void update() override { r.note("update.effect"); }
    void draw() override { r.note("draw.effect"); }
    void clearDrawPasses() override { r.note("f12.clearDrawPasses"); }
    void updateViewer(bool reload) override { r.note(reload ? "update.viewer+reload" : "update.viewer"); }
    void drawViewer() override { r.note("draw.viewer"); }
    Recorder& r;
};

class Party : public PartyPart {
public:
    explicit Party(Recorder& r) : r(r) {}
    // The CPlayer held by this fake is returned, not the dummy that create puts into
    // gameEnv->player, because callers may read or change the object.
    CPlayer& player() override { return held; }
    void create() override { fill(gameEnv->player, 7, r, "create.player"); }
    void destroy() override { empty(gameEnv->player, r, "delete.player"); }
    void reset() override { r.note("story.resetPlayer"); }
    int difficulty() const override { return state.difficulty; }
    void setDifficulty(int value) override { state.difficulty = value; }
    bool medalHeld(int medal) const override { return state.medals.count(medal) > 0; }
    void obtainItem(int item) override { r.note("story.obtainItem " + std::to_string(item)); }
    // Turns the address from createChara back into its id by the distance from slot 14: the unit
    // at slot 15 is noted as 1. A pointer from anywhere else would give a meaningless number.
    void addMember(CChara* unit) override {
        r.note("story.addMember " + std::to_string(reinterpret_cast<char*>(unit) - &dummies[14]));
    }
    std::vector<CChara*> party() const override { return {}; }
    void removeRescueItems() override { r.note("story.removeRescueItems"); }
    Recorder& r;
    CPlayer held;
};

class Talk : public TalkPart {
public:
    explicit Talk(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->talk, 9, r, "create.talk"); }
    void destroy() override { empty(gameEnv->talk, r, "delete.talk"); }
    bool isActive() const override { return state.talkActive; }
    void update() override { r.note("update.talk"); }
    void draw() override { r.note("draw.talk"); }
    void clear() override {
        r.note("f12.clearTalk");
        state.talkActive = false;
    }
    void start(const Zorel::String& name, const Zorel::String&) override {
        r.note(std::string("talk.start ") + name.c_str());
    }
    std::vector<Zorel::String> labels(const Zorel::String&) const override { return {}; }
    Recorder& r;
};

class Campaign : public CampaignPart {
public:
    explicit Campaign(Recorder& r) : r(r) {}
    void createIntermission() override { fill(gameEnv->intermission, 5, r, "create.intermission"); }
    void destroyIntermission() override { empty(gameEnv->intermission, r, "delete.intermission"); }
    void createScenario() override { fill(gameEnv->scenario, 8, r, "create.scenario"); }
    void destroyScenario() override { empty(gameEnv->scenario, r, "delete.scenario"); }
    void updateIntermission() override { r.note("update.intermission"); }
    void drawIntermission() override { r.note("draw.intermission"); }
    void updateScenario() override { r.note("update.scenario"); }
    void drawScenario() override { r.note("draw.scenario"); }
    void clearScenarioTimers() override { r.note("f12.clearScenarioTimers"); }
    void setScenario(int part, int scenario) override {
        r.note("story.setScenario " + std::to_string(part) + " " + std::to_string(scenario));
    }
    int scenarioId() const override { return 0; }
    void startAfterTalk() override { r.note("campaign.startAfterTalk"); }
    void startAdvance() override { r.note("campaign.startAdvance"); }
    void pickTip() override { r.note("campaign.pickTip"); }
    void awardMedal(int medal) override { r.note("campaign.awardMedal " + std::to_string(medal)); }
    void returnToIntermission() override { r.note("campaign.returnToIntermission"); }
    Recorder& r;
};

class Saves : public SavesPart {
public:
    explicit Saves(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->save, 11, r, "create.save"); }
    void destroy() override { empty(gameEnv->save, r, "delete.save"); }
    void close() override { r.note("f12.closeSave"); }
    void loadVolumes() override { r.note("saves.loadVolumes"); }
    void loadSystemData() override { r.note("saves.loadSystemData"); }
    void openForLoading() override { r.note("saves.openSaveForLoading"); }
    // Loading a suspend save succeeds here whatever is on disk, so tests see the path after a
    // successful load.
    bool loadSuspendSave() override {
        r.note("saves.loadSuspendSave");
        return true;
    }
    void saveGame(const Zorel::String& folder, int slot) override {
        r.note(std::string("saves.saveGame ") + folder.c_str() + " " + std::to_string(slot));
    }
    void deleteTurnSaves() override { r.note("saves.deleteTurnSaves"); }
    bool isOpen() const override { return false; }
    void openScreen(const Zorel::String&, int, int, bool, bool, bool) override { r.note("saves.openScreen"); }
    void update() override { r.note("update.save"); }
    void draw() override { r.note("draw.save"); }
    Recorder& r;
};

class Movie : public MoviePart {
public:
    explicit Movie(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->movie, 3, r, "create.movie"); }
    void destroy() override { empty(gameEnv->movie, r, "delete.movie"); }
    bool playing() const override { return state.moviePlaying; }
    void update() override { r.note("update.movie"); }
    void draw() override { r.note("draw.movie"); }
    Recorder& r;
};

class Ending : public EndingPart {
public:
    explicit Ending(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->ending, 4, r, "create.ending"); }
    void destroy() override { empty(gameEnv->ending, r, "delete.ending"); }
    void update() override { r.note("update.ending"); }
    void draw() override { r.note("draw.ending"); }
    Recorder& r;
};

class Gallery : public GalleryPart {
public:
    explicit Gallery(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->gallery, 2, r, "create.gallery"); }
    void destroy() override { empty(gameEnv->gallery, r, "delete.gallery"); }
    void update() override { r.note("update.gallery"); }
    void draw() override { r.note("draw.gallery"); }
    void openMedals() override { r.note("saves.openMedals"); }
    Recorder& r;
};

class Title : public TitlePart {
public:
    explicit Title(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->title, 1, r, "create.title"); }
    void destroy() override { empty(gameEnv->title, r, "delete.title"); }
    void update() override { r.note("update.title"); }
    void draw() override { r.note("draw.title"); }
    void reset() override { r.note("f12.resetTitle"); }
    void fetchBanners() override { r.note("title.fetchBanners"); }
    Recorder& r;
};

class Options : public OptionsPart {
public:
    explicit Options(Recorder& r) : r(r) {}
    void create() override { fill(gameEnv->config, 12, r, "create.config"); }
    void destroy() override { empty(gameEnv->config, r, "delete.config"); }
    void open() override { r.note("title.openConfig"); }
    bool isOpen() const override { return false; }
    void update() override { r.note("update.config"); }
    void draw() override { r.note("draw.config"); }
    void close() override { r.note("f12.closeConfig"); }
    Recorder& r;
};

class Widgets : public WidgetsPart {
public:
    explicit Widgets(Recorder& r) : r(r) {}
    void loadDialog() override { r.note("widgets.loadDialog"); }
    void loadSubWindow() override { r.note("widgets.loadSubWindow"); }
    bool dialogOpen() const override { return state.dialogOpen; }
    void updateDialog() override { r.note("update.dialog"); }
    void drawDialog() override { r.note("draw.dialog"); }
    // Besides the note, the open flag is dropped, since dialogOpen answers from it and would
    // otherwise keep reporting the dialog.
    void closeDialog() override {
        r.note("f12.closeDialog");
        state.dialogOpen = false;
    }
    void createToast() override { fill(gameEnv->toast, 13, r, "create.toast"); }
    void destroyToast() override { empty(gameEnv->toast, r, "delete.toast"); }
    void updateToast() override { r.note("update.toast"); }
    void drawToast() override { r.note("draw.toast"); }
    Recorder& r;
};

class Music : public WarMusic {
public:
    explicit Music(Recorder& r) : r(r) {}
    void playBgm(int n, int, bool) override { r.note("music.playBgm " + std::to_string(n)); }
    void playPair(int main, int) override { r.note("music.playPair " + std::to_string(main)); }
    void stopAll() override { r.note("music.stopAll"); }
    void fadeOut(int) override { r.note("music.fadeOut"); }
    void crossFadePair(bool) override { r.note("music.crossFadePair"); }
    void playSe(int n) override { r.note("music.playSe " + std::to_string(n)); }
    void playVoice(const Zorel::String&, int) override { r.note("music.playVoice"); }
    Recorder& r;
};

}  // namespace

// Keeps the order of the calls. Entries shorter than the prefix do not match, an empty prefix
// returns the whole log, and "draw." picks "draw.war" but not "update.war".
std::vector<std::string> Recorder::matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
}

PartState& partState() { return state; }

// Builds a fresh set of fakes bound to this recorder and hands out plain pointers to them. The
// pointers last until the next call, which replaces the set, and the recorder must outlive any use
// of the parts because the fakes keep a reference to it.
GameParts recordingParts(Recorder& recorder) {
    // One set of fakes per recorder address is enough: tests hold one recorder.
    struct Fakes {
        explicit Fakes(Recorder& r)
            : units(r),
              war(r),
              skills(r),
              fight(r),
              effects(r),
              party(r),
              talk(r),
              campaign(r),
              saves(r),
              movie(r),
              ending(r),
              gallery(r),
              title(r),
              options(r),
              widgets(r),
              music(r) {}
        Units units;
        WarMap war;
        Skills skills;
        Fight fight;
        Effects effects;
        Party party;
        Talk talk;
        Campaign campaign;
        Saves saves;
        Movie movie;
        Ending ending;
        Gallery gallery;
        Title title;
        Options options;
        Widgets widgets;
        Music music;
    };
    static std::unique_ptr<Fakes> fakes;
    fakes = std::make_unique<Fakes>(recorder);
    GameParts parts;
    parts.units = &fakes->units;
    parts.war = &fakes->war;
    parts.skills = &fakes->skills;
    parts.fight = &fakes->fight;
    parts.effects = &fakes->effects;
    parts.party = &fakes->party;
    parts.talk = &fakes->talk;
    parts.campaign = &fakes->campaign;
    parts.saves = &fakes->saves;
    parts.movie = &fakes->movie;
    parts.ending = &fakes->ending;
    parts.gallery = &fakes->gallery;
    parts.title = &fakes->title;
    parts.options = &fakes->options;
    parts.widgets = &fakes->widgets;
    parts.music = &fakes->music;
    return parts;
}

// Builds the folder on the first call and reuses it afterwards, so files written by one test
// remain for the next unless someone removes them. The current folder of the process is changed as
// a side effect, which relative paths in the tests rely on.
fs::path gameFolder() {
    if (privateFolder.root.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zorel-shell-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string's own buffer, so pattern holds the
        // real folder name afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        // Set before anything is copied, so the destructor at exit removes the folder even if a
        // later step throws.
        privateFolder.root = pattern;
        fs::copy(fs::path(testsupport::testData()) / "shell", privateFolder.root, fs::copy_options::recursive);
        copyDatabase(privateFolder.root);
        fs::current_path(privateFolder.root);
        fs::create_directories("data/system2");
        writePicture("data/system2/loading.png", 1280, 720, 0x2850C8);
        writePicture("data/font/atlas.png", 16, 16, 0xFFFFFF);
    }
    fs::current_path(privateFolder.root);
    return privateFolder.root;
}

// Makes a one-colour opaque picture: rgb carries no alpha, so 0x2850C8 is stored as 0xFF2850C8.
// The pixel count is computed as size_t, which keeps large sizes from overflowing int.
void writePicture(const std::string& path, int width, int height, unsigned rgb) {
    platform::testing::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u | rgb);
    if (!platform::testing::SavePng(image, path.c_str())) throw std::runtime_error("cannot write " + path);
}

// Starts from the untouched test data and not from the private copy, so writing with dev false
// undoes an earlier run with dev true. The script must contain the line exactly as spelled in off;
// otherwise find returns npos and replace throws std::out_of_range.
void writeConfiguration(bool dev) {
    std::string text = readText(fs::path(testsupport::testData()) / "shell" / "data" / "psl" / "zorel.psl");
    const std::string off = "global dev = 0;";
    text.replace(text.find(off), off.size(), dev ? "global dev = 1;" : off);
    std::ofstream(gameFolder() / "data" / "psl" / "zorel.psl", std::ios::binary) << text;
}

std::string readGameFile(const std::string& path) { return readText(gameFolder() / path); }

// Runs the built game in its own process and waits for it to end. An empty folder means the
// private game folder, and errors may be null when the caller has no use for the program's error
// output.
int runProgram(const std::string& arguments, std::string* errors, const fs::path& folder) {
    const fs::path errorFile = gameFolder() / "program-errors.txt";
    const fs::path start = folder.empty() ? gameFolder() : folder;
    // Paths are in single quotes so that spaces survive, while arguments is left bare for the
    // shell to split into words. With && a failed cd skips the program, and the two SDL settings
    // let it run without a display or sound device. The error redirection covers the program only,
    // not cd.
    const std::string command = "cd '" + start.string() + "' && SDL_VIDEODRIVER=offscreen " +
                                "SDL_AUDIODRIVER=dummy '" + testsupport::builtProgram("zorel") + "' " + arguments +
                                " 2>'" + errorFile.string() + "'";
    const int status = std::system(command.c_str());
    if (errors) *errors = readText(errorFile);
    fs::remove(errorFile);
    // The result is the exit code, 0 to 255, or -1 when the shell did not end normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ShellFixture

void ShellTest::SetUp() {
    ShellFixture::gameFolder();
    std::error_code ignored;
    // Removed by relative path, which works only after gameFolder has set the current folder.
    // These are leftovers of earlier tests in the shared folder, and a missing one is no error.
    for (const char* written : {"config.dat", "ss", "save"}) fs::remove_all(written, ignored);
    ShellFixture::writeConfiguration(developer);
    ShellFixture::partState() = {};
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    parts = ShellFixture::recordingParts(recorder);
    Zorel::LoopControl control;
    // Adds the held keys to the input of a frame without releasing keys that are already down.
    // heldKeys must not be longer than keyState, and the lambda captures the fixture's address, so
    // the fixture has to live while frames run.
    control.scriptInput = [this](int, Zorel::InputRecords& input) {
        for (size_t i = 0; i < heldKeys.size(); ++i) input.keyState[i] = input.keyState[i] || heldKeys[i];
    };
    Zorel::setLoopControl(control);
    testsupport::createGameEnvWithServices("window");
}

void ShellTest::TearDown() {
    platform::testing::EnableDrawLog(false);
    platform::testing::ClearDrawLog();
    { CFrameWork teardown; }
    // The input records are shared by the whole process; without this a button or key left down
    // would look held in the next test.
    Zorel::inputState() = {};
}

// Runs the start-up with word as the command line. SetUp left loads synchronous; after a
// successful start that is switched off, so later loads depend on the loader being run, as
// runUntilTitle does.
bool ShellTest::boot(const char* word) {
    gameEnv->commandLine = word;
    const bool started = startUp(parts);
    if (started) platform::testing::SetSyncLoads(false);
    return started;
}

// Returns the number of frames run: 0 if loading is already over, and limit if loading was still
// going on, or ended just then, at the last frame allowed. A caller that needs certainty has to
// check gameEnv->mode.
int ShellTest::runUntilTitle(int limit) {
    int frames = 0;
    while (gameEnv->mode == GameMode::Loading && frames < limit) {
        while (platform::testing::RunLoaderOnce()) {}
        Zorel::runFrame();
        ++frames;
    }
    return frames;
}
