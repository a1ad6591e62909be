#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/lwf/LWF.h"
#include "engine/node/Node.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/storage/UserDefault.h"
#include "engine/texture/TextureCache.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/Settings.h"
#include "harness/GameHarness.h"

namespace {

// From the logo to the main menu and through its door to the counter; the trace of the run.
std::vector<std::string> playToTheCounter() {
    GameHarness h;
    EXPECT_TRUE(h.runUntilScene("index_page", 20));
    h.step(10);  // the first visit's ride
    const float W = engine::Director::getInstance()->getVisibleSize().width;
    h.tap(W / 2 + 164, 332.8f);
    EXPECT_TRUE(h.runUntilScene("counter_main", 6));
    h.step(2);
    std::vector<std::string> trace;
    for (const engine::RunRecord& r : h.records()) trace.push_back(r.line());
    return trace;
}

// The order of arrival the first child added in a new run gets.
unsigned firstArrivalOfARun() {
    GameHarness::Options bare;
    bare.launch = false;
    GameHarness h(bare);
    engine::Node* parent = engine::Node::create();
    engine::Node* child = engine::Node::create();
    parent->addChild(child);
    return child->getOrderOfArrival();
}

}  // namespace

TEST(FrameRunIsolation, ASecondRunAfterATearDownPlaysTheSameAndSeesNothingOfTheFirst) {
    const unsigned arrival = firstArrivalOfARun();
    const std::vector<std::string> first = playToTheCounter();
    ASSERT_FALSE(first.empty());
    int plays = 0, playsInTheFirst = 0;
    {
        // what a run leaves behind: settings, a cache entry, fields of the bridge singleton
        GameHarness h;
        Settings::setInt(Settings::money, 42);
        Settings::setBool(Settings::xmas, true);
        engine::TextureCache::getInstance()->addImage("img/btn/bt_back.png");
        Management::sharedManagement()->promoCount = 5;
        Management::sharedManagement()->hasCake = true;
        // the grown-ups' gates set the font items' default font for good
        engine::MenuItemFont::setFontName("Marker Felt");
        engine::MenuItemFont::setFontSize(60);
        engine::LWF::setPlayObserver([&plays](const std::string&, const std::string&) { ++plays; });
        engine::ParticleSystemQuad::setSeed(77);
        engine::LWF movie;
        movie.playLabel("chef", "talk");
        ASSERT_EQ(plays, 1);
        playsInTheFirst = plays;
        ASSERT_NE(engine::TextureCache::getInstance()->getTextureForKey("img/btn/bt_back.png"), nullptr);
    }
    {
        GameHarness::Options bare;
        bare.launch = false;
        GameHarness h(bare);
        EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("money"));
        EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("xmas"));
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("img/btn/bt_back.png"), nullptr);
        EXPECT_EQ(engine::TextureCache::getInstance()->size(), 0u);
        EXPECT_EQ(Management::sharedManagement()->promoCount, 0);
        EXPECT_FALSE(Management::sharedManagement()->hasCake);
        EXPECT_EQ(engine::Application::getInstance(), nullptr);  // no game until the launch
        EXPECT_EQ(engine::MenuItemFont::getFontName(), "Arial");
        EXPECT_EQ(engine::MenuItemFont::getFontSize(), 32);
    }
    EXPECT_EQ(firstArrivalOfARun(), arrival);
    const std::vector<std::string> second = playToTheCounter();
    EXPECT_EQ(second, first);
    EXPECT_EQ(plays, playsInTheFirst);  // the first run's movie observer heard nothing of the second
}
