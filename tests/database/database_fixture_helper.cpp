/*
 * Copies the repository's tables into a temporary folder and records icon requests in place of
 * loading pictures. Installation comes first: loadGameDatabase() and the ScopedTable constructor
 * both call installDataFolder() themselves, so a test may begin with either. The shared state is
 * the root path in privateFolder, which is empty until installation and afterwards the base for
 * writes and the final removal.
 */
#include "database/database_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/states.h"
#include "database/text_table.h"
#include "platform/sjis.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace DatabaseFixture {
namespace {

// sourceTable() still reads from here after installDataFolder() has changed the working folder, so
// this path has to hold from any folder.
const fs::path sourceFolder = fs::path(testsupport::testData()) / "database" / "db";

// Removes the private folder when the program ends.
struct PrivateFolder {
    fs::path root;
    ~PrivateFolder() {
        std::error_code ignored;
        // An empty root means nothing was installed. The error_code overload keeps a failed
        // removal from throwing out of the destructor.
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};
PrivateFolder privateFolder;

void writeShiftJis(const fs::path& path, const std::string& utf8Text) {
    std::optional<std::string> sjis = platform::FromUtf8(utf8Text);
    if (!sjis) throw std::runtime_error("fixture text has no Shift-JIS form: " + path.string());
    std::ofstream(path, std::ios::binary) << *sjis;
}

std::vector<std::string> requestedIcons;

void recordSheet(const Zorel::String& path, int count, int across, int down, int width, int height, Zorel::Sprite*) {
    requestedIcons.push_back(std::string(path) + " " + std::to_string(count) + " " + std::to_string(across) + " " +
                             std::to_string(down) + " " + std::to_string(width) + " " + std::to_string(height));
}

Zorel::Sprite recordPicture(const Zorel::String& path) {
    requestedIcons.push_back(path);
    return {};
}

}  // namespace

const std::vector<std::string>& iconRequests() { return requestedIcons; }

std::string sourceTable(const std::string& file) {
    std::ifstream in(sourceFolder / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void installDataFolder() {
    if (!privateFolder.root.empty()) return;
    // mkdtemp replaces the X's in place, so pattern afterwards holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "zorel-database-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    privateFolder.root = pattern;
    fs::create_directories(privateFolder.root / "data" / "db");
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceFolder)) {
        std::string file = entry.path().filename().string();
        writeShiftJis(privateFolder.root / "data" / "db" / file, sourceTable(file));
    }
    fs::current_path(privateFolder.root);
}

const std::string& loadGameDatabase() {
    // The initialiser runs on the first call only; later calls return the same text. The recorders
    // must be set before loadItemCatalogue(), which asks for the icons.
    static const std::string log = [] {
        installDataFolder();
        return logOf([] {
            gameDatabase().load("");
            loadTextTable(gameDatabase().text);
            loadStateCatalogue();
            setItemIconLoaders({recordSheet, recordPicture});
            itemCatalogue().favourites.fill(1);  // as if a previous run had marked them
            loadItemCatalogue();
        });
    }();
    return log;
}

ScopedTable::ScopedTable(std::string file, const std::string& utf8Text) : file(std::move(file)) {
    installDataFolder();
    // Needs this->file, because the plain name is the constructor's parameter, which has already
    // been moved from.
    writeShiftJis(privateFolder.root / "data" / "db" / this->file, utf8Text);
}

ScopedTable::~ScopedTable() { writeShiftJis(privateFolder.root / "data" / "db" / file, sourceTable(file)); }

}  // namespace DatabaseFixture
