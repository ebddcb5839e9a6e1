#pragma once
// The stand-ins of the parts not built yet, one per interface. Each answers
// as if its part had nothing to show (no talk runs, no save screen is open,
// no movie plays, scenario 0) and writes "not built yet: <part>" to the log
// the first time it is asked anything (the log is on in developer mode).
// A part that is built replaces its stand-in's line in wireStandIns
// (game/stand_ins.cpp) with its own wire function.
#include "game/parts.h"

// Logs "not built yet: <name>" once.
class MissingPart {
public:
    explicit MissingPart(const char* name) : name(name) {}
    void note() const;
    const char* partName() const { return name; }

private:
    const char* name;
    mutable bool noted = false;
};

// Nothing is saved or loaded; the save screen never opens.
class SavesStandIn final : public SavesPart {
public:
    void create() override;
    void destroy() override;
    void close() override;
    void loadVolumes() override;
    void loadSystemData() override;
    void openForLoading() override;
    void loadSuspendSave() override;
    void saveGame(const Zorel::String& folder, int slot) override;
    void deleteTurnSaves() override;
    bool isOpen() const override;
    void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) override;
    void update() override;
    void draw() override;

    MissingPart missing{"saves"};
};

class MovieStandIn final : public MoviePart {
public:
    void create() override;
    void destroy() override;
    bool playing() const override;
    void update() override;
    void draw() override;

    MissingPart missing{"movie"};
};

class EndingStandIn final : public EndingPart {
public:
    void create() override;
    void destroy() override;
    void update() override;
    void draw() override;

    MissingPart missing{"ending"};
};

class GalleryStandIn final : public GalleryPart {
public:
    void create() override;
    void destroy() override;
    void update() override;
    void draw() override;
    void openMedals() override;

    MissingPart missing{"gallery"};
};
