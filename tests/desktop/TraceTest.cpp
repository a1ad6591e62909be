// A traced run's standard output is the trace alone: one event a line, whatever the scene
// and whatever the libraries under it print. ctest runs each test in a process of its own,
// so the physics scenes here make the process's first physics space.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/platform/Platform.h"
#include "frame/SceneTable.h"
#include "harness/GameHarness.h"

TEST(TracedRun, EverySceneLeavesOnlyEventLinesOnStandardOutput) {
    GameHarness::Options o;
    o.launch = false;
    testing::internal::CaptureStdout();
    {
        GameHarness h(o);
        engine::Platform::getInstance()->setTrace(true);
        h.launch();
        h.step(1);
        for (const SceneTable::Entry& e : SceneTable::entries()) {
            SceneTable::goTo(e.name);
            h.runUntilScene(e.name, 5);
            for (float x : {200.0f, 512.0f, 820.0f}) h.tap(x, 384);
            h.drag(300, 300, 700, 450, 0.5);
            h.step(1.5);
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();

    const std::regex event("[0-9]+\\.[0-9]{3} (log|android|bridge|sound|music|videosound|store|scene|device)( .*)?");
    std::set<std::string> scenes;
    size_t lines = 0, start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1, ++lines) {
        const std::string line = out.substr(start, nl - start);
        EXPECT_TRUE(std::regex_match(line, event)) << "line " << lines + 1 << ": " << line;
        const size_t at = line.find(" scene ");
        if (at != std::string::npos) scenes.insert(line.substr(at + 7));
    }
    EXPECT_EQ(start, out.size()) << "an unfinished last line";
    for (const SceneTable::Entry& e : SceneTable::entries()) EXPECT_EQ(scenes.count(e.name), 1u) << e.name;
}
