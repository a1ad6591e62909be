#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/ui/Label.h"
#include "frame/popup_result.h"
#include "hubs/album/HubStage.h"
#include "hubs/counter_main.h"
#include "hubs/locks.h"
#include "harness/TextFile.h"

using namespace hubstage;
namespace fs = std::filesystem;

namespace {

using textfile::readText;
using textfile::writeText;

const char* const kFirstRunEvent = "trackEvent (I)V 100";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The file with its trailer's checksum made right again, as a hand edit that passes the check.
std::string resealed(const std::string& text) {
    const size_t trailer = text.rfind("end ");
    const size_t crcAt = text.rfind(' ') + 1;
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(trailer)));
    return text.substr(0, crcAt) + crc + "\n";
}

GameHarness::Options on(const std::string& file) {
    GameHarness::Options o;
    o.settingsFile = file;
    return o;
}

// A first run as a child plays it: four rewards of 3 coins, then two album pages of 5.
void playFirstRun(const std::string& file) {
    GameHarness h(on(file));
    EXPECT_EQ(count(h.bridgeLines(), kFirstRunEvent), 1);
    for (int i = 0; i < 4; ++i) {
        enter<counter_main>(h);
        popup_result::create()->show();
        h.step(4);
    }
    enter<counter_main>(h);
    history_main* a = openAlbum(h);
    ASSERT_NE(a, nullptr);
    for (int page = 1; page <= 2; ++page) {
        if (page > 1) {
            tapNode(h, a->rightArrow);
            h.step(0.4);
        }
        tapNode(h, a->lock);
        h.step(1.1);
    }
    EXPECT_EQ(stored("money"), 2);
    EXPECT_EQ(stored("history"), 2);
}

// What the next launch shows in the album: it opens on the second page bought, and the
// next page's cover shows the coins left.
void expectProgressKept(GameHarness& h) {
    EXPECT_EQ(count(h.bridgeLines(), kFirstRunEvent), 0);
    enter<counter_main>(h);
    history_main* a = openAlbum(h);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->myIdx, 2);
    EXPECT_EQ(a->currentPage, 2);
    EXPECT_TRUE(shows(a->topPage, "img/album/vorlin_history_2.png"));
    tapNode(h, a->rightArrow);
    h.step(0.4);
    ASSERT_NE(a->coinCounter, nullptr);
    EXPECT_EQ(a->coinCounter->getString(), "2");
}

}  // namespace

// A run that earned coins and album pages, its settings file then damaged on disk: the next
// launches keep the progress and do not count a new install.
TEST(FrameDamagedSettings, ProgressOutlivesADamagedSettingsFileAcrossRelaunches) {
    TempDir dir;
    const std::string file = dir.file("settings");
    playFirstRun(file);
    const std::string good = readText(file);
    ASSERT_EQ(readText(file + ".bak"), good);
    ASSERT_NE(good.find("history\ti\t2\n"), std::string::npos);

    const struct {
        const char* name;
        std::function<void()> damage;
        bool readFromBackup;
    } cases[] = {
        // in the backup too, so that only the file's other values can save the run
        {"one value unreadable, the check passing",
         [&] {
             const std::string edited = resealed(replaced(good, "menuIdx\ti\t1", "menuIdx\ti\t1O"));
             writeText(file, edited);
             writeText(file + ".bak", edited);
         },
         false},
        {"a value changed on disk", [&] { writeText(file, replaced(good, "money\ti\t2", "money\ti\t3")); }, true},
        {"cut short", [&] { writeText(file, good.substr(0, good.size() / 2)); }, true},
        {"emptied", [&] { writeText(file, ""); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(file, good);
        writeText(file + ".bak", good);
        c.damage();
        {
            GameHarness h(on(file));
            EXPECT_EQ(h.logged("settings file " + file + " read from " + file + ".bak"), c.readFromBackup);
            EXPECT_EQ(h.logged("settings file " + file + ": the value of menuIdx cannot be read; it reads as its default"),
                      !c.readFromBackup);
            expectProgressKept(h);
        }
        GameHarness again(on(file));
        for (const std::string& line : again.logLines()) EXPECT_EQ(line.find("settings file"), std::string::npos) << line;
        expectProgressKept(again);
        std::error_code ec;
        fs::remove(file + ".corrupt-1", ec);
    }
}

// Only when the file and its backup are both unusable does the game start over, with both kept.
TEST(FrameDamagedSettings, AFileAndBackupBothDamagedStartAsAFirstLaunchAndAreKept) {
    TempDir dir;
    const std::string file = dir.file("settings");
    playFirstRun(file);
    const std::string damaged = replaced(readText(file), "money\ti\t2", "money\ti\t3");
    writeText(file, damaged);
    writeText(file + ".bak", damaged);

    GameHarness h(on(file));
    EXPECT_EQ(count(h.bridgeLines(), kFirstRunEvent), 1);
    EXPECT_EQ(stored("money"), 0);
    EXPECT_EQ(stored("history"), 0);
    EXPECT_EQ(readText(file + ".corrupt-1"), damaged);
    EXPECT_EQ(readText(file + ".bak.corrupt-1"), damaged);
}
