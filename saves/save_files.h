#pragma once
// Where the save files lie and what they are called, the save scramble, the
// save screen's slot summaries and the globals the system save keeps.
//
// Every save is a PNG picture carrying its data block in a private "saVe"
// chunk right before IEND. The block is scrambled byte by byte with two fixed
// constants; this only keeps the bytes from being read at a glance, it is no
// protection.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/string.h"

// 0..255 (page x 8 + position on the save screen, or a scenario id or turn
// number for the automatic saves), or the suspend save's slot: every negative
// slot is that one (its number is the war map's, tactical/war_services.h).
using SaveSlot = int;
constexpr int saveSlotsPerPage = 8;
constexpr int savePageCount = 32;

// The save directory and its fixed folders.
constexpr const char* saveDirectory = "save/";
constexpr const char* defaultSaveFolder = "default";
constexpr const char* stageSaveFolder = "__stagesave";
constexpr const char* turnSaveFolder = "__turnsave";

// The save screen's state, which the system save keeps: the folder it shows,
// the page it shows, and the page and slot last saved or loaded; and the
// picture a manual save shows.
struct SaveScreenState {
    Zorel::String folder = defaultSaveFolder;
    int currentPage = 0;
    int lastPage = 0;
    int lastSlot = 0;
    // A kit image of the screen, which the save screen fills before it saves;
    // -1 while there is none.
    int captureScreen = -1;
};
SaveScreenState& saveScreenState();

// "save/<folder>/<slot, two digits at least>.png"; the suspend slot is
// "save/suspend.png" whatever the folder.
Zorel::String saveGamePath(const Zorel::String& folder, SaveSlot slot);
Zorel::String suspendSavePath();
// Where a suspend save that could not be loaded is set aside, under a name
// the game never reads: "save/suspend_damaged.png".
Zorel::String suspendSetAsidePath();
// "save/save.png".
Zorel::String systemSavePath();

// A user folder name as the system save may hold it; anything that is not a
// plain existing folder of "save/" ("/", "\", "..", a leading "." or a
// missing folder) becomes "default".
Zorel::String sanitizeSaveFolder(const Zorel::String& folder);

// Byte k of a block: ((byte xor X) + (k + A)) mod 256, and back. The position
// counts from the block's first byte, so any prefix unscrambles alone.
void scrambleSaveBytes(std::uint8_t* data, std::size_t count);
void unscrambleSaveBytes(std::uint8_t* data, std::size_t count);
void scrambleSaveBytes(Zorel::Bytes& bytes);
void unscrambleSaveBytes(Zorel::Bytes& bytes);

// The save screen's summary of one slot. An empty slot has play time -1; a
// file that exists but whose save chunk is missing, shorter than 32 bytes or
// fails its CRC shows empty and damaged.
struct SlotHeader {
    int part = 0;
    int scenario = 0;
    int turn = 0;
    int playTime = -1;
    int difficulty = 0;
    int kind = 0;
    bool damaged = false;
    bool isEmpty() const { return playTime == -1; }
};

// The slot's header read from the first 32 bytes of its save chunk.
SlotHeader readSlotHeader(const Zorel::String& folder, SaveSlot slot);
// Slots currentPage x 8 + 0..7 of the save screen's folder.
void readSlotHeaders(std::array<SlotHeader, saveSlotsPerPage>& headers);

// Deletes every "save/__turnsave/*.png"; files that cannot be deleted stay.
void deleteTurnSaves();

// A save write puts its bytes into "<file>.tmpXXXXXX" beside the file first
// (six letters or digits); a write killed halfway leaves that file behind.
// True for the names of such files of a save picture ("07.png.tmpa1B2c3").
bool isStaleSaveTemporary(const Zorel::String& name);
// Deletes the stale temporaries from "save/" and its folders (start-up, before
// anything writes there); every other file stays. Only those last written
// before this game began go (a game started earlier may be writing one), and
// a folder or file that is a symbolic link is left alone, whatever it leads to.
void removeStaleSaveTemporaries();
// The same with the start given, in nanoseconds since 1970-01-01 UTC.
void removeStaleSaveTemporaries(std::int64_t startedNanos);

// No save the game writes comes near this: the largest block (256,000 bytes)
// and the largest picture (256 x 144 RGBA, 147,600 bytes even stored
// uncompressed) with their chunks stay under 420,000 bytes. A larger file is
// refused before it is read.
constexpr int largestSaveFile = 1024 * 1024;

// The save chunk of a save file, whole, checked: empty with a reason when the
// file is missing, too large or unreadable, has no chunk before IEND, or the
// chunk's CRC is wrong.
struct SaveChunk {
    Zorel::Bytes data;
    Zorel::String problem;  // empty when the chunk was read sound
    bool ok() const { return problem.empty(); }
};
SaveChunk readSaveChunk(const Zorel::String& path);

// Writes `png` (a whole PNG picture) with `block` inserted as its save chunk
// before IEND, in one atomic write (a temporary file in the folder, flushed,
// then renamed over the old one). False, with the old file kept, when the
// picture has no IEND or the write fails.
bool writeSaveFile(const Zorel::String& path, const Zorel::Bytes& png, const Zorel::Bytes& block);
// What the dialogs and the log say about the last failed file write: that it
// could not be written, and why when the reason is one the player can mend
// (a full disk, the file-size limit).
Zorel::String writeFailureText();
