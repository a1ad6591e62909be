// Frames of the engine: actions, visit and draw submission of 2,000 moving sprites,
// with the GLES2 backend on an offscreen surface (the frame finished each time) or with
// the null backend (no GL at all).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchPlatform.h"
#include "SpriteScenes.h"
#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/renderer/Renderer.h"

using namespace engine;

bool EngineSprites::start(int textureCount, bool gl, std::string& why) {
    gl_ = gl;
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/pemo-bench-sprites-XXXXXX";
    if (!mkdtemp(tmpl)) {
        why = "no temporary folder";
        return false;
    }
    folder_ = tmpl;
    PlatformOptions po;
    po.width = SpriteField::kWidth;
    po.height = SpriteField::kHeight;
    po.contentDir = folder_;
    po.render = gl ? RenderMode::Headless : RenderMode::None;
    Platform::shutdown();
    Platform* platform = Platform::getInstance();
    if (!platform->init(po)) {
        why = "no GL: " + platform->drawingError();
        stop();
        return false;
    }
    // From here on stop() also shuts the platform down; before this it only clears the folder.
    started_ = true;
    // The pictures are files of the content folder, loaded as a game loads its pictures.
    SpriteField field(2000, textureCount);
    // Kept in the order of field.textures, so that a sprite's texture number is also the index of
    // its file name.
    std::vector<std::string> names;
    for (size_t i = 0; i < field.textures.size(); ++i) {
        names.push_back("disc" + std::to_string(i) + ".png");
        // Written with the full path but loaded below by bare name, which works because the folder
        // is the platform's content folder.
        if (!field.textures[i].savePNG(folder_ + "/" + names.back())) {
            why = "cannot write the pictures";
            stop();
            return false;
        }
    }
    Scene* scene = Scene::create();
    for (const SpriteField::Sprite& s : field.sprites) {
        Sprite* sp = Sprite::create(names[size_t(s.texture)]);
        sp->setPosition(s.x, s.y);
        // The two legs are opposite and equally long, so a sprite is back at its starting point
        // after every 2 x kLegSeconds. However many frames the benchmark runs, the sprites do not
        // drift away and the load stays alike.
        sp->runAction(RepeatForever::create(Sequence::create(MoveBy::create(SpriteField::kLegSeconds, Vec2(s.dx, s.dy)),
                                                             MoveBy::create(SpriteField::kLegSeconds, Vec2(-s.dx, -s.dy)))));
        scene->addChild(sp);
    }
    Director::getInstance()->runWithScene(scene);
    frame();  // the scene takes the stage, the textures go up
    return true;
}

// With GL the call returns only when the drawing is done, so the measured time includes it.
// start() must have succeeded first.
void EngineSprites::frame() {
    Platform::getInstance()->frame();
    if (gl_) Renderer::backend()->finish();
}

void EngineSprites::activate() { Renderer::backend()->activate(); }

// Both counts describe the last finished frame; start() draws one, so they can be read straight
// after it. The sprite count is the number of quads drawn.
int EngineSprites::drawCalls() const { return Renderer::getInstance()->drawCallsLastFrame(); }
int EngineSprites::sprites() const { return Renderer::getInstance()->quadsLastFrame(); }

// Can be called after a failed start or twice in a row: the flag and the emptied folder name turn
// a repeat into nothing. The platform goes first, while its content folder still exists, and the
// error code keeps a failed removal from throwing.
void EngineSprites::stop() {
    if (started_) Platform::shutdown();
    started_ = false;
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    folder_.clear();
}

namespace {

// The first argument is the number of textures, and a nonzero second one selects GL. The counters
// are read before stop(), since they come from the running renderer.
void BM_Engine(benchmark::State& state) {
    EngineSprites ours;
    std::string why;
    if (!ours.start(int(state.range(0)), state.range(1) != 0, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) ours.frame();
    state.counters["draw_calls"] = ours.drawCalls();
    state.counters["sprites"] = ours.sprites();
    ours.stop();
}

}  // namespace

BENCHMARK(BM_Engine)->Apply(spriteCases);
