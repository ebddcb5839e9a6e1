#pragma once
// What a part may lack while the game is put together: a stand-in answers for
// it and writes "not built yet: <part>" to the log the first time it is asked
// anything (the log is on in developer mode).
#include "engine/missing_part.h"

class PartyStock;
class WarScene;

using Zorel::MissingPart;

// Installs the scene as the units' war scene; null installs the stand-in that
// answers while no war map runs (the title, the intermission's screens): no
// units, no stage, no cell free, hooks that have no map to change, the
// game's own variables and a list menu of its own for the equipment screen.
// A scene installed makes the stand-in's next question be logged again.
void installWarScene(WarScene* scene);

// Installs the party as the units' party stock; null installs the stand-in
// that answers while the game has no party: no members, and bags that keep
// nothing put in them. A party installed makes the stand-in's next question
// be logged again.
void installPartyStock(PartyStock* party);
