#pragma once
#include <climits>
#include <vector>

// One persisted settings key of the game: its name in the store, its type, what it reads
// as when never written, and its valid range (booleans: 0..1).
struct SettingKey {
    enum class Type { Int, Bool };
    const char* name;
    Type type;
    int defaultValue;
    int lo;
    int hi;
};

// The table of every settings key the game reads or writes, and the one typed way to
// read and write them. Reads never leave a key's range: a stored value outside it reads
// as the nearest valid value, a key never written reads as its default. Reading never
// writes the store.
class Settings {
public:
    static const SettingKey isSetting;
    static const SettingKey menuIdx;
    static const SettingKey materialIdx;
    static const SettingKey language;
    static const SettingKey ChinaMarket;
    static const SettingKey Chinalanguage;
    static const SettingKey xmas;
    static const SettingKey firstSetting;
    static const SettingKey mission[7];  // "mission_1.mp3" .. "mission_7.mp3"
    static const SettingKey money;
    static const SettingKey history;
    static const SettingKey game2_idx;

    // Every key, in table order.
    static const std::vector<const SettingKey*>& all();
    // The key named name, or null.
    static const SettingKey* find(const char* name);

    static int getInt(const SettingKey& key);
    static bool getBool(const SettingKey& key);
    // Stores value clamped into the key's range (no flush).
    static void setInt(const SettingKey& key, int value);
    static void setBool(const SettingKey& key, bool value);
    // Adds delta to the value read, saturating at the key's range (no flush); returns the new value.
    static int add(const SettingKey& key, int delta);
    static void flush();

    // The value as the store holds it, unclamped (checks of the stored file).
    static long long stored(const SettingKey& key);
    // Whether v lies in the key's range.
    static bool inRange(const SettingKey& key, long long v) { return v >= key.lo && v <= key.hi; }
};
