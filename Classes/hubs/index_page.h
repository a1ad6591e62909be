#pragma once
#include "engine/video/VideoPlayer.h"
#include "frame/SceneLayer.h"
#include "frame/popup_message_Delegate.h"

class index_char;
class parents;
class popup_message;

namespace engine {
class MenuItemImage;
class Sprite;
}  // namespace engine

// The main menu: the restaurant front with its waiter, the door into the counter hub, the
// grown-ups' page and the maker's apps page (both behind a grown-ups' gate), the intro
// video, and on the first visit of a run a camera ride down the front. Back asks whether
// to leave the app.
class index_page : public SceneLayer<index_page>, public popup_message_Delegate {
public:
    static constexpr const char* kName = "index_page";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::Own;  // Back: the exit question
    static constexpr bool kMultiTouch = true;
    static constexpr bool kHideKidoz = true;

    static constexpr const char* kVideoFile = "pemo_final.mp4";
    static constexpr float kRideStartY = -1700;
    static constexpr int kParentsZ = 100;

    static index_page* sharedindex_page() { return liveInstance(); }

    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;
    void popup_message_onClickOk(popup_message* popup, int index) override;
    void popup_message_onClickCancel(popup_message* popup, int index) override;

    // Builds the grown-ups' page parked above the screen; lowers and raises it.
    void setParents();
    void showParents();
    void hideParents();

    // What a passed grown-ups' gate does: 1 lowers the page of the live menu (true when it
    // did), 2 clears both flags and opens the maker's apps page; other indexes do nothing.
    static bool passGate(int index);

    void callbackDoor(engine::Ref* sender);
    void callbackVideo(engine::Ref* sender);
    void callbackParents(engine::Ref* sender);
    void callbackApps(engine::Ref* sender);
    void videoEventCallback(engine::Ref* sender, engine::VideoPlayer::EventType type);

    void sayTxt();    // the title voice
    void sayTxt2();   // the welcome voice
    void gotoNext();  // into the counter hub

    engine::Sprite* bottomPicture = nullptr;
    index_char* waiter = nullptr;
    parents* parentsPage = nullptr;
    engine::VideoPlayer* video = nullptr;
    bool isParentsOpen = false;   // the grown-ups' page is down (or its gate is up)
    bool isParentsReady = false;  // the grown-ups' page is built and parked

    // Not owned: children of the layer.
    engine::Sprite* titleLogo = nullptr;  // first visit only
    engine::MenuItemImage* parentsItem = nullptr;
    engine::MenuItemImage* appsItem = nullptr;
    engine::MenuItemImage* doorItem = nullptr;
    engine::MenuItemImage* videoItem = nullptr;

protected:
    void beforeMusic() override;
    void afterMusic() override;
    void createBG() override;
    bool setup() override;
    void releaseRetained() override;

private:
    friend class SceneLayer<index_page>;
    index_page() = default;
    void startRide();
    // Opens the grown-ups' gate for `index`.
    void openGate(int index);
    // The video's way back to a fresh menu: only from the live menu, and only once.
    void reloadAfterVideo();
    int languageIndex() const;  // 1 for Korean, else 0

    int language = 0;              // the "language" setting, read in init
    bool leavingForVideo = false;  // the video has already sent us back to a new menu
};
