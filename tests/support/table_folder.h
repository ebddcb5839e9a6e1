#pragma once
// A private working folder holding data/db/ with the UTF-8 fixture tables of
// tests/data/<name>/db converted to Shift-JIS, as the game reads them. Later
// folders replace a table of an earlier one whole. The process changes into
// the folder, which is removed at exit.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/sjis.h"
#include "tests/support/build_paths.h"

namespace TestSupport {

inline void copyAsShiftJis(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<std::string> sjis = platform::FromUtf8(text.str());
    if (!sjis) throw std::runtime_error("fixture text has no Shift-JIS form: " + from.string());
    std::ofstream(to, std::ios::binary) << *sjis;
}

inline void enterTableFolder(const char* tag, std::initializer_list<const char*> fixtureFolders) {
    namespace fs = std::filesystem;
    struct PrivateFolder {
        fs::path root;
        ~PrivateFolder() {
            std::error_code ignored;
            if (!root.empty()) fs::remove_all(root, ignored);
        }
    };
    static PrivateFolder privateFolder;
    std::string pattern = (fs::temp_directory_path() / (std::string("zorel-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    privateFolder.root = pattern;
    fs::path db = privateFolder.root / "data" / "db";
    fs::create_directories(db);
    for (const char* folder : fixtureFolders) {
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(testsupport::testData()) / folder / "db"))
            copyAsShiftJis(entry.path(), db / entry.path().filename());
    }
    fs::current_path(privateFolder.root);
}

}  // namespace TestSupport
