#pragma once

// Game 1's recipe book and the names and rules its three scenes share.
//
// Dishes are 1..7, levels 1..3; a game asks for level + 2 ingredients (ids 1..30), taken in
// order from row (dish, level). The current dish and level are the settings "menuIdx" and
// "materialIdx", read as the nearest valid value whatever the store holds.
class game1_recipe {
public:
    static constexpr int kDishes = 7;
    static constexpr int kLevels = 3;
    static constexpr int kMaxIngredients = 5;

    // Entry k (from 0) of row (dish, level); 0 past the row's ingredients or outside the book.
    static int ingredient(int dish, int level, int k);
    // level + 2 for a level 1..3; the level is clamped first.
    static int ingredientCount(int level);

    // The stored dish and level, clamped into the book.
    static int currentDish();
    static int currentLevel();
    // Entry k of the current game's row.
    static int currentIngredient(int k) { return ingredient(currentDish(), currentLevel(), k); }

    // After a success: the next dish, and after dish 7 the next level (after level 3, dish 1
    // level 1 again). Writes both settings and flushes.
    static void advance();

    // 1 when "language" is 1 (the voices' last number), else 0.
    static int voiceLanguage();
    // Formats a file name (128 bytes at most) and plays it once as an effect; returns its id.
    static unsigned play(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Whether pictures with words take their "_2" form ("language" 2).
    static bool chinesePictures();
};
