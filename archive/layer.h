#pragma once
// The archive-aware file layer. A path such as data/chara/a.png is looked for
// in data/chara.dat (with the set extension) when that archive exists, and
// opened as a loose file otherwise. Handles are slot numbers with the top
// four bits set; 0 means failure.
//
// Opened archives stay in a cache until it lets its unused ones go
// (datReleaseUnusedArchives, the start and end of the layer, a full cache).
// Until then an archive name that did not open (missing, damaged, or not an
// archive under the key text in use) is not tried again: the archives the
// layer sees stay as they were when it first looked.
//
// What the cache keeps of archives nothing refers to any more is bounded,
// whatever the data names: each keeps its table but not its file (the file
// is opened again when the archive is used again, and an archive replaced on
// disk meanwhile is opened anew), and past maxKeptArchives of them, or
// maxKeptTableBytes of their tables, the ones unused longest go first.
// Archives still referred to stay as they are. Once the tables decoded
// again after being let go pass maxTableBytesDecodedAgain, the cache lets
// none go by those bounds any more (until its next release), so cycling
// through many archives costs a bounded amount of decoding.
//
// Every archive the layer opens draws what its table and files grow past
// their own credit (64 times their stored bytes) from one allowance of 16
// MiB for the whole layer, and gives it back when it leaves the cache: all
// the layer holds decodes to at most 64 times the stored bytes of its
// archives and 16 MiB. An archive whose table does not fit what is left is
// damaged, a file that does not fit is refused as damaged.
//
// A path costs the layer its length: the folders along it are tried for an
// archive only as far as they exist (an archive is a file in its parent
// folder), and a path whose part inside the game folder is longer than
// maxPathInside bytes, or has more than maxFolderDepth folders, is not found
// at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/types.h"

namespace archive {

constexpr int maxOpenFiles = 32768;
constexpr int maxCachedArchives = 4096;
constexpr int maxFinds = 4096;
constexpr int maxKeptArchives = 32;
constexpr uint64_t maxKeptTableBytes = uint64_t(32) << 20;
// The tables the cache may decode again, after letting their archives go by
// its bounds, before it lets no more go that way: twice what it keeps, so
// data visiting more archives than the cache keeps pays at most that much
// more decoding (a fraction of a second), and a game whose archives all fit
// never comes near it.
constexpr uint64_t maxTableBytesDecodedAgain = uint64_t(64) << 20;
constexpr size_t maxPathInside = 1536;
constexpr const char* defaultExtension = "DXA";
constexpr const char* keyEnvironment = "ZOREL_ARCHIVE_KEY";
constexpr const char* configFile = "zorel.cfg";
constexpr const char* keyConfigName = "archive_key";

int datStreamOpen(const char* path, int option = 0, int async = 0);
int datStreamClose(int handle);
int64_t datStreamRead(void* buffer, size_t elementSize, size_t count, int handle);
int datStreamSeek(int handle, int64_t offset, int origin);
int64_t datStreamTell(int handle);
int datStreamEof(int handle);        // -1 at the end, else 0
int datStreamIdle(int handle);       // 1 when nothing is pending
int datStreamInArchive(int handle);  // 1 archive, 0 loose file, -1 bad handle
int datSetCurrentDir(const char* path);
int datGetCurrentDir(char* buffer, int size);

int datFindFirst(const char* path, platform::FindEntry* result);
int datFindNext(int handle, platform::FindEntry* result);
int datFindClose(int handle);

int datResolvePath(const char* path, int& cacheIndex, std::string& inside);
int datOpenArchiveCached(const char* name, int hint);
void datReleaseUnusedArchives();

// What the layer holds now, and the work its path resolution has done since
// the program started.
struct DatLayerCounts {
    int archives = 0;             // in the cache, referred to or not
    int unreferenced = 0;         // of them, kept though nothing refers to them
    int descriptors = 0;          // archive files held open
    uint64_t tableBytes = 0;      // decoded tables held
    uint64_t creditedBytes = 0;   // what the files of those archives may decode to
    uint64_t sharedDrawn = 0;     // of the layer's allowance, drawn by them
    uint64_t archiveTries = 0;    // archive names looked for along paths
    uint64_t folderChecks = 0;    // folders looked for along paths
    uint64_t nameCharacters = 0;  // characters of those names the layer made
    // Tables the layer decoded since it last let its unused archives go, and
    // of them those of archives let go by the cache's bounds and opened again.
    uint64_t tableBytesDecoded = 0;
    uint64_t tableBytesDecodedAgain = 0;
};
DatLayerCounts datLayerCounts();
int datDirInitialize();
int datDirTerminate();

// The extension and the key text are the ones set through the platform
// (SetArchiveFileExtension, SetArchiveKey). When the program sets no key
// text, it comes from the environment (ZOREL_ARCHIVE_KEY) or from the line
// "archive_key=TEXT" of zorel.cfg in the working folder, read when the layer
// starts; with neither, the format's default text applies.
std::string datKeyTextFromSettings();
std::string datEffectiveKeyText();

// The layer's 14 operations as the platform's file functions call them.
const platform::ArchiveFileOps& datFileOps();
// Registers the layer with the platform's file functions.
void datInstallFileLayer();

}  // namespace archive
