// The system save, the medal upload and the music-volume file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "database/items.h"
#include "engine/sound_tables.h"
#include "platform/net.h"
#include "platform/testing_os.h"
#include "saves/save_fixture.h"
#include "saves/system_save.h"
#include "saves/volumes.h"
#include "saves/save_files.h"
#include "saves/save_picture.h"
#include "support/memory_limit.h"

namespace {

// Adds a recorded network to the save fixture. Uploads run on a worker thread while the test goes
// on, so the handler and the test share the list of addresses under a mutex, and the list is read
// only after the uploads have ended.
class SystemSaveTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // A server set in the surrounding environment would start uploads that a test does not
        // expect.
        unsetenv("ZOREL_SERVER");
        platform::testing::SetHttpHandler([this](const std::string& url) -> std::optional<std::string> {
            std::lock_guard lock(mutex);
            urls.push_back(url);
            return std::string("ok");
        });
    }
    void TearDown() override {
        // The handler uses this object, so uploads still running must end before it is removed and
        // the fixture goes away.
        waitForMedalUploads();
        platform::testing::SetHttpHandler({});
        platform::testing::SetHttpTimeouts(0, 0);
        unsetenv("ZOREL_SERVER");
        SaveTest::TearDown();
    }
    std::vector<std::string> requests() {
        // Waits before taking the lock: the handler needs the same mutex, so waiting while holding
        // it would never end.
        waitForMedalUploads();
        std::lock_guard lock(mutex);
        return urls;
    }

    std::mutex mutex;
    std::vector<std::string> urls;
};

TEST_F(SystemSaveTest, EveryGameSaveWritesTheSystemSaveFirst) {
    ASSERT_TRUE(saves.saveGame("default", 0));
    SaveChunk chunk = readSaveChunk("save/save.png");
    ASSERT_TRUE(chunk.ok());
    EXPECT_EQ(chunk.data.size(), 8192u);
    // The block is stored scrambled inside the PNG, so its magic can be read only after this step.
    unscrambleSaveBytes(chunk.data);
    EXPECT_EQ(std::string(chunk.data.begin(), chunk.data.begin() + 5), "vssys");
}

TEST_F(SystemSaveTest, ValuesComeBackWithTheirLimits) {
    saveScreenState().folder = "default";
    saveScreenState().lastPage = 3;  // the screen opens on the page of the slot, not this one
    saveScreenState().lastSlot = 17;
    // Stored in one byte: 300 - 256 = 44 comes back.
    env.maxScenario = 300;
    env.storyFlags = {true, false, false, true, false};
    player.medals[0] = 1700000000;
    player.medals[255] = 5;
    player.medals[256] = 9;  // past the stored table
    itemCatalogue().favourites[4] = 1;
    ASSERT_TRUE(saveSystemData(player));

    // Everything is overwritten first, so that the values checked below can come only from the
    // file.
    saveScreenState().folder = "elsewhere";
    saveScreenState().lastPage = saveScreenState().lastSlot = saveScreenState().currentPage = 0;
    env.maxScenario = 0;
    env.storyFlags = {};
    player.medals = {};
    itemCatalogue().favourites.fill(0);
    ASSERT_TRUE(loadSystemData(player));
    EXPECT_EQ(saveScreenState().folder, "default");
    EXPECT_EQ(saveScreenState().lastPage, 3);
    EXPECT_EQ(saveScreenState().lastSlot, 17);
    // The page is worked out from the slot at eight to a page: 17 / 8 = 2, not the stored last
    // page 3.
    EXPECT_EQ(saveScreenState().currentPage, 2);  // the page of the last slot
    EXPECT_EQ(env.maxScenario, 44);
    EXPECT_EQ(env.storyFlags, (std::array<bool, 5>{true, false, false, true, false}));
    EXPECT_EQ(player.medals[0], 1700000000);
    EXPECT_EQ(player.medals[255], 5);
    // The stored table holds medals 0 to 255, so medal 256 keeps the zero it was cleared to.
    EXPECT_EQ(player.medals[256], 0);
    EXPECT_EQ(itemCatalogue().favourites[4], 1);
}

TEST_F(SystemSaveTest, AFolderOutsideTheSaveFolderBecomesDefault) {
    saveScreenState().folder = "../x";
    Zorel::Bytes block = buildSystemSave(player);
    // Building stores the folder name as it is, from byte 16 on. The check happens when the block
    // is applied.
    EXPECT_EQ(std::string(block.begin() + 16, block.begin() + 20), "../x");
    // Set to a third name, so that "default" below must come from applying the block.
    saveScreenState().folder = "other";
    ASSERT_TRUE(applySystemSave(block, player));
    EXPECT_EQ(saveScreenState().folder, "default");
}

TEST_F(SystemSaveTest, MissingOrDamagedFilesChangeNothing) {
    saveScreenState().lastSlot = 9;
    EXPECT_FALSE(loadSystemData(player));
    // The first bytes of a PNG and nothing after them: the file exists but holds no chunk.
    writeBytes("save/save.png", {0x89, 'P', 'N', 'G'});
    EXPECT_FALSE(loadSystemData(player));
    // A block of the wrong size is refused before any of its values is used.
    EXPECT_FALSE(applySystemSave(Zorel::Bytes(100, 0), player));
    EXPECT_EQ(saveScreenState().lastSlot, 9);
}

// A system save of another game is refused whole, as a game save without
// its magic is.
TEST_F(SystemSaveTest, AnotherMagicIsRefused) {
    saveScreenState().lastSlot = 17;
    player.medals[0] = 1700000000;
    const Zorel::Bytes sound = buildSystemSave(player);
    struct Case {
        const char* what;
        int offset;
        uint8_t value;
    };
    // One case alters the first byte of "vssys" to a capital, the other its last byte, so the
    // whole magic has to be compared, and with case.
    const std::vector<Case> cases = {{"magic", 0, 'V'}, {"magic end", 4, 0}};
    for (const Case& c : cases) {
        Zorel::Bytes block = sound;
        block[static_cast<size_t>(c.offset)] = c.value;
        // Values unlike those in the block, so that even a partly applied block would show.
        saveScreenState().lastSlot = 9;
        player.medals[0] = 0;
        EXPECT_FALSE(systemSaveProblem(block).empty()) << c.what;
        EXPECT_FALSE(applySystemSave(block, player)) << c.what;
        // Takes the same altered block through the file as well. It is scrambled as a real save
        // would be, so that loading gets as far as the magic.
        scrambleSaveBytes(block);
        ASSERT_TRUE(writeSaveFile(systemSavePath(), blankPng(32, 32), block)) << c.what;
        EXPECT_FALSE(loadSystemData(player)) << c.what;
        EXPECT_EQ(saveScreenState().lastSlot, 9) << c.what;
        EXPECT_EQ(player.medals[0], 0) << c.what;
    }
    EXPECT_TRUE(systemSaveProblem(sound).empty());
    // The unaltered block is accepted, which shows that the refusals above came from the one
    // changed byte.
    EXPECT_TRUE(applySystemSave(sound, player));
    EXPECT_EQ(saveScreenState().lastSlot, 17);
}

// After an update of the game ("ver" changed) the player's system save is
// read whole, and the next save writes it back with the running version.
TEST_F(SystemSaveTest, ASystemSaveOfAnotherVersionIsReadAndKeptByTheNextSave) {
    // The folder must exist, or loading would replace its name with "default".
    std::filesystem::create_directories("save/second");
    // Three helpers fill, wipe and check the same set of values. A field added to one belongs in
    // all three, or the test would pass on leftovers.
    auto setState = [this] {
        saveScreenState().folder = "second";
        saveScreenState().lastSlot = 17;
        env.maxScenario = 12;
        env.storyFlags = {false, true, false, false, true};
        player.medals[0] = 1700000000;
        player.medals[69] = 1700000069;
        itemCatalogue().favourites[4] = 1;
    };
    auto clearState = [this] {
        saveScreenState().folder = "default";
        saveScreenState().lastSlot = saveScreenState().currentPage = 0;
        env.maxScenario = 0;
        env.storyFlags = {};
        player.medals = {};
        itemCatalogue().favourites.fill(0);
    };
    auto expectState = [this](const std::string& when) {
        EXPECT_EQ(saveScreenState().folder, "second") << when;
        EXPECT_EQ(saveScreenState().lastSlot, 17) << when;
        EXPECT_EQ(saveScreenState().currentPage, 2) << when;
        EXPECT_EQ(env.maxScenario, 12) << when;
        EXPECT_EQ(env.storyFlags, (std::array<bool, 5>{false, true, false, false, true})) << when;
        EXPECT_EQ(player.medals[0], 1700000000) << when;
        EXPECT_EQ(player.medals[69], 1700000069) << when;
        EXPECT_EQ(itemCatalogue().favourites[4], 1) << when;
    };
    // Reads the version byte straight from the file, without loading it into the game. An
    // unreadable file gives -1, which matches no version used here.
    auto versionOnDisk = [] {
        SaveChunk chunk = readSaveChunk(systemSavePath());
        if (!chunk.ok()) return -1;
        unscrambleSaveBytes(chunk.data);
        return static_cast<int>(chunk.data[7]);
    };
    // One version below the running 2 and one above it (0x13 is 19), since saves from either side
    // must be read.
    for (const int written : {1, 0x13}) {
        const std::string version = " (written by version " + std::to_string(written) + ")";
        clearState();
        setState();
        env.version = written;
        ASSERT_TRUE(saveSystemData(player));
        ASSERT_EQ(versionOnDisk(), written);

        env.version = 2;
        clearState();
        ASSERT_TRUE(loadSystemData(player)) << version;
        expectState("read" + version);

        // A game save writes the system save too, now from the values just loaded, so anything
        // lost in reading would be lost on disk as well.
        ASSERT_TRUE(saves.saveGame("default", 0));
        EXPECT_EQ(versionOnDisk(), 2) << "written with the running version" << version;
        clearState();
        ASSERT_TRUE(loadSystemData(player));
        expectState("after the next save" + version);
    }
}

// save.png is refused from its size before it is read.
TEST_F(SystemSaveTest, AHugeSystemSaveIsNotRead) {
    ASSERT_TRUE(saveSystemData(player));
    // A good save is stretched to 2 GiB (0x80000000 bytes). Its beginning stays valid, so it is
    // the size that has to cause the refusal.
    std::filesystem::resize_file("save/save.png", 0x80000000u);
    saveScreenState().lastSlot = 9;
    EXPECT_FALSE(loadSystemData(player));
    EXPECT_EQ(saveScreenState().lastSlot, 9);
    // The memory limit is tried only in builds without a sanitizer's allocator.
    if (!support::sanitizedAllocator) {
        EXPECT_TRUE(support::RunsWithinMemory(32, [this] { return !loadSystemData(player); }));
    }
}

TEST_F(SystemSaveTest, MedalUploadsGoOnlyToTheGameServerAndNeverForTheDeveloper) {
    player.medals[0] = 10;
    player.medals[3] = 20;
    // The upload carries medals 0 to 254, so this one must leave no trace in the address.
    player.medals[255] = 30;  // not sent
    env.userName = "a b&c";
    ASSERT_TRUE(saves.saveGame("default", 0));
    EXPECT_TRUE(requests().empty()) << "no server configured";

    setenv("ZOREL_SERVER", "http://server.test", 1);
    ASSERT_TRUE(saves.saveGame("default", 0));
    std::vector<std::string> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    // One digit per medal: "1001" for medals 0 to 3 and 251 zeros make 255 digits. The space and
    // the "&" in the name are escaped, as a bare "&" would end the name parameter early.
    std::string expected = "http://server.test/api/savemedal.pl?name=a%20b%26c&medal=1001" + std::string(251, '0');
    EXPECT_EQ(sent[0], expected);

    env.userName = developerUserName;
    ASSERT_TRUE(saves.saveGame("default", 0));
    // Still the one request from before: saving under the developer's name added none.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(SystemSaveTest, ASilentServerDoesNotHoldTheSave) {
    setenv("ZOREL_SERVER", "http://server.test/", 1);
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    // Holds the upload until the test opens the gate. The handler refers to locals of this test,
    // so it must have finished before they go out of scope.
    platform::testing::SetHttpHandler([&](const std::string&) -> std::optional<std::string> {
        std::unique_lock lock(gate);
        // Waiting on the flag, and not on the signal alone, also covers an upload that arrives
        // after the gate has opened.
        opened.wait(lock, [&] { return open; });
        return std::nullopt;
    });
    // The save returns while the server has not answered.
    EXPECT_TRUE(saves.saveGame("default", 0));
    // A second save while the first upload still hangs must return too. These are EXPECTs and not
    // ASSERTs because leaving the test here would leave the handler blocked on locals that are
    // gone.
    EXPECT_TRUE(saves.saveGame("default", 1));
    {
        std::lock_guard lock(gate);
        open = true;
    }
    opened.notify_all();
    // Both the gate and the flag are used until this returns.
    waitForMedalUploads();
}

TEST_F(SystemSaveTest, AnUploadToAServerThatNeverAnswersEndsAtItsTimeOuts) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left 0, so the system picks a free one; getsockname below reads which.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 4), 0);  // connections wait in the queue, never answered
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string server = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    setenv("ZOREL_SERVER", server.c_str(), 1);
    // Without a handler the requests go over real sockets to the listener above.
    platform::testing::SetHttpHandler({});
    // Short limits, so that a server which never answers holds the test only briefly.
    platform::testing::SetHttpTimeouts(100, 300);
    // As in the game, the network is first used on the main thread (the
    // title's banner fetch from the same server), not by the upload worker.
    char reply[8];
    // This request gets no answer either. Its result does not matter, only that it is made from
    // this thread first.
    platform::HttpGet((server + "banner/banner.txt").c_str(), reply, sizeof reply);
    EXPECT_TRUE(saves.saveGame("default", 0));
    waitForMedalUploads();  // returns once the transfer has timed out
    close(listener);
}

// Gives the shared sound tables 95 tracks at 70 percent, a value that the files written in these
// tests do not use for a loaded track, so a track that was read can be told from one left alone.
class VolumeFileTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        Zorel::soundTables().bgmTable.assign(95, {});
        Zorel::soundTables().bgmVolumePercents.assign(95, 70);  // music.csv "volhosei"
    }
    void TearDown() override {
        // The tables are global, so they are emptied again for whatever test runs next.
        Zorel::soundTables().bgmTable.clear();
        Zorel::soundTables().bgmVolumePercents.clear();
        SaveTest::TearDown();
    }
};

TEST_F(VolumeFileTest, MissingShortAndFullFiles) {
    // Without a file the load reports false and the percentages from the table stay.
    EXPECT_FALSE(loadVolumes());
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[0], 70);

    // A short file is not an error: its ten bytes set tracks 0 to 9, and from track 10 on the old
    // values stay.
    writeBytes("volume.dat", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    EXPECT_TRUE(loadVolumes());
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[0], 10);
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[9], 19);
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[10], 70);

    Zorel::Bytes full(256, 55);
    writeBytes("volume.dat", full);
    EXPECT_TRUE(loadVolumes());
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[82], 55);
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[90], 70);  // tracks from 83 on keep theirs

    // A track takes one byte in the file, so 300 is written as 300 - 256 = 44.
    Zorel::soundTables().bgmVolumePercents[3] = 300;
    ASSERT_TRUE(saveVolumes());
    Zorel::Bytes written = fileBytes("volume.dat");
    ASSERT_EQ(written.size(), 256u);
    EXPECT_EQ(written[3], 44);
    // Saving writes all 95 tracks, even those from 83 on that loading passes over; the rest of the
    // 256 bytes is zero.
    EXPECT_EQ(written[94], 70);
    EXPECT_EQ(written[95], 0);
}

// Only the 256 bytes the file holds are read, however large it is.
TEST_F(VolumeFileTest, AHugeFileIsReadOnlyAsFarAsItsTracks) {
    Zorel::Bytes full(256, 55);
    writeBytes("volume.dat", full);
    // The 256 real bytes stay in front of a 2 GiB file. Unlike the system save, this file is still
    // accepted in spite of its size.
    std::filesystem::resize_file("volume.dat", 0x80000000u);
    EXPECT_TRUE(loadVolumes());
    EXPECT_EQ(Zorel::soundTables().bgmVolumePercents[0], 55);
    if (!support::sanitizedAllocator) {
        EXPECT_TRUE(support::RunsWithinMemory(32, [] { return loadVolumes(); }));
    }
}

}  // namespace
