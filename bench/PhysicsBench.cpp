// One physics step of the frying pan's scene: a ring of 72 static circles, the static
// stirrer and four dynamic foods, kicked about so they keep hitting the ring (77 bodies).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"

using namespace engine;

namespace {

void BM_PhysicsStepPanRing(benchmark::State& state) {
    Platform::shutdown();
    PlatformOptions po;
    po.contentDir = "/nonexistent";
    po.render = RenderMode::None;
    Platform* platform = Platform::getInstance();
    if (!platform->init(po)) {
        state.SkipWithError("no platform");
        Platform::shutdown();
        return;
    }
    const float cx = 512, cy = 384, kPi = 3.14159265f;
    Scene* scene = Scene::createWithPhysics();
    // The benchmark's own reference keeps the scene, and with it the world pointer, valid until
    // the release after the loop.
    scene->retain();
    PhysicsWorld* world = scene->getPhysicsWorld();
    // Without this the foods would fall to one side of the ring instead of moving freely in it.
    world->setGravity(Vec2(0, 0));
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(0);  // the scene takes the stage
    const PhysicsMaterial wall(0.1f, 0.5f, 0.5f), food(0.2f, 0.5f, 0);
    // The body is attached before the node joins the scene, so the two enter together.
    auto add = [&](PhysicsBody* body, float x, float y) {
        Node* n = Node::create();
        n->setPosition(x, y);
        n->setPhysicsBody(body);
        scene->addChild(n);
        return n;
    };
    // Angles 0 to 355 in steps of 5 give the 72 circles. Neighbours are about 22 apart (2 x 250 x
    // sin 2.5°) with a radius of 30, so they overlap and leave no gap.
    for (int a = 0; a < 360; a += 5) {
        PhysicsBody* b = PhysicsBody::createCircle(30, wall);
        b->setDynamic(false);
        b->setCategoryBitmask(2);
        add(b, cx + 250 * std::cos(a * kPi / 180), cy + 250 * std::sin(a * kPi / 180));
    }
    // as the game's: held through a grab, passing over the ring
    PhysicsBody* stirrer = PhysicsBody::createCircle(50, wall);
    stirrer->setGravityEnable(false);
    stirrer->setRotationEnable(false);
    // Clears the ring's category bit, 2. The stirrer is placed right on the ring's last circle, at
    // 355 degrees, and would otherwise collide with it.
    stirrer->setCollisionBitmask(~2u);
    // Mass times speed over time: the force that brings the body from rest to kMaxSpeed within one
    // step.
    stirrer->grab(stirrer->getMass() * PhysicsWorld::kMaxSpeed / PhysicsWorld::kStep);
    add(stirrer, cx + 250 * std::cos(355 * kPi / 180), cy + 250 * std::sin(355 * kPi / 180));
    PhysicsBody* foods[4];
    // Offsets from the centre. With a radius of 60 the foods overlap at first: the first and third
    // are about 92 apart, less than 120, so they push each other from the start.
    const float at[4][2] = {{40, 40}, {-50, -50}, {60, -50}, {-40, 50}};
    for (int i = 0; i < 4; ++i) {
        foods[i] = PhysicsBody::createCircle(60, food);
        add(foods[i], cx + at[i][0], cy + at[i][1]);
    }
    // 72 ring circles, the stirrer and 4 foods. After a skip the timing loop runs no iterations,
    // and the clean-up below still happens.
    if (world->getBodies().size() != 77) state.SkipWithError("expected 77 bodies");
    long steps = 0;
    for (auto _ : state) {
        // The first kick comes at step 0, then one every 60 steps. The two bits of i choose the
        // signs, so each food gets its own diagonal: food 0 (-, -), 1 (+, -), 2 (-, +), 3 (+, +).
        if (steps++ % 60 == 0)
            for (int i = 0; i < 4; ++i) foods[i]->applyImpulse(Vec2(i & 1 ? 200000 : -200000, i & 2 ? 200000 : -200000));
        world->step(PhysicsWorld::kStep);
    }
    state.counters["bodies"] = double(world->getBodies().size());
    scene->release();
    Platform::shutdown();
}
BENCHMARK(BM_PhysicsStepPanRing)->Unit(benchmark::kMicrosecond);

}  // namespace
