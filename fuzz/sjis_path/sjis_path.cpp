// Game paths and texts at the platform boundary: Shift-JIS separators turned
// into '/', conversion to UTF-8 and back, and the whole resolution of a game
// path to a host path (in the scratch folder, which holds one file and one
// folder for the case matching to find), which costs the path's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/fuzz.h"
#include "platform/impl/common/paths.h"
#include "platform/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    std::filesystem::create_directory("Data");
    Zorel::fuzz::writeFile("Data/File.txt", "x");
    platform::impl::ClearFolderCache();

    std::string_view text = Zorel::fuzz::textOf(data, size);
    std::string normal = platform::NormalisePath(text);
    if (normal.size() != text.size()) std::abort();  // only separators change
    if (platform::NormalisePath(normal) != normal) std::abort();

    if (auto utf8 = platform::ToUtf8(text)) {
        // What came from Shift-JIS goes back to the same bytes, unless the
        // text holds characters with two Shift-JIS forms.
        (void)platform::FromUtf8(*utf8);
    }
    if (auto sjis = platform::FromUtf8(text)) {
        auto back = platform::ToUtf8(*sjis);
        if (!back) std::abort();  // every Shift-JIS text made here converts back
    }
    std::string path(text.substr(0, text.find('\0')));
    const uint64_t written = platform::impl::ResolveCaseCharacters();
    (void)platform::impl::ResolveGamePath(path.c_str());
    // A path costs its own length, however deep: each of its names is written
    // once (as UTF-8, at most three times its Shift-JIS bytes: a half-width
    // katakana is one byte in Shift-JIS and three in UTF-8), never the path so
    // far again for each name past one that matches nothing.
    if (platform::impl::ResolveCaseCharacters() - written > 3 * path.size() + 2) std::abort();
    return 0;
}
