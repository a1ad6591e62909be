/*
 * Holds the recipe table and the rules for reading it, moving through it and playing numbered
 * voices. The current place in the book lives in the settings, not here, so each call reads it
 * afresh.
 */
#include "games/game1/game1_recipe.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"

#include "frame/ActorSprite.h"
#include "frame/Settings.h"

namespace {

// Indexed by dish - 1, level - 1 and entry; short rows are filled up with 0. A higher level may
// reorder or replace foods: dish 5 has 20 at level 2 but not at level 3.
const int kBook[game1_recipe::kDishes][game1_recipe::kLevels][game1_recipe::kMaxIngredients] = {
    {{16, 17, 18}, {16, 17, 18, 6}, {6, 18, 17, 23, 16}},
    {{19, 5, 13}, {19, 5, 13, 27}, {23, 5, 13, 19, 27}},
    {{4, 5, 27}, {4, 5, 27, 28}, {29, 27, 5, 4, 28}},
    {{11, 12, 30}, {11, 12, 30, 20}, {20, 30, 11, 12, 29}},
    {{23, 2, 3}, {23, 2, 3, 20}, {23, 2, 5, 3, 21}},
    {{13, 20, 22}, {13, 20, 22, 6}, {13, 1, 22, 6, 20}},
    {{8, 10, 14}, {8, 10, 14, 5}, {8, 10, 14, 23, 5}},
};

}  // namespace

int game1_recipe::ingredient(int dish, int level, int k) {
    // ingredient(2, 1, 1) is 5, while ingredient(2, 1, 3) passes this test and gives the 0 filler.
    if (dish < 1 || dish > kDishes || level < 1 || level > kLevels || k < 0 || k >= kMaxIngredients) return 0;
    return kBook[dish - 1][level - 1][k];
}

int game1_recipe::ingredientCount(int level) { return std::clamp(level, 1, kLevels) + 2; }

int game1_recipe::currentDish() { return Settings::getInt(Settings::menuIdx); }

int game1_recipe::currentLevel() { return Settings::getInt(Settings::materialIdx); }

void game1_recipe::advance() {
    const int dish = currentDish();
    if (dish <= 6) {
        Settings::setInt(Settings::menuIdx, dish + 1);
    } else {
        Settings::setInt(Settings::menuIdx, 1);
        const int level = currentLevel();
        // Dish 7 at level 2 leads to dish 1 at level 3; dish 7 at level 3 leads to dish 1 at level
        // 1.
        Settings::setInt(Settings::materialIdx, level <= 2 ? level + 1 : 1);
    }
    Settings::flush();
}

int game1_recipe::voiceLanguage() { return ActorSprite::languageIndex(); }

bool game1_recipe::chinesePictures() { return Settings::getInt(Settings::language) == 2; }

unsigned game1_recipe::play(const char* format, ...) {
    char path[128];
    va_list args;
    va_start(args, format);
    // A longer name is cut to 127 characters and the closing zero, never written past the buffer.
    std::vsnprintf(path, sizeof path, format, args);
    va_end(args);
    return engine::SimpleAudioEngine::getInstance()->playEffect(path);
}
