#pragma once

class LocalDate;
namespace engine {
class Node;
}

// The cross-promotion pick that ends a scene's set-up: behind its date window it adds a
// rising promotion icon (shop_icn) or the other product's banner (tarvo_banner) to the
// scene's layer at (0, 0), z 990, or asks the host to show the ad panel.
class PromotionPick {
public:
    enum class Kind {
        MainMenu,   // index_page
        Counter,    // counter_main
        Kitchen,    // kitchen_main
        Minigame,   // minigames 1 to 5
        Minigame6,  // minigame 6
    };
    enum class Choice { None, Icon, Banner, AdPanel };

    static constexpr int kZOrder = 990;

    // Takes a date snapshot and runs the pick of `kind` on `layer`. Returns what it placed
    // (the kitchen shows the ad panel once more after any choice).
    static Choice run(engine::Node* layer, Kind kind);
    // Whether the pick of `kind` runs on that date.
    static bool inWindow(Kind kind, const LocalDate& date);
};
