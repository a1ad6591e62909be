// Plists as a content pack holds them: parsed, then read as an emitter and as a sprite sheet.
#include "FuzzSupport.h"
#include "engine/base/Plist.h"
#include "engine/base/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same bytes also go to a file, because the emitter and the sprite sheet below are loaded
    // by path while parsePlist takes text.
    const std::string path = fuzz::writeInput("input.plist", data, size);
    engine::PlistValue root;
    if (engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size), root)) {
        root.asInt();
        root.asFloat();
        root.asString();
    }
    // A fixed seed makes an input behave the same each time it is replayed.
    engine::ParticleSystemQuad::setSeed(1);
    engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(path);
    for (int i = 0; i < 5; ++i) p->update(1.0f / 60);
    if (p->getParticleCount() > p->getTotalParticles()) abort();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);

    // The pool goes first to drop its references, then the frames, which hold textures; only then
    // can the cache find those textures unused.
    engine::AutoreleasePool::getInstance()->clear();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    engine::resetMissingLog();
    return 0;
}
