#pragma once
// The stand-ins of the parts not built yet, one per interface. Each answers
// as if its part had nothing to show (no talk runs, nothing of it is
// restored) and writes "not built yet: <part>" to the log
// the first time it is asked anything (the log is on in developer mode).
// A part that is built replaces its stand-in's line in wireStandIns
// (game/stand_ins.cpp) with its own wire function.
#include "game/parts.h"
#include "saves/save_game.h"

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

// What the saves read of the talk scene while no talk scene exists: nothing
// runs, and a load restores nothing of it.
class TalkSaveStandIn final : public SaveTalk {
public:
    Zorel::String scriptName() const override;
    int messageStartLine() const override;
    Zorel::String backgroundName() const override;
    std::vector<SavedPortrait> portraits() const override;
    void clearCharacters() override;
    void start(const Zorel::String& script) override;
    void setCurrentLine(int line) override;
    void setBackground(const Zorel::String& name) override;
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override;

    MissingPart missing{"talk scene (saves)"};
};

SaveTalk& talkSaveStandIn();
