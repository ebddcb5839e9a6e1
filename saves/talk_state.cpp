/*
 * Passes the saves' questions and orders on to the talk scene it was built with. It keeps no state
 * of its own, so reads show the scene as it is now and writes go straight into it.
 */
#include "saves/talk_state.h"

#include "story/stand_picture.h"
#include "story/talk.h"

Zorel::String TalkSaveState::scriptName() const { return talk.scriptName; }

int TalkSaveState::messageStartLine() const { return talk.messageStartLine; }

Zorel::String TalkSaveState::backgroundName() const { return talk.backgroundName; }

std::vector<SavedPortrait> TalkSaveState::portraits() const {
    std::vector<SavedPortrait> saved;
    // The scale is kept as a whole percentage with the rest cut off: 1.5 becomes 150.
    for (const CCutin* portrait : talk.portraits)
        saved.push_back({portrait->name, portrait->expression, portrait->tag, static_cast<int>(portrait->x),
                         static_cast<int>(portrait->y), static_cast<int>(portrait->getExtend() * 100.0f)});
    return saved;
}

void TalkSaveState::clearCharacters() { talk.clearCharacters(); }

void TalkSaveState::start(const Zorel::String& script) { talk.start(script, Zorel::String()); }

void TalkSaveState::setCurrentLine(int line) { talk.currentLine = line; }

void TalkSaveState::setBackground(const Zorel::String& name) { talk.setBackground(name, Zorel::String()); }

void TalkSaveState::addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) {
    auto* portrait = new CCutin;
    // The height is fixed at 640, so a portrait's saved y plays no part here.
    portrait->setPicture(name, second, picture, x, 640, scale, true);
    talk.portraits.push_back(portrait);
}

int TalkSaveState::scriptLineCount(const Zorel::String& script) const { return talkScriptLineCount(script); }
