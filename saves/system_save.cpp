/*
 * Packs the player's lasting progress into a fixed byte block and puts it back. A save builds the
 * block, scrambles it and writes it into a picture; a load undoes these steps and checks the block
 * before a running value changes. After a successful save the medal table also goes out as a URL,
 * sent by a single worker thread. Worker and callers share only the waiting URL and two flags,
 * under one mutex.
 */
#include "saves/system_save.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "database/items.h"
#include "engine/file.h"
#include "engine/http.h"
#include "saves/save_data.h"
#include "saves/save_files.h"
#include "saves/save_picture.h"
#include "shell/banners.h"
#include "shell/game_env.h"
#include "story/player.h"

namespace {

namespace At {
// Byte offsets in the plain block. Medals take 256 x 4 bytes from 64, so the favourites start at
// 64 + 1024 = 1088. Story flags start at 35 and have room for 29 before they would run into the
// medals. Moving an offset makes existing files read wrongly.
constexpr int version = 7;
constexpr int folder = 16;
constexpr int folderSlot = 16;
constexpr int lastPage = 32;
constexpr int maxScenario = 33;
constexpr int lastSlot = 34;
constexpr int storyFlags = 35;
constexpr int medals = 64;
constexpr int favourites = 1088;
constexpr int favouriteCount = 256;
}  // namespace At

constexpr char systemSaveMagic[] = "vssys";
constexpr int uploadReplySize = 256;

// Runs the medal uploads one at a time on a worker of its own, so a slow or
// silent server never holds a save; a newer table replaces one that waits.
class MedalUploader {
public:
    // A URL still waiting is sent before the worker ends, as run() returns only when pending is
    // empty, so the join can take as long as that request.
    ~MedalUploader() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }

    void queue(Zorel::String url) {
        std::lock_guard lock(mutex);
        pending = std::move(url);
        if (!worker.joinable()) worker = std::thread([this] { run(); });
        changed.notify_all();
    }

    void waitIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !pending && !sending; });
    }

private:
    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return stopping || pending; });
            if (!pending) return;
            Zorel::String url = std::move(*pending);
            // A moved-from optional still counts as filled; without the reset the loop would send
            // again and waitIdle() would never finish.
            pending.reset();
            // Set before the unlock, so waitIdle() never finds both pending and sending clear
            // while a request runs. The lock is dropped so that queue() can leave a newer URL
            // meanwhile.
            sending = true;
            lock.unlock();
            Zorel::String reply(uploadReplySize, '\0');
            Zorel::httpGet(url, reply);
            lock.lock();
            sending = false;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Zorel::String> pending;
    bool sending = false;
    bool stopping = false;
    std::thread worker;
};

MedalUploader& uploader() {
    static MedalUploader instance;
    return instance;
}

Zorel::String percentEncoded(const Zorel::String& text) {
    static const char hex[] = "0123456789ABCDEF";
    Zorel::String out;
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up give a valid hex index: 0xE3 becomes "%E3" from 14
        // and 3.
        unsigned char byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                     byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace

Zorel::Bytes buildSystemSave(const CPlayer& player) {
    GameSaveData block(Zorel::Bytes(systemSaveSize, 0));
    block.putText(0, 5, systemSaveMagic);
    const SaveScreenState& screen = saveScreenState();
    block.put(At::version, 1, gameEnv->version);
    block.putText(At::folder, At::folderSlot, screen.folder);
    block.put(At::lastPage, 1, screen.lastPage);
    block.put(At::maxScenario, 1, gameEnv->maxScenario);
    block.put(At::lastSlot, 1, screen.lastSlot);
    for (int i = 0; i < storyFlagCount; ++i)
        block.put(At::storyFlags + i, 1, gameEnv->storyFlags[static_cast<size_t>(i)]);
    for (int i = 0; i < systemSaveMedals; ++i) block.put(At::medals + 4 * i, 4, player.medals[static_cast<size_t>(i)]);
    for (int i = 0; i < At::favouriteCount; ++i)
        block.put(At::favourites + i, 1, itemCatalogue().favourites[static_cast<size_t>(i)] != 0 ? 1 : 0);
    // A member of a local is not moved on its own; without std::move the bytes would be copied.
    return std::move(block.bytes);
}

Zorel::String systemSaveProblem(const Zorel::Bytes& bytes) {
    if (bytes.size() < static_cast<size_t>(systemSaveSize)) return "データが短すぎます";
    GameSaveData block(bytes);
    if (block.text(0, 5) != systemSaveMagic) return "システムセーブではありません";
    // The version byte is not looked at: the medals, endings and marks of a
    // player survive an update, and the next save writes the running version.
    return {};
}

bool applySystemSave(const Zorel::Bytes& bytes, CPlayer& player) {
    if (!systemSaveProblem(bytes).empty()) return false;
    GameSaveData block(bytes);
    SaveScreenState& screen = saveScreenState();
    screen.folder = sanitizeSaveFolder(block.text(At::folder, At::folderSlot));
    screen.lastPage = block.get(At::lastPage, 1);
    gameEnv->maxScenario = block.get(At::maxScenario, 1);
    screen.lastSlot = block.get(At::lastSlot, 1);
    // The page is not stored but follows from the slot: with eight slots to a page, slot 19 opens
    // page 2, counted from 0.
    screen.currentPage = screen.lastSlot / saveSlotsPerPage;
    for (int i = 0; i < storyFlagCount; ++i)
        gameEnv->storyFlags[static_cast<size_t>(i)] = block.get(At::storyFlags + i, 1) == 1;
    for (int i = 0; i < systemSaveMedals; ++i) player.medals[static_cast<size_t>(i)] = block.get(At::medals + 4 * i, 4);
    for (int i = 0; i < At::favouriteCount; ++i)
        itemCatalogue().favourites[static_cast<size_t>(i)] = block.get(At::favourites + i, 1) == 1 ? 1 : 0;
    return true;
}

bool writeSystemSaveFile(const CPlayer& player) {
    Zorel::Bytes block = buildSystemSave(player);
    scrambleSaveBytes(block);
    if (!writeSaveFile(systemSavePath(), cornerPng(), block)) {
        Zorel::String("システムセーブ %s: %s", systemSavePath().c_str(), writeFailureText().c_str()).logWarn();
        return false;
    }
    return true;
}

bool saveSystemData(const CPlayer& player) {
    if (!writeSystemSaveFile(player)) return false;
    queueMedalUpload(player);
    return true;
}

bool loadSystemData(CPlayer& player) {
    Zorel::String path = systemSavePath();
    if (Zorel::fileSize(path) == -1) return false;
    SaveChunk chunk = readSaveChunk(path);
    if (chunk.ok()) {
        // The check needs the plain bytes, so unscrambling comes first. Its answer replaces
        // chunk.problem, and the warning below then covers a bad picture and a bad block alike.
        unscrambleSaveBytes(chunk.data);
        chunk.problem = systemSaveProblem(chunk.data);
    }
    if (!chunk.ok()) {
        Zorel::String("システムセーブ %s を読めません: %s", path.c_str(), chunk.problem.c_str()).logWarn();
        return false;
    }
    return applySystemSave(chunk.data, player);
}

Zorel::String medalUploadUrl(const Zorel::String& base, const Zorel::String& userName, const CPlayer& player) {
    Zorel::String medals;
    // A medal held several times still counts once: counts 3, 0, 1 give "101".
    for (int i = 0; i < uploadedMedals; ++i) medals += player.medals[static_cast<size_t>(i)] > 0 ? '1' : '0';
    // No slash is added, so the base address must end with one.
    return base + "api/savemedal.pl?name=" + percentEncoded(userName) + "&medal=" + medals;
}

void queueMedalUpload(const CPlayer& player) {
    if (gameEnv->userName == developerUserName) return;
    Zorel::String base = gameServerAddress();
    if (base.empty()) return;
    // The URL is built here on the caller's thread, so the worker never touches the player.
    uploader().queue(medalUploadUrl(base, gameEnv->userName, player));
}

void waitForMedalUploads() { uploader().waitIdle(); }
