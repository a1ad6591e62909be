#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "engine/storage/UserDefault.h"
#include "frame/TempDir.h"

namespace {

struct MonkeyRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

MonkeyRun monkey(const std::string& dataDir, int events) {
    MonkeyRun r;
    const std::string cmd = std::string(PEMO_PEMO_BIN) + " --headless --monkey " + std::to_string(events) +
                            " --seed 7 --data " + dataDir + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// Leaves a settings file in `dir` as an earlier run would have written it.
void writeSettings(const std::string& dir, const char* key, int value) {
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(dir + "/settings");
    engine::UserDefault::getInstance()->setIntegerForKey(key, value);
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
    EXPECT_NE(r.output.find("scenes visited: "), std::string::npos) << r.output;
    // every launch begins with the logo
    const size_t at = r.output.find("launches: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const int launches = std::atoi(r.output.c_str() + at + 10);
    EXPECT_GE(launches, 1);
    EXPECT_TRUE(std::regex_search(r.output, std::regex(" logo " + std::to_string(launches) + "[ \n]"))) << r.output;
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
