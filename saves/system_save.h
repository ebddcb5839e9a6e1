#pragma once
// The system save "save/save.png": what belongs to the player rather than to
// one game (the save screen's folder, page and last slot, the highest
// scenario, the ending flags, the medals and the item favourite marks), as
// an 8,192-byte scrambled block in the picture's save chunk. Every game save
// writes it first and then sends the medal table to the game server.
#include <array>

#include "engine/string.h"

class CPlayer;

constexpr int systemSaveSize = 8192;
constexpr int systemSaveMedals = 256;
// The medal text of an upload has one character for medals 0..254.
constexpr int uploadedMedals = 255;
// The developer's user name: no uploads for it.
constexpr const char* developerUserName = "Tandrix";

// The plain block of the running state.
Zorel::Bytes buildSystemSave(const CPlayer& player);
// Why a plain block is no system save: shorter than 8,192 bytes or without
// the magic "vssys". Empty for a sound block, whatever game version (byte 7)
// wrote it.
Zorel::String systemSaveProblem(const Zorel::Bytes& block);
// Takes a plain block's values into the running state; a block with a
// problem is refused (false, nothing changed).
bool applySystemSave(const Zorel::Bytes& block, CPlayer& player);

// Writes save.png (a 32 x 32 corner of the draw target with the block), then
// queues the medal upload. False with a log line when the file could not be
// written; then no upload is sent.
bool saveSystemData(const CPlayer& player);
// Writes save.png alone, without the upload (a favourite mark changed).
bool writeSystemSaveFile(const CPlayer& player);
// False when save.png is missing or damaged (nothing changes); true after
// restoring.
bool loadSystemData(CPlayer& player);

// "<base>api/savemedal.pl?name=<user name, percent-encoded>&medal=<255 x 0/1>".
Zorel::String medalUploadUrl(const Zorel::String& base, const Zorel::String& userName, const CPlayer& player);
// Queues the upload on the upload worker: only with a game server address,
// never for the developer user name; one request runs at a time, and a newer
// table replaces one still waiting.
void queueMedalUpload(const CPlayer& player);
// Waits until the worker has nothing left (tests and the program's end).
void waitForMedalUploads();
