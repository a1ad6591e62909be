#pragma once
#include <vector>

#include "engine/node/Layer.h"
#include "engine/ui/ScrollView.h"

class Management;

namespace engine {
class MenuItem;
}

// The grown-ups' page: parked above the main menu, lowered by it, with two information
// pages and four links in a vertical scroll view, and a close button that raises it.
class parents : public engine::Layer, public engine::ScrollViewDelegate {
public:
    static parents* create();
    ~parents() override;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) override {}
    void onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) override {}
    void onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) override {}
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void createScroll();
    void removeScroll();

    void callbackClose(engine::Ref* sender);
    void callbackReview(engine::Ref* sender);
    void callbackapp(engine::Ref* sender);
    void callbackface(engine::Ref* sender);
    void callbackhome(engine::Ref* sender);

    static constexpr float kViewHeight = 655;
    static constexpr float kContentHeight = 3000;

    engine::Size visibleSize;
    engine::Layer* content = nullptr;      // the scrolled pages and links
    engine::ScrollView* scroll = nullptr;  // W x 655 window onto the content
    engine::MenuItem* reviewItem = nullptr;
    engine::MenuItem* appItem = nullptr;

private:
    parents() = default;
    // The links act only while the live menu has the page down.
    static bool linksLive();
    // A link: when live, the click, then its Management call (which sends its own code).
    static void follow(void (Management::*open)());
};
