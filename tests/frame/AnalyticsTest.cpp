/*
 * Checks that event codes are refused when they repeat, are zero or fall inside the promotion
 * band.
 */
#include <gtest/gtest.h>

#include "frame/Analytics.h"

TEST(FrameAnalytics, TheClashCheckRefusesASharedCodeOrOneInThePromotionBand) {
    const int seventhMinigameByArithmetic[] = {5, 6, 7, 8, 9, 10, 7 + 4, analytics::kAlbum};
    const int inTheBand[] = {1, analytics::kPromotionItem + 3};
    const int zero[] = {0, 1};
    // The band's base and the code at base + count + 1 are both accepted, while base + 3 above is
    // not.
    const int apart[] = {1, 11, 20, analytics::kPromotionItem, analytics::kPromotionItem + analytics::kPromotionItems + 1};
    EXPECT_FALSE(analytics::distinct(seventhMinigameByArithmetic, std::size(seventhMinigameByArithmetic)));
    EXPECT_FALSE(analytics::distinct(inTheBand, std::size(inTheBand)));
    EXPECT_FALSE(analytics::distinct(zero, std::size(zero)));
    EXPECT_TRUE(analytics::distinct(apart, std::size(apart)));
    EXPECT_EQ(analytics::minigame<6>(), 10);
    EXPECT_EQ(analytics::game<4>(), 4);
}
