#pragma once
// A copy of the demo folder as the working folder, for tests that run the
// wired game in process: the previous working folder is restored and the copy
// removed on every exit, so the demo the build wrote is never changed.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

class DemoFolder {
public:
    explicit DemoFolder(const std::filesystem::path& demo) : previous(std::filesystem::current_path()) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zorel-game-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        root = pattern;
        fs::copy(demo, root, fs::copy_options::recursive);
        fs::current_path(root);
    }
    ~DemoFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

private:
    std::filesystem::path previous;
    std::filesystem::path root;
};

}  // namespace testsupport
