/*
 * Plays the random-event soak with seed 7 and judges it by its exit status, its printed report and
 * the files it leaves. Runs that need a staged scene build a Monkey in this process and swap the
 * scene in through afterLaunch; the others start the program through a shell. Both ways come back
 * as a status and a text, which the tests search with plain finds and regular expressions. Soaks
 * get temporary data folders, so that settings saved by one do not steer another. The choice of a
 * jump's target is tested apart, by calling Monkey::leastSeen directly on a made-up tally.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "../../desktop/Monkey.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "frame/SceneTable.h"
#include "frame/TempDir.h"

// A scene staged over the logo: a board that takes touches everywhere and answers none,
// with or without its way out (a button to the main menu).
class StagedBoard : public engine::Layer {
public:
    static engine::Scene* scene(bool wayOut, bool answers = false) {
        auto* board = new StagedBoard();
        board->init();
        board->autorelease();
        board->setContentSize(engine::Size(1024, 768));
        auto* touches = engine::EventListenerTouchOneByOne::create();
        // `answers` is captured by value because the listener goes on being called long after
        // scene() has returned.
        touches->onTouchBegan = [answers](engine::Touch*, engine::Event*) {
            if (answers) {
                engine::UserDefault* store = engine::UserDefault::getInstance();
                // The answer to a touch is a change in the settings: the counter "staged" goes
                // from 0 to 1 on the first touch, to 2 on the next. Without `answers` the touch is
                // taken but nothing changes, which is what the soak reports as being stuck.
                store->setIntegerForKey("staged", store->getIntegerForKey("staged", 0) + 1);
            }
            return true;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, board);
        // Without this button no touch can lead off the board, since its own listener never
        // changes the scene.
        if (wayOut) {
            auto* out = engine::MenuItem::create([](engine::Ref*) { SceneTable::goTo("index_page"); });
            out->setContentSize(engine::Size(120, 120));
            out->setPosition(engine::Vec2(900, 650));
            auto* menu = engine::Menu::create(out, nullptr);
            menu->setPosition(engine::Vec2(0, 0));
            board->addChild(menu);
        }
        engine::Scene* s = engine::Scene::create();
        s->addChild(board);
        return s;
    }
};

// A board of 30 small pads; a touch that begins on a pad leaves a file "pad_I" in `marks`
// (the soak plays in a child process). Nothing answers.
class StagedPads : public engine::Layer {
public:
    static constexpr int kPads = 30;
    static engine::Scene* scene(const std::string& marks) {
        auto* board = new StagedPads();
        board->init();
        board->autorelease();
        for (int i = 0; i < kPads; ++i) {
            engine::Node* pad = engine::Node::create();
            pad->setContentSize(engine::Size(60, 60));
            pad->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // Six columns by five rows; i / 6 is an integer division that gives the row. Pad 0 is
            // centred at (120, 100), pad 29 (column 5, row 4) at (870, 660). Between 60-wide pads
            // this leaves gaps of 90 across and 80 up, so one touch cannot hit two pads.
            pad->setPosition(engine::Vec2(120.0f + 150.0f * float(i % 6), 100.0f + 140.0f * float(i / 6)));
            board->addChild(pad);
            auto* touches = engine::EventListenerTouchOneByOne::create();
            // `marks` is copied into the listener, as the caller's string may be gone by the time
            // a touch comes.
            touches->onTouchBegan = [pad, i, marks](engine::Touch* t, engine::Event*) {
                const engine::Vec2 at = pad->convertToNodeSpace(t->getLocation());
                // Each pad has a listener of its own and tests just its own square, edges
                // included, so a miss must decline the touch rather than claim it.
                if (at.x < 0 || at.y < 0 || at.x > 60 || at.y > 60) return false;
                // Opening for writing is enough to leave the mark. A second touch on the same pad
                // truncates the same empty file, so the marks tell which pads were hit, not how
                // often.
                if (FILE* f = std::fopen((marks + "/pad_" + std::to_string(i)).c_str(), "w")) std::fclose(f);
                return true;
            };
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches,
                                                                                                         pad);
        }
        engine::Scene* s = engine::Scene::create();
        s->addChild(board);
        return s;
    }
};

namespace {

struct MonkeyRun {
    // Stays -1 when the program could not be started, so such a run cannot pass for one that ended
    // with 0.
    int status = -1;
    std::string output;  // stdout and stderr
};

// The soak in this process, with the board staged after each launch.
MonkeyRun monkeyOnBoard(const std::string& dataDir, int events, bool wayOut, int workers = 1, bool answers = false) {
    Options o;
    o.headless = true;
    o.monkeyEvents = events;
    o.monkeyWorkers = workers;
    o.hasSeed = true;
    o.seed = 7;
    o.dataDir = dataDir;
    Monkey m(o);
    // The hook captures copies of the two flags and builds a new board on every call, so a
    // relaunch starts from a fresh scene.
    m.afterLaunch = [wayOut, answers] {
        engine::Director::getInstance()->replaceScene(StagedBoard::scene(wayOut, answers));
    };
    MonkeyRun r;
    // The capture has to begin before run(), and both streams have to be fetched after it, or the
    // output would go to the test's own terminal.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    r.status = m.run();
    // Standard output comes first and standard error after it, whatever the order they were
    // written in, so tests on this text should not rely on the order of lines across the two
    // streams.
    r.output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return r;
}

// The soak in a process of its own; its standard error goes into the output too, or into
// `errors` when that is given.
MonkeyRun monkey(const std::string& dataDir, int events, const std::string& more = "",
                 std::string* errors = nullptr) {
    MonkeyRun r;
    // Lies beside the data folder, not in it, so the soak does not find a foreign file among its
    // data.
    const std::string errFile = dataDir + ".stderr";
    // The line goes through a shell, which splits `more` into separate arguments ("--workers 3"
    // becomes two). The folder is not quoted, so its path must hold no spaces or shell signs.
    const std::string cmd = std::string(PEMO_PEMO_BIN) + " --headless --monkey " + std::to_string(events) +
                            " --seed 7 --data " + dataDir + " " + more +
                            (errors ? " 2>" + errFile : std::string(" 2>&1"));
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // pclose waits for the program to end, so the error file read below is complete by then.
    const int st = pclose(p);
    // An ordinary exit gives its own code; a death by signal gives 128 plus the signal's number as
    // shells do, so an abort (6) shows as 134 and is never mistaken for success.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (errors) {
        std::ifstream in(errFile);
        errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(errFile.c_str());
    }
    return r;
}

// Leaves a settings file in `dir` as an earlier run would have written it.
void writeSettings(const std::string& dir, const char* key, int value) {
    // A store already open in this process is dropped first, so that the one written below is
    // created after the path has been set.
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(dir + "/settings");
    engine::UserDefault::getInstance()->setIntegerForKey(key, value);
    // The program that reads this file is another process, so the value has to be on disk before
    // this function returns.
    engine::UserDefault::getInstance()->flush();
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
}

}  // namespace

TEST(DesktopMonkey, ReportsWhatItSentAndWhereItWent) {
    TempDir dir;
    MonkeyRun r = monkey(dir.path(), 60);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("events sent: 60 ("), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("events per second: "), std::string::npos) << r.output;
    // every scene the loader can build has a line, visited or not
    for (const SceneTable::Entry& e : SceneTable::entries())
        EXPECT_TRUE(std::regex_search(r.output, std::regex(std::string("\n  ") + e.name + " [0-9]+ \\([0-9]+\\)\n"))) << e.name;
    // every launch begins with the logo
    const size_t at = r.output.find("launches: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // 10 is the length of "launches: "; atoi then reads digits up to the first other character.
    const int launches = std::atoi(r.output.c_str() + at + 10);
    EXPECT_GE(launches, 1);
    // The character after the number must be a space or a line end, so that 1 launch is not
    // matched by a logo count of 12.
    EXPECT_TRUE(std::regex_search(r.output, std::regex(" logo " + std::to_string(launches) + "[ \n]"))) << r.output;
}

TEST(DesktopMonkey, ATracedSoakKeepsStandardOutputForTheTraceAndReportsOnStandardError) {
    TempDir dir;
    std::string errors;
    MonkeyRun r = monkey(dir.path(), 200, "--trace", &errors);
    EXPECT_EQ(r.status, 0) << errors;
    EXPECT_NE(errors.find("events sent: 200 ("), std::string::npos) << errors;
    // regex_match has to cover the whole line: a time with three decimals, a known kind, then
    // optionally a space and details, as in "12.345 scene logo". A report line that strayed into
    // standard output would fail it.
    const std::regex event("[0-9]+\\.[0-9]{3} (log|android|bridge|sound|music|videosound|store|scene|device)( .*)?");
    size_t start = 0, lines = 0;
    for (size_t nl; (nl = r.output.find('\n', start)) != std::string::npos; start = nl + 1, ++lines)
        EXPECT_TRUE(std::regex_match(r.output.substr(start, nl - start), event)) << r.output.substr(start, nl - start);
    // Keeps the loop above from passing on an empty trace.
    EXPECT_GT(lines, 100u);
}

TEST(DesktopMonkey, ReportsASceneWithItsWayOutRemovedAsStuck) {
    TempDir dir;
    MonkeyRun stuck = monkeyOnBoard(dir.path(), 600, false);
    EXPECT_EQ(stuck.status, 1) << stuck.output;
    EXPECT_TRUE(std::regex_search(stuck.output, std::regex("stuck in StagedBoard \\(seed 7, event 250, launch 1\\)")))
        << stuck.output;

    // in a run shared by workers, the worker says so and the others are stopped
    TempDir shared;
    // Either worker may be the first to get stuck, which is why the pattern accepts worker 0 or 1.
    MonkeyRun inWorker = monkeyOnBoard(shared.path(), 4000, false, 2);
    EXPECT_EQ(inWorker.status, 1) << inWorker.output;
    EXPECT_TRUE(std::regex_search(inWorker.output,
                                  std::regex("stuck in StagedBoard \\(seed 7, worker [01] of 2, event 250, launch 1\\)")))
        << inWorker.output;
    EXPECT_NE(inWorker.output.find("--seed 7 --workers 2); the others are stopped"), std::string::npos)
        << inWorker.output;

    TempDir other;
    // The counterpart: the same silent board, seed and number of events, but with the button. It
    // must play to the end and show at least one visit to the menu, as [1-9] rejects a count of 0.
    MonkeyRun free = monkeyOnBoard(other.path(), 600, true);
    EXPECT_EQ(free.status, 0) << free.output;
    EXPECT_EQ(free.output.find("stuck in"), std::string::npos) << free.output;
    EXPECT_NE(free.output.find("events sent: 600 ("), std::string::npos) << free.output;
    EXPECT_TRUE(std::regex_search(free.output, std::regex("\n  index_page [1-9]"))) << free.output;
}

TEST(DesktopMonkey, AimedTouchesReachEveryPadOfABoardSoon) {
    TempDir dir;
    Options o;
    o.headless = true;
    // 120 events for 30 pads is four a pad on average, so missing none depends on touches being
    // aimed at pads and not strewn over the screen.
    o.monkeyEvents = 120;
    o.hasSeed = true;
    o.seed = 7;
    o.dataDir = dir.path();
    Monkey m(o);
    TempDir marks;
    const std::string at = marks.path();
    m.afterLaunch = [at] { engine::Director::getInstance()->replaceScene(StagedPads::scene(at)); };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = m.run();
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << output;
    // Collects the numbers of all missed pads, so that a failure names them together instead of
    // stopping at the first.
    std::string untouched;
    for (int i = 0; i < StagedPads::kPads; ++i)
        if (!std::filesystem::exists(at + "/pad_" + std::to_string(i))) untouched += " " + std::to_string(i);
    EXPECT_EQ(untouched, "") << output;
}

TEST(DesktopMonkey, ASettingOutOfItsBoundsFailsTheRun) {
    struct Case {
        const char* key;
        int value;
        const char* message;
    } cases[] = {
        {"money", -5, "\"money\" is -5, below 0"},
        {"history", 13, "\"history\" is 13, outside 0..12"},
        {"game2_idx", 100, "\"game2_idx\" is 100, outside 0..99"},
        {"Chinalanguage", 3, "\"Chinalanguage\" is 3, outside 0..0"},
    };
    // Every case gets a new folder, so the bad value of one cannot cause the failure of the next.
    // 13 and 100 lie just one past their upper bounds and would expose a limit that is off by one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TempDir dir;
        writeSettings(dir.path(), c.key, c.value);
        MonkeyRun r = monkey(dir.path(), 20);
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("after the launch step"), std::string::npos) << r.output;
    }
}

namespace {
// The scene lines of a run's report: name, visits, visits by a jump.
std::map<std::string, std::pair<long, long>> sceneLines(const std::string& output) {
    std::map<std::string, std::pair<long, long>> lines;
    // A match starts at a line break but stops at the closing bracket, leaving the next break for
    // the line that follows. "\n  logo 3 (0)" gives "logo" the pair {3, 0}. Names with capitals,
    // such as StagedBoard, are passed over.
    const std::regex line("\n  ([a-z_0-9]+) ([0-9]+) \\(([0-9]+)\\)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        lines[(*it)[1]] = {std::stol((*it)[2]), std::stol((*it)[3])};
    return lines;
}
}  // namespace

TEST(DesktopMonkey, WorkersShareTheEventsOnFoldersOfTheirOwnAndReplayAlike) {
    TempDir a, b;
    MonkeyRun first = monkey(a.path(), 600, "--workers 3");
    MonkeyRun again = monkey(b.path(), 600, "--workers 3");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(first.output.find("600 events, seed 7, 3 workers"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("events sent: 600 ("), std::string::npos) << first.output;
    // the same seed and workers give the same events and the same scenes
    auto sentLine = [](const std::string& out) {
        std::smatch m;
        return std::regex_search(out, m, std::regex("events sent: [^\n]*")) ? m.str() : std::string();
    };
    // sentLine gives an empty string when the line is missing, and two empty strings would compare
    // equal below.
    EXPECT_NE(sentLine(first.output), "");
    EXPECT_EQ(sentLine(first.output), sentLine(again.output));
    EXPECT_EQ(sceneLines(first.output), sceneLines(again.output));
    EXPECT_EQ(sceneLines(first.output).size(), SceneTable::entries().size());
    // each worker played on its own folder
    for (int w = 0; w < 3; ++w)
        EXPECT_TRUE(std::filesystem::exists(a.path() + "/w" + std::to_string(w) + "/settings")) << w;
    // With workers the given folder is just the parent of w0, w1 and w2; no settings are saved in
    // it directly.
    EXPECT_FALSE(std::filesystem::exists(a.path() + "/settings"));
}

// The whole trace, event for event, on two runs of one seed and date; a run without --date
// tells the date it took, so that it can be replayed.
TEST(DesktopMonkey, ASeedAndDateReplayTheSameTrace) {
    TempDir a, b, c;
    // No separate error text is asked for, so trace and report arrive in one output and both are
    // compared.
    const std::string same = "--workers 1 --trace --date 2026-11-20T08:30:00";
    MonkeyRun first = monkey(a.path(), 600, same);
    MonkeyRun again = monkey(b.path(), 600, same);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(again.status, 0) << again.output;
    // every line but the header and the speed, the data folder's name taken out
    auto played = [](const std::string& out, const std::string& folder) {
        std::vector<std::string> kept;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            // The header names the data folder and the speed depends on real time, so these two
            // lines may differ between equal runs.
            if (line.rfind("pemo monkey: ", 0) == 0 || line.rfind("events per second: ", 0) == 0) continue;
            // Repeats until the folder's name is gone from the line. `folder` must not be empty,
            // as an empty string is found again at every turn and the loop would not end.
            for (size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "DATA");
            kept.push_back(line);
        }
        return kept;
    };
    EXPECT_NE(first.output.find("date 2026-11-20T08:30:00, data "), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(" log ------------- 2026 11 20"), std::string::npos);
    const std::vector<std::string> one = played(first.output, a.path()), two = played(again.output, b.path());
    EXPECT_GT(one.size(), 600u);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the length
    // of the first.
    ASSERT_EQ(one.size(), two.size());
    for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], two[i]) << "line " << i + 1;

    MonkeyRun dated = monkey(c.path(), 10);
    ASSERT_EQ(dated.status, 0) << dated.output;
    EXPECT_TRUE(std::regex_search(dated.output, std::regex("1 worker, date [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}, data ")))
        << dated.output;
}

TEST(DesktopMonkey, JumpsGoToTheSceneSeenLeast) {
    std::map<std::string, long> seen;
    for (const SceneTable::Entry& e : SceneTable::entries()) seen[e.name] = 5;
    std::mt19937_64 rng(3);
    seen["game3_intro"] = 2;
    EXPECT_EQ(Monkey::leastSeen(seen, rng), "game3_intro");
    // A scene missing from the tally counts as seen zero times, so it comes before game3_intro
    // with its 2.
    seen.erase("minigame_5_main");  // never seen
    EXPECT_EQ(Monkey::leastSeen(seen, rng), "minigame_5_main");
    // a tie is split at random, never outside the tied ones
    seen["minigame_5_main"] = 2;
    std::map<std::string, int> picked;
    for (int i = 0; i < 200; ++i) picked[Monkey::leastSeen(seen, rng)]++;
    // An even split of 200 draws is about 100 each, so more than 50 leaves ample room. The size is
    // checked first because looking a name up with [] would add it to the map.
    EXPECT_EQ(picked.size(), 2u);
    EXPECT_GT(picked["game3_intro"], 50);
    EXPECT_GT(picked["minigame_5_main"], 50);
}

TEST(DesktopMonkey, APlayedOutSceneIsLeftNowAndThenForAJump) {
    // a board that answers every touch and has no way out: after each long visit the child
    // is relaunched (the board again) or taken on to a scene it has seen least
    TempDir dir;
    // The same board without a way out that ends a silent run as stuck; here its changing counter
    // lets the run finish with 0.
    MonkeyRun r = monkeyOnBoard(dir.path(), 3000, false, 1, true);
    ASSERT_EQ(r.status, 0) << r.output;
    long jumps = 0;
    // The second number of a pair is the visits made by a jump; the first is all visits.
    for (const auto& l : sceneLines(r.output)) jumps += l.second.second;
    EXPECT_GE(jumps, 2) << r.output;
    // the hubs are reached in play after the jumps, never jumped to
    for (const char* hub : {"index_page", "kitchen_main", "counter_main"}) {
        // A hub missing from the report would read as {0, 0}, so this check is what keeps the zero
        // expected next from passing for nothing.
        EXPECT_GT(sceneLines(r.output)[hub].first, 0) << hub << r.output;
        EXPECT_EQ(sceneLines(r.output)[hub].second, 0) << hub << r.output;
    }
}
