#pragma once
// The talk scene as the saves see it: SaveTalk over the real CTalk.
#include "saves/save_game.h"

class CTalk;

// Portraits come back as new stand pictures placed with their stored picture
// slot as it is.
class TalkSaveState final : public SaveTalk {
public:
    explicit TalkSaveState(CTalk& talk) : talk(talk) {}

    Zorel::String scriptName() const override;
    int messageStartLine() const override;
    Zorel::String backgroundName() const override;
    std::vector<SavedPortrait> portraits() const override;

    void clearCharacters() override;
    void start(const Zorel::String& script) override;
    void setCurrentLine(int line) override;
    void setBackground(const Zorel::String& name) override;
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override;
    int scriptLineCount(const Zorel::String& script) const override;

private:
    CTalk& talk;
};
