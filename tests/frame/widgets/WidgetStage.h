#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "harness/GameHarness.h"

// A running game whose scene is replaced by a bare scene with one empty layer, so that the
// widgets under test are the only things taking touches.
class WidgetStage : public ::testing::Test {
protected:
    virtual GameHarness::Options options() const { return GameHarness::Options(); }

    void SetUp() override {
        h = std::make_unique<GameHarness>(options());
        h->frames(1);
        stage = newStage();
        h->clearRecords();
    }
    void TearDown() override { h.reset(); }

    // Replaces the running scene by a fresh bare one and returns its layer; the records then
    // start with the old scene's going.
    engine::Layer* newStage() {
        h->clearRecords();
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer, 0);
        engine::Director::getInstance()->replaceScene(scene);
        h->frames(2);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
        stage = layer;
        return layer;
    }

    engine::Scene* runningScene() const { return engine::Director::getInstance()->getRunningScene(); }

    // The running scene's direct child of class T, or null.
    template <class T>
    T* top() const {
        for (engine::Node* n : runningScene()->getChildren())
            if (T* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }

    size_t count(const std::vector<std::string>& lines, const std::string& line) const {
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<GameHarness> h;
    engine::Layer* stage = nullptr;
};
