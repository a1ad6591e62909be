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

template <class T>
using SettingDecl = T;

// Every settings key of the table, in table order: its name and its declaration's type. The
// declarations in Settings and the list all() returns are both made from it, so a key cannot
// be declared and left out of the list (nor listed without a definition: it would not link).
#define PEMO_SETTING_KEYS(KEY)    \
    KEY(isSetting, SettingKey)    \
    KEY(menuIdx, SettingKey)      \
    KEY(materialIdx, SettingKey)  \
    KEY(language, SettingKey)     \
    KEY(ChinaMarket, SettingKey)  \
    KEY(Chinalanguage, SettingKey) \
    KEY(xmas, SettingKey)         \
    KEY(firstSetting, SettingKey) \
    KEY(mission, SettingKey[7]) /* "mission_1.mp3" .. "mission_7.mp3" */ \
    KEY(money, SettingKey)        \
    KEY(history, SettingKey)      \
    KEY(game2_idx, SettingKey)

// The table of every settings key the game reads or writes, and the one typed way to
// read and write them. Reads never leave a key's range: a stored value outside it reads
// as the nearest valid value, a key never written reads as its default. Reading never
// writes the store.
class Settings {
public:
#define PEMO_DECLARE_SETTING(name, type) static const SettingDecl<type> name;
    PEMO_SETTING_KEYS(PEMO_DECLARE_SETTING)
#undef PEMO_DECLARE_SETTING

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
