// Save file names, the scramble, the chunk in the picture, the slot headers
// and the turn saves' removal.
#include <ctime>
#include <filesystem>

#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "saves/save_fixture.h"
#include "saves/save_picture.h"
#include "tactical/war_services.h"
#include "support/headless_kit.h"
#include "support/memory_limit.h"

namespace {

namespace fs = std::filesystem;

uint32_t bigEndian(const Zorel::Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

uint32_t crc32Of(const uint8_t* data, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

TEST(SaveFileNames, SlotsFoldersAndTheSuspendFile) {
    EXPECT_EQ(saveGamePath("default", 7), "save/default/07.png");
    EXPECT_EQ(saveGamePath("default", 123), "save/default/123.png");
    EXPECT_EQ(saveGamePath("__turnsave", 0), "save/__turnsave/00.png");
    EXPECT_EQ(saveGamePath("anything", -1), "save/suspend.png");
    EXPECT_EQ(systemSavePath(), "save/save.png");
}

TEST(SaveScramble, PositionsCountFromTheBlockStartAndPrefixesUnscramble) {
    Zorel::Bytes zeros(3, 0);
    scrambleSaveBytes(zeros);
    EXPECT_EQ(uint8_t(zeros[1] - zeros[0]), 1);
    EXPECT_EQ(uint8_t(zeros[2] - zeros[0]), 2);
    // The pair of constants is the one every save written so far was made
    // with: another pair would leave them unreadable.
    EXPECT_EQ(zeros, (Zorel::Bytes{0xE4, 0xE5, 0xE6}));
    Zorel::Bytes plain(600);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);
    Zorel::Bytes scrambled = plain;
    scrambleSaveBytes(scrambled);
    EXPECT_NE(scrambled, plain);
    for (size_t n : {size_t{0}, size_t{1}, size_t{32}, size_t{599}, size_t{600}}) {
        Zorel::Bytes prefix(scrambled.begin(), scrambled.begin() + static_cast<std::ptrdiff_t>(n));
        unscrambleSaveBytes(prefix);
        EXPECT_EQ(prefix, Zorel::Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n))) << n;
    }
}

class SaveFilesTest : public SaveTest {};

TEST_F(SaveFilesTest, TheChunkSitsRightBeforeIendWithItsCrc) {
    member(0);
    ASSERT_TRUE(saves.saveGame("default", 3));
    Zorel::Bytes file = fileBytes("save/default/03.png");
    ASSERT_GT(file.size(), 40u);
    size_t iend = file.size() - 12;
    EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(iend) + 4,
                          file.begin() + static_cast<std::ptrdiff_t>(iend) + 8),
              "IEND");
    // Walk the chunks to the one before IEND.
    size_t at = 8, previous = 0;
    while (at < iend) {
        previous = at;
        at += bigEndian(file, at) + 12;
    }
    ASSERT_EQ(at, iend);
    EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(previous) + 4,
                          file.begin() + static_cast<std::ptrdiff_t>(previous) + 8),
              "saVe");
    uint32_t length = bigEndian(file, previous);
    EXPECT_EQ(length, 16000u + 1024u);
    EXPECT_EQ(bigEndian(file, previous + 8 + length), crc32Of(&file[previous + 4], length + 4));
    SaveChunk chunk = readSaveChunk("save/default/03.png");
    ASSERT_TRUE(chunk.ok());
    unscrambleSaveBytes(chunk.data);
    EXPECT_EQ(std::string(chunk.data.begin(), chunk.data.begin() + 6), "v2save");
}

TEST_F(SaveFilesTest, SlotHeadersShowSavesEmptySlotsAndDamagedFiles) {
    env.frameCount = 5000;
    scenario.partNo = 2;
    scenario.scenarioNo = 14;
    player.difficulty = 1;
    saveScreenState().currentPage = 1;
    ASSERT_TRUE(saves.saveGame("default", 9));
    writeBytes("save/default/10.png", blankPng(256, 144));  // no chunk
    Zorel::Bytes shortBlock(20, 0);
    scrambleSaveBytes(shortBlock);
    ASSERT_TRUE(writeSaveFile("save/default/11.png", blankPng(256, 144), shortBlock));
    Zorel::Bytes flipped = fileBytes("save/default/09.png");
    flipped[flipped.size() - 100] ^= 1;
    writeBytes("save/default/12.png", flipped);

    std::array<SlotHeader, saveSlotsPerPage> headers;
    readSlotHeaders(headers);
    EXPECT_EQ(headers[0].playTime, -1);
    EXPECT_FALSE(headers[0].damaged);
    EXPECT_EQ(headers[1].part, 2);
    EXPECT_EQ(headers[1].scenario, 14);
    EXPECT_EQ(headers[1].playTime, 5000);
    EXPECT_EQ(headers[1].difficulty, 1);
    EXPECT_EQ(headers[1].kind, 0);
    for (int i : {2, 3, 4}) {
        EXPECT_TRUE(headers[static_cast<size_t>(i)].isEmpty()) << i;
        EXPECT_TRUE(headers[static_cast<size_t>(i)].damaged) << i;
    }
    ASSERT_TRUE(saves.saveGame("__stagesave", 1));
    EXPECT_EQ(readSlotHeader("__stagesave", 1).kind, 3);
    // In the stage folder every slot reads as a stage save, whatever its kind byte.
    fs::copy_file("save/default/09.png", "save/__stagesave/04.png");
    EXPECT_EQ(readSlotHeader("__stagesave", 4).kind, 3);
    EXPECT_EQ(readSlotHeader("default", 9).kind, 0);

    // A war save shows its turn; a play time past two bytes shows whole.
    env.mode = GameMode::War;
    war.turnNo = 300;
    env.frameCount = 216000;
    ASSERT_TRUE(saves.saveGame("default", 13));
    readSlotHeaders(headers);
    EXPECT_EQ(headers[5].kind, 2);
    EXPECT_EQ(headers[5].turn, 300);
    EXPECT_EQ(headers[5].playTime, 216000);
}

// A save chunk placed after IEND is no part of the picture: the slot shows
// damaged and the load finds no save data.
TEST_F(SaveFilesTest, AChunkAfterIendIsNoSaveChunk) {
    ASSERT_TRUE(saves.saveGame("default", 0));
    const Zorel::Bytes file = fileBytes("save/default/00.png");
    const std::size_t iend = file.size() - 12;
    std::size_t chunk = 8;
    while (chunk + bigEndian(file, chunk) + 12 < iend) chunk += bigEndian(file, chunk) + 12;
    ASSERT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(chunk) + 4,
                          file.begin() + static_cast<std::ptrdiff_t>(chunk) + 8),
              "saVe");
    Zorel::Bytes moved(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(chunk));
    moved.insert(moved.end(), file.begin() + static_cast<std::ptrdiff_t>(iend), file.end());
    moved.insert(moved.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk),
                 file.begin() + static_cast<std::ptrdiff_t>(iend));
    ASSERT_EQ(moved.size(), file.size());
    writeBytes("save/default/01.png", moved);

    EXPECT_EQ(readSaveChunk("save/default/01.png").problem, "セーブデータがありません");
    EXPECT_TRUE(readSlotHeader("default", 1).damaged);
    EXPECT_FALSE(saves.loadGame("default", 1));
    EXPECT_TRUE(readSaveChunk("save/default/00.png").ok());
}

// A file larger than any save is refused from its size alone, before a byte
// is read: a sparse 2 GiB file costs no memory, and one of 4 GiB - 1 bytes
// says it is too large instead of reading as missing.
TEST_F(SaveFilesTest, FilesLargerThanAnySaveAreRefusedBeforeTheyAreRead) {
    ASSERT_TRUE(saves.saveGame("default", 0));
    const std::vector<std::uintmax_t> sizes = {largestSaveFile + 1u, 0x80000000u, 0xFFFFFFFFu};
    for (std::uintmax_t size : sizes) {
        fs::copy_file("save/default/00.png", "save/default/01.png", fs::copy_options::overwrite_existing);
        fs::resize_file("save/default/01.png", size);
        const SaveChunk chunk = readSaveChunk("save/default/01.png");
        EXPECT_EQ(chunk.problem.find("ファイルが大きすぎます"), 0u) << size << ": " << chunk.problem;
        EXPECT_TRUE(readSlotHeader("default", 1).damaged) << size;
        EXPECT_FALSE(saves.loadGame("default", 1)) << size;
        if (!support::sanitizedAllocator) {
            EXPECT_TRUE(support::RunsWithinMemory(32, [] {
                return !readSaveChunk("save/default/01.png").ok() && readSlotHeader("default", 1).damaged;
            })) << size;
        }
    }
    // The largest size a save may have is still read.
    fs::resize_file("save/default/01.png", largestSaveFile);
    Zorel::Bytes padded = fileBytes("save/default/00.png");
    padded.resize(largestSaveFile, 0);
    writeBytes("save/default/01.png", padded);
    EXPECT_TRUE(readSaveChunk("save/default/01.png").ok());
}

TEST_F(SaveFilesTest, WinningAMapEmptiesTheTurnSavesOnly) {
    env.mode = GameMode::War;
    for (int turn : {1, 2, 3}) ASSERT_TRUE(saves.saveGame("__turnsave", turn));
    writeBytes("save/__turnsave/notes.txt", {1, 2});
    ASSERT_TRUE(saves.saveGame("default", 0));
    ASSERT_TRUE(saves.saveGame("__stagesave", 2));
    deleteTurnSaves();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("save/__turnsave")) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(fs::exists("save/default/00.png"));
    EXPECT_TRUE(fs::exists("save/__stagesave/02.png"));
    EXPECT_TRUE(fs::exists("save/save.png"));
}

TEST_F(SaveFilesTest, FolderNamesFromTheSystemSaveStayInsideTheSaveFolder) {
    fs::create_directory("save/second");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"second", "second"}, {"default", "default"}, {"../x", "default"},    {"a/b", "default"}, {"a\\b", "default"},
        {"..", "default"},    {".hidden", "default"}, {"missing", "default"}, {"", "default"},
    };
    for (const auto& [given, kept] : cases) EXPECT_EQ(sanitizeSaveFolder(given), kept) << given;
}

// The start-up clean-up of temporaries that a save killed halfway left: it
// takes only those written before the game began (a game started earlier may
// be writing one now) and follows no symbolic link out of the save folder,
// neither a linked sub-folder nor a linked file.
TEST_F(SaveFilesTest, TheCleanUpTakesOnlyOlderTemporariesAndFollowsNoLink) {
    auto clear = [] {
        for (const char* path : {"save/linked", "save/02.png.tmpLnk123", "save/default/08.png.tmpNew456", "elsewhere"})
            fs::remove_all(path);
    };
    clear();
    fs::create_directories("save/default");
    fs::create_directories("elsewhere");
    // Files stamped an hour before or after the start given below; the file
    // system's clock is coarser than the one the start is read from.
    const auto now = fs::file_time_type::clock::now();
    auto write = [&](const char* path, bool stale) {
        writeBytes(path, {1, 2, 3});
        fs::last_write_time(path, stale ? now - std::chrono::hours(1) : now + std::chrono::hours(1));
    };
    write("save/default/07.png.tmpAb12Cd", true);
    write("save/01.png.tmpZZ99zz", true);
    write("elsewhere/07.png.tmpAb12Cd", true);
    write("elsewhere/target.txt", true);
    fs::create_directory_symlink("../elsewhere", "save/linked");
    fs::create_symlink("../elsewhere/target.txt", "save/02.png.tmpLnk123");
    std::timespec clock{};
    std::timespec_get(&clock, TIME_UTC);
    const std::int64_t started = std::int64_t{clock.tv_sec} * 1'000'000'000 + clock.tv_nsec;
    write("save/default/08.png.tmpNew456", false);  // another game's write, begun after this one started

    removeStaleSaveTemporaries(started);

    EXPECT_FALSE(fs::exists("save/default/07.png.tmpAb12Cd"));
    EXPECT_FALSE(fs::exists("save/01.png.tmpZZ99zz"));
    EXPECT_TRUE(fs::exists("save/default/08.png.tmpNew456"));
    EXPECT_TRUE(fs::exists("elsewhere/07.png.tmpAb12Cd")) << "the linked folder was walked";
    EXPECT_TRUE(fs::is_symlink("save/02.png.tmpLnk123"));
    EXPECT_TRUE(fs::exists("elsewhere/target.txt"));
    clear();
}

// With the kit running: the pictures the saves carry.
class SavePictureTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
    }
    void TearDown() override {
        platform::ShutdownKit();
        SaveTest::TearDown();
    }
    static platform::testing::Image pictureOf(const char* path) {
        platform::Handle image = platform::LoadGraph(path);
        EXPECT_NE(image, -1);
        return platform::testing::Unpremultiplied(platform::testing::ReadPixels(image));
    }
};

TEST_F(SavePictureTest, AManualSaveCarriesTheReducedCaptureAndAutomaticSavesAnEmptyPicture) {
    // A 1280 x 720 capture: red left half, blue right half, a green band at the bottom.
    platform::testing::Image capture;
    capture.width = 1280;
    capture.height = 720;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            capture.pixels.push_back(y >= 600 ? 0xFF00FF00u : x < 640 ? 0xFFFF0000u : 0xFF0000FFu);
    ASSERT_TRUE(platform::testing::SavePng(capture, "capture.png"));
    saveScreenState().captureScreen = platform::LoadGraph("capture.png");
    ASSERT_NE(saveScreenState().captureScreen, -1);

    ASSERT_TRUE(saves.saveGame("default", 0));
    platform::testing::Image manual = pictureOf("save/default/00.png");
    EXPECT_EQ(manual.width, 256);
    EXPECT_EQ(manual.height, 144);
    EXPECT_TRUE(
        testsupport::PixelsAre(manual, {{10, 10, 0xFFFF0000u}, {245, 10, 0xFF0000FFu}, {128, 140, 0xFF00FF00u}}, 8));

    ASSERT_TRUE(saves.saveGame("__turnsave", 1));
    ASSERT_TRUE(saves.saveGame("default", suspendSlot));
    for (const char* path : {"save/__turnsave/01.png", "save/suspend.png"}) {
        platform::testing::Image empty = pictureOf(path);
        EXPECT_EQ(empty.width, 256) << path;
        EXPECT_TRUE(testsupport::PixelsAre(empty, {{10, 10, 0xFF000000u}, {245, 140, 0xFF000000u}})) << path;
    }
    EXPECT_EQ(pictureOf("save/save.png").width, 32);
}

TEST(SaveBlankPicture, DecodesAsABlackPictureOfItsSize) {
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    ASSERT_EQ(platform::InitializeKit(), 0);
    Zorel::Bytes png = blankPng(256, 144);
    writeBytes("blank.png", png);
    platform::Handle image = platform::LoadGraph("blank.png");
    int w = 0, h = 0;
    EXPECT_EQ(platform::GetGraphDimensions(image, &w, &h), 0);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 144);
    EXPECT_TRUE(testsupport::PixelIs(platform::testing::ReadPixels(image), 100, 100, 0xFF000000u));
    platform::ShutdownKit();
}

}  // namespace
