/*
 * Moves the boy and the caught pots frame by frame after the scene's walkDirection, where 1 is
 * left, 2 is right and 0 stands still. minigame_5_main counts a catch in clearPoint, and
 * countOut() here takes it back when the pot drops too low. That count in turn picks the boy's
 * movie label and decides when his sweat is hidden.
 */
#include "minigames/minigame5/minigame_5_actors.h"

#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/lwf/LWF.h"
#include "minigames/minigame5/minigame_5_main.h"

using namespace engine;

namespace {

// One step of the walk for a node at x, within 100 of the edges; false when it stays.
bool walkStep(Node* node, int direction, float width) {
    const float x = node->getPositionX(), y = node->getPositionY();
    // The edge is tested before the step, so a node at 105 still goes to 95 and then stops.
    if (direction == 1 && x > 100) node->setPosition(x - 10, y);
    else if (direction == 2 && x < width - 100) node->setPosition(x + 10, y);
    else return false;
    return true;
}

}  // namespace

bool minigame_5_cha::createWithName(const char* path, int w, int h) {
    initBox(w, h);
    movie = LWFNode::create(path);
    movie->setPosition(0, float(h + 20));
    addChild(movie);
    sweatMovie = LWFNode::create("lwf/vorlin_mini_game05_sweat/vorlin_mini_game05_sweat.lwf");
    sweatMovie->setPosition(-30, 270);
    sweatMovie->setVisible(false);
    addChild(sweatMovie, 2);
    if (movie->lwf) {
        // Until one of these events clears the flag, update() starts no new label, so a run plays
        // out before the boy changes to "ohno" or back.
        movie->lwf->addEventHandler("run_done", [this](lwf::Movie*, lwf::Button*) { isRunPlaying = false; });
        movie->lwf->addEventHandler("ohno_done", [this](lwf::Movie*, lwf::Button*) { isRunPlaying = false; });
    }
    if (sweatMovie->lwf) {
        sweatMovie->lwf->addEventHandler("run_done", [this](lwf::Movie*, lwf::Button*) {
            log("run_done");
            isRunPlaying = false;
        });
    }
    isRunPlaying = false;
    scheduleUpdate();
    return true;
}

void minigame_5_cha::update(float) {
    // Comes before the early return so that he is set upright while standing too.
    setRotation(0);
    minigame_5_main* scene = minigame_5_main::sharedminigame_5_main();
    if (!scene || !walkStep(this, scene->walkDirection, visibleSize.width)) return;
    if (!isRunPlaying) {
        isRunPlaying = true;
        playLabel("mini05_boy", scene->clearPoint > 3 ? "ohno" : "run");
    }
}

bool minigame_5_pot::createWithName(const char* path) {
    initPicture(path);
    isCaught = 0;
    scheduleUpdate();
    return true;
}

// Uncounts a caught pot: the sweat goes when the count falls back to three, and one time in
// three the drop voice plays.
void minigame_5_pot::countOut() {
    minigame_5_main* scene = minigame_5_main::sharedminigame_5_main();
    if (isCaught != 1 || !scene) return;
    // Cleared so that the pot is uncounted once, though update() calls this on every frame it
    // spends between 150 and 200 and again below that.
    isCaught = 0;
    --scene->clearPoint;
    if (scene->clearPoint == 3 && scene->boy->sweatMovie) scene->boy->sweatMovie->setVisible(false);
    if (lrand48() % 3 == 1) {
        char path[64];
        std::snprintf(path, sizeof path, "snd/suchef/suchef_pot_%d_%d.mp3", 4, languageIndex());
        SimpleAudioEngine::getInstance()->playEffect(path);
    }
}

void minigame_5_pot::update(float) {
    minigame_5_main* scene = minigame_5_main::sharedminigame_5_main();
    if (!scene) return;
    const float x = getPositionX(), y = getPositionY();
    if (y < 150) {
        countOut();
        // Ends this per-frame update as well, so the fade below is started once; the pot is gone
        // 2.5 s later.
        unscheduleAllCallbacks();
        stopAllActions();
        runAction(Sequence::create(DelayTime::create(2), FadeOut::create(0.5f), RemoveSelf::create()));
    } else if (y < 200) {
        countOut();
    } else if (isCaught == 1) {
        const float boyX = scene->boy->getPositionX();
        // The pot takes the same step as the boy, but the edge limits are tested on its own x.
        if (boyX - 100 <= x && x <= boyX + 100) walkStep(this, scene->walkDirection, visibleSize.width);
    }
}
