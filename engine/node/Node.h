#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/types.h"

namespace engine {

class Action;
class Scene;
class Renderer;
class Touch;
class Scheduler;
class ActionManager;
class EventDispatcher;
class PhysicsBody;

// Scene-graph node. Children are kept retained; local z then insertion order decide
// drawing and touch order (front = drawn last).
class Node : public Ref {
public:
    static Node* create();
    ~Node() override;
    virtual bool init() { return true; }

    // Tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In drawing order: local z, then insertion order.
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void setParent(Node* p) { parent_ = p; }
    Scene* getScene() const;  // the root, when it is a scene
    virtual void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }
    unsigned getOrderOfArrival() const { return arrival_; }
    // A number no other node of this run has had: tells nodes apart where a later node may
    // have been made at the address of one gone.
    uint64_t getSerial() const { return serial_; }

    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }

    // Geometry
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    }
    // Layers and scenes place their origin at the position (anchor ignored).
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    virtual const Size& getContentSize() const { return contentSize_; }
    // False where this node clips its children away (a touch there must not reach them).
    virtual bool showsChildrenAt(const Vec2& /*worldPoint*/) const { return true; }
    // Whether every ancestor shows its children at the point.
    bool isShownAt(const Vec2& worldPoint) const;
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }  // clockwise
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Running, and neither this node nor any ancestor hidden.
    bool isVisibleOnStage() const;

    // Colour and opacity; with cascading on, children multiply by the parent's displayed values.
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; updateDisplayedOpacity(parentOpacity()); }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool v) { cascadeColor_ = v; updateDisplayedColor(parentColor()); }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Transforms
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    Rect getBoundingBox() const;  // in the parent's space

    // Stage
    bool isRunning() const { return running_; }
    virtual void onEnter() {}
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExitTransitionDidStart() {}
    virtual void onExit() {}
    // Stops actions and schedules here and below.
    virtual void cleanup();
    // Called by the engine: run the hooks above and keep the node's own state right
    // whether or not an override calls its base.
    void dispatchEnter();
    void dispatchEnterTransitionDidFinish();
    void dispatchExitTransitionDidStart();
    void dispatchExit();

    // Actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // Scheduling (runs only while the node is on stage)
    virtual void update(float /*dt*/) {}
    void scheduleUpdate();
    void unscheduleUpdate();
    void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    template <typename T>
    void schedule(void (T::*fn)(float), float interval = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, fn](float dt) { (self->*fn)(dt); }, interval, memberKey(fn));
    }
    template <typename T>
    void unschedule(void (T::*fn)(float)) { unschedule(memberKey(fn)); }
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    void pause();   // actions and timers of this node only (listeners follow the stage)
    void resume();

    // Physics: the node owns its body (null: none). The body is in the physics world of the
    // node's scene while the node is on stage; setting another body replaces it.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

    // Drawing
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer* /*renderer*/, const AffineTransform& /*transform*/) {}

protected:
    Node();
    uint8_t parentOpacity() const;
    Color3B parentColor() const;
    template <typename F>
    static std::string memberKey(F fn) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&fn);
        std::string k = "m:";
        static const char* hex = "0123456789abcdef";
        for (size_t i = 0; i < sizeof(F); ++i) { k += hex[p[i] >> 4]; k += hex[p[i] & 15]; }
        return k;
    }

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    float globalZ_ = 0;
    int tag_ = -1;
    std::string name_;
    void* userData_ = nullptr;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    PhysicsBody* physicsBody_ = nullptr;  // owned
    Color3B color_, displayedColor_;

private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    void bodyEnterWorld();
    uint64_t serial_;
};

}  // namespace engine
