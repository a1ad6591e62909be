// One wave step of the ripple sprite's surface on a square picture with cells of 8 points:
// the wave alone, and the wave with the copy of its texture coordinates into the vertex buffer.
#include <benchmark/benchmark.h>

#include "common/ensSimpleClasses.h"
#include "shadercpp/ensRippleWave.h"

namespace {

void BM_RippleStep(benchmark::State& state) {
    const float side = float(state.range(0));
    const bool upload = state.range(1) != 0;
    ens::ripple::CrippleWave wave;
    if (!wave.build(side, side, 8)) {
        state.SkipWithError("grid refused");
        return;
    }
    wave.press(side / 2, side / 2, 1024, 40);
    auto* vbo = new ens::CindexVBO();
    for (auto _ : state) {
        wave.updateOnce();
        if (upload) vbo->submitTexCoord(wave.mesh()->texCoordList, ens::CindexVBO::Usage::Dynamic);
        benchmark::DoNotOptimize(wave.current()->m_rows[1][1]);
    }
    state.counters["vertices"] = double(wave.mesh()->vlist.size());
    vbo->release();
}

}  // namespace

BENCHMARK(BM_RippleStep)
    ->ArgNames({"side", "upload"})
    ->Args({512, 0})
    ->Args({1024, 0})
    ->Args({512, 1})
    ->Args({1024, 1})
    ->Unit(benchmark::kMicrosecond);
