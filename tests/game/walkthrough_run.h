#pragma once
// Runs of the real game program, headless, that follow the demo's
// walkthrough (demo/playthrough.txt) up to a frame and then go their own way,
// in a scratch game folder whose saves later runs in the same folder load.
// They play the demo in developer mode, which writes the log. Checked by the
// last frame's screenshot, the saves the run left and the log.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "saves/save_data.h"
#include "saves/save_files.h"
#include "support/game_run.h"
#include "tests/support/build_paths.h"

namespace walkthrough {

// The walkthrough's input lines of frames up to `lastFrame`, without its
// comments and its checkpoint screenshots.
inline std::string inputUpTo(int lastFrame) {
    std::ifstream in(std::filesystem::path(testsupport::sourceDir()) / "demo" / "playthrough.txt");
    std::string line, kept;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.find("press P") != std::string::npos) continue;
        if (std::stoi(line) <= lastFrame) kept += line + "\n";
    }
    return kept;
}

// A scratch game folder whose data/ is the developer demo's, or that of the
// demo folder given (testsupport::demoDir(), the one a player runs); removed
// with the object.
class GameFolder {
public:
    explicit GameFolder(const std::string& name, const std::string& demo = testsupport::developerDemoDir())
        : root(std::filesystem::temp_directory_path() / ("zorel-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::filesystem::create_directory_symlink(std::filesystem::path(demo) / "data", root / "data");
    }
    ~GameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // One run of `frames` frames in this folder; the screenshot is the last
    // frame's.
    testsupport::GameRun play(int frames, const std::string& input) const {
        return testsupport::runGame({testsupport::builtProgram("zorel"), root.string(), frames, input});
    }

    // The game folder itself, where the settings file and the saves go.
    const std::filesystem::path& path() const { return root; }

    // The unscrambled block of a game save of the default folder, slot 1 up;
    // empty when the file cannot be read.
    Zorel::Bytes save(int slot) const {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.png", slot - 1);
        SaveChunk chunk = readSaveChunk((root / "save" / "default" / name).string().c_str());
        if (!chunk.ok()) return {};
        unscrambleSaveBytes(chunk.data);
        return chunk.data;
    }

private:
    std::filesystem::path root;
};

}  // namespace walkthrough
