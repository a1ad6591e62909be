/*
 * Drives the loader templates through the game harness and checks the order in which scenes die
 * and are built, the colour and length of the fade, and what happens when a target's setup fails.
 * The probe scenes report through static members and log lines, because they are initialised in
 * the middle of a run, where the test body has no hand on them. A test replaces the running scene
 * with a loader, steps until a named scene is on stage and then compares what the harness
 * recorded. Records are cleared between hops where only the latest one counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"
#include "frame/LoadingScene.h"
#include "frame/SceneLayer.h"
#include "harness/GameHarness.h"
#include "hubs/counter_main.h"
#include "hubs/index_page.h"
#include "hubs/intro.h"

// Test-only scenes: the one being left, and a target that notes what it finds at its init.
class probe_outgoing : public SceneLayer<probe_outgoing> {
public:
    static constexpr const char* kName = "probe_outgoing";
    static probe_outgoing* sharedprobe_outgoing() { return liveInstance(); }

protected:
    // The target looks this same path up in the texture cache, so the two strings must stay equal.
    // If they differed, the lookup would find nothing and the cached check would fail under the
    // default budget.
    void createBG() override { addBackground("img/test/probe_outgoing.png"); }

private:
    // The constructor is private, so the base template needs this friendship to create the scene.
    friend class SceneLayer<probe_outgoing>;
    probe_outgoing() = default;
};

class probe_target : public SceneLayer<probe_target> {
public:
    static constexpr const char* kName = "probe_target";
    // All three start as true, which the test rejects for the first two, so a setup that never ran
    // cannot pass for success. They are static and outlive a harness; setup() overwrites them on
    // each pass.
    static inline bool outgoingLive = true;
    static inline bool outgoingTextureHeld = true;    // by a node of the outgoing scene
    static inline bool outgoingTextureCached = true;  // decoded, in the cache

protected:
    void createBG() override {}
    bool setup() override {
        outgoingLive = probe_outgoing::sharedprobe_outgoing() != nullptr;
        engine::Texture2D* t = engine::TextureCache::getInstance()->getTextureForKey("img/test/probe_outgoing.png");
        outgoingTextureCached = t != nullptr;
        // The cache keeps one reference of its own, so a count of 1 means nobody else holds the
        // picture and 2 or more means a node still does. A picture that is no longer cached counts
        // as not held.
        outgoingTextureHeld = t && t->getReferenceCount() > 1;
        // Goes into the same log as the outgoing scene's destructor line, which lets the test
        // compare the two positions.
        engine::log("probe_target init");
        return true;
    }

private:
    friend class SceneLayer<probe_target>;
    probe_target() = default;
};

// A scene whose init fails, from the counter and from nowhere.
class probe_broken : public SceneLayer<probe_broken> {
public:
    static constexpr const char* kName = "probe_broken";
    // Names the scene the failure test expects to land on. The next probe has no such member and
    // ends in the empty scene instead.
    static constexpr const char* kOwner = "counter_main";

protected:
    void createBG() override {}
    bool setup() override { return false; }

private:
    friend class SceneLayer<probe_broken>;
    probe_broken() = default;
};

class probe_broken_alone : public SceneLayer<probe_broken_alone> {
public:
    static constexpr const char* kName = "probe_broken_alone";

protected:
    void createBG() override {}
    bool setup() override { return false; }

private:
    friend class SceneLayer<probe_broken_alone>;
    probe_broken_alone() = default;
};

namespace {

void replace(engine::Scene* s) { engine::Director::getInstance()->replaceScene(s); }

// Null whenever the running scene is something other than a fade, so the result also serves as the
// condition "a fade is on".
engine::TransitionFade* runningFade() {
    return dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
}

size_t indexOf(const std::vector<std::string>& v, const std::string& s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) return i;
    // The size stands for "not found"; callers have to rule it out before they compare positions.
    return v.size();
}

}  // namespace

TEST(FrameLoader, OutgoingSceneIsGoneBeforeTheTargetIsBuilt) {
    // its pictures are let go; the purge keeps them decoded only within the cache's budget
    for (size_t budget : {engine::TextureCache::kDefaultMemoryBudget, size_t(0)}) {
        GameHarness h;
        engine::TextureCache::getInstance()->setMemoryBudget(budget);
        replace(LoadingScene<probe_outgoing>::scene());
        ASSERT_TRUE(h.runUntilScene("probe_outgoing", 3));
        // The scene must be live and its picture decoded at this point, or finding them gone later
        // would prove nothing.
        ASSERT_NE(probe_outgoing::sharedprobe_outgoing(), nullptr);
        ASSERT_NE(engine::TextureCache::getInstance()->getTextureForKey("img/test/probe_outgoing.png"), nullptr);

        h.clearRecords();
        replace(LoadingScene<probe_target>::scene());
        ASSERT_TRUE(h.runUntilScene("probe_target", 3));
        EXPECT_FALSE(probe_target::outgoingLive);
        EXPECT_FALSE(probe_target::outgoingTextureHeld);
        EXPECT_EQ(probe_target::outgoingTextureCached, budget > 0) << budget;
        auto log = h.logLines();
        size_t gone = indexOf(log, "probe_outgoing::~probe_outgoing()");
        size_t built = indexOf(log, "probe_target init");
        // Both lines must exist before their order means anything: with the target's line missing,
        // built would equal log.size() and gone < built would hold for the wrong reason.
        ASSERT_LT(gone, log.size());
        ASSERT_LT(built, log.size());
        EXPECT_LT(gone, built);
        EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<probe_target>", "probe_target"}));
    }
}

TEST(FrameLoader, FadesForOneSecondThroughBlackOrWhite) {
    GameHarness h;
    struct Case {
        engine::Scene* (*scene)();
        const char* loader;
        engine::Color3B colour;
    } cases[] = {{&LoadingScene<index_page>::scene, "LoadingScene<index_page>", engine::Color3B(0, 0, 0)},
                 {&LoadingSceneBlack<intro>::scene, "LoadingSceneBlack<intro>", engine::Color3B(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loader);
        h.clearRecords();
        replace(c.scene());
        // The loader takes the stage before the fade does, so a few frames are allowed for the
        // fade to appear.
        for (int i = 0; i < 10 && !runningFade(); ++i) h.frames(1);
        engine::TransitionFade* fade = runningFade();
        ASSERT_NE(fade, nullptr);
        EXPECT_GE(h.timeOf("scene", c.loader), 0);
        EXPECT_EQ(fade->getFadeColor(), c.colour);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
        // Timing starts at the first frame the fade is seen. The bound of 3 seconds turns a fade
        // that never ends into a failed comparison, not an endless loop, and the tolerance of 0.05
        // is three frames at 60 per second.
        double start = h.time();
        while (runningFade() && h.time() - start < 3) h.frames(1);
        EXPECT_NEAR(h.time() - start, 1.0, 0.05);
    }
}

TEST(FrameLoader, TargetThatFailsToBuildSendsTheChildBack) {
    GameHarness h;
    replace(LoadingScene<probe_broken>::scene());
    EXPECT_TRUE(h.runUntilScene("counter_main", 3));
    EXPECT_TRUE(h.logged("LoadingScene: probe_broken could not be built, going back"));

    // with nowhere to go it fades into the empty scene, as before
    replace(LoadingScene<probe_broken_alone>::scene());
    EXPECT_TRUE(h.runUntilScene("Scene", 3));
    EXPECT_TRUE(h.logged("LoadingScene: probe_broken_alone could not be built"));
}

TEST(FrameLoader, LogoHandsOverThroughWhiteToTheTitleAndOnToTheMenu) {
    GameHarness h;
    // The two waits checked below add up to 3.5 + 5.0 = 8.5 seconds, so a limit of 12 leaves room
    // for the loaders.
    ASSERT_TRUE(h.runUntilScene("index_page", 12));
    EXPECT_EQ(h.scenes(), (std::vector<std::string>{"logo", "LoadingSceneBlack<intro>", "intro",
                                                    "LoadingScene<index_page>", "index_page"}));
    double logo = h.timeOf("scene", "logo");
    double toIntro = h.timeOf("scene", "LoadingSceneBlack<intro>");
    double intro = h.timeOf("scene", "intro");
    double toMenu = h.timeOf("scene", "LoadingScene<index_page>");
    const double frame = 1.0 / 60;
    EXPECT_NEAR(toIntro - logo, 3.5, 2.5 * frame);
    // The allowed span is 0.5 to 1.5 frames, so the loader holds the stage for a single frame. The
    // intro is therefore recorded as its fade begins, and the 5 seconds below include that fade.
    EXPECT_NEAR(intro - toIntro, frame, 0.5 * frame);
    EXPECT_NEAR(toMenu - intro, 5.0, 2.5 * frame);
    EXPECT_TRUE(h.logged("logo::~logo()"));
    EXPECT_TRUE(h.logged("intro::~intro()"));
}
