#include <gtest/gtest.h>

#include "effects/PictureDir.h"
#include "effects/WaveSprite.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/GLProgram.h"
#include "engine/scheduler/Scheduler.h"

namespace {

float uTime(const WaveSprite* s) {
    const engine::UniformValue* v = s->getGLProgram() ? s->getGLProgram()->uniformValue("u_time") : nullptr;
    return v && !v->f.empty() ? v->f[0] : -1;
}

void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->getScheduler()->update(dt);
}

}  // namespace

using WaveSpriteGl = GlFixture;

TEST_F(WaveSpriteGl, TheTimeCountsFromTheWavesStartEveryFrameAndTheSpriteIsNotBlack) {
    PackRoot pack;
    PictureDir dir;
    WaveSprite* s = WaveSprite::create(dir.picture(16, 16, {0, 200, 0, 255}).c_str());
    ASSERT_TRUE(s);
    engine::RefPtr<WaveSprite> keep(s);
    s->dispatchEnter();
    frames(3, 0.1f);
    EXPECT_FALSE(s->isWaveOn());
    EXPECT_EQ(s->getGLProgram(), nullptr);  // never waved: a plain sprite counting no time
    EXPECT_FLOAT_EQ(s->getGrassTime(), 0);

    s->setWave(true);
    engine::GLProgram* program = s->getGLProgram();
    ASSERT_TRUE(program);
    EXPECT_GE(s->getTimeUniform(), 0);  // the shader uses u_time
    frames(1, 0.02f);
    EXPECT_FLOAT_EQ(uTime(s), 0.02f);  // the first value is the first frame's length
    frames(1, 0.03f);
    EXPECT_FLOAT_EQ(uTime(s), 0.05f);
    s->setWave(true);  // once on, a second call changes nothing
    s->setWave(false); // and switching off does nothing either
    EXPECT_EQ(s->getGLProgram(), program);
    frames(1, 0.05f);
    EXPECT_FLOAT_EQ(uTime(s), 0.1f);  // one timer only

    s->setAnchorPoint(engine::Vec2(0, 0));
    s->setPosition(engine::Vec2(24, 24));
    begin();
    s->visit(r, engine::AffineTransform::IDENTITY);
    engine::Image img = end();
    EXPECT_RGB_NEAR(at(img, 32, 26), 0, 200, 0);  // near the foot the picture barely sways
    s->dispatchExit();
    s->cleanup();
}
