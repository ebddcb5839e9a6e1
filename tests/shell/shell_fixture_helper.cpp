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
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace ShellFixture {
namespace {

struct PrivateFolder {
    fs::path root;
    ~PrivateFolder() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};
PrivateFolder privateFolder;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void copyDatabase(const fs::path& root) {
    const fs::path source = fs::path(ZOREL_TEST_DATA) / "database" / "db";
    fs::create_directories(root / "data" / "db");
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        std::optional<std::string> sjis = platform::FromUtf8(readText(entry.path()));
        if (!sjis) throw std::runtime_error("fixture table without a Shift-JIS form");
        std::ofstream(root / "data" / "db" / entry.path().filename(), std::ios::binary) << *sjis;
    }
}

PartState state;

// A distinct address per slot, never dereferenced.
std::array<char, 16> dummies;
template <class Scene>
Scene* dummy(int slot) {
    return reinterpret_cast<Scene*>(&dummies[static_cast<size_t>(slot)]);
}

class Units : public Zorel::UnitsSeam {
public:
    explicit Units(Recorder& r) : r(r) {}
    void buildCharaTable() override { r.note("units.buildCharaTable"); }
    CChara* createChara(int id) override {
        r.note("units.createChara " + std::to_string(id));
        return dummy<CChara>(14 + id);
    }
    void loadSharedImages() override { r.note("units.loadSharedImages"); }
    Recorder& r;
};

class Tactical : public Zorel::TacticalSeam {
public:
    explicit Tactical(Recorder& r) : r(r) {}
    void loadTerrainTable() override { r.note("tactical.loadTerrainTable"); }
    CWar* createWar() override { return r.note("create.war"), dummy<CWar>(10); }
    void deleteWar(CWar*) override { r.note("delete.war"); }
    void update() override { r.note("update.war"); }
    void draw() override { r.note("draw.war"); }
    void clearUnits() override { r.note("f12.clearUnits"); }
    void closeMenu() override { r.note("f12.closeMenu"); }
    void finishCamera() override { r.note("f12.finishCamera"); }
    bool inBattle() override { return state.inBattle; }
    Recorder& r;
};

class Battle : public Zorel::BattleSeam {
public:
    explicit Battle(Recorder& r) : r(r) {}
    CSkill* createSkill() override { return r.note("create.skill"), dummy<CSkill>(6); }
    void deleteSkill(CSkill*) override { r.note("delete.skill"); }
    void loadBattlerScripts() override { r.note("battle.loadBattlerScripts"); }
    void clearBattlerScriptCache() override { r.note("battle.clearBattlerScriptCache"); }
    void drawBattleOverlay() override { r.note("draw.battleOverlay"); }
    Recorder& r;
};

class Bindings : public Zorel::BindingsSeam {
public:
    explicit Bindings(Recorder& r) : r(r) {}
    CEffect* createEffect() override { return r.note("create.effect"), dummy<CEffect>(0); }
    void deleteEffect(CEffect*) override { r.note("delete.effect"); }
    void update() override { r.note("update.effect"); }
    void draw() override { r.note("draw.effect"); }
    void clearDrawPasses() override { r.note("f12.clearDrawPasses"); }
    void updateViewer(bool reload) override { r.note(reload ? "update.viewer+reload" : "update.viewer"); }
    void drawViewer() override { r.note("draw.viewer"); }
    Recorder& r;
};

class Story : public Zorel::StorySeam {
public:
    explicit Story(Recorder& r) : r(r) {}
    CMovie* createMovie() override { return r.note("create.movie"), dummy<CMovie>(3); }
    CEnding* createEnding() override { return r.note("create.ending"), dummy<CEnding>(4); }
    CIntermission* createIntermission() override { return r.note("create.intermission"), dummy<CIntermission>(5); }
    CPlayer* createPlayer() override { return r.note("create.player"), dummy<CPlayer>(7); }
    CScenario* createScenario() override { return r.note("create.scenario"), dummy<CScenario>(8); }
    CTalk* createTalk() override { return r.note("create.talk"), dummy<CTalk>(9); }
    void deleteMovie(CMovie*) override { r.note("delete.movie"); }
    void deleteEnding(CEnding*) override { r.note("delete.ending"); }
    void deleteIntermission(CIntermission*) override { r.note("delete.intermission"); }
    void deletePlayer(CPlayer*) override { r.note("delete.player"); }
    void deleteScenario(CScenario*) override { r.note("delete.scenario"); }
    void deleteTalk(CTalk*) override { r.note("delete.talk"); }
    bool moviePlaying() override { return state.moviePlaying; }
    void updateMovie() override { r.note("update.movie"); }
    void drawMovie() override { r.note("draw.movie"); }
    void updateEnding() override { r.note("update.ending"); }
    void drawEnding() override { r.note("draw.ending"); }
    void updateIntermission() override { r.note("update.intermission"); }
    void drawIntermission() override { r.note("draw.intermission"); }
    void updateScenario() override { r.note("update.scenario"); }
    void drawScenario() override { r.note("draw.scenario"); }
    void clearScenarioTimers() override { r.note("f12.clearScenarioTimers"); }
    bool talkActive() override { return state.talkActive; }
    void updateTalk() override { r.note("update.talk"); }
    void drawTalk() override { r.note("draw.talk"); }
    void clearTalk() override {
        r.note("f12.clearTalk");
        state.talkActive = false;
    }
    void setScenario(int part, int scenario) override {
        r.note("story.setScenario " + std::to_string(part) + " " + std::to_string(scenario));
    }
    void resetPlayer() override { r.note("story.resetPlayer"); }
    bool medalHeld(int medal) override { return state.medals.count(medal) > 0; }
    int difficulty() override { return state.difficulty; }
    void setDifficulty(int value) override { state.difficulty = value; }
    void obtainItem(int item) override { r.note("story.obtainItem " + std::to_string(item)); }
    void addMember(CChara* unit) override {
        r.note("story.addMember " + std::to_string(reinterpret_cast<char*>(unit) - &dummies[14]));
    }
    Recorder& r;
};

class Saves : public Zorel::SavesSeam {
public:
    explicit Saves(Recorder& r) : r(r) {}
    CGallery* createGallery() override { return r.note("create.gallery"), dummy<CGallery>(2); }
    CSave* createSave() override { return r.note("create.save"), dummy<CSave>(11); }
    void deleteGallery(CGallery*) override { r.note("delete.gallery"); }
    void deleteSave(CSave*) override { r.note("delete.save"); }
    void updateGallery() override { r.note("update.gallery"); }
    void drawGallery() override { r.note("draw.gallery"); }
    void closeSave() override { r.note("f12.closeSave"); }
    void loadVolumes() override { r.note("saves.loadVolumes"); }
    void loadSystemData() override { r.note("saves.loadSystemData"); }
    void openSaveForLoading() override { r.note("saves.openSaveForLoading"); }
    void loadSuspendSave() override { r.note("saves.loadSuspendSave"); }
    void openMedals() override { r.note("saves.openMedals"); }
    Recorder& r;
};

class Title : public Zorel::TitleSeam {
public:
    explicit Title(Recorder& r) : r(r) {}
    CTitle* createTitle() override { return r.note("create.title"), dummy<CTitle>(1); }
    CConfig* createConfig() override { return r.note("create.config"), dummy<CConfig>(12); }
    void deleteTitle(CTitle*) override { r.note("delete.title"); }
    void deleteConfig(CConfig*) override { r.note("delete.config"); }
    void updateTitle() override { r.note("update.title"); }
    void drawTitle() override { r.note("draw.title"); }
    void resetTitle() override { r.note("f12.resetTitle"); }
    void openConfig() override { r.note("title.openConfig"); }
    void closeConfig() override { r.note("f12.closeConfig"); }
    void fetchBanners() override { r.note("title.fetchBanners"); }
    Recorder& r;
};

class Widgets : public Zorel::WidgetsSeam {
public:
    explicit Widgets(Recorder& r) : r(r) {}
    void loadDialog() override { r.note("widgets.loadDialog"); }
    void loadSubWindow() override { r.note("widgets.loadSubWindow"); }
    bool dialogOpen() override { return state.dialogOpen; }
    void updateDialog() override { r.note("update.dialog"); }
    void drawDialog() override { r.note("draw.dialog"); }
    void closeDialog() override {
        r.note("f12.closeDialog");
        state.dialogOpen = false;
    }
    CToast* createToast() override { return r.note("create.toast"), dummy<CToast>(13); }
    void deleteToast(CToast*) override { r.note("delete.toast"); }
    void updateToast() override { r.note("update.toast"); }
    void drawToast() override { r.note("draw.toast"); }
    Recorder& r;
};

}  // namespace

std::vector<std::string> Recorder::matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
}

PartState& partState() { return state; }

Zorel::GameSeams recordingSeams(Recorder& recorder) {
    // One set of fakes per recorder address is enough: tests hold one recorder.
    static std::unique_ptr<Units> units;
    static std::unique_ptr<Tactical> tactical;
    static std::unique_ptr<Battle> battle;
    static std::unique_ptr<Bindings> bindings;
    static std::unique_ptr<Story> story;
    static std::unique_ptr<Saves> saves;
    static std::unique_ptr<Title> title;
    static std::unique_ptr<Widgets> widgets;
    units = std::make_unique<Units>(recorder);
    tactical = std::make_unique<Tactical>(recorder);
    battle = std::make_unique<Battle>(recorder);
    bindings = std::make_unique<Bindings>(recorder);
    story = std::make_unique<Story>(recorder);
    saves = std::make_unique<Saves>(recorder);
    title = std::make_unique<Title>(recorder);
    widgets = std::make_unique<Widgets>(recorder);
    return {units.get(), tactical.get(), battle.get(), bindings.get(),
            story.get(), saves.get(),    title.get(),  widgets.get()};
}

fs::path gameFolder() {
    if (privateFolder.root.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zorel-shell-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        privateFolder.root = pattern;
        fs::copy(fs::path(ZOREL_TEST_DATA) / "shell", privateFolder.root, fs::copy_options::recursive);
        copyDatabase(privateFolder.root);
        fs::current_path(privateFolder.root);
        fs::create_directories("data/system2");
        writePicture("data/system2/loading.png", 1280, 720, 0x2850C8);
        writePicture("data/font/atlas.png", 16, 16, 0xFFFFFF);
    }
    fs::current_path(privateFolder.root);
    return privateFolder.root;
}

void writePicture(const std::string& path, int width, int height, unsigned rgb) {
    platform::testing::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u | rgb);
    if (!platform::testing::SavePng(image, path.c_str())) throw std::runtime_error("cannot write " + path);
}

void writeConfiguration(bool dev) {
    std::string text = readText(fs::path(ZOREL_TEST_DATA) / "shell" / "data" / "psl" / "zorel.psl");
    const std::string off = "global dev = 0;";
    text.replace(text.find(off), off.size(), dev ? "global dev = 1;" : off);
    std::ofstream(gameFolder() / "data" / "psl" / "zorel.psl", std::ios::binary) << text;
}

std::string readGameFile(const std::string& path) { return readText(gameFolder() / path); }

int runProgram(const std::string& arguments, std::string* errors, const fs::path& folder) {
    const fs::path errorFile = gameFolder() / "program-errors.txt";
    const fs::path start = folder.empty() ? gameFolder() : folder;
    const std::string command = "cd '" + start.string() + "' && SDL_VIDEODRIVER=offscreen " +
                                "SDL_AUDIODRIVER=dummy '" ZOREL_PROGRAM "' " + arguments + " 2>'" + errorFile.string() +
                                "'";
    const int status = std::system(command.c_str());
    if (errors) *errors = readText(errorFile);
    fs::remove(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ShellFixture

void ShellTest::SetUp() {
    ShellFixture::gameFolder();
    std::error_code ignored;
    for (const char* written : {"config.dat", "ss", "save"}) fs::remove_all(written, ignored);
    ShellFixture::writeConfiguration(developer);
    ShellFixture::partState() = {};
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    Zorel::installSeams(ShellFixture::recordingSeams(recorder));
    Zorel::LoopControl control;
    control.scriptInput = [this](int, Zorel::InputRecords& input) {
        for (size_t i = 0; i < heldKeys.size(); ++i) input.keyState[i] = input.keyState[i] || heldKeys[i];
    };
    Zorel::setLoopControl(control);
    createGameEnv("window");
}

void ShellTest::TearDown() {
    platform::testing::EnableDrawLog(false);
    platform::testing::ClearDrawLog();
    { CFrameWork teardown; }
    Zorel::inputState() = {};
    Zorel::installSeams({});
}

bool ShellTest::boot(const char* word) {
    gameEnv->commandLine = word;
    const bool started = startUp();
    if (started) platform::testing::SetSyncLoads(false);
    return started;
}

int ShellTest::runUntilTitle(int limit) {
    int frames = 0;
    while (gameEnv->mode == 0 && frames < limit) {
        while (platform::testing::RunLoaderOnce()) {}
        Zorel::runFrame();
        ++frames;
    }
    return frames;
}
