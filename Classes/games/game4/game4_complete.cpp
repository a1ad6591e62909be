/*
 * Shows the cake chosen in Management and turns it into a saved photo before the child can go on.
 * createBG and setup put up the cake, both buttons and the timed voices. A press on the camera
 * runs callbackcomplete, takePhoto and buildPhoto; when the file is written, photoSaved swaps the
 * camera for go, and callbackGo shows the reward and leaves. isSaving covers the time from the
 * press to the callback and blocks camera, go and back button; a visible goItem means that the
 * photo exists.
 */
#include "games/game4/game4_complete.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/renderer/RenderTexture.h"
#include "engine/renderer/Renderer.h"
#include "frame/LocalDate.h"
#include "frame/Management.h"
#include "frame/popup_cake.h"
#include "frame/popup_result.h"
#include "frame/ActorSprite.h"
#include "frame/Pictures.h"

using namespace engine;

namespace {

const game4_complete::PhotoFrame kPhotoFrames[game4_complete::kFrames] = {
    {"img/game_04/vorlin_game04_complete_1.png", Vec2(350, 280), 0.85f, 0},
    {"img/game_04/vorlin_game04_complete_2.png", Vec2(540, 310), 0.4f, 8},
    {"img/game_04/vorlin_game04_complete_3.png", Vec2(330, 220), 0.75f, 0},
    {"img/game_04/vorlin_game04_complete_4.png", Vec2(350, 240), 0.85f, 0},
    {"img/game_04/vorlin_game04_complete_5.png", Vec2(350, 220), 0.65f, 0},
};

constexpr int kMaxPhotoSuffix = 9999;

void playVoice(const char* pattern, int a) {
    char path[64];
    std::snprintf(path, sizeof path, pattern, a);
    SimpleAudioEngine::getInstance()->playEffect(path);
}

std::string cakePicture(const char* pattern, int value) {
    char path[64];
    std::snprintf(path, sizeof path, pattern, value);
    return path;
}

// Nothing of that name, not even a dangling link.
bool isFree(const std::string& path) {
    struct stat st {};
    // lstat examines a link itself instead of following it. A failure other than ENOENT, such as a
    // denied lookup, proves nothing about the name, so it counts as taken.
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

// k counts from 1 and must not be less: 1 gives entry 0, 5 gives entry 4, and 6 wraps to entry 0.
const game4_complete::PhotoFrame& game4_complete::photoFrame(int k) { return kPhotoFrames[(k - 1) % kFrames]; }

std::string game4_complete::photoFileName(const LocalDate& d) {
    char name[64];
    // Without padding, month 1 day 11 and month 11 day 1 both read 111, so different moments can
    // share a name; freeFileName settles such clashes.
    std::snprintf(name, sizeof name, "vorlin_0%d%d%d%d%d%d.png", d.year(), d.month(), d.mday(), d.hour(), d.min(),
                  d.sec());
    return name;
}

std::string game4_complete::freeFileName(const std::string& folder, const std::string& name) {
    if (isFree(folder + name)) return name;
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int i = 1; i <= kMaxPhotoSuffix; ++i) {
        const std::string candidate = stem + "_" + std::to_string(i) + ext;
        if (isFree(folder + candidate)) return candidate;
    }
    return "";
}

// The parts become children of base and so follow its moves, squash, scale and rotation. Their
// places depend on the choices in Management: cream 9 sits 10 left of the middle and cream 10 in
// the middle; topping 3 sits at 280 and topping 4 at 255.
void game4_complete::stack(Sprite* base, Sprite* point, Sprite* cream, Sprite* top) {
    const Management* m = Management::sharedManagement();
    const float bw = base->getContentSize().width;
    point->setPosition(bw / 2, 400);
    base->addChild(point, 5);
    cream->setPosition(m->cakeCream <= 9 ? bw / 2 - 10 : bw / 2, 310);
    base->addChild(cream, 3);
    top->setPosition(bw / 2, m->cakeTop <= 3 ? 280 : 255);
    base->addChild(top, 4);
}

void game4_complete::createBG() {
    Management* m = Management::sharedManagement();
    m->hasCake = true;
    const float w = size.width, h = size.height;
    addPicture(this, "img/game_04/vorlin_game04_bg04.png", Vec2(w / 2, h / 2), 0);
    addPicture(this, "img/game_04/vorlin_game04_bg03.png", Vec2(w / 2, h / 2), 5);
    baseSprite = Sprite::create(cakePicture("img/game_04/vorlin_game04_base_0%d.png", m->cakeBase));
    pointSprite = Sprite::create(cakePicture("img/game_04/vorlin_game04_point_0%d.png", m->cakePoint));
    creamSprite = Sprite::create(cakePicture("img/game_04/vorlin_game04_cream_%02d.png", m->cakeCream));
    topSprite = Sprite::create(cakePicture("img/game_04/vorlin_game04_top_%02d.png", m->cakeTop));
    stack(baseSprite, pointSprite, creamSprite, topSprite);
    // Waits 900 above the centre, then after 2 s falls to 130 below it in 0.5 s and wobbles back
    // to scale 1.
    baseSprite->setPosition(w / 2, h / 2 + 900);
    addChild(baseSprite, 5);
    baseSprite->runAction(Sequence::create(DelayTime::create(2), MoveTo::create(0.5f, Vec2(w / 2, h / 2 - 130)),
                                           ScaleTo::create(0.15f, 1.1f, 0.9f), ScaleTo::create(0.15f, 0.9f, 1.1f),
                                           ScaleTo::create(0.15f, 1.05f, 0.95f), ScaleTo::create(0.15f, 1)));
}

bool game4_complete::setup() {
    const float w = size.width, h = size.height;
    isSaving = false;
    // the back button is the skeleton's, added right after createBG
    cameraItem = addImageButton(this, "img/game_04/vorlin_game04_bt_camera.png", Vec2(w - 50, h - 50), 10,
                                [this](Ref* s) { callbackcomplete(s); });
    goItem = addImageButton(this, "img/btn/vorlin_ui_go.png", Vec2(w - 50, h - 50), 9, [this](Ref* s) { callbackGo(s); });
    goItem->setVisible(false);
    // playsound at 2.5 s meets the cake's landing (2 + 0.5 in createBG); sayTxt follows at 3.5 s
    // and sayTxt2 at 6.5 s.
    runAction(Sequence::create(DelayTime::create(2.5f), CallFunc::create(this, &game4_complete::playsound),
                               DelayTime::create(1), CallFunc::create(this, &game4_complete::sayTxt),
                               DelayTime::create(3), CallFunc::create(this, &game4_complete::sayTxt2)));
    return true;
}

void game4_complete::playsound() { SimpleAudioEngine::getInstance()->playEffect("snd/sfx/mole.mp3"); }

void game4_complete::sayTxt() {
    char path[64];
    std::snprintf(path, sizeof path, "snd/girl/gir_complete_%d_%d.mp3", int(lrand48() % 3), ActorSprite::languageIndex());
    SimpleAudioEngine::getInstance()->playEffect(path);
}

void game4_complete::sayTxt2() {
    if (goItem->isVisible()) return;
    playVoice("snd/girl/gir_camera_%d.mp3", ActorSprite::languageIndex());
}

Sprite* game4_complete::buildPhoto(int k) const {
    const PhotoFrame& f = photoFrame(k);
    Sprite* frame = Sprite::create(f.picture);
    frame->setPosition(kPhotoSize / 2, kPhotoSize / 2);
    // A node has one parent, so the photo gets new sprites on the same textures and the cake on
    // screen stays where it is.
    Sprite* base = Sprite::createWithTexture(baseSprite->getTexture());
    base->setPosition(f.basePlace);
    base->setScale(f.baseScale);
    base->setRotation(f.baseRotation);
    frame->addChild(base, 1);
    stack(base, Sprite::createWithTexture(pointSprite->getTexture()), Sprite::createWithTexture(creamSprite->getTexture()),
          Sprite::createWithTexture(topSprite->getTexture()));
    return frame;
}

void game4_complete::callbackcomplete(Ref*) {
    if (goItem->isVisible() || isSaving) return;
    // Set before takePhoto, so photoSaved can clear it whether it is called during the save or
    // later.
    isSaving = true;
    auto* audio = SimpleAudioEngine::getInstance();
    audio->stopAllEffects();
    playVoice("snd/sfx/camera_%d.mp3", int(lrand48() % 2));
    if (!takePhoto()) {
        // no photo: the camera stays for another try
        isSaving = false;
        log("Camera save failed");
    }
}

bool game4_complete::takePhoto() {
    RefPtr<RenderTexture> picture(RenderTexture::create(kPhotoSize, kPhotoSize));  // alive until written
    if (!picture) return false;
    Sprite* frame = buildPhoto(int(lrand48() % kFrames) + 1);
    picture->begin();
    if (!picture->isDrawing()) return false;
    // The frame is in no scene, so it is drawn by hand between begin and end; the identity
    // transform makes its coordinates those of the 700 x 700 picture.
    frame->visit(Renderer::getInstance(), AffineTransform::IDENTITY);
    picture->end();

    const std::string folder = FileUtils::getInstance()->getWritablePath();
    const std::string name = freeFileName(folder, photoFileName(LocalDate()));
    if (name.empty()) return false;
    const bool ok =
        picture->saveToFile(name, true, [this](RenderTexture*, const std::string& fullPath) { photoSaved(fullPath); });
    if (!ok) {
        // the name was free: whatever a failed write left there is ours
        struct stat st {};
        // Removes a regular file only, leaving a directory or link of that name alone.
        if (lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove((folder + name).c_str());
        return false;
    }
    return true;
}

void game4_complete::photoSaved(const std::string& fullPath) {
    log("Camera save callback");
    isSaving = false;
    Management::sharedManagement()->saveGallery(fullPath);
    if (popup_cake* popup = popup_cake::create()) {
        popup->photoPath = fullPath;
        popup->show();
    }
    playVoice("snd/girl/gir_save_%d.mp3", ActorSprite::languageIndex());
    // From here the visible go button shuts the camera and silences the sayTxt2 hint, even if no
    // popup could be made.
    goItem->setVisible(true);
    cameraItem->setVisible(false);
}

void game4_complete::callbackGo(Ref*) {
    // isPaid is not reset in this scene, so a second press during the 6 s wait can't pay again.
    if (!goItem->isVisible() || isSaving || isPaid) return;
    isPaid = true;
    playClick();
    if (popup_result* reward = popup_result::create()) reward->show();
    runAction(Sequence::create(DelayTime::create(6), CallFunc::create(this, &game4_complete::goMove)));
}

void game4_complete::goMove() { goTo("counter_main"); }

void game4_complete::callbackClose(Ref* sender) {
    // The save callback holds a pointer to this scene, so the back button must not leave it before
    // photoSaved has run.
    if (isSaving) return;
    SceneLayer::callbackClose(sender);
}

// Voices still playing would otherwise go on in the next scene.
void game4_complete::afterChildrenRemoved() { SimpleAudioEngine::getInstance()->stopAllEffects(); }
