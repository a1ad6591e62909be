/*
 * Builds the table that pairs each scene's name with three ways to start it: directly, or through
 * one of two loading scenes. A row comes wholly from the scene class, so adding a scene takes one
 * more entry in the list and its include.
 */
#include "frame/SceneTable.h"

#include "frame/LoadingScene.h"
#include "games/game1/game1_main.h"
#include "games/game1/game1_play_main.h"
#include "games/game1/game1_result.h"
#include "games/game2/game2_ending.h"
#include "games/game2/game2_intro.h"
#include "games/game2/game2_main.h"
#include "games/game3/game3_intro.h"
#include "games/game3/game3_intro2.h"
#include "games/game3/game3_intro3.h"
#include "games/game3/game3_main.h"
#include "games/game4/game4_complete.h"
#include "games/game4/game4_intro.h"
#include "games/game4/game4_main.h"
#include "hubs/building_main.h"
#include "hubs/counter_main.h"
#include "hubs/index_page.h"
#include "hubs/intro.h"
#include "hubs/kitchen_main.h"
#include "hubs/logo.h"
#include "minigames/minigame1/minigame_1_main.h"
#include "minigames/minigame2/minigame_2_main.h"
#include "minigames/minigame3/minigame_3_main.h"
#include "minigames/minigame4/minigame_4_main.h"
#include "minigames/minigame5/minigame_5_main.h"
#include "minigames/minigame6/minigame_6_main.h"

namespace {

// T must offer a static kName and createScene, or its row does not compile. Only the functions'
// addresses are stored, so filling the table creates no scene.
template <class T>
SceneTable::Entry entry() {
    return {T::kName, &T::createScene, &LoadingScene<T>::scene, &LoadingSceneBlack<T>::scene};
}

}  // namespace

const std::vector<SceneTable::Entry>& SceneTable::entries() {
    // Built on the first call and shared by later ones, so the returned reference stays good for
    // the run.
    static const std::vector<Entry> table = {
        entry<logo>(),            entry<intro>(),           entry<index_page>(),      entry<kitchen_main>(),
        entry<counter_main>(),    entry<building_main>(),   entry<game1_main>(),      entry<game1_play_main>(),
        entry<game1_result>(),    entry<game2_intro>(),     entry<game2_main>(),      entry<game2_ending>(),
        entry<game3_intro>(),     entry<game3_intro2>(),    entry<game3_intro3>(),    entry<game3_main>(),
        entry<game4_intro>(),     entry<game4_main>(),      entry<game4_complete>(),  entry<minigame_1_main>(),
        entry<minigame_2_main>(), entry<minigame_3_main>(), entry<minigame_4_main>(), entry<minigame_5_main>(),
        entry<minigame_6_main>(),
    };
    return table;
}
