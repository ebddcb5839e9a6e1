/*
 * Keeps saves inside PNG pictures and finds them again by folder and slot. Writing splices a chunk
 * holding the block in just before the picture's IEND; reading walks the chunks to it, checks the
 * CRC and hands the data back still scrambled, so callers unscramble it themselves. The slot
 * summaries go the same way but unscramble only the first 32 bytes. The rest turns folder names
 * and slots into paths and clears away temporaries that an interrupted write left, judged by their
 * names and by the time this run began.
 */
#include "saves/save_files.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "engine/file.h"
#include "platform/file.h"
#include "saves/save_data.h"

namespace {

// The scramble's two constants; every writer and reader of both save blocks
// uses this one pair.
constexpr std::uint8_t scrambleXor = 0xA7;
// Both constants are part of the file format: with either changed, an existing save still passes
// its CRC, which covers the scrambled bytes, but unscrambles to different ones.
constexpr std::uint8_t scrambleOffset = 0x3D;

// By PNG's naming rule the lowercase first letter lets picture viewers skip the chunk, and the
// lowercase second one marks it private.
constexpr char saveChunkType[] = "saVe";

// The suspend save's file name without its ending.
constexpr char suspendStem[] = "suspend";

std::int64_t nanosNow() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// When this run of the game began: the program's start.
const std::int64_t gameStartedNanos = nanosNow();

// Every entry a folder search finds.
std::vector<platform::FindEntry> entriesOf(const Zorel::String& pattern) {
    // The search is read to its end and closed before the caller sees the list, so callers may
    // delete files while they go through it.
    std::vector<platform::FindEntry> entries;
    platform::FindEntry entry;
    const int search = platform::FileFindFirst(pattern.c_str(), &entry);
    if (search == -1) return entries;
    do entries.push_back(entry);
    while (platform::FileFindNext(search, &entry) == 0);
    platform::FileFindClose(search);
    return entries;
}
constexpr char endChunkType[] = "IEND";
constexpr std::size_t pngSignatureSize = 8;
// Four bytes each of length, type and CRC around a chunk's data: a chunk at 8 with 100 data bytes
// ends at 120.
constexpr std::size_t chunkOverhead = 12;

std::uint32_t crcTableEntry(std::uint32_t n) {
    for (int k = 0; k < 8; ++k) n = (n & 1) ? 0xEDB88320u ^ (n >> 1) : n >> 1;
    return n;
}

// The CRC-32 PNG chunks carry, over type and data.
std::uint32_t chunkCrc(const std::uint8_t* data, std::size_t count) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) entries[n] = crcTableEntry(n);
        return entries;
    }();
    // The register starts at all ones and is inverted at the end; both steps are part of the CRC
    // that PNG defines.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t readBigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

void appendBigEndian(Zorel::Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk found in a PNG's bytes: where it starts and its data length.
struct ChunkPlace {
    // Counted from the length field: the data begins at start + 8 and the CRC at start + 8 +
    // length.
    std::size_t start = 0;
    std::size_t length = 0;
    bool found = false;
};

// The first chunk of the type whose head and data lie inside the bytes; the
// walk stops at a chunk that runs past the end and at IEND, after which
// nothing belongs to the picture.
ChunkPlace findChunk(const Zorel::Bytes& png, const char* type) {
    std::size_t position = pngSignatureSize;
    while (position + 8 <= png.size()) {
        std::size_t length = readBigEndian(&png[position]);
        // Written as a subtraction so that a huge length cannot wrap a sum; the loop condition
        // keeps the right side from going below zero.
        if (length > png.size() - position - 8) return {};
        // Tested before IEND, so a search for IEND itself finds it. The chunk's CRC may still lie
        // past the end, which readSaveChunk checks.
        if (std::memcmp(&png[position + 4], type, 4) == 0) return {position, length, true};
        if (std::memcmp(&png[position + 4], endChunkType, 4) == 0) return {};
        position += length + chunkOverhead;
    }
    return {};
}

Zorel::String tooLarge(std::int64_t size) {
    return Zorel::String("ファイルが大きすぎます (%lld バイト、セーブは最大 %d バイト)", static_cast<long long>(size),
                         largestSaveFile);
}

bool isUnsafeFolderName(const Zorel::String& folder) {
    if (folder.empty() || folder[0] == '.') return true;
    if (folder.find("..") != std::string::npos) return true;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(folder[i]);
        // The character 0x95 0x5C is taken as one, though its second byte alone is a backslash. A
        // lead byte in last place has no trail and falls through to the test below.
        if (Zorel::isSjisLeadByte(byte) && i + 1 < folder.size()) {
            ++i;  // a trail byte may look like '\'
            continue;
        }
        if (byte == '/' || byte == '\\' || byte == ':' || byte < 0x20) return true;
    }
    return false;
}

}  // namespace

SaveScreenState& saveScreenState() {
    static SaveScreenState state;
    return state;
}

Zorel::String saveGamePath(const Zorel::String& folder, SaveSlot slot) {
    if (slot < 0) return suspendSavePath();
    // Slot 7 of "default" gives "save/default/07.png"; slot 123 has three digits. The folder goes
    // in unchecked, so a name from outside has to pass sanitizeSaveFolder first.
    return Zorel::String("%s%s/%02d.png", saveDirectory, folder.c_str(), slot);
}

Zorel::String suspendSavePath() { return Zorel::String("%s%s.png", saveDirectory, suspendStem); }

Zorel::String suspendSetAsidePath() { return Zorel::String("%s%s_damaged.png", saveDirectory, suspendStem); }

Zorel::String systemSavePath() { return Zorel::String("%ssave.png", saveDirectory); }

Zorel::String sanitizeSaveFolder(const Zorel::String& folder) {
    if (isUnsafeFolderName(folder)) return defaultSaveFolder;
    Zorel::String path = Zorel::String(saveDirectory) + folder;
    return platform::fs::IsDirectory(path.c_str()) ? folder : Zorel::String(defaultSaveFolder);
}

void scrambleSaveBytes(std::uint8_t* data, std::size_t count) {
    // A zero byte at position 0 becomes 0xA7 + 0x3D = 0xE4, at position 1 it becomes 0xE5; the
    // cast keeps the low 8 bits of the sum.
    for (std::size_t k = 0; k < count; ++k)
        data[k] = static_cast<std::uint8_t>((data[k] ^ scrambleXor) + k + scrambleOffset);
}

void unscrambleSaveBytes(std::uint8_t* data, std::size_t count) {
    // Undoes the steps in reverse order: 0xE4 at position 0 gives 0xA7, then 0.
    for (std::size_t k = 0; k < count; ++k)
        data[k] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(data[k] - k - scrambleOffset) ^ scrambleXor);
}

void scrambleSaveBytes(Zorel::Bytes& bytes) { scrambleSaveBytes(bytes.data(), bytes.size()); }
void unscrambleSaveBytes(Zorel::Bytes& bytes) { unscrambleSaveBytes(bytes.data(), bytes.size()); }

SaveChunk readSaveChunk(const Zorel::String& path) {
    const std::int64_t size = Zorel::fileSize(path);
    if (size == -1) return {{}, "ファイルがありません"};
    if (size > largestSaveFile) return {{}, tooLarge(size)};
    // One byte more than a save may hold tells a file that grew meanwhile.
    Zorel::Bytes png = Zorel::readFileHead(path, largestSaveFile + 1);
    if (png.empty()) return {{}, "ファイルを読めません"};
    if (png.size() > static_cast<std::size_t>(largestSaveFile)) return {{}, tooLarge(Zorel::fileSize(path))};
    ChunkPlace chunk = findChunk(png, saveChunkType);
    if (!chunk.found) return {{}, "セーブデータがありません"};
    // findChunk vouches for the head and data only; without this test the CRC read below could run
    // past the file's end.
    if (chunk.start + chunk.length + chunkOverhead > png.size()) return {{}, "セーブデータが途中で切れています"};
    const std::uint8_t* typeAndData = &png[chunk.start + 4];
    std::uint32_t stored = readBigEndian(typeAndData + 4 + chunk.length);
    if (chunkCrc(typeAndData, chunk.length + 4) != stored) return {{}, "セーブデータが壊れています"};
    auto first = png.begin() + static_cast<std::ptrdiff_t>(chunk.start + 8);
    return {Zorel::Bytes(first, first + static_cast<std::ptrdiff_t>(chunk.length)), {}};
}

bool writeSaveFile(const Zorel::String& path, const Zorel::Bytes& png, const Zorel::Bytes& block) {
    ChunkPlace end = findChunk(png, endChunkType);
    if (!end.found) return false;
    Zorel::Bytes chunk;
    chunk.reserve(block.size() + chunkOverhead);
    appendBigEndian(chunk, static_cast<std::uint32_t>(block.size()));
    chunk.insert(chunk.end(), saveChunkType, saveChunkType + 4);
    chunk.insert(chunk.end(), block.begin(), block.end());
    // The CRC covers type and data but not the length, hence the skipped first 4 bytes. It is
    // worked out before its own bytes are appended.
    appendBigEndian(chunk, chunkCrc(chunk.data() + 4, block.size() + 4));

    Zorel::Bytes file;
    file.reserve(png.size() + chunk.size());
    // The reader takes the first saVe chunk it meets, so png must not carry one already.
    file.insert(file.end(), png.begin(), png.begin() + static_cast<std::ptrdiff_t>(end.start));
    file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), png.begin() + static_cast<std::ptrdiff_t>(end.start), png.end());
    return platform::fs::WriteFileCreateAlways(path.c_str(), file.data(), file.size());
}

bool isStaleSaveTemporary(const Zorel::String& name) {
    constexpr std::string_view marker = ".png.tmp";
    constexpr std::size_t randomLetters = 6;
    const std::string_view text(name.c_str(), name.size());
    // At least one character must precede the marker, which also keeps the subtractions below from
    // wrapping. "07.png.tmpa1B2c3" has 16: its last 6 start at 10 and the marker at 2.
    if (text.size() <= marker.size() + randomLetters) return false;
    const std::size_t letters = text.size() - randomLetters;
    if (text.substr(letters - marker.size(), marker.size()) != marker) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(letters), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

void removeStaleSaveTemporaries() { removeStaleSaveTemporaries(gameStartedNanos); }

void removeStaleSaveTemporaries(std::int64_t startedNanos) {
    std::vector<Zorel::String> folders = {saveDirectory};
    for (const platform::FindEntry& entry : entriesOf(Zorel::String("%s*", saveDirectory))) {
        const Zorel::String folder(entry.name);
        if (!entry.folder || folder == "." || folder == "..") continue;
        if (entry.link) {
            Zorel::String("%s%s はリンクなので一時ファイルを探しません", saveDirectory, folder.c_str()).logInfo();
            continue;
        }
        folders.push_back(Zorel::String("%s%s/", saveDirectory, folder.c_str()));
    }
    for (const Zorel::String& folder : folders) {
        for (const platform::FindEntry& entry : entriesOf(folder + "*.png.tmp*")) {
            const Zorel::String name(entry.name);
            if (entry.folder || entry.link || !isStaleSaveTemporary(name)) continue;
            // Written since this game began: another running game's save in progress.
            if (entry.writtenNanos >= startedNanos) continue;
            Zorel::String path = folder + name;
            if (platform::fs::DeleteFile(path.c_str()))
                Zorel::String("途中で終わったセーブの一時ファイル %s を消しました", path.c_str()).logInfo();
        }
    }
}

Zorel::String writeFailureText() {
    // The reason is that of the last write alone, so ask for it before writing anything else.
    switch (platform::fs::LastWriteFailure()) {
    case platform::fs::WriteFailure::DiskFull:
        return "ファイルを書き込めませんでした (ディスクがいっぱいです)";
    case platform::fs::WriteFailure::FileTooLarge:
        return "ファイルを書き込めませんでした (ファイルサイズの上限を超えました)";
    default:
        return "ファイルを書き込めませんでした";
    }
}

SlotHeader readSlotHeader(const Zorel::String& folder, SaveSlot slot) {
    SlotHeader header;
    Zorel::String path = saveGamePath(folder, slot);
    // A missing file is an empty slot, not a damaged one: the default header goes back with play
    // time -1.
    if (Zorel::fileSize(path) == -1) return header;
    SaveChunk chunk = readSaveChunk(path);
    if (!chunk.ok() || chunk.data.size() < static_cast<std::size_t>(SaveLayout::headerCheckedLength)) {
        header.damaged = true;
        return header;
    }
    // The CRC was already checked over the whole chunk, so the rest can be dropped before
    // unscrambling.
    chunk.data.resize(SaveLayout::headerCheckedLength);
    unscrambleSaveBytes(chunk.data);
    GameSaveData block(std::move(chunk.data));
    header.part = block.get(SaveLayout::part, 1);
    header.scenario = block.get(SaveLayout::scenario, 1);
    header.turn = block.get(SaveLayout::headerTurn, 2);
    header.playTime = block.get(SaveLayout::playTime, 4);
    header.difficulty = block.get(SaveLayout::difficulty, 1);
    header.kind = folder == stageSaveFolder ? static_cast<int>(SaveKind::Stage) : block.get(SaveLayout::kind, 1);
    return header;
}

void readSlotHeaders(std::array<SlotHeader, saveSlotsPerPage>& headers) {
    // Page 3, for example, fills the array with slots 24 to 31.
    for (int i = 0; i < saveSlotsPerPage; ++i)
        headers[static_cast<std::size_t>(i)] =
            readSlotHeader(saveScreenState().folder, saveScreenState().currentPage * saveSlotsPerPage + i);
}

void deleteTurnSaves() {
    for (const Zorel::String& name : Zorel::listFiles("save/__turnsave/*.png", false))
        platform::fs::DeleteFile((Zorel::String("save/__turnsave/") + name).c_str());
}
