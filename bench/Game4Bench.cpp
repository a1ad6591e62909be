// Game 4's photo: the camera press as a whole (frame and cake copies drawn into a 700 x 700
// render texture, read back, PNG encoded and written, the gallery call and the popup), with
// the GLES2 backend on an offscreen surface or with the null backend.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchPlatform.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/platform/Platform.h"
#include "frame/Management.h"
#include "frame/popup_cake.h"
#include "games/game4/game4_complete.h"

using namespace engine;

namespace {

void BM_Game4Photo(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    char folder[] = "/tmp/pemo-bench-photo-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.writableDir = folder;
    po.render = gl ? RenderMode::Headless : RenderMode::None;
    if (!startBenchPlatform(state, po)) {
        std::filesystem::remove_all(folder);
        return;
    }
    Platform* platform = Platform::getInstance();
    Director::getInstance()->runWithScene(game4_complete::createScene());
    platform->runFor(3.5);  // the cake has landed
    auto* layer = dynamic_cast<game4_complete*>(Director::getInstance()->getRunningScene()->getChildren().at(0));

    for (auto _ : state) {
        layer->callbackcomplete(nullptr);
        state.PauseTiming();
        for (Node* n : Director::getInstance()->getRunningScene()->getChildren())
            if (auto* p = dynamic_cast<popup_cake*>(n)) p->dismiss();
        platform->frame();
        layer->goItem->setVisible(false);  // the camera again, for the next photo
        layer->cameraItem->setVisible(true);
        for (const auto& f : std::filesystem::directory_iterator(folder)) std::filesystem::remove(f.path());
        state.ResumeTiming();
    }
    Platform::shutdown();
    Management::releaseManagement();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_Game4Photo)->ArgNames({"gl"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
