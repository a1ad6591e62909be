/*
 * Checks that a context makes each state once and destroys them newest first. The destructors
 * report into a vector, so the order can be compared as a list. Second also asks for a new state
 * while it is being destroyed, the hardest case for the tear-down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/EngineContext.h"

using engine::EngineContext;

namespace {

std::vector<std::string>* g_events = nullptr;

struct First {
    ~First() { g_events->push_back("first"); }
};
struct Latecomer {
    ~Latecomer() { g_events->push_back("latecomer"); }
};
struct Second {
    int value = 7;
    ~Second() {
        // still found while it goes; a state first asked for now goes in the same tear-down
        g_events->push_back("second sees itself: " + std::to_string(EngineContext::current().find<Second>() == this));
        EngineContext::current().state<Latecomer>();
    }
};

}  // namespace

TEST(EngineContext, StatesAreMadeOnceAndGoNewestFirstAsAUnit) {
    std::vector<std::string> events;
    g_events = &events;
    // Starts from an empty context, whatever ran earlier.
    EngineContext::destroy();
    EngineContext& ctx = EngineContext::current();
    EXPECT_EQ(ctx.find<First>(), nullptr);
    First* first = &ctx.state<First>();
    EXPECT_EQ(&ctx.state<First>(), first);
    ctx.state<Second>().value = 9;
    EXPECT_EQ(ctx.find<Second>()->value, 9);

    EngineContext::destroy();
    // Second is newest and goes first; the Latecomer it creates is then newer than First, so it
    // goes before it.
    EXPECT_EQ(events, (std::vector<std::string>{"second sees itself: 1", "latecomer", "first"}));
    // the next context starts from nothing
    EXPECT_EQ(EngineContext::current().find<Second>(), nullptr);
    EXPECT_EQ(EngineContext::current().state<Second>().value, 7);
    EngineContext::destroy();
    // The vector is local, so the pointer must not outlive the test.
    g_events = nullptr;
}
