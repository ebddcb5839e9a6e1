#pragma once
// The kit's file layer. Paths are Shift-JIS bytes relative to the working
// folder, with '\\' or '/' as separators, and are matched case-insensitively
// against the folder. Everything here works before InitializeKit and is
// thread-safe; one handle is used by one thread at a time.
//
// With archives switched on and an archive reader registered, every open,
// read, seek and search goes through the reader (which falls back to loose
// files itself); otherwise through the plain file layer.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

namespace platform {

// Size in bytes, or -1 when the file is missing (folders count as missing).
int64_t FileSizeByPath(const char* path);

// A read handle, or 0 when the file cannot be opened (the one call of the kit
// that fails with 0; archive handles are negative as ints). Plain files are
// read synchronously whatever `async` says.
int FileOpenRead(const char* path, int async = 0);

// Reads up to `count` bytes at the handle's position and advances it. Returns
// the bytes read (fewer than asked only at the end of the file, 0 there), or
// -1 for a bad handle or a read error.
int64_t FileReadBytes(void* buffer, int64_t count, int handle);

// 0, or -1 for a handle that is not open.
int FileCloseRead(int handle);

// origin: 0 start, 1 current position, 2 end. Returns 0, or -1 for a bad
// handle or a position before the start. Used by streams and movies.
int64_t FileSeek(int handle, int64_t offset, int origin);
// The position, or -1 for a bad handle.
int64_t FileTell(int handle);

// Search with '*' (any run) and '?' (one character) in the last component,
// ASCII letters matched without case; "." and ".." are reported when they
// match; entries come sorted by name without case. Returns a search handle and
// fills the first entry, or -1 when nothing matches.
int FileFindFirst(const char* pattern, FindEntry* entry);
// 0 and the next entry while entries remain, -1 at the end.
int FileFindNext(int handle, FindEntry* entry);
int FileFindClose(int handle);

// The asynchronous-loading switch that the image and sound loaders read.
void SetAsyncLoading(int on);
int GetAsyncLoading();

// Archive settings, stored for the archive reader (see platform/rawfile.h).
void SetUseArchives(int on);
int GetUseArchives();
void SetArchiveFileExtension(const char* extension);
void SetArchiveKey(const char* key);  // null: no key

// The open option of a file opened only for its size (ArchiveFileOps::open).
constexpr int openForSize = 1;

// The archive reader's 14 operations, in this order. Handles are the
// reader's own (0 = failed open); find entries use FindEntry.
struct ArchiveFileOps {
    // `option` is 0, or openForSize when the file is opened only to learn its
    // size (FileSizeByPath): the reader then takes the size its table holds
    // and decodes nothing until a read asks for bytes.
    int (*open)(const char* path, int option, int async);  // handle or 0
    int (*close)(int handle);                              // 0 / -1
    int64_t (*tell)(int handle);                           // position / -1
    int (*seek)(int handle, int64_t offset, int origin);   // 0 / -1
    // whole elements read, or -1 for a bad handle
    int64_t (*read)(void* buffer, int64_t elementSize, int64_t count, int handle);
    int (*eof)(int handle);        // -1 at the end of the file, else 0
    int (*idle)(int handle);       // 1 nothing pending, 0 pending
    int (*inArchive)(int handle);  // 1 archive, 0 plain file, -1 bad handle
    int (*setCurrentDir)(const char* path);
    int (*getCurrentDir)(char* buffer);  // buffer of at least 1024 bytes
    int (*getCurrentDirSized)(char* buffer, size_t size);
    int (*findFirst)(const char* pattern, FindEntry* entry);  // handle / -1
    int (*findNext)(int handle, FindEntry* entry);            // 0 / -1
    int (*findClose)(int handle);                             // 0 / -1
};

// Registers the reader (null removes it). The table must outlive its use.
void SetArchiveFileOps(const ArchiveFileOps* ops);

// A C stream on a loose file (never from an archive), path resolved as above.
// Null when the file cannot be opened.
FILE* OpenStdio(const char* path, const char* mode);

namespace fs {

bool IsDirectory(const char* path);
// Creates one folder (mode 0755); false when it cannot be made or exists.
bool MakeDirectory(const char* path);
// Writes the bytes to a temporary file beside the target (mode 0644), flushes
// it to disk and renames it over the target, so a failed or interrupted write
// leaves the old file as it was. Refuses absolute paths and ".." components.
// True only when every byte reached the disk and the rename succeeded.
bool WriteFileCreateAlways(const char* path, const void* data, size_t size);
// The same for a file the user named on a command line: a host path, absolute
// or relative to the working folder, taken as given.
bool WriteUserFile(const char* path, const void* data, size_t size);
bool DeleteFile(const char* path);
// Gives a file another name in the game folder, whole or not at all: a file
// already at the new name is replaced; when it cannot be moved (a folder
// stands at the new name, another disk) it stays where it was. Refuses
// absolute paths and ".." components.
bool RenameFile(const char* from, const char* to);

// Why the calling thread's last write (WriteFileCreateAlways or
// WriteUserFile) failed; None after one that succeeded.
enum class WriteFailure { None, DiskFull, FileTooLarge, Other };
WriteFailure LastWriteFailure();

}  // namespace fs

}  // namespace platform
