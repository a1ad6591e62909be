#pragma once
#include <string>

#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine

// A self-owning modal layer: create() keeps the running scene and holds its own reference;
// show() adds it on top of that scene at z 2147483647; dismiss() removes it and drops the reference.
//
// Popups shown together lie in the order they were shown: the later one, with everything in it
// (its buttons too), draws over the earlier one and takes the touches first.
class PopupLayer : public engine::Layer {
public:
    static constexpr int kPopupZOrder = 2147483647;
    static constexpr float kButtonGlobalZOrder = 2147483648.0f;  // popup buttons draw over everything
    // Drawing order between two popups shown one over the other (a float step at 2^31).
    static constexpr float kStackStep = 256.0f;

    virtual void show();     // subclasses build their content, then call PopupLayer::show()
    virtual void dismiss();  // safe inside the popup's own handlers: the object lives to the end of the frame
    bool isShown() const { return shown_; }

    // Whether a popup of this run is shown: each one counts from its show() until it is
    // dismissed or leaves the stage with its scene.
    static bool isAnyOpen();
    // Whether a shown popup holds the game frozen (see freezeGame()).
    static bool isGameFrozen();

protected:
    PopupLayer() = default;
    // A subclass's create(): a new T, deleted again when its init() fails. T befriends PopupLayer.
    template <class T>
    static T* make() {
        auto* p = new T();
        if (p->init()) return p;
        delete p;
        return nullptr;
    }
    // Layer init, remember the running scene, register a one-by-one listener that claims every touch
    // (swallowing) and forwards to the virtual handlers below when swallowAll; otherwise no listener.
    // Fails when no scene is running.
    bool initPopup(bool swallowAll = true);
    virtual bool onPopupTouchBegan(engine::Touch*, engine::Event*) { return true; }
    virtual void onPopupTouchMoved(engine::Touch*, engine::Event*) {}
    virtual void onPopupTouchEnded(engine::Touch*, engine::Event*) {}
    engine::LayerColor* addVeil(const engine::Color4B& c);  // full window colour layer child
    engine::Sprite* addPanel(const std::string& picture, int z = 0);  // sprite child at the window centre
    void onExit() override;  // a popup still shown when its scene goes is released with it

    // Overrides of dismiss() run their own first steps only when this is false.
    bool isDismissed() const { return dismissed_; }

    // Stops the frame loop and pauses the music until unfreezeGame(); coming back from the
    // background leaves a frozen game frozen. A popup that goes with its scene lets go of it.
    void freezeGame();
    // Starts the frame loop and resumes the music (also when this popup froze nothing).
    void unfreezeGame();

    // The item in a menu of its own, drawn over everything, at pos on parent.
    static engine::Menu* addButton(engine::Node* parent, engine::MenuItem* item, const engine::Vec2& pos, int z = 0);
    // From scale 0.5 and opacity 0 to full size with a back-out, fading in, over d.
    static void popIn(engine::Node* panel, float d = 0.3f);
    // From where it stands to rest over 0.8 s with a bounce-out.
    static void dropIn(engine::Node* panel, const engine::Vec2& rest);
    // A message label on the panel: centred in the panel's text box (100 points narrower and
    // lower than the panel), anchor (0.5, 0.5), at pos.
    static engine::Label* addMessageLabel(engine::Node* panel, const std::string& text, const std::string& font,
                                          float size, const engine::Vec2& pos, const engine::Color4B& color);

    engine::Scene* scene_ = nullptr;  // the running scene at create(); not retained

private:
    void dropSelfReference();
    void leaveFamily();  // no longer counted as shown or freezing
    float stackOrder() const;  // drawing order for a popup shown now over the scene's others
    bool shown_ = false;
    bool counted_ = false;
    bool freezing_ = false;
    bool dismissed_ = false;
    bool ownsSelf_ = false;  // the reference taken at create(), handed to the pool by dismiss() or onExit()
};
