/*
 * Pays out a reward and then plays the celebration for it. show() saves the coins, builds the
 * board above the window and drops it in, then sets timers on the popup for the sounds and star
 * bursts. playParticle() keeps its own chain going by scheduling its next call until the burst
 * count is reached. The window size is stored because those later calls need it.
 */
#include "frame/popup_result.h"

#include <random>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"
#include "engine/particles/ParticleSystem.h"
#include "frame/Random.h"
#include "frame/Settings.h"

using namespace engine;

popup_result* popup_result::create() { return make<popup_result>(); }

popup_result::~popup_result() { log("popup_result::~popup_result()"); }

bool popup_result::init() { return initPopup(true); }

void popup_result::show() {
    // This guard also protects the reward: a second show() on the same popup must not add the
    // coins again.
    if (isShown() || isDismissed()) return;
    // the reward first, so it stays whatever happens to the animation
    Settings::add(Settings::money, 3);  // saturates
    Settings::flush();

    size = Director::getInstance()->getWinSize();
    burstCount = 0;
    addVeil(Color4B(0, 0, 0, 150));
    panel = Sprite::create("img/btn/vorlin_end_bg_01.png");
    if (panel) {
        panel->setPosition(size.width / 2, size.height + 500);
        addChild(panel, 1);
        float pw = panel->getContentSize().width;
        if (Sprite* band = Sprite::create("img/btn/vorlin_end_bg_02.png")) {
            band->setPosition(pw / 2, 220);
            panel->addChild(band, 1);
        }
        pigMovie = LWFNode::create("lwf/vorlin_end_pig/vorlin_end_pig.lwf");
        pigMovie->setPosition(-110, 580);
        panel->addChild(pigMovie, 2);
        // The coins stand 145 apart around the board's centre: a board 600 wide puts them at x
        // 155, 300 and 445.
        const float xs[3] = {pw / 2 - 145, pw / 2, pw / 2 + 145};
        for (int i = 0; i < 3; ++i) {
            coins[i] = Sprite::create("img/btn/vorlin_end_obj_01.png");
            if (!coins[i]) continue;
            coins[i]->setPosition(xs[i], 110);
            // Scale 0 hides the coin until its turn. The coins start growing at 1.0, 1.5 and 2.0
            // s, and each takes 0.45 s to swell to 1.1, dip to 0.95 and settle at 1.
            coins[i]->setScale(0);
            panel->addChild(coins[i], 1);
            coins[i]->runAction(Sequence::create(DelayTime::create(1.0f + 0.5f * i), ScaleTo::create(0.15f, 1.1f),
                                                 ScaleTo::create(0.15f, 0.95f), ScaleTo::create(0.15f, 1.0f)));
        }
        dropIn(panel, Vec2(size.width / 2, size.height / 2 - 130));
    }
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/children.mp3");
    PopupLayer::show();
    if (!isShown()) return;
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(this, &popup_result::playParticle)));
    // The same times as the coin delays above, so each sound meets its coin; change both together.
    for (float t : {1.0f, 1.5f, 2.0f})
        runAction(Sequence::create(DelayTime::create(t), CallFunc::create(this, &popup_result::playSound)));
}

void popup_result::playSound() { SimpleAudioEngine::getInstance()->playEffect("snd/sfx/mole.mp3"); }

Vec2 popup_result::burstPosition(const Size& window) {
    std::mt19937 twister = makeTwister();
    // Both ends of the range are included. A 960 x 640 window gives x 100 to 960 and y 420 to 640.
    // The window must be at least 100 wide and 200 high, or a lower bound would exceed its upper
    // one.
    int x = std::uniform_int_distribution<int>(100, int(window.width))(twister);
    int y = std::uniform_int_distribution<int>(int(window.height / 2 + 100), int(window.height))(twister);
    return Vec2(float(x), float(y));
}

void popup_result::playParticle() {
    ++burstCount;
    Vec2 at = burstPosition(size);
    // The next burst is scheduled before the particles are loaded, so a failed load doesn't end
    // the chain. The first comes at 0.5 s and the seventh at about 0.5 + 6 x 0.45 = 3.2 s.
    if (burstCount < kBursts)
        runAction(Sequence::create(DelayTime::create(0.45f), CallFunc::create(this, &popup_result::playParticle)));
    if (ParticleSystemQuad* stars = ParticleSystemQuad::create("particle/star_par.plist")) {
        stars->setAutoRemoveOnFinish(true);
        stars->setPosition(at);
        stars->setScale(0.8f);
        addChild(stars, 0);
    }
}
