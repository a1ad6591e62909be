// Game 4's completed cake, its photo and the way back to the counter.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Game4Stage.h"
#include "engine/bridge/JniHelper.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "frame/LocalDate.h"
#include "frame/popup_cake.h"
#include "frame/popup_result.h"
#include "hubs/counter_main.h"

using namespace game4stage;
using engine::Vec2;

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";
const float W = 1366;
const char* const kDate = "2026-03-05T09:07:03";
// The name is "vorlin_0" followed by year, month, day, hour, minute and second without padding:
// 2026, 3, 5, 9, 7, 3 gives 0202635973.
const char* const kPhoto = "vorlin_0202635973.png";

// Fills in the choices that the decorating would have left in Management. The scene picks its
// sprites from them, so this has to run before the scene is entered.
void setCake(int point, int cream, int base, int top) {
    Management* m = Management::sharedManagement();
    m->cakePoint = point;
    m->cakeCream = cream;
    m->cakeBase = base;
    m->cakeTop = top;
}

GameHarness::Options at(const char* date, const std::string& lang = "en") {
    GameHarness::Options o = screen(W, lang);
    o.date = date;
    return o;
}

// Enters the completed cake and waits for it to land.
game4_complete* enterComplete(GameHarness& h) {
    // 3.2 seconds cover the wait, the fall and the squash, after which the cake is back at scale
    // 1. The result can be null, so callers assert on it before use.
    enter<game4_complete>(h);
    h.step(3.2);
    return complete(h);
}

// Stops the clock at the date, so that a photo taken now is named after it.
void clockAt(const char* date) {
    time_t t = 0;
    // A date that does not parse fails the test and returns from this helper alone, before the
    // clock is touched; the calling test runs on.
    ASSERT_TRUE(LocalDate::parse(date, t));
    LocalDate::setFixedTime(t, false);
}

std::vector<std::string> galleryCalls(GameHarness& h) {
    std::vector<std::string> out;
    // Method name, JNI signature and the space before the argument. Cutting off this whole prefix
    // leaves the path that was handed over.
    const std::string call = "savegallery (Ljava/lang/String;)V ";
    for (const auto& line : h.bridgeLines())
        if (line.rfind(call, 0) == 0) out.push_back(line.substr(call.size()));
    return out;
}

// Looks through the direct children of the running scene and gives null when no such popup is
// open. The tests use that null to tell that the popup has been closed or never came.
popup_cake* cakePopup() {
    for (engine::Node* n : running()->getChildren())
        if (auto* p = dynamic_cast<popup_cake*>(n)) return p;
    return nullptr;
}

// Stands for a successful press of go: the tests expect it after the payment and null wherever go
// must do nothing.
popup_result* resultPopup() {
    for (engine::Node* n : running()->getChildren())
        if (auto* p = dynamic_cast<popup_result*>(n)) return p;
    return nullptr;
}

std::string bytesOf(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The state before a photo has been taken, expected both on entry and after a failed attempt, so
// that the player can press the camera again.
void expectWaitingForTheCamera(game4_complete* c) {
    EXPECT_FALSE(c->isSaving);
    EXPECT_TRUE(c->cameraItem->isVisible());
    EXPECT_FALSE(c->goItem->isVisible());
}

// A backend that draws nowhere: render targets cannot be begun.
struct NoTargetBackend : engine::RenderBackend {
    // The sole override; beginning a render target is left to the base class, and that is where
    // drawing the photo fails.
    bool isNull() const override { return false; }
};

}  // namespace

// Follows one cake from entry to its last voice. Times are counted from t0, the moment of entry,
// so the steps must stay in ascending order.
TEST(Game4Complete, TheCakeDropsInWithASquashAndTheVoicesFollow) {
    struct Case {
        int point, cream, base, top;
        // The rows with cream 9 and 1 expect the cream 10 to the left and the top at 280; the rows
        // with 10 and 14 expect 0 and 255.
        float creamX, topY;  // on the base, from its centre line
    } cases[] = {{3, 10, 2, 4, 0, 255}, {5, 9, 5, 3, -10, 280}, {1, 14, 1, 21, 0, 255}, {2, 1, 4, 1, -10, 280}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cream);
        GameHarness h(screen(W, "ko"));
        setCake(c.point, c.cream, c.base, c.top);
        const double t0 = enter<game4_complete>(h);
        game4_complete* g = complete(h);
        ASSERT_NE(g, nullptr);
        // Set as soon as the scene is entered, before any photo exists.
        EXPECT_TRUE(Management::sharedManagement()->hasCake);
        expectWaitingForTheCamera(g);

        char path[80];
        engine::Sprite* base = g->baseSprite;
        // Base and point numbers have one digit behind a fixed 0, while cream and top are padded
        // to two: cream 9 becomes "cream_09" and 10 becomes "cream_10".
        std::snprintf(path, sizeof path, "img/game_04/vorlin_game04_base_0%d.png", c.base);
        EXPECT_TRUE(shows(base, path));
        EXPECT_EQ(base->getParent(), g);
        EXPECT_EQ(base->getLocalZOrder(), 5);
        const float bw = base->getContentSize().width;
        struct Layer {
            engine::Sprite* sprite;
            const char* pattern;
            int value;
            // In the base's own coordinates, since the layers are its children: they fall, squash
            // and stretch along with it. Half the base's width is its centre line.
            Vec2 place;
            // Cream at 3, top at 4 and point at 5, so the point is drawn in front of the other
            // two.
            int z;
        } layers[] = {{g->pointSprite, "img/game_04/vorlin_game04_point_0%d.png", c.point, Vec2(bw / 2, 400), 5},
                      {g->creamSprite, "img/game_04/vorlin_game04_cream_%02d.png", c.cream, Vec2(bw / 2 + c.creamX, 310), 3},
                      {g->topSprite, "img/game_04/vorlin_game04_top_%02d.png", c.top, Vec2(bw / 2, c.topY), 4}};
        for (const Layer& l : layers) {
            std::snprintf(path, sizeof path, l.pattern, l.value);
            SCOPED_TRACE(path);
            EXPECT_TRUE(shows(l.sprite, path));
            EXPECT_EQ(l.sprite->getParent(), base);
            EXPECT_EQ(l.sprite->getPosition(), l.place);
            EXPECT_EQ(l.sprite->getLocalZOrder(), l.z);
        }
        auto front = showing(g, "img/game_04/vorlin_game04_bg03.png");
        ASSERT_EQ(front.size(), 1u);
        // Among siblings with the same z order the later arrival is drawn on top, so the cake has
        // to be added after this picture.
        EXPECT_GT(base->getOrderOfArrival(), front[0]->getOrderOfArrival());  // drawn in front of it

        // 384 is half the height of 768. The cake starts at 1284, above the screen, still hangs
        // there at 1.95 seconds and has come down to 254 by 2.55.
        EXPECT_EQ(base->getPosition(), Vec2(W / 2, 384 + 900));
        stepTo(h, t0 + 1.95);
        EXPECT_EQ(base->getPosition(), Vec2(W / 2, 384 + 900));
        stepTo(h, t0 + 2.55);
        EXPECT_EQ(base->getPosition(), Vec2(W / 2, 384 - 130));
        stepTo(h, t0 + 2.64);  // squashed, then stretched
        // Wider than tall on impact; 0.15 seconds later the checks are the other way round.
        EXPECT_GT(base->getScaleX(), 1.05f);
        EXPECT_LT(base->getScaleY(), 0.95f);
        stepTo(h, t0 + 2.79);
        EXPECT_LT(base->getScaleX(), 0.95f);
        EXPECT_GT(base->getScaleY(), 1.05f);
        stepTo(h, t0 + 3.2);
        // Compared exactly, so the bounce may leave no remainder in the scale.
        EXPECT_EQ(base->getScaleX(), 1.0f);
        EXPECT_EQ(base->getScaleY(), 1.0f);

        // Runs past the last voice, due at 6.5 seconds, before any of the recorded times is read.
        stepTo(h, t0 + 7);
        EXPECT_NEAR(h.timeOf("sound", "snd/sfx/mole.mp3") - t0, 2.5, 0.05);
        // One of three variants is spoken, so all three are looked up and the one found is kept.
        // If none was played, -1 stays and the comparison below fails.
        double spoke = -1;
        for (int k = 0; k < 3; ++k) {
            std::snprintf(path, sizeof path, "snd/girl/gir_complete_%d_1.mp3", k);
            if (h.timeOf("sound", path) >= 0) spoke = h.timeOf("sound", path);
        }
        EXPECT_NEAR(spoke - t0, 3.5, 0.05);
        EXPECT_NEAR(h.timeOf("sound", "snd/girl/gir_camera_1.mp3") - t0, 6.5, 0.05);

        // the Back key does nothing here
        h.clearRecords();
        h.back();
        h.step(0.3);
        EXPECT_EQ(h.sceneName(), "game4_complete");
        EXPECT_TRUE(h.sounds().empty());
    }
}

// Builds the photo for the five frames without saving it, and checks that the cake inside is a
// copy of the one on screen, with a place, scale and tilt that depend on the frame.
TEST(Game4Complete, EachFrameHoldsTheCakeItsOwnWay) {
    struct Case {
        int k;
        Vec2 place;
        float scale, rotation;
    } cases[] = {{1, Vec2(350, 280), 0.85f, 0}, {2, Vec2(540, 310), 0.4f, 8}, {3, Vec2(330, 220), 0.75f, 0},
                 {4, Vec2(350, 240), 0.85f, 0}, {5, Vec2(350, 220), 0.65f, 0}};
    GameHarness h(screen(W));
    setCake(4, 12, 3, 2);
    game4_complete* g = enterComplete(h);
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        engine::Sprite* frame = g->buildPhoto(c.k);
        ASSERT_NE(frame, nullptr);
        // The frame comes back without a parent, so building it does not change the scene on
        // screen.
        EXPECT_EQ(frame->getParent(), nullptr);
        EXPECT_TRUE(shows(frame, "img/game_04/vorlin_game04_complete_" + std::to_string(c.k) + ".png"));
        // The centre of the 700 x 700 picture that saving writes.
        EXPECT_EQ(frame->getPosition(), Vec2(350, 350));
        ASSERT_EQ(frame->getChildrenCount(), 1u);
        auto* base = dynamic_cast<engine::Sprite*>(frame->getChildren()[0]);
        ASSERT_NE(base, nullptr);
        // The same texture on a separate sprite: the cake on screen stays where it is while its
        // picture is used again.
        EXPECT_EQ(base->getTexture(), g->baseSprite->getTexture());
        EXPECT_EQ(base->getLocalZOrder(), 1);
        EXPECT_EQ(base->getPosition(), c.place);
        EXPECT_FLOAT_EQ(base->getScale(), c.scale);
        EXPECT_FLOAT_EQ(base->getRotation(), c.rotation);
        // the same layers as on screen, at the same places
        ASSERT_EQ(base->getChildrenCount(), 3u);
        // Children are matched by texture, so the order in which they were added does not matter.
        // Three children and one match for each layer leave no room for a missing or doubled one.
        for (engine::Sprite* onScreen : {g->pointSprite, g->creamSprite, g->topSprite}) {
            int matches = 0;
            for (engine::Node* n : base->getChildren()) {
                auto* s = dynamic_cast<engine::Sprite*>(n);
                if (s && s->getTexture() == onScreen->getTexture()) {
                    ++matches;
                    EXPECT_EQ(s->getPosition(), onScreen->getPosition());
                    EXPECT_EQ(s->getLocalZOrder(), onScreen->getLocalZOrder());
                }
            }
            EXPECT_EQ(matches, 1);
        }
    }
}

TEST(Game4Complete, ThePhotoIsSavedHandedToTheGalleryShownAndThenGoPaysOnce) {
    struct Case {
        // Go pays 3 coins but stops at the largest int: INT_MAX - 1 has room for 1 more, so it
        // ends at INT_MAX and does not wrap to a negative sum.
        int moneyBefore, moneyAfter;
    } cases[] = {{10, 13}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moneyBefore);
        GameHarness h(at(kDate));
        PhotoFolder folder;
        setStored("money", c.moneyBefore);
        setCake(2, 7, 4, 11);
        game4_complete* g = enterComplete(h);
        ASSERT_NE(g, nullptr);
        h.clearRecords();
        // Marks where the calls made by the tap begin, so that sounds from the cake's landing are
        // not searched below.
        const size_t calls = h.audio()->calls.size();
        // Set after the landing has been stepped through and directly before the tap, because the
        // file name is made from the time of the tap.
        clockAt(kDate);
        // Camera and go share this corner. Which of them a tap reaches depends on which is
        // visible, and they swap once the photo is saved.
        tapAt(h, topRight(W));

        // the PNG: named after the date, 700 x 700, 8-bit RGBA
        ASSERT_EQ(folder.files(), std::vector<std::string>{kPhoto});
        const std::string full = folder.file(kPhoto);
        const std::string png = bytesOf(full);
        // Makes sure that the bytes at 24 and 25 exist before they are read.
        ASSERT_GT(png.size(), 26u);
        // Byte 0 of a PNG is not a letter, so the name sits at 1 to 3. The signature takes 8
        // bytes, the length and type of the first chunk 8, width and height 4 each, which puts the
        // bit depth at 24.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(int(uint8_t(png[24])), 8);  // bit depth
        EXPECT_EQ(int(uint8_t(png[25])), 6);  // colour type RGBA
        engine::Image img;
        ASSERT_TRUE(img.loadFile(full));
        EXPECT_EQ(img.width, 700);
        EXPECT_EQ(img.height, 700);

        EXPECT_EQ(galleryCalls(h), std::vector<std::string>{full});
        EXPECT_TRUE(h.logged("Camera save callback"));
        // every effect stopped, then the shutter, then the saved voice
        bool stoppedAll = false;
        // Only the first effect after the tap has to come after the stop; the loop ends there,
        // since later effects need no stop of their own.
        for (size_t i = calls; i < h.audio()->calls.size(); ++i) {
            if (h.audio()->calls[i].op == "effect-stop-all") stoppedAll = true;
            if (h.audio()->calls[i].op == "effect-play") {
                EXPECT_TRUE(stoppedAll);
                break;
            }
        }
        ASSERT_EQ(h.sounds().size(), 2u);
        EXPECT_TRUE(h.sounds()[0] == "snd/sfx/camera_0.mp3" || h.sounds()[0] == "snd/sfx/camera_1.mp3");
        EXPECT_EQ(h.sounds()[1], "snd/girl/gir_save_0.mp3");
        EXPECT_FALSE(g->isSaving);
        EXPECT_FALSE(g->cameraItem->isVisible());
        EXPECT_TRUE(g->goItem->isVisible());

        // the photo drops in; touches are swallowed until it rests exactly at half the height
        popup_cake* popup = cakePopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->photoPath, full);
        // The popup shows the picture from the saved file itself, found by its full path.
        auto photos = showing(popup, full);
        ASSERT_EQ(photos.size(), 1u);
        engine::Sprite* photo = photos[0];
        h.clearRecords();
        tapAt(h, topRight(W));  // the go button beneath
        // Halfway through the drop the photo has not come to rest, so neither tap may close the
        // popup, make a sound or reach the go button. After 0.8 seconds in all it must lie still.
        h.step(0.4);
        tapAt(h, Vec2(W / 2, 384));
        EXPECT_TRUE(h.sounds().empty());
        EXPECT_EQ(cakePopup(), popup);
        EXPECT_EQ(stored("money"), c.moneyBefore);
        h.step(0.4);
        EXPECT_EQ(photo->getPositionY(), 384.0f);
        EXPECT_EQ(photo->getPositionX(), W / 2);
        // Once the photo rests, a touch away from it closes the popup too.
        tapAt(h, Vec2(100, 100));
        EXPECT_EQ(h.sounds(), std::vector<std::string>{kClick});
        EXPECT_EQ(cakePopup(), nullptr);

        // a second photo is not taken
        g->callbackcomplete(nullptr);
        // The camera button is hidden by now, so its callback was called directly. The records
        // were cleared when the popup opened, so an empty list means no second hand-over.
        EXPECT_EQ(folder.files().size(), 1u);
        EXPECT_TRUE(galleryCalls(h).empty());

        // go: 3 coins once, however often it is pressed, then the counter with the cake
        h.clearRecords();
        tapAt(h, topRight(W));
        // Start of the 6 seconds until the counter's loader appears; the scene must still be there
        // after 5.8 of them.
        const double tGo = h.time();
        EXPECT_EQ(h.sounds().front(), kClick);
        ASSERT_NE(resultPopup(), nullptr);
        EXPECT_EQ(stored("money"), c.moneyAfter);
        // Presses go again, once through the callback and once by touch, as the popup could stop a
        // touch but not the direct call.
        g->callbackGo(nullptr);
        tapAt(h, topRight(W));
        EXPECT_EQ(stored("money"), c.moneyAfter);
        h.step(5.8);
        EXPECT_EQ(h.sceneName(), "game4_complete");
        ASSERT_TRUE(h.runUntilScene("counter_main", 3));
        EXPECT_NEAR(h.timeOf("scene", "LoadingScene<counter_main>") - tGo, 6, 0.05);
        EXPECT_EQ(stored("money"), c.moneyAfter);
        // A sum that had wrapped around at INT_MAX would be negative.
        EXPECT_GE(stored("money"), 0);
        EXPECT_TRUE(Management::sharedManagement()->hasCake);
        // The counter is expected to show this picture with hasCake still set, so the flag has to
        // survive the change of scene.
        EXPECT_EQ(showing(counter_main::sharedcounter_main(), "img/counter/vorlin_counter_bg04.png").size(), 1u);
        EXPECT_TRUE(h.logged("game4_complete::~game4_complete()"));
    }
}

// Takes two photos within the same second of the fixed clock, with a trip back to the decorating
// in between, and expects two files.
TEST(Game4Complete, APhotoNeverOverwritesAnother) {
    GameHarness h(at(kDate));
    PhotoFolder folder;
    game4_complete* g = enterComplete(h);
    ASSERT_NE(g, nullptr);
    clockAt(kDate);
    tapAt(h, topRight(W));
    ASSERT_EQ(folder.files(), std::vector<std::string>{kPhoto});
    const std::string first = bytesOf(folder.file(kPhoto));
    // Long enough for the photo to come to rest; before that the popup would swallow the tap that
    // is meant to close it.
    h.step(1);
    tapAt(h, Vec2(100, 100));  // the photo away

    // back to decorating: the back button works once the photo is saved
    h.clearRecords();
    tapAt(h, Vec2(50, 718));
    EXPECT_EQ(h.sounds().front(), kClick);
    ASSERT_TRUE(h.runUntilScene("game4_main", 3));
    // In the decorating scene the same corner leads on to the completed cake.
    tapAt(h, topRight(W));
    ASSERT_TRUE(h.runUntilScene("game4_complete", 3));
    h.step(3.2);
    h.clearRecords();
    // The same time yields the same date name, so the second photo has to take the suffix _1.
    clockAt(kDate);  // the same second
    tapAt(h, topRight(W));
    const std::string second = "vorlin_0202635973_1.png";
    EXPECT_EQ(folder.files(), (std::vector<std::string>{kPhoto, second}));
    // Comparing the bytes shows that the first file was not written again, which the list of names
    // alone could not tell.
    EXPECT_EQ(bytesOf(folder.file(kPhoto)), first);
    EXPECT_EQ(galleryCalls(h), std::vector<std::string>{folder.file(second)});
}

TEST(Game4Complete, AFreeNameKeepsTheDateNameOrTakesTheNextNumber) {
    struct Case {
        // Whatever holds a name makes it taken, be it a file, a folder or a link. The lowest free
        // number wins: with the plain name and _2 present the answer is _1.
        std::vector<std::string> files, dirs, links;  // already in the folder
        const char* want;
    } cases[] = {
        {{}, {}, {}, "vorlin_020261231235958.png"},
        {{"vorlin_020261231235958.png"}, {}, {}, "vorlin_020261231235958_1.png"},
        {{"vorlin_020261231235958.png", "vorlin_020261231235958_1.png"}, {}, {}, "vorlin_020261231235958_2.png"},
        {{"vorlin_020261231235958.png", "vorlin_020261231235958_2.png"}, {}, {}, "vorlin_020261231235958_1.png"},
        {{}, {"vorlin_020261231235958.png"}, {}, "vorlin_020261231235958_1.png"},
        {{}, {}, {"vorlin_020261231235958.png"}, "vorlin_020261231235958_1.png"},  // a link to nowhere
        {{"vorlin_020261231235958_1.png"}, {}, {}, "vorlin_020261231235958.png"},
    };
    time_t t = 0;
    ASSERT_TRUE(LocalDate::parse("2026-12-31T23:59:58", t));
    // The name depends on the clock, so it is fixed just for this one call and released before the
    // cases run; no harness is involved here.
    LocalDate::setFixedTime(t, false);
    const std::string name = game4_complete::photoFileName(LocalDate());
    LocalDate::clearFixedTime();
    ASSERT_EQ(name, "vorlin_020261231235958.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        TempDir dir;
        for (const auto& f : c.files) std::ofstream(dir.file(f)) << "x";
        for (const auto& d : c.dirs) ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0);
        // A check that follows links would find nothing here and call the name free, yet writing
        // to it would go through the link.
        for (const auto& l : c.links) ASSERT_EQ(symlink(dir.file("missing").c_str(), dir.file(l).c_str()), 0);
        // The folder is passed with its trailing slash, but the result is the bare file name.
        EXPECT_EQ(game4_complete::freeFileName(dir.path() + "/", name), c.want);
    }
}

// Holds the size of every file this process writes to `bytes`; a write past it fails (EFBIG)
// instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(Game4Complete, AFailedPhotoLeavesTheSceneWaitingForTheCamera) {
    enum Fault { Unwritable, NoTarget, CutShort };
    struct Case {
        const char* what;
        Fault fault;
    } cases[] = {{"unwritable folder", Unwritable}, {"no render target", NoTarget}, {"disk full mid-write", CutShort}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h(at(kDate));
        PhotoFolder folder;
        std::ofstream(folder.file("plain")) << "not a folder";
        if (c.fault == Unwritable) engine::FileUtils::getInstance()->setWritablePath(folder.file("plain") + "/photos");
        const double t0 = enter<game4_complete>(h);
        game4_complete* g = complete(h);
        ASSERT_NE(g, nullptr);
        h.step(3.2);
        clockAt(kDate);
        if (c.fault == NoTarget) engine::Renderer::setBackend(std::make_unique<NoTargetBackend>());
        h.clearRecords();
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fault == CutShort) limit = std::make_unique<FileSizeLimit>(600);
            tapAt(h, topRight(W));
        }
        if (c.fault == NoTarget) engine::Renderer::setBackend(nullptr);

        EXPECT_TRUE(h.logged("Camera save failed"));
        EXPECT_FALSE(h.logged("Camera save callback"));
        EXPECT_TRUE(galleryCalls(h).empty());
        EXPECT_EQ(cakePopup(), nullptr);
        EXPECT_FALSE(h.soundPlayed("snd/girl/gir_save_0.mp3"));
        expectWaitingForTheCamera(g);
        EXPECT_EQ(folder.files(), std::vector<std::string>{"plain"});
        // go stays hidden and pays nothing; the hint still comes
        g->callbackGo(nullptr);
        EXPECT_EQ(resultPopup(), nullptr);
        stepTo(h, t0 + 6.6);
        EXPECT_TRUE(h.soundPlayed("snd/girl/gir_camera_0.mp3"));

        // the camera works again once the folder can be written
        engine::FileUtils::getInstance()->setWritablePath(folder.path());
        clockAt(kDate);
        tapAt(h, topRight(W));
        EXPECT_EQ(folder.files(), (std::vector<std::string>{"plain", kPhoto}));
        EXPECT_EQ(galleryCalls(h), std::vector<std::string>{folder.file(kPhoto)});
        EXPECT_TRUE(g->goItem->isVisible());
    }
}

TEST(Game4Complete, APhotoWriteKilledHalfwayLeavesNoPictureAndTheNextStartClearsItsLeftover) {
    PhotoFolder folder;
    const std::string photo = folder.file(kPhoto);
    engine::Image picture;
    picture.width = picture.height = 700;
    picture.rgba.resize(700 * 700 * 4);
    uint32_t noise = 1;  // xorshift: a picture that does not compress
    for (uint8_t& b : picture.rgba) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        b = uint8_t(noise);
    }
    // the writer dies (SIGXFSZ) when its file passes 4 kB
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        rlimit none{0, 0}, small{4096, 4096};
        setrlimit(RLIMIT_CORE, &none);
        std::signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &small);
        picture.savePNG(photo);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const std::string leftover = std::string(kPhoto) + ".tmp-" + std::to_string(writer);
    EXPECT_EQ(folder.files(), std::vector<std::string>{leftover});
    EXPECT_EQ(bytesOf(folder.file(leftover)).size(), 4096u);

    // the next start removes it, and the photo takes the date's name
    GameHarness::Options o = at(kDate);
    o.writableDir = folder.path();
    GameHarness h(o);
    EXPECT_TRUE(folder.files().empty());
    enterComplete(h);
    clockAt(kDate);
    tapAt(h, topRight(W));
    EXPECT_EQ(folder.files(), std::vector<std::string>{kPhoto});
    EXPECT_EQ(galleryCalls(h), std::vector<std::string>{photo});
    engine::Image saved;
    EXPECT_TRUE(saved.loadFile(photo));
}

TEST(Game4Complete, WhileSavingNoButtonActs) {
    GameHarness h(screen(W));
    PhotoFolder folder;
    game4_complete* g = enterComplete(h);
    ASSERT_NE(g, nullptr);
    // Set by hand, because in the other tests a photo is already saved when the tap returns, which
    // leaves no moment in between to press a button.
    g->isSaving = true;
    h.clearRecords();
    tapAt(h, Vec2(50, 718));  // back
    tapAt(h, topRight(W));    // camera
    // Go is normally hidden until a photo exists. Showing it leaves isSaving as the reason for the
    // callback to do nothing.
    g->goItem->setVisible(true);
    g->callbackGo(nullptr);
    // Gives a change of scene that had been started by mistake time to show up before the checks.
    h.step(0.5);
    EXPECT_EQ(h.sceneName(), "game4_complete");
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_TRUE(folder.files().empty());
    EXPECT_EQ(resultPopup(), nullptr);
}
