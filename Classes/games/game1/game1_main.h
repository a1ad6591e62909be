#pragma once
#include "frame/SceneLayer.h"

class game1_chef;
class game1_suchef;

namespace engine {
class LWFNode;
class MenuItemImage;
}  // namespace engine

// Game 1's order scene: on a fixed timetable the chef greets the child, shows and names the
// dish ("menuIdx"), then shows and names its level + 2 ingredients while the sous-chef
// writes; then the again balloon replays the ingredients and the go balloon sends the
// sous-chef to the shop (the shopping scene, 5 s after the tap). It never writes the
// dish or the level.
class game1_main : public SceneLayer<game1_main> {
public:
    static constexpr const char* kName = "game1_main";
    static constexpr const char* kOwner = "kitchen_main";

    static game1_main* sharedgame1_main() { return liveInstance(); }

    // Timed steps, run from action sequences on the layer.
    void setGame();
    void playChooseSound();
    void showMenu();
    void playChooseVoice1();
    void playChooseVoice2();
    void setsuChef();
    void showMemuDetail();
    void showBaloon();
    void runChar();
    void movetoGame();
    void playgoVoice();

    void callbackRe(engine::Ref* sender);  // the again balloon
    void callbackGo(engine::Ref* sender);  // the go balloon

    // Shows game 1's check popup over this scene.
    void showPopup();

    // Not owned: nodes of the scene graph.
    game1_chef* chef = nullptr;
    game1_suchef* suchef = nullptr;
    engine::MenuItemImage* goItem = nullptr;
    engine::MenuItemImage* againItem = nullptr;
    engine::LWFNode* potMovie = nullptr;
    engine::Sprite* ingredientCard = nullptr;  // the card on show, null once it has removed itself

    int menuIdx = 0;        // the dish, 1..7
    int maxMenu = 0;        // ingredients to announce, 3..5
    int ingredientIdx = 0;  // the next ingredient to announce, from 0

protected:
    void createBG() override;
    void beforeMusic() override;
    bool setup() override;

private:
    friend class SceneLayer<game1_main>;
    game1_main() = default;
    // A card of the announcement at the card place, with its shadow, popping up from 0.7: the
    // picture `format` (`chineseFormat` for Chinese pictures) filled in with n.
    engine::Sprite* addCard(const char* format, const char* chineseFormat, int n);
    // From now on the end of the chef's "breath" leads to `next`.
    void chefAfterBreath(const char* next);
    void showBalloons(bool shown);
};
