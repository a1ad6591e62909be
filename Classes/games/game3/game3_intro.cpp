/*
 * Plays the opening movie and leaves for the next scene by whichever comes first, the movie's end
 * event or a timer. Both routes end in gotoNext, where the leaving flag lets only the first one
 * through.
 */
#include "games/game3/game3_intro.h"

#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "games/game3/game3_voice.h"

using namespace engine;

// the truck's honk opens the story
void game3_intro::beforeMusic() { SimpleAudioEngine::getInstance()->playEffect("snd/sfx/claxon.mp3"); }

void game3_intro::startOwnMusic() {
    auto* audio = SimpleAudioEngine::getInstance();
    // The old track is stopped first, so the story's music starts from its beginning.
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
    audio->setBackgroundMusicVolume(0.2f);
}

void game3_intro::createBG() {
    const float w = size.width, h = size.height;
    addBackground("img/game_03/game03_s3_bg_01.png");

    movie = LWFNode::create("lwf/game_03_op_s1/game_03_op_s1.lwf");
    movie->setPosition(w / 2 - 310, h / 2 + 108);
    movie->setScale(0.7f);
    addChild(movie, 1);
    movie->lwf->playLabel(kMovieInstance, kLabel);
    movie->lwf->addEventHandler(std::string(kLabel) + "_done", [this](lwf::Movie*, lwf::Button*) {
        log("ohyeah");
        gotoNext();
    });

    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create(this, &game3_intro::sayTxt)));
    // a movie that never ends its segment (missing, broken, cut short) must not hold the story
    runAction(Sequence::create(DelayTime::create(fallbackDelay()),
                               CallFunc::create(this, &game3_intro::movieDidNotEnd)));
}

// Uses the label's own length when the movie describes it and the default length otherwise, then
// adds the margin so a normal ending comes first. A label of 4 s gives 4.5 s.
float game3_intro::fallbackDelay() const {
    float seconds = LWF::kDefaultLabelSeconds;
    if (movie && movie->lwf)
        if (const lwf::Description::Instance* in = movie->lwf->description().findInstance(kMovieInstance))
            if (const lwf::Description::Label* l = in->findLabel(kLabel)) seconds = l->seconds;
    return seconds + kFallbackMargin;
}

void game3_intro::sayTxt() {
    // Picks one of four clips, 0 to 3.
    const int n = int(lrand48() % 4);
    game3::playEffectf("snd/waiter/waiter_%d_%d.mp3", n, game3::languageIndex());
}

void game3_intro::movieDidNotEnd() {
    // Tested before the log line, so the message appears only when the timer really made the
    // hand-over.
    if (leaving) return;
    log("game3_intro: no end of \"%s\" from the movie, going on", kLabel);
    gotoNext();
}

void game3_intro::gotoNext() {
    if (leaving) return;
    // Set before goTo, so a second call finds the hand-over already made.
    leaving = true;
    goTo("game3_intro2");
}
