// Loading the texture atlas description: the cost per sprite element must not
// grow with the number of elements (10 times the elements, about 10 times the
// time). Empty elements are the cheapest per element, so they show any walk
// from the first element the most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/atlas.h"
#include "platform/kit.h"

namespace {

const char* const atlasPath = "engine_bench_atlas.xml";

void writeAtlas(int elements) {
    std::ofstream out(atlasPath, std::ios::binary);
    out << "<TextureAtlas imagePath=\"missing.png\">\n";
    for (int i = 0; i < elements; ++i) out << "<sprite/>\n";
    out << "</TextureAtlas>\n";
}

void BM_AtlasLoadEmptySprites(benchmark::State& state) {
    static const bool configured = [] {
        platform::PlatformOptions options;
        options.headless = true;
        options.syncLoads = true;
        platform::ConfigurePlatform(options);
        return true;
    }();
    benchmark::DoNotOptimize(configured);
    const int elements = static_cast<int>(state.range(0));
    writeAtlas(elements);
    for (auto _ : state) {
        loadTextureAtlas(atlasPath);
        atlasStore().entries.clear();
        atlasStore().images.clear();
    }
    std::remove(atlasPath);
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_AtlasLoadEmptySprites)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
