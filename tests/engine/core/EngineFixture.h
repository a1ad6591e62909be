/*
 * Gives each test a fresh director with a 1024 x 768 design size, no drawing and one running
 * scene, and moves time on only when the test calls frame().
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "engine/platform/InputQueue.h"

// A bare engine with one running scene, stepped at 1/60 s.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        auto* d = engine::Director::getInstance();
        d->setOpenGLView(engine::GLView::create("test"));
        d->getOpenGLView()->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FIXED_HEIGHT);
        // The hook delivers queued input during the main loop, so simulated keys and touches
        // arrive inside a frame.
        d->setInputHook([]() { engine::InputQueue::getInstance()->flush(); });
        d->setRenderingEnabled(false);
        scene = engine::Scene::create();
        d->runWithScene(scene);
        // One frame is run here so that the scene is already on stage when the test body starts.
        frame();
    }
    void TearDown() override {
        engine::InputQueue::getInstance()->clear();
        engine::Director::reset();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
    }
    engine::Scene* scene = nullptr;
};
