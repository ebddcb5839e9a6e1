/*
 * Answers a wildcard search with a snapshot: the folder is read once, matching names are described
 * and sorted, and the list is kept behind a handle of kind Find. FindFirstLoose does that work and
 * hands out the first entry, FindNextLoose steps through the stored list without touching the
 * disk, and FindCloseLoose gives the handle back. Files created or removed after the first call
 * therefore do not change a running search. Names are converted from the host's UTF-8 before
 * matching, and comparisons go by Shift-JIS characters.
 */
#include "platform/impl/common/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/impl/common/handles.h"
#include "platform/impl/common/paths.h"
#include "platform/rawfile.h"
#include "platform/sjis.h"

namespace platform::impl {
namespace {

// Leaves room for the terminator that searchFolder copies along with the name.
constexpr size_t maxNameBytes = sizeof(FindEntry::name) - 1;  // 260

// Shift-JIS text split into characters of one or two bytes.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> result;
    for (size_t i = 0; i < text.size();) {
        // A lead byte at the very end of the text has no partner and stands as a character of its
        // own.
        size_t length = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Case is folded for single-byte characters only. The second byte of a pair may have the value of
// a letter, and folding it would make two different characters equal.
bool sameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return foldAscii(a[0]) == foldAscii(b[0]);
    return a == b;
}

// Orders names as a case-insensitive listing would, bytes breaking ties.
bool lessIgnoringCase(const FindEntry& a, const FindEntry& b) {
    const size_t lengthA = std::strlen(a.name), lengthB = std::strlen(b.name);
    for (size_t i = 0; i < std::min(lengthA, lengthB); ++i) {
        // Compared unsigned so that bytes from 0x80 up sort after ASCII. Folding goes to capitals,
        // which puts '_' (0x5F) after the letters: "ab" comes before "a_".
        unsigned char x = static_cast<unsigned char>(foldAscii(a.name[i]));
        unsigned char y = static_cast<unsigned char>(foldAscii(b.name[i]));
        if (x != y) return x < y;
    }
    if (lengthA != lengthB) return lengthA < lengthB;
    return std::strcmp(a.name, b.name) < 0;
}

DateRecord toDate(time_t seconds) {
    tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Asks twice: first about the name itself, to see whether it is a link, then about what it leads
// to. A link to a folder is thus marked as both. For a broken link the second call fails and the
// remaining fields stay as they were.
void describe(const std::string& hostPath, FindEntry& entry) {
    struct statx info {};
    if (statx(AT_FDCWD, hostPath.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) == 0)
        entry.link = S_ISLNK(info.stx_mode);
    info = {};
    if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return;
    entry.folder = S_ISDIR(info.stx_mode);
    entry.size = entry.folder ? 0 : static_cast<int64_t>(info.stx_size);
    entry.written = toDate(info.stx_mtime.tv_sec);
    entry.writtenNanos = int64_t{info.stx_mtime.tv_sec} * 1'000'000'000 + info.stx_mtime.tv_nsec;
    // Not every file system records a creation time; the mask tells whether one came back, and the
    // write time stands in otherwise.
    entry.created = (info.stx_mask & STATX_BTIME) ? toDate(info.stx_btime.tv_sec) : entry.written;
}

struct Search {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

std::vector<FindEntry> searchFolder(const char* pattern) {
    std::vector<FindEntry> found;
    const std::string normalised = NormalisePath(pattern);
    const size_t slash = normalised.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : normalised.substr(0, slash + 1);
    const std::string namePattern = slash == std::string::npos ? normalised : normalised.substr(slash + 1);
    auto hostFolder = HostPath(folderPart);
    if (!hostFolder) return found;
    std::string folder = hostFolder->empty() ? "." : ResolveCase(*hostFolder);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (dirent* item = readdir(dir)) {
        auto name = FromUtf8(item->d_name);
        // A name that has no Shift-JIS form or does not fit the entry is left out of the results.
        if (!name || name->size() > maxNameBytes) continue;
        if (!WildcardMatch(name->c_str(), namePattern.c_str())) continue;
        FindEntry entry;
        std::memcpy(entry.name, name->c_str(), name->size() + 1);
        // Uses the name as the host spells it, since the converted one would not lead back to the
        // file.
        describe(folder + "/" + item->d_name, entry);
        found.push_back(entry);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), lessIgnoringCase);
    return found;
}

}  // namespace

// Matches greedily with one point of return, the latest '*'. For "aab" against "*ab", the first
// 'a' matches, then 'b' fails on the second 'a'; the star takes one character more and the match
// from there succeeds. Earlier stars need no retry, so the work stays within the product of the
// two lengths.
bool WildcardMatch(const char* name, const char* pattern) {
    const auto text = characters(name);
    const auto wild = characters(pattern);
    size_t t = 0, p = 0;
    size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < wild.size() && wild[p] == "*") {
            starP = p++;
            starT = t;
        } else if (p < wild.size() && (wild[p] == "?" || sameCharacter(wild[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < wild.size() && wild[p] == "*") ++p;
    return p == wild.size();
}

int FindFirstLoose(const char* pattern, FindEntry* entry) {
    if (!pattern || !entry) return -1;
    auto search = std::make_shared<Search>();
    search->entries = searchFolder(pattern);
    if (search->entries.empty()) return -1;
    *entry = search->entries[0];
    // Entry 0 has just been handed out, so FindNextLoose goes on with entry 1.
    search->next = 1;
    return RegisterHandle(HandleKind::Find, search);
}

int FindNextLoose(int handle, FindEntry* entry) {
    auto search = LookupAs<Search>(handle, HandleKind::Find);
    if (!search || !entry || search->next >= search->entries.size()) return -1;
    *entry = search->entries[search->next++];
    return 0;
}

int FindCloseLoose(int handle) {
    // ReleaseHandle accepts a handle of any kind, so without this check an image or a sound could
    // be closed here.
    if (KindOfHandle(handle) != static_cast<int>(HandleKind::Find)) return -1;
    return ReleaseHandle(handle);
}

bool IsLooseFindHandle(int handle) { return KindOfHandle(handle) == static_cast<int>(HandleKind::Find); }

}  // namespace platform::impl
