#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "engine/platform/InputQueue.h"
#include "games/game3/game3_item.h"
#include "games/game3/game3_main.h"
#include "games/game3/game3_piece.h"
#include "games/game3/game3_play.h"
#include "hubs/album/HubStage.h"

// Helpers shared by the game 3 tests.
namespace game3stage {

using namespace hubstage;
using engine::Vec2;

inline GameHarness::Options lang(const std::string& code) {
    GameHarness::Options o;
    o.lang = code;
    return o;
}

// How many of `sounds` match the regular expression `pattern`.
inline int countLike(const std::vector<std::string>& sounds, const std::string& pattern) {
    const std::regex re(pattern);
    return int(std::count_if(sounds.begin(), sounds.end(), [&re](const std::string& s) { return std::regex_match(s, re); }));
}

// Times of the records of `kind` with `text`, in order.
inline std::vector<double> timesOf(const GameHarness& h, const std::string& kind, const std::string& text) {
    std::vector<double> out;
    for (const auto& r : h.records())
        if (r.kind == kind && r.text == text) out.push_back(r.t);
    return out;
}

inline Vec2 onScreen(const engine::Node* n) { return n->convertToWorldSpaceAR(Vec2(0, 0)); }

// The sorting scene on stage after its fade; lrand48 is seeded with `seed` just before the
// scene is built, so its draw is known.
struct Sorting {
    explicit Sorting(const GameHarness::Options& o = GameHarness::Options(), long seed = 7) : h(o) {
        srand48(seed);
        t0 = enter<game3_main>(h);
        scene = game3_main::sharedgame3_main();
    }

    // The pieces still in the scene, left to right by their home.
    std::vector<game3_piece*> pieces() const {
        std::vector<game3_piece*> out = findAll<game3_piece>(scene);
        std::sort(out.begin(), out.end(),
                  [](const game3_piece* a, const game3_piece* b) { return a->homePosition.x < b->homePosition.x; });
        return out;
    }
    game3_item* box(int food) const {
        for (game3_item* b : findAll<game3_item>(scene))
            if (b->foodId == food) return b;
        return nullptr;
    }
    // 1..4: the page that holds the box.
    int pageOf(const game3_item* b) const {
        for (int i = 0; i < game3_main::kPages; ++i)
            if (b->getParent() == scene->pageArray[i].get()) return i + 1;
        return 0;
    }
    // Pages with the arrows until `page` shows and the slide has ended.
    void showPage(int page) {
        while (scene->currentPage != page) {
            const int before = scene->currentPage;
            if (before < page) h.tap(1024 - 40, 768 / 2);
            else h.tap(40, 768 / 2);
            h.step(game3_main::kPagingGuard + 0.05);
            ASSERT_NE(scene->currentPage, before) << "the arrows did not page";
        }
    }
    // Drags the piece from where it lies onto the box (showing the box's page first) and lets go.
    void dropOn(game3_piece* p, game3_item* b) {
        ASSERT_NE(p, nullptr);
        ASSERT_NE(b, nullptr);
        showPage(pageOf(b));
        const Vec2 from = onScreen(p), to = onScreen(b);
        h.drag(from.x, from.y, to.x, to.y, 0.3);
    }
    void place(game3_piece* p) { dropOn(p, box(p->foodId)); }
    // A box on page 1 that is not the piece's own.
    game3_item* wrongBoxOnPageOne(const game3_piece* p) const {
        for (game3_item* b : findAll<game3_item>(scene))
            if (b->foodId != p->foodId && pageOf(b) == 1) return b;
        return nullptr;
    }

    GameHarness h;
    double t0 = -1;
    game3_main* scene = nullptr;
};

}  // namespace game3stage
