// XML files as the engine reads them, and the font folder's texture atlas in
// particular: the file is walked by paths the way the loaders walk it, then
// loaded as an atlas and its rectangles cut from the (missing or tiny)
// picture it names.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>

#include "engine/atlas.h"
#include "engine/xml.h"
#include "fuzz/support/fuzz.h"
#include "platform/kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    platform::ConfigurePlatform(options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    Zorel::fuzz::writeFile("atlus.xml", data, size);
    {
        Zorel::XML xml("atlus.xml");
        for (const char* path : {"TextureAtlas", "TextureAtlas/sprite", "map/layer/data", "a/b/c/d", ""}) {
            Zorel::XML::Element* element = xml.find(path);
            if (!element) continue;
            int count = xml.count(element, "sprite");
            for (int i = 0; i < count && i < 1000; ++i) {
                Zorel::XML::Element* item = xml.at(element, "sprite", i);
                for (const char* name : {"n", "x", "y", "w", "h", "missing"}) (void)xml.attribute(item, name).toInt();
            }
            (void)xml.at(element, "sprite", -1);
            (void)xml.at(element, "sprite", count);
            (void)xml.attribute(element, "imagePath");
        }
    }
    loadTextureAtlas("atlus.xml");
    for (const auto& [group, entries] : atlasStore().entries) registerAtlasSprites(group, entries);
    atlasStore().sprites.clear();
    atlasStore().entries.clear();
    atlasStore().images.clear();
    return 0;
}
