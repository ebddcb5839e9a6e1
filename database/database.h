#pragma once
// The game database: the 21 keyed CSV tables of "data/db/", one member per
// file. Game code reads cells straight from the members of `gameDatabase()`
// (`gameDatabase().skill.get(no, "power")`); the catalogues built from them at
// start-up live in their own files (text_table.h, items.h, states.h).
#include "engine/csv.h"
#include "engine/string.h"

class CDatabase {
public:
    CDatabase() = default;
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    virtual ~CDatabase();

    // Loads every table from its file, `text` last. The folder is fixed by
    // the first call ("data/db/" + subfolder); later calls keep it whatever
    // they pass. Start-up and the developer reload both pass "".
    // A file that is missing, empty, without data rows or with rows shorter
    // than its header gets an error line naming it; its reads then give the
    // empty text (or, for short rows, the empty text for the missing cells).
    void load(Zorel::String subfolder);

    // Empties the tables in reverse member order (`skillAbility` first).
    void destroyTables();

    const Zorel::String& folder() const { return databaseFolder; }

    Zorel::DB map;
    Zorel::DB chara;
    Zorel::DB job;
    Zorel::DB charadic;
    Zorel::DB state;
    Zorel::DB music;
    Zorel::DB se;
    Zorel::DB voice;
    Zorel::DB shop;
    Zorel::DB terrain;
    Zorel::DB part;
    Zorel::DB scenario;
    Zorel::DB skill;
    Zorel::DB item;
    Zorel::DB cutin;
    Zorel::DB enchant;
    Zorel::DB medal;
    Zorel::DB gallery;
    Zorel::DB text;
    Zorel::DB ability;
    Zorel::DB skillAbility;

private:
    void loadTable(Zorel::DB& table, const char* fileName);

    Zorel::String databaseFolder;
    bool folderFixed = false;
};

// A table member and the file it is read from.
struct DatabaseTableFile {
    Zorel::DB CDatabase::*member;
    const char* fileName;
};

// The 21 tables in member order.
extern const DatabaseTableFile databaseTableFiles[21];

// The one database, alive for the whole program.
CDatabase& gameDatabase();
