#include "database/database.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "engine/file.h"
#include "engine/log.h"

const DatabaseTableFile databaseTableFiles[21] = {
    {&CDatabase::map, "map.csv"},
    {&CDatabase::chara, "chara.csv"},
    {&CDatabase::job, "job.csv"},
    {&CDatabase::charadic, "charadic.csv"},
    {&CDatabase::state, "state.csv"},
    {&CDatabase::music, "music.csv"},
    {&CDatabase::se, "se.csv"},
    {&CDatabase::voice, "voice.csv"},
    {&CDatabase::shop, "shop.csv"},
    {&CDatabase::terrain, "terrain.csv"},
    {&CDatabase::part, "part.csv"},
    {&CDatabase::scenario, "scenario.csv"},
    {&CDatabase::skill, "skill.csv"},
    {&CDatabase::item, "item.csv"},
    {&CDatabase::cutin, "cutin.csv"},
    {&CDatabase::enchant, "enchant.csv"},
    {&CDatabase::medal, "medal.csv"},
    {&CDatabase::gallery, "gallery.csv"},
    {&CDatabase::text, "text.csv"},
    {&CDatabase::ability, "ability.csv"},
    {&CDatabase::skillAbility, "skillAbility.csv"},
};

CDatabase& gameDatabase() {
    static CDatabase database;
    return database;
}

namespace {

// What the game needs of every file: a header line naming a column "no", at
// least one data row (the first data row is what every missing number reads)
// and a field for each header column in every row. The checks follow the
// table reader: ',' ends a field, LF ends a row, a last line without LF is
// not read at all.
void reportFileProblems(const Zorel::String& path) {
    Zorel::Bytes bytes = Zorel::readFile(path);
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    const char* end = begin + bytes.size();
    const char* headerEnd = std::find(begin, end, '\n');
    if (bytes.empty() || headerEnd == end) {
        Zorel::String("Database file %s is missing or empty", path.c_str()).logError();
        return;
    }

    // A CR cuts the text of the field it stands in.
    bool hasNo = false;
    for (const char* column = begin; column <= headerEnd && !hasNo;) {
        const char* columnEnd = std::find(column, headerEnd, ',');
        const std::string_view name(column, static_cast<size_t>(columnEnd - column));
        hasNo = name == "no" || name.starts_with("no\r");
        column = columnEnd + 1;
    }
    if (!hasNo) Zorel::String("Database file %s has no column \"no\"", path.c_str()).logError();

    int headerFields = static_cast<int>(std::count(begin, headerEnd, ',')) + 1;
    int dataRows = 0, shortRows = 0, firstShortLine = 0;
    for (const char* line = headerEnd + 1; line < end;) {
        const char* lineEnd = std::find(line, end, '\n');
        if (lineEnd == end) break;
        ++dataRows;
        if (std::count(line, lineEnd, ',') + 1 < headerFields && shortRows++ == 0) firstShortLine = dataRows + 1;
        line = lineEnd + 1;
    }
    if (dataRows == 0) Zorel::String("Database file %s has no data rows", path.c_str()).logError();
    if (shortRows > 0)
        Zorel::String("Database file %s has %d rows with fewer fields than its %d columns (first at line %d)",
                      path.c_str(), shortRows, headerFields, firstShortLine)
            .logError();
}

}  // namespace

CDatabase::~CDatabase() { destroyTables(); }

void CDatabase::load(Zorel::String subfolder) {
    if (!folderFixed) {
        databaseFolder = Zorel::String("data/db/") + subfolder;
        folderFixed = true;
    }
    for (const DatabaseTableFile& table : databaseTableFiles)
        if (table.member != &CDatabase::text) loadTable(this->*table.member, table.fileName);
    loadTable(text, "text.csv");
}

void CDatabase::loadTable(Zorel::DB& table, const char* fileName) {
    Zorel::String path = databaseFolder + fileName;
    try {
        reportFileProblems(path);
    } catch (const std::bad_alloc&) {
        Zorel::String("Not enough memory to check the table %s", path.c_str()).logError();
    }
    table.load(path);
}

void CDatabase::destroyTables() {
    for (auto table = std::rbegin(databaseTableFiles); table != std::rend(databaseTableFiles); ++table) {
        Zorel::DB* member = &(this->*table->member);
        std::destroy_at(member);
        std::construct_at(member);
    }
}
