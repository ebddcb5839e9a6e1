/*
 * Lets the engine's sound code read the game database through an interface, so it needs no
 * knowledge of the database itself. Each request picks a table by its enum value and passes row
 * and column on unchanged.
 */
#include "shell/sound_database.h"

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/sound_tables.h"

namespace Zorel {
namespace {

class GameSoundDatabase : public SoundDatabase {
public:
    int rowCount(Table table) const override { return tableOf(table).rowCount(); }
    ReturnValue get(Table table, int row, const String& column) override { return tableOf(table).get(row, column); }
    bool hasRow(Table table, int row) const override { return tableOf(table).hasRow(row); }
    int voiceSetId(const String& name) override { return voiceIds[name]; }

private:
    static DB& tableOf(Table table) {
        switch (table) {
        case Table::Music:
            return gameDatabase().music;
        case Table::Se:
            return gameDatabase().se;
        // Every value other than Music and Se reads the voice table.
        default:
            return gameDatabase().voice;
        }
    }
};

}  // namespace

void installSoundDatabase() {
    // Static because the engine is given its address, which must stay valid after this function
    // returns.
    static GameSoundDatabase database;
    setSoundDatabase(&database);
}

}  // namespace Zorel
