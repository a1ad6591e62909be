#pragma once
#include <string>

#include "frame/SceneLayer.h"

class LocalDate;

// Game 4's completed cake: it drops in with a squash and waits at the counter from now on.
// The camera puts it into one of five photo frames, saves the 700 x 700 picture as a PNG in
// the writable folder and hands it to the gallery; then go pays the reward and returns to
// the counter. Its back button starts a new cake.
class game4_complete : public SceneLayer<game4_complete> {
public:
    static constexpr const char* kName = "game4_complete";
    static constexpr const char* kOwner = "game4_main";
    static constexpr const char* kFallback = "counter_main";
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    static constexpr int kPhotoSize = 700;
    static constexpr int kFrames = 5;

    // Photo frame k (1..5): its picture and how the cake sits on it.
    struct PhotoFrame {
        const char* picture;
        engine::Vec2 basePlace;  // in the frame picture's coordinates
        float baseScale;
        float baseRotation;  // degrees, clockwise
    };
    static const PhotoFrame& photoFrame(int k);

    // "vorlin_0" and the date's year, month, day, hour, minute and second, no leading zeros.
    static std::string photoFileName(const LocalDate& date);
    // name when nothing in folder (ending in '/') has that name, else the first free
    // "<stem>_1<ext>", "<stem>_2<ext>", ...; "" when no name is free.
    static std::string freeFileName(const std::string& folder, const std::string& name);

    void playsound();
    void sayTxt();
    // The camera hint, unless the photo is already saved.
    void sayTxt2();
    // The camera: takes and saves the photo.
    void callbackcomplete(engine::Ref* sender);
    // Go: the reward, then back to the counter 6 s later; once.
    void callbackGo(engine::Ref* sender);
    void goMove();
    // Back to decorating, except while the photo is being saved.
    void callbackClose(engine::Ref* sender) override;

    // Frame picture k with a copy of the cake on screen on it; never added to the scene.
    engine::Sprite* buildPhoto(int k) const;

    // Not owned: children of the layer's menus and the cake on the layer.
    engine::MenuItem* cameraItem = nullptr;
    engine::MenuItem* goItem = nullptr;
    engine::Sprite* baseSprite = nullptr;
    engine::Sprite* creamSprite = nullptr;
    engine::Sprite* pointSprite = nullptr;
    engine::Sprite* topSprite = nullptr;
    bool isSaving = false;
    bool isPaid = false;  // go pressed: the reward is on screen

protected:
    void createBG() override;
    bool setup() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<game4_complete>;
    game4_complete() = default;

    // Puts point, cream and topping on a base at their places.
    static void stack(engine::Sprite* base, engine::Sprite* point, engine::Sprite* cream, engine::Sprite* top);
    // Renders and writes the photo; false (logged) when no file was written.
    bool takePhoto();
    // The save callback.
    void photoSaved(const std::string& fullPath);
};
