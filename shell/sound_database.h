#pragma once
// The sound tables read music.csv, se.csv and voice.csv of the game database
// and the voice-set numbers through this adapter.
namespace Zorel {

// Installs the adapter over `gameDatabase()` (once; later calls do nothing new).
void installSoundDatabase();

}  // namespace Zorel
