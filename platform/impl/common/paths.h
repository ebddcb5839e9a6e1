#pragma once
// Turning the game's paths into host paths: Shift-JIS-aware separators,
// CP932 -> UTF-8, and case-insensitive matching of each component against the
// folders (the data was made on a file system that ignores case).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::impl {

// Normalised and converted to UTF-8; nothing (after one Warn) when the bytes
// are not Shift-JIS.
std::optional<std::string> HostPath(std::string_view sjisPath);

// The existing path that `hostPath` names when its components are matched
// without regard to ASCII case: the exact path when it exists; else, component
// by component, an exact match, or the first case-insensitive match in byte
// order. Components past the first one that matches nothing stay as given.
std::string ResolveCase(const std::string& hostPath);
// The characters ResolveCase has written into the paths it made since the
// program started: each name of a path once, however deep the path.
uint64_t ResolveCaseCharacters();

// HostPath followed by ResolveCase.
std::optional<std::string> ResolveGamePath(const char* sjisPath);

// For calls that create, write, rename or delete: ResolveGamePath, but only
// for a relative path with no ".." component, so names that come from data or
// a server never reach outside the game folder. Nothing, after one Warn
// naming `what`, otherwise. Paths the user gives go through the User calls.
std::optional<std::string> ResolveGameWritePath(const char* sjisPath, std::string_view what);

// For calls that read: ResolveGamePath, but a relative path whose ".."
// components climb above the folder it starts in is refused, so a name that
// comes from data or a save ("data/scenario/" + "../../x") never reaches
// outside the game folder; ".." that stays inside it is folded as usual.
// Absolute paths are the program's own (its command line) and pass. Nothing,
// after one Warn naming `what`, when refused.
std::optional<std::string> ResolveGameReadPath(const char* sjisPath, std::string_view what);

// The folder part of a host path ("." when there is none).
std::string ParentOf(const std::string& hostPath);

// Our own changes to a folder's entries drop its cached listing.
void InvalidateFolderOf(const std::string& hostPath);
void ClearFolderCache();

// Writes "[Warn]\t<text>" to the kit's log.
void Warn(std::string_view text);

}  // namespace platform::impl
