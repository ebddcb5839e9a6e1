#pragma once
// The raw file layer and character-code routines under the archive reader.
// Used by archive/ only; the rest of the game goes through platform/file.h.
// Paths are in the platform's character code (932, Shift-JIS); raw files are
// synchronous, so asynchronous flags are accepted and ignored.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

// The archive settings stored by SetUseArchives, SetArchiveFileExtension and
// SetArchiveKey, as they were given (the reader applies its own defaults).
std::string GetArchiveFileExtension();       // empty when never set
std::optional<std::string> GetArchiveKey();  // nothing when none was set

// The platform's own character code.
constexpr int platformCharCode = 932;

// Absolute path from a relative one and the current folder, with '/' as the
// separator and "." and ".." components folded away. Absolute paths (starting
// with a separator) keep their root.
std::string MakeFullPath(const char* path);

// Opens a file for reading; handle (positive) or 0. `option` is unused.
int RawFileOpen(const char* path, int option, int async);
// Bytes read at the handle's position (0 at the end), -1 on error.
int64_t RawFileRead(void* buffer, int64_t size, int handle);
// origin 0 start / 1 current / 2 end; 0, or -1 for a bad handle or a
// position before the start.
int RawFileSeek(int handle, int64_t offset, int origin);
int64_t RawFileTell(int handle);  // -1 for a bad handle
int RawFileClose(int handle);     // 0 / -1
int RawFileIsIdle(int handle);    // always 1 for an open handle, -1 otherwise
int RawFileEof(int handle);       // -1 at or past the end (or bad handle), else 0
int64_t RawFileSize(int handle);  // -1 for a bad handle

// Folder search ('*' and '?', case-insensitive, sorted; see FileFindFirst).
int RawFindFirst(const char* pattern, FindEntry* entry);  // handle / -1
int RawFindNext(int handle, FindEntry* entry);            // 0 / -1
int RawFindClose(int handle);                             // 0 / -1

// The process's current folder (changes what relative paths mean).
int SetCurrentDir(const char* path);           // 0 / -1
std::string GetCurrentDir();                   // Shift-JIS; empty on failure
int GetCurrentDir(char* buffer, size_t size);  // 0, or -1 when it does not fit

void SleepThread(int milliseconds);

// The kit's own log (stderr; bytes unchanged).
void WriteKitLog(const char* text);

// A file time (100 ns units since 1601-01-01 UTC) as local date and time.
DateRecord FileTimeToDateRecord(uint64_t fileTime);

// Character codes: 932 (Shift-JIS), 936, 949, 950, 1200 (UTF-16LE), 1201
// (UTF-16BE), 1252, 65001 (UTF-8); 32764 is a one-byte code and 32766, 32767
// are four-byte codes, which pass through unchanged.
// Converts a zero-terminated text (its terminator is not included in `text`);
// nothing when it does not convert.
std::optional<std::string> ConvertCharCode(std::string_view text, int fromCode, int toCode);
// The character at `text` and its length in bytes (0 at the terminator).
uint32_t CodeGetChar(const char* text, int code, int* bytes);
// Writes one character (no terminator) when `out` is not null; its length.
int CodePutChar(uint32_t character, int code, char* out);
// Upper-cases ASCII letters in place, never inside a multi-byte character.
void CodeStrUpper(char* text, int code);

}  // namespace platform
