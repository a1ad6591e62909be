/*
 * Checks that settings keep to their ranges whatever the store holds, and that reading them never
 * changes the stored file. The fixture writes the key table into a temporary file through the raw
 * store, which bypasses the limits, and then reopens it; the tests read it back through Settings.
 * The store is a singleton bound to a path, so it is destroyed before each change of path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "engine/storage/UserDefault.h"
#include "frame/Settings.h"
#include "harness/TextFile.h"

using engine::UserDefault;

namespace {

using textfile::readText;

// Points the store at a file for the test and back at memory after it.
class StoredSettings : public ::testing::Test {
protected:
    // Runs before the fixture's TempDir member is destroyed, so the store has let go of the file
    // by then.
    void TearDown() override {
        UserDefault::destroyInstance();
        UserDefault::setFilePath("");
    }
    // Writes every key of the table through `write`, flushes, and reopens the store on the file.
    template <class F>
    std::string storeAndReopen(F write) {
        const std::string file = dir.file("settings");
        UserDefault::destroyInstance();
        UserDefault::setFilePath(file);
        for (const SettingKey* key : Settings::all()) write(*key);
        // Writes stay in memory until a flush, so destroying the store without one would leave the
        // file without them.
        UserDefault::getInstance()->flush();
        UserDefault::destroyInstance();
        UserDefault::setFilePath(file);
        return file;
    }
    TempDir dir;
};

}  // namespace

TEST_F(StoredSettings, EveryKeyStoredOutOfRangeOrWithTheWrongTypeReadsInsideItsRangeAndTheFileStaysUntouched) {
    enum Fault { Below, Above, WrongType };
    for (Fault fault : {Below, Above, WrongType}) {
        SCOPED_TRACE(fault == Below ? "below" : fault == Above ? "above" : "wrong type");
        const std::string file = storeAndReopen([&](const SettingKey& key) {
            UserDefault* store = UserDefault::getInstance();
            const bool isBool = key.type == SettingKey::Type::Bool;
            if (fault == WrongType) {
                // The types are swapped: a boolean key gets an integer, an integer key a boolean.
                if (isBool) store->setIntegerForKey(key.name, 1);
                else store->setBoolForKey(key.name, true);
            } else if (isBool) {
                store->setIntegerForKey(key.name, fault == Below ? -1 : 2);  // a boolean never holds an integer
            } else {
                // Computed in long long because lo - 1 or hi + 1 can leave the range of int. With
                // hi at INT_MAX, the clamp brings the value back to INT_MAX, so such a key gets no
                // value above its range.
                const long long v = fault == Below ? (long long)key.lo - 1 : (long long)key.hi + 1;
                store->setIntegerForKey(key.name, int(std::clamp<long long>(v, INT_MIN, INT_MAX)));
            }
        });
        const std::string before = readText(file);
        ASSERT_FALSE(before.empty());

        for (const SettingKey* key : Settings::all()) {
            SCOPED_TRACE(key->name);
            const int v = Settings::getInt(*key);
            EXPECT_GE(v, key->lo);
            EXPECT_LE(v, key->hi);
            if (key->type == SettingKey::Type::Bool) {
                EXPECT_EQ(v, key->defaultValue);  // an entry of another type reads as never written
            } else if (fault == Below) {
                EXPECT_EQ(v, key->lo);
            } else if (fault == Above && key->hi < INT_MAX) {
                EXPECT_EQ(v, key->hi);
            } else if (fault == WrongType) {
                // The wrong type counts as no entry, so the default is read, held to the range.
                EXPECT_EQ(v, std::clamp(key->defaultValue, key->lo, key->hi));
            }
        }
        EXPECT_EQ(readText(file), before) << "reading wrote the store";

        Settings::add(Settings::history, 5);
        EXPECT_EQ(readText(file), before) << "a write is kept in memory until the flush";
        Settings::flush();
        EXPECT_NE(readText(file), before);
        UserDefault::destroyInstance();
        UserDefault::setFilePath(file);
        // history ranges from 0 to 12. Above stores 13, which reads as 12, and adding 5 stays at
        // 12; Below stores -1, which reads as 0 and becomes 5; the wrong type starts from the
        // default and also gives 5.
        EXPECT_EQ(Settings::getInt(Settings::history), fault == Above ? 12 : 5);
    }
}

TEST_F(StoredSettings, WritesAreClampedAndAddSaturatesAtTheRange) {
    // Writes nothing, so the test begins with an empty store on a file of its own.
    storeAndReopen([](const SettingKey&) {});
    Settings::setInt(Settings::history, 40);
    EXPECT_EQ(Settings::stored(Settings::history), 12);
    Settings::setInt(Settings::menuIdx, -3);
    EXPECT_EQ(Settings::stored(Settings::menuIdx), 1);
    Settings::setInt(Settings::money, INT_MAX - 1);
    // The plain int sum would overflow; add has to stop at INT_MAX and return the value it
    // reached.
    EXPECT_EQ(Settings::add(Settings::money, 3), INT_MAX);
    // From the 12 stored above, 12 - 20 = -8 is raised to 0.
    EXPECT_EQ(Settings::add(Settings::history, -20), 0);
    EXPECT_EQ(Settings::find("game2_idx"), &Settings::game2_idx);
    // The names count from 1 and the array from 0. Comparing addresses shows that find returns the
    // table's own key, not a copy.
    EXPECT_EQ(Settings::find("mission_7.mp3"), &Settings::mission[6]);
    EXPECT_EQ(Settings::find("nope"), nullptr);
}
