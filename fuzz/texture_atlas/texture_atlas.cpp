// The font folder's texture atlas loaded whole, however many sprite elements
// it holds, and every rectangle cut from its picture: an 8 x 8 picture, so
// rectangles test the bounds. A rectangle is cut only when it lies inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <zlib.h>

#include "engine/atlas.h"
#include "fuzz/support/fuzz.h"
#include "platform/image.h"
#include "platform/kit.h"

namespace {

void putBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void putChunk(std::string& out, const char* type, const std::string& body) {
    putBig32(out, static_cast<uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    putBig32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A grey PNG of the given size.
std::string greyPng(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    putBig32(header, width);
    putBig32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    putChunk(png, "IHDR", header);
    const std::string rows(size_t(height) * (width + 1), '\0');
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    packed.resize(packedSize);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    options.audio = platform::AudioBackend::Null;
    platform::ConfigurePlatform(options);
    // Pictures need the kit (an offscreen window); without it every
    // rectangle is refused, which the checks below allow.
    platform::InitializeKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    std::filesystem::create_directories("data/font");
    static const std::string png = greyPng(8, 8);
    Zorel::fuzz::writeFile("data/font/atlus.png", png);
    Zorel::fuzz::writeFile("atlus.xml", data, size);
    loadTextureAtlas("atlus.xml");
    for (const auto& [group, entries] : atlasStore().entries) registerAtlasSprites(group, entries);
    for (const auto& [group, sprites] : atlasStore().sprites)
        for (const auto& [name, sprite] : sprites) {
            const AtlasEntry& entry = atlasStore().entries[group][name];
            int width = 0, height = 0;
            platform::GetGraphDimensions(atlasStore().images[entry.atlasKey].getHandle(), &width, &height);
            if (entry.x < 0 || entry.y < 0 || entry.w <= 0 || entry.h <= 0 || entry.x > width - entry.w ||
                entry.y > height - entry.h)
                std::abort();
        }
    atlasStore().sprites.clear();
    atlasStore().entries.clear();
    atlasStore().images.clear();
    return 0;
}
