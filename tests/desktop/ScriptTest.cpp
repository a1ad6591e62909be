/*
 * Checks desktop scripts from text to touches. Tables of short scripts go through parseScript,
 * which must either accept them or name the offending line, and readScriptFile is tried on
 * ordinary, oversized, missing and special files. The player tests parse a script, hand its steps
 * to a ScriptPlayer and, for each frame, call apply with the time before running the engine frame,
 * then compare the touches a listener noted with an exact list. The last test drives FrameClock
 * from a variable instead of a real clock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../desktop/FramePacer.h"
#include "../../desktop/Script.h"
#include "../../desktop/ScriptPlayer.h"
#include "engine/core/EngineFixture.h"
#include "engine/event/Event.h"

using namespace engine;

namespace {

struct ParseCase {
    const char* text;
    double seconds;       // the run's length, < 0: none
    const char* message;  // "" when the script is fine
};

// Each case gets its own steps and error, so nothing carries over from the script before. The
// array is taken by reference to let N follow the table's length.
template <size_t N>
void expectParses(const ParseCase (&cases)[N]) {
    for (const ParseCase& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        const bool ok = parseScript(c.text, steps, error, c.seconds);
        EXPECT_EQ(ok, std::string(c.message).empty()) << c.text << error;
        // Only part of the error has to match, so a case can stop after the line number and first
        // words. An empty message is found in any string, which leaves the check of ok to decide
        // the good scripts.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << error;
    }
}

}  // namespace

TEST(Script, ADragIsOneStepWhateverItsLengthAndItsMovesFallOnTheLine) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseScript("0 drag 0 0 1 1 2.2e6\n", steps, error)) << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, ScriptStep::DOWN);
    const ScriptStep& drag = steps[1];
    EXPECT_EQ(drag.kind, ScriptStep::DRAG);
    // 2.2e6 s at 60 frames a second is 132,000,000 frames, held as a count in one step rather than
    // as a step for each move.
    EXPECT_EQ(drag.frames, 132000000L);
    float x = 0, y = 0;
    drag.dragPoint(drag.frames / 2, x, y);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    drag.dragPoint(drag.frames, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(steps[2].kind, ScriptStep::UP);
    // The last move falls on the drag's final frame, so the release comes one frame (1/60 s)
    // later.
    EXPECT_NEAR(steps[2].at, 2.2e6 + 1.0 / 60, 1e-6);
}

TEST(Script, DragsPastTheRunAndTimesPastReachAreRefusedWithTheirLine) {
    const ParseCase cases[] = {
        {"0 drag 0 0 1 1 2.2e6\n", 10, "script line 1: the drag lasts past the end of the run"},
        {"# long\n0 tap 1 1\n1 drag 0 0 1 1 5\n3 quit\n", -1, "script line 3: the drag lasts past"},
        {"0 drag 0 0 1 1 1\n5 quit\n", 10, ""},
        {"0 drag 0 0 1 1 1\n", 2, ""},
        {"0 drag 0 0 1 1 1e300\n", -1, "script line 1: drag needs"},
        {"1e300 tap 1 1\n", -1, "script line 1: expected a time"},
        {"0 drag 0 0 1 1 -1\n", -1, "script line 1: drag needs"},
    };
    expectParses(cases);
}

// Fingers are followed in time order, not line order: finger 2 goes down at 0 although its line
// comes after the lift at 1. A drag holds finger 0 while it lasts, so a down of 0 at 0.5 clashes
// with it. An up after the quit lifts nothing, and the error then names the line of the down.
TEST(Script, FingersGoDownMoveAndLiftOneAtATimeAndACancelLiftsThemAll) {
    const ParseCase cases[] = {
        {"0 down 1 10 20\n0.5 move 1 30 40\n1 up 1 30 40\n0 down 2 5 5\n2 cancel\n", 5, ""},
        {"0 down 0 1 1\n1 down 0 2 2\n", -1, "script line 2: finger 0 is already down"},
        {"0 move 3 1 1\n", -1, "script line 1: finger 3 is not down"},
        {"0 down 3 1 1\n1 cancel\n2 up 3 1 1\n", -1, "script line 3: finger 3 is not down"},
        {"0 down 4 1 1\n", 10, "script line 1: finger 4 is still down when the run ends"},
        {"0 down 4 1 1\n3 quit\n5 up 4 1 1\n", -1, "script line 1: finger 4 is still down"},
        {"0 drag 0 0 100 100 1\n0.5 down 0 1 1\n", -1, "script line 2: finger 0 is already down"},
        {"0 down 10 1 1\n", -1, "script line 1: down needs ID X Y"},
        {"0 down -1 1 1\n", -1, "script line 1: down needs ID X Y"},
        {"0 up 1 1\n", -1, "script line 1: up needs ID X Y"},
        {"0 cancel 3\n", -1, "script line 1: unexpected '3'"},
    };
    expectParses(cases);
}

TEST(Script, OnlyARegularFileOfModestSizeIsRead) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/pemo_script_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir + "/ok.txt") << "0 tap 1 2\n";
    std::ofstream(dir + "/big.txt") << std::string(2000, '#');
    struct Case {
        std::string path;
        size_t max;
        const char* message;
    } cases[] = {
        {dir + "/ok.txt", 100, ""},
        {"/dev/zero", 100, "not a regular file"},
        {dir, 100, "not a regular file"},
        {dir + "/big.txt", 100, "too large"},
        {dir + "/none.txt", 100, "cannot read"},
    };
    for (const Case& c : cases) {
        std::string text, error;
        EXPECT_EQ(readScriptFile(c.path, text, error, c.max), std::string(c.message).empty()) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }
    std::string text, error;
    // Without a maximum the default limit applies.
    ASSERT_TRUE(readScriptFile(dir + "/ok.txt", text, error));
    EXPECT_EQ(text, "0 tap 1 2\n");

    // A FIFO nobody writes to is refused at once; a writer turning up after 5 s frees a reader that
    // would wait for one, so a blocking open shows as a slow answer instead of a hang.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading, so
        // this thread can't hang once the reader has been refused.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    error.clear();
    EXPECT_FALSE(readScriptFile(fifo, text, error));
    // The bound must stay well below the writer's 5 s, or a blocking open would pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // Joined before the FIFO is unlinked, as the thread still opens it by path; destroying a
    // joinable thread would also end the process.
    writer.join();
    unlink(fifo.c_str());
    unlink((dir + "/ok.txt").c_str());
    unlink((dir + "/big.txt").c_str());
    rmdir(dir.c_str());
}

class ScriptPlayerTest : public EngineFixture {};

TEST_F(ScriptPlayerTest, ADragPressesMovesOnceAFrameAndReleasesAtTheEnd) {
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    auto note = [&](const char* what, Touch* t) {
        const Vec2 p = t->getLocation();
        seen.push_back(std::string(what) + " " + std::to_string(int(std::lround(p.x))) + " " +
                       std::to_string(int(std::lround(p.y))));
    };
    listener->onTouchBegan = [&](Touch* t, Event*) { note("began", t); return true; };
    listener->onTouchMoved = [&](Touch* t, Event*) { note("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { note("ended", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseScript("0.5 tap 900 700\n0.1 drag 100 100 400 100 0.05\n", steps, error)) << error;
    ScriptPlayer player(steps);
    // 40 frames reach 0.65 s, past the tap at 0.5.
    for (int f = 0; f < 40; ++f) {
        ASSERT_TRUE(player.apply(f / 60.0));
        frame();
    }
    // 0.05 s is three frames, so x goes from 100 to 400 in steps of 100 and the release repeats
    // the end point. The drag comes first though its line is second.
    const std::vector<std::string> want = {"began 100 100", "moved 200 100", "moved 300 100",
                                           "moved 400 100", "ended 400 100", "began 900 700", "ended 900 700"};
    EXPECT_EQ(seen, want);
}

TEST_F(ScriptPlayerTest, FingersOfTheirOwnReachTheGameAndACancelEndsEveryOneDown) {
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    // All touches of one callback go into one line, so the expected list fixes their grouping and
    // order as well as their positions.
    auto note = [&](const char* what, const std::vector<Touch*>& touches) {
        std::string line = what;
        for (Touch* t : touches)
            line += " " + std::to_string(t->getID()) + "@" + std::to_string(int(std::lround(t->getLocation().x)));
        seen.push_back(line);
    };
    listener->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { note("began", t); };
    listener->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) { note("moved", t); };
    listener->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { note("ended", t); };
    listener->onTouchesCancelled = [&](const std::vector<Touch*>& t, Event*) { note("cancelled", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseScript("0 down 2 100 0\n0 down 5 500 0\n0.1 move 5 520 0\n0.2 up 2 110 0\n"
                            "0.3 down 2 300 0\n0.3 drag 50 0 90 0 0.2\n0.35 cancel\n0.5 tap 700 0\n",
                            steps, error))
        << error;
    ScriptPlayer player(steps);
    for (int f = 0; f < 40; ++f) {
        ASSERT_TRUE(player.apply(f / 60.0));
        frame();
    }
    // the drag's moves stop with the cancel; its release finds no finger down
    const std::vector<std::string> want = {"began 2@100 5@500", "moved 5@520", "ended 2@110", "began 2@300 0@50",
                                           "moved 0@53", "moved 0@57", "moved 0@60", "cancelled 0@60 2@300 5@520",
                                           "began 0@700", "ended 0@700"};
    EXPECT_EQ(seen, want);
}

// A window's frame takes the wall time since the last one, held to the bound.
TEST(DesktopFrameClock, EachStepIsTheWallTimeSinceTheLastHeldToTheBound) {
    double now = 100;
    // The clock reads now by reference, so adding to the variable is all it takes to let time
    // pass.
    FrameClock clock([&now]() { return now; });
    // The zero frame right after the 5 s one shows that time cut off by the bound is dropped, not
    // paid out in later steps.
    const struct {
        double wall, step;
    } frames[] = {{1.0 / 60, 1.0 / 60}, {1.0 / 30, 1.0 / 30}, {0.05, 0.05}, {5.0, FrameClock::kMaxStep},
                  {0, 0}, {1.0 / 60, 1.0 / 60}};
    double game = 0, wall = 0;
    for (const auto& f : frames) {
        now += f.wall;
        wall += f.wall;
        const double step = clock.step();
        EXPECT_NEAR(step, f.step, 1e-9) << f.wall;
        game += step;
    }
    // a clock stepped backwards (it never should) gives no negative time
    now -= 1;
    EXPECT_EQ(clock.step(), 0);
    // Of the wall time only the 5 s frame was cut, so the game's total is short by 5 - kMaxStep.
    // The backward step was added to neither sum.
    EXPECT_NEAR(game, wall - 5.0 + FrameClock::kMaxStep, 1e-9);
}
