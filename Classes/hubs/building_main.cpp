/*
 * Builds the street scene and runs it on delayed actions. createBG places the nodes and starts the
 * traffic, after which CreateTruck and CreateFireTruck schedule each other in turn. A touch on the
 * door leads through openDoor to CloseDoor, with isDoorBusy holding off further knocks in between.
 * The two shutter buttons share slideShutter, which sends the other shutter home if it is out. The
 * door and the shutters share voiceId, so an opening door cuts off the last voice of either. The
 * other buttons and the back key change scene or open the album.
 */
#include "hubs/building_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/lwf/LWF.h"
#include "engine/texture/TextureCache.h"
#include "frame/Random.h"
#include "frame/Settings.h"
#include "frame/snow.h"
#include "hubs/building_boy.h"
#include "hubs/building_car.h"
#include "hubs/building_cart.h"
#include "hubs/building_firetruck.h"
#include "hubs/building_made.h"
#include "hubs/history_main.h"
#include "hubs/index_char.h"

using namespace engine;

namespace {
SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }

// One of the two voices of the door and the shutters.
unsigned playPemo() {
    char name[128];
    std::memset(name, 0, sizeof name);
    // The remainder is 0 or 1, so the file is pemo_0_1 or pemo_1_1.
    std::snprintf(name, sizeof name, "snd/building/pemo_%d_1.mp3", int(lrand48() % 2));
    return audio()->playEffect(name, false, 1.0f, 0.0f, 1.0f);
}
}  // namespace

// The street's music replaces whatever played and starts from its beginning.
void building_main::startOwnMusic() {
    audio()->stopBackgroundMusic(false);
    audio()->playBackgroundMusic("snd/bgm/city.mp3", true);
    audio()->setBackgroundMusicVolume(kMusicVolume);
}

void building_main::addPicture(const char* path, const Vec2& pos, int z) {
    Sprite* s = Sprite::create(path);
    s->setPosition(pos);
    addChild(s, z);
}

// In a 1280 x 768 scene shutter 1 rests at (1206, 314) and shutter 2 at (1005, 624). slideShutter
// compares a shutter's x with this value to tell whether it is home, so placing a shutter anywhere
// else in createBG would leave its button dead.
Vec2 building_main::shutterRest(int n) const {
    const float w = size.width, h = size.height;
    return n == 1 ? Vec2(w / 2 + 566, h / 2 - 70) : Vec2(w / 2 + 365, h / 2 + 240);
}

// The z values build the depth of the street: windows, shutters and waiter at 0 and the maid at 1
// lie behind the building layers at 2, the door at 3 covers the maid, and the cart, the boy and
// the traffic pass in front.
void building_main::createBG() {
    const float w = size.width, h = size.height;
    runAction(Sequence::create(DelayTime::create(kFirstTruck), CallFunc::create(this, &building_main::CreateTruck)));

    // the full-screen layers decode side by side
    const bool xmas = Settings::getBool(Settings::xmas);
    // Both lists repeat the paths given to addPicture below; a picture changed in one place has to
    // be changed in the other to keep its early decoding.
    TextureCache::getInstance()->preload(
        xmas ? std::vector<std::string>{"img/building/vorlin_building_bg01.png", "img/xmas/vorlin_building01.png",
                                        "img/xmas/vorlin_building02.png", "img/xmas/vorlin_building03.png"}
             : std::vector<std::string>{"img/building/vorlin_building_bg01.png", "img/building/vorlin_building_bg02.png",
                                        "img/building/vorlin_building_bg03.png", "img/building/vorlin_building_bg05.png"});
    addPicture("img/building/vorlin_building_bg01.png", Vec2(w / 2, h / 2), 0);
    if (xmas) {
        addPicture("img/xmas/vorlin_building01.png", Vec2(w / 2, h / 2), 3);
        addPicture("img/xmas/vorlin_building02.png", Vec2(w / 2, h / 2), 2);
        addPicture("img/xmas/vorlin_building03.png", Vec2(w / 2, h / 2), 2);
        schedule(&building_main::createSnow, kSnowInterval);
    } else {
        addPicture("img/building/vorlin_building_bg02.png", Vec2(w / 2, h / 2), 2);
        addPicture("img/building/vorlin_building_bg03.png", Vec2(w / 2, h / 2), 2);
        addPicture("img/building/vorlin_building_bg05.png", Vec2(w / 2, h / 2), 2);
    }

    boy = building_boy::gameWithName("lwf/building_cha_01/building_cha_01.lwf", 100, 150);
    boy->setPosition(w / 2 - 370, h / 2 - 150);
    addChild(boy, 5);

    cart = building_cart::gameWithName("img/building/vorlin_building_obj01.png");
    cart->setPosition(w / 2 - 280, h / 2 - 130);
    addChild(cart, 4);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("img/building/building_door.plist");
    Animation* animation = Animation::create();
    for (int i = 1; i <= 4; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "vorlin_building_door0%d.png", i);
        // A frame missing from the cache is skipped, which shortens the animation instead of
        // adding a null frame.
        if (SpriteFrame* f = frames->getSpriteFrameByName(name)) animation->addSpriteFrame(f);
    }
    animation->setDelayPerUnit(0.1f);
    // The door has to stay on its last, open picture until CloseDoor; restoring the original frame
    // would snap it shut as soon as the opening ends.
    animation->setRestoreOriginalFrame(false);
    doorAnimation = Animate::create(animation);

    door = Sprite::create("img/building/vorlin_building_door01.png");
    door->setPosition(w / 2 + 337, h / 2 - 67);
    addChild(door, 3);

    maid = building_made::gameWithName("lwf/building_cha_02/building_cha_02.lwf", 150, 160);
    maid->setPosition(w / 2 + 340, h / 2 - 75);
    addChild(maid, 1);

    addPicture("img/building/vorlin_building_bg04.png", Vec2(w / 2 - 80, 440), 0);
    addPicture("img/building/vorlin_building_bg04.png", Vec2(w / 2 + 300, h / 2 + 240), 0);

    shutter1 = Sprite::create("img/building/vorlin_building_obj02.png");
    shutter1->setPosition(shutterRest(1));
    addChild(shutter1, 0);
    shutter2 = Sprite::create("img/building/vorlin_building_obj02.png");
    shutter2->setPosition(shutterRest(2));
    addChild(shutter2, 0);

    // the shutters' buttons sit, unseen, where each shutter slides out to
    for (int n = 1; n <= 2; ++n) {
        // The button is centred 70 points left of the rest place: x 1136 for shutter 1 in a scene
        // 1280 wide.
        Menu* menu = addMenuButton(this, "img/btn/touch.png", shutterRest(n) - Vec2(kShutterSlide, 0), 10,
                                   n == 1 ? &building_main::callbackMade1 : &building_main::callbackMade2);
        for (Node* item : menu->getChildren()) item->setOpacity(0);
    }

    waiter = index_char::gameWithName("lwf/index_cha/index_cha.lwf", 200, 200);
    waiter->setPosition(w / 2 - 84, 440);
    waiter->setScale(0.5f);
    waiter->playLabel(index_char::kInstance, "breath");
    addChild(waiter, 0);
}

// The back button comes from the skeleton; then the out and album buttons.
bool building_main::setup() {
    addMenuButton(this, "img/btn/vorlin_ui_out.png", Vec2(size.width - 50, size.height - 50), 10,
                  &building_main::callbackMove);
    addMenuButton(this, "img/btn/vorlin_ui_his.png", Vec2(150, size.height - 50), 10, &building_main::callbackBook);
    return true;
}

building_main::~building_main() = default;

// From here on openDoor and CloseDoor find no animation and leave the door's picture alone, which
// is why both test it first.
void building_main::releaseRetained() {
    doorAnimation = nullptr;
}

// The next fire truck is booked before anything else, and it books the next delivery truck in
// turn: trucks at 15 and 60 s, a fire truck at 40 s.
void building_main::CreateTruck() {
    runAction(Sequence::create(DelayTime::create(kTruckToFire), CallFunc::create(this, &building_main::CreateFireTruck)));
    audio()->playEffect("snd/sfx/claxon.mp3");
    building_car* truck = building_car::gameWithName("lwf/game_03_op_s2/game_03_op_s2.lwf", 1100, 700);
    truck->setPosition(size.width + 700, 130);
    truck->setScale(0.4f);
    addChild(truck, 10);
    // In a scene 1280 wide it goes from x 1980 to -1020, beyond both edges, and then removes
    // itself so that trucks don't pile up in the layer.
    truck->runAction(Sequence::create(MoveBy::create(kTruckCrossing, Vec2(-kCrossingDistance, 0)), RemoveSelf::create()));
}

void building_main::CreateFireTruck() {
    runAction(Sequence::create(DelayTime::create(kFireToTruck), CallFunc::create(this, &building_main::CreateTruck)));
    const long side = lrand48() % 2;
    audio()->playEffect("snd/sfx/fire_car.mp3");
    building_firetruck* truck = building_firetruck::gameWithName("lwf/kelm_op_02/kelm_op_02.lwf", 1000, 768);
    float dx;
    // In a scene 1280 wide, side 1 runs from x 2080 to -920 and side 0 from -800 to 2200.
    if (side == 1) {
        truck->setPosition(size.width + 800, 100);
        addChild(truck, 10);
        truck->setScale(-0.8f, 0.8f);  // mirrored: it drives leftwards
        dx = -kCrossingDistance;
    } else {
        truck->setPosition(-800, 100);
        truck->setScale(0.8f);
        addChild(truck, 10);
        dx = kCrossingDistance;
    }
    truck->runAction(Sequence::create(MoveBy::create(kFireCrossing, Vec2(dx, 0)), RemoveSelf::create()));
}

void building_main::createSnow(float) {
    std::mt19937 twister = makeTwister();
    const int x = std::uniform_int_distribution<int>(0, int(size.width))(twister);
    snow* flake;
    // About one flake in three is the large kind, drawn behind the small ones.
    if (lrand48() % 3 == 0) {
        flake = snow::gameWithName("lwf/index_snow02/index_snow02.lwf", 100, 100);
        flake->setPosition(float(x), kSnowTop);
        addChild(flake, 90);
        flake->setScale(1);
    } else {
        flake = snow::gameWithName("lwf/index_snow01/index_snow01.lwf", 70, 70);
        flake->setPosition(float(x), kSnowTop);
        addChild(flake, 100);
        flake->setScale(0.7f);
    }
    // The sway runs on the flake's movie: the engine's move actions set the position from
    // where they started, so one on the flake would keep lifting it back up against its
    // fall. The movie's offset is in the flake's scaled space: 50 screen points either way.
    const float sway = kSnowSway / flake->getScaleX();
    // A flake without a movie sways as a whole. At scale 0.7 the offset is 50 / 0.7, about 71.4
    // units, which the scale turns back into 50 on screen.
    Node* swaying = flake->movie ? static_cast<Node*>(flake->movie) : flake;
    swaying->runAction(RepeatForever::create(Sequence::create(MoveBy::create(kSnowSwayTime, Vec2(-sway, 0)),
                                                              MoveBy::create(kSnowSwayTime, Vec2(sway, 0)))));
}

// Only the first touch of the event counts as a knock, and none does before createBG has made the
// door.
void building_main::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !door) return;
    if (!door->getBoundingBox().containsPoint(touches.front()->getLocation())) return;
    if (isDoorBusy) return;
    // Set at the knock, not at the opening, so that a second knock during the 1 s wait can't book
    // a second opening.
    isDoorBusy = true;
    audio()->playEffect("snd/sfx/knock_3.mp3");
    runAction(Sequence::create(DelayTime::create(kKnockToOpen), CallFunc::create(this, &building_main::openDoor)));
}

void building_main::openDoor() {
    if (voiceId) audio()->stopEffect(voiceId);
    voiceId = playPemo();
    audio()->playEffect("snd/sfx/door_open1.mp3");
    if (doorAnimation) door->runAction(doorAnimation);
    runAction(Sequence::create(DelayTime::create(kOpenToClose), CallFunc::create(this, &building_main::CloseDoor)));
}

// Knocks count again as soon as closing starts. The four frames take 0.4 s to run backwards and a
// new knock waits 1 s, so the next opening begins after the door is shut.
void building_main::CloseDoor() {
    isDoorBusy = false;
    if (doorAnimation) door->runAction(doorAnimation->reverse());
}

// Keeps at most one shutter heading out: a tap on one that is away from its rest place is ignored,
// and the other is called home first.
void building_main::slideShutter(Sprite* shutter, const Vec2& rest, Sprite* other, const Vec2& otherRest) {
    if (shutter->getPositionX() != rest.x) return;  // out, or on its way
    if (other->getPositionX() != otherRest.x) {
        // Drops the other shutter's remaining hold and return, which would otherwise run alongside
        // the move home.
        other->stopAllActions();
        other->runAction(MoveTo::create(kShutterMove, otherRest));
    }
    voiceId = playPemo();
    playClick();
    // The whole trip takes 0.15 + 1.5 + 0.15 = 1.8 s, and further taps on this shutter do nothing
    // until it is back.
    shutter->runAction(Sequence::create(MoveTo::create(kShutterMove, rest - Vec2(kShutterSlide, 0)),
                                        DelayTime::create(kShutterHold), MoveTo::create(kShutterMove, rest)));
}

void building_main::callbackMade1(Ref*) { slideShutter(shutter1, shutterRest(1), shutter2, shutterRest(2)); }
void building_main::callbackMade2(Ref*) { slideShutter(shutter2, shutterRest(2), shutter1, shutterRest(1)); }

void building_main::callbackClose(Ref*) {
    audio()->stopBackgroundMusic();
    playClick();
    goTo("index_page");
}

void building_main::callbackMove(Ref*) {
    audio()->stopBackgroundMusic();
    playClick();
    goTo("counter_main");
}

// Quiet while an album is open, as in the other hubs: a second album would stack on the first.
void building_main::callbackBook(Ref*) {
    if (Management::isPopupOpen()) return;
    playClick();
    if (history_main* album = history_main::create()) album->show();
}

// The back key takes the same way out as the back button, to index_page.
void building_main::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    if (key == EventKeyboard::KeyCode::KEY_BACK) callbackClose(nullptr);
}
