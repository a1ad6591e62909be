/*
 * Holds the definition of each settings key and the code that reads and writes them through
 * UserDefault. Reads go from getBool to getInt to stored, writes from setBool or add to setInt, so
 * the clamping and the choice between bool and integer storage happen in one place. Writes reach
 * the disk for certain only after flush().
 */
#include "frame/Settings.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/UserDefault.h"

using engine::UserDefault;

namespace {
constexpr SettingKey::Type kInt = SettingKey::Type::Int;
constexpr SettingKey::Type kBool = SettingKey::Type::Bool;

void list(std::vector<const SettingKey*>& keys, const SettingKey& key) { keys.push_back(&key); }

// Chosen for array members: mission adds its seven elements one by one, so the 12 table rows give
// 18 pointers.
template <size_t N>
void list(std::vector<const SettingKey*>& keys, const SettingKey (&group)[N]) {
    for (const SettingKey& key : group) keys.push_back(&key);
}
}  // namespace

const SettingKey Settings::isSetting = {"isSetting", kBool, 0, 0, 1};
const SettingKey Settings::menuIdx = {"menuIdx", kInt, 0, 1, 7};
const SettingKey Settings::materialIdx = {"materialIdx", kInt, 0, 1, 3};
const SettingKey Settings::language = {"language", kInt, 0, 0, 2};
const SettingKey Settings::ChinaMarket = {"ChinaMarket", kBool, 0, 0, 1};
const SettingKey Settings::Chinalanguage = {"Chinalanguage", kInt, 0, 0, 0};
const SettingKey Settings::xmas = {"xmas", kBool, 0, 0, 1};
const SettingKey Settings::firstSetting = {"firstSetting", kBool, 0, 0, 1};
const SettingKey Settings::mission[7] = {
    {"mission_1.mp3", kInt, 0, 0, 0}, {"mission_2.mp3", kInt, 0, 0, 0}, {"mission_3.mp3", kInt, 0, 0, 0},
    {"mission_4.mp3", kInt, 0, 0, 0}, {"mission_5.mp3", kInt, 0, 0, 0}, {"mission_6.mp3", kInt, 0, 0, 0},
    {"mission_7.mp3", kInt, 0, 0, 0},
};
const SettingKey Settings::money = {"money", kInt, 0, 0, INT_MAX};
const SettingKey Settings::history = {"history", kInt, 0, 0, 12};
const SettingKey Settings::game2_idx = {"game2_idx", kInt, 0, 0, 99};

const std::vector<const SettingKey*>& Settings::all() {
    // Built once, on the first call. It holds addresses of the static keys, so the pointers stay
    // valid for the whole run.
    static const std::vector<const SettingKey*> keys = [] {
        std::vector<const SettingKey*> k;
#define PEMO_LIST_SETTING(name, type) list(k, name);
        PEMO_SETTING_KEYS(PEMO_LIST_SETTING)
#undef PEMO_LIST_SETTING
        return k;
    }();
    return keys;
}

const SettingKey* Settings::find(const char* name) {
    // Compares the stored name, so an element of mission is found as "mission_1.mp3", not as
    // "mission". name must not be null, since strcmp reads it.
    for (const SettingKey* k : all())
        if (std::strcmp(k->name, name) == 0) return k;
    return nullptr;
}

long long Settings::stored(const SettingKey& key) {
    UserDefault* store = UserDefault::getInstance();
    if (key.type == SettingKey::Type::Bool) return store->getBoolForKey(key.name, key.defaultValue != 0) ? 1 : 0;
    return store->getIntegerForKey(key.name, key.defaultValue);
}

int Settings::getInt(const SettingKey& key) {
    const long long v = stored(key);
    // The default is clamped as well: menuIdx defaults to 0 with the range 1..7, so it reads as 1
    // until something is stored.
    return int(std::clamp<long long>(v, key.lo, key.hi));
}

bool Settings::getBool(const SettingKey& key) { return getInt(key) != 0; }

void Settings::setInt(const SettingKey& key, int value) {
    // For a bool key the range 0..1 turns 5 into 1, stored as true, and -3 into 0, stored as
    // false.
    const int v = std::clamp(value, key.lo, key.hi);
    UserDefault* store = UserDefault::getInstance();
    if (key.type == SettingKey::Type::Bool) store->setBoolForKey(key.name, v != 0);
    else store->setIntegerForKey(key.name, v);
}

void Settings::setBool(const SettingKey& key, bool value) { setInt(key, value ? 1 : 0); }

int Settings::add(const SettingKey& key, int delta) {
    // The sum is made in long long so that it cannot overflow int: money at 2147483647 plus 5
    // stays at 2147483647.
    const long long v = std::clamp<long long>((long long)getInt(key) + delta, key.lo, key.hi);
    setInt(key, int(v));
    return int(v);
}

void Settings::flush() { UserDefault::getInstance()->flush(); }
