// The effect manager's frame step over a full object store, and the cost of
// a native call from a script loop against a script function of the same
// arity.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bindings/effect.h"
#include "bindings/natives.h"
#include "script/host.h"

namespace {

// 512 objects in plain motion that never end, each with `keyframes`
// keyframes on frames 0, 1000, 2000, ... (scanned every frame, applied never
// after the first).
void BM_EffectUpdate(benchmark::State& state) {
    CEffect effect;
    const int keyframes = int(state.range(0));
    for (int id = 0; id < effectObjectCount; ++id) {
        effect.allocObject(float(id), 0.0f, 5, 0, 1 << 30, id % 4);
        EffectObject& o = effect.objects[size_t(id)];
        o.speed = 1.0f;
        o.angleStep = 1.0f;
        for (int k = 0; k < keyframes; ++k) {
            EffectKeyframe keyframe;
            keyframe.frame = k * 1000;
            keyframe.speed = 2.0f;
            o.keyframes.push_back(keyframe);
        }
    }
    for (auto _ : state) effect.update();
    state.SetItemsProcessed(state.iterations() * effectObjectCount);
}
BENCHMARK(BM_EffectUpdate)->Arg(0)->Arg(10)->Arg(100);

const char* loopScript =
    "bind(this, \"effect\");\n"
    "CreateObject(0, 0, 5, 0, 100000, 0);\n"
    "benchSame(local a, local b, local c, local d) { return a; }\n"
    "benchNativeLoop(local n) { for (local i = 0; i < n; i++) SetSpeed(0, i, 0.5, i); }\n"
    "benchScriptLoop(local n) { for (local i = 0; i < n; i++) benchSame(0, i, 0.5, i); }\n";

struct LoopFixture {
    LoopFixture() {
        Zorel::psl::bindHook = registerScriptNatives;
        slot = &effect;
        Zorel::setEffectSlot(&slot);
        std::string path = "bindings_bench_loop.psl";
        std::ofstream(path) << loopScript;
        host.load(path);
        std::remove(path.c_str());
    }
    ~LoopFixture() {
        Zorel::setEffectSlot(nullptr);
        Zorel::psl::bindHook = nullptr;
    }
    CEffect effect;
    CEffect* slot = nullptr;
    Zorel::psl host;
};

constexpr int callsPerRun = 1000;

void runLoop(benchmark::State& state, const char* function) {
    LoopFixture fixture;
    PSL::variable loop = fixture.host.get(function);
    for (auto _ : state) {
        loop(PSL::variable(callsPerRun));
        state.PauseTiming();
        fixture.effect.objects[0].keyframes.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * callsPerRun);
}

void BM_KeyframeNativeInScriptLoop(benchmark::State& state) { runLoop(state, "benchNativeLoop"); }
void BM_ScriptFunctionInScriptLoop(benchmark::State& state) { runLoop(state, "benchScriptLoop"); }
BENCHMARK(BM_KeyframeNativeInScriptLoop);
BENCHMARK(BM_ScriptFunctionInScriptLoop);

}  // namespace
