// The game server's banner list and pictures as the title screen fetches
// them. The input is the list's reply; after its first NUL byte comes the
// body every picture request gets (none when nothing follows). Whatever the
// server sends, the names the game keeps are plain picture names, and the
// only files written are whole PNG pictures of at most 100 KB in data/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "platform/testing_os.h"
#include "shell/banners.h"
#include "shell/game_env.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t largestPicture = 102400;
constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};

bool onlyPicturesWritten() {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
        const fs::path& path = entry.path();
        if (path == "./data") continue;
        if (path.parent_path() != "./data" || !entry.is_regular_file()) return false;
        if (!isPlainPictureName(path.filename().string()) || entry.file_size() > largestPicture) return false;
        std::string head(pngSignature.size(), '\0');
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return false;
        const size_t got = std::fread(head.data(), 1, head.size(), file);
        std::fclose(file);
        if (got != head.size() || head != pngSignature) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Zorel::logSettings().enabled = false;
        setenv("ZOREL_SERVER", "http://banner.invalid/game", 1);
        gameEnv = new GameEnv;
        return true;
    }();
    (void)ready;
    const std::string_view input = Zorel::fuzz::textOf(data, size);
    const size_t nul = input.find('\0');
    const std::string reply(input.substr(0, nul));
    const std::optional<std::string> picture = nul == std::string_view::npos || nul + 1 == input.size()
                                                   ? std::nullopt
                                                   : std::optional<std::string>(input.substr(nul + 1));

    Zorel::fuzz::enterScratch();
    fs::create_directories("data");
    platform::testing::SetHttpHandler([&](const std::string& url) -> std::optional<std::string> {
        if (url == "http://banner.invalid/game/banner/banner.txt") return reply;
        return picture;
    });
    fetchTitleBanners();
    platform::testing::SetHttpHandler(nullptr);

    const bool named = !gameEnv->bannerNames[0].empty();
    if (named && (reply.empty() || reply[0] != '0' || !isPlainPictureName(gameEnv->bannerNames[0]) ||
                  !isPlainPictureName(gameEnv->bannerNames[1])))
        std::abort();
    if (!named && (!gameEnv->bannerNames[1].empty() || !gameEnv->bannerLink.empty())) std::abort();
    if (!onlyPicturesWritten()) std::abort();
    return 0;
}
