#pragma once
#include <cstddef>
#include <iterator>

// Every analytics code the game sends (Management::sendAnalysisEvent), in one table checked
// at compile time: no two senders share a code, and none falls into the band of the
// cross-promotion items. A new sender gets a code here and joins kSingles (or a group).
namespace analytics {

constexpr int kGames[] = {1, 2, 3, 4};             // main games 1 to 4
constexpr int kMinigames[] = {5, 6, 7, 8, 9, 10};  // minigames 1 to 6
constexpr int kAlbum = 11;
constexpr int kIntroVideo = 20;
constexpr int kFirstRun = 100;
constexpr int kMakerHome = 200;
constexpr int kMakerReview = 201;
constexpr int kMakerApps = 202;
constexpr int kMakerFacebook = 203;
constexpr int kOtherProduct = 888;
constexpr int kStorePage = 1000;
// Cross-promotion item n sends kPromotionItem + n, n from 1 to kPromotionItems.
constexpr int kPromotionItem = 20000;
constexpr int kPromotionItems = 999;

constexpr int kSingles[] = {kAlbum,     kIntroVideo,    kFirstRun,     kMakerHome, kMakerReview,
                            kMakerApps, kMakerFacebook, kOtherProduct, kStorePage};

// Whether the codes are positive, pairwise different and outside the cross-promotion band.
constexpr bool distinct(const int* codes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (codes[i] <= 0 || (codes[i] > kPromotionItem && codes[i] <= kPromotionItem + kPromotionItems)) return false;
        for (size_t j = i + 1; j < n; ++j)
            if (codes[i] == codes[j]) return false;
    }
    return true;
}

namespace detail {
struct All {
    int codes[std::size(kGames) + std::size(kMinigames) + std::size(kSingles)] = {};
    size_t n = 0;
    template <size_t N>
    constexpr void add(const int (&group)[N]) {
        for (int c : group) codes[n++] = c;
    }
};

constexpr All all() {
    All a;
    a.add(kGames);
    a.add(kMinigames);
    a.add(kSingles);
    return a;
}
}  // namespace detail

static_assert(distinct(detail::all().codes, detail::all().n), "two analytics senders share a code");

// The code of main game N (1-based); a game without a code does not compile.
template <int N>
constexpr int game() {
    static_assert(N >= 1 && N <= int(std::size(kGames)), "main game without an analytics code");
    return kGames[N - 1];
}

// The code of minigame N (1-based); a minigame without a code of its own does not compile.
template <int N>
constexpr int minigame() {
    static_assert(N >= 1 && N <= int(std::size(kMinigames)), "minigame without an analytics code");
    return kMinigames[N - 1];
}

}  // namespace analytics
