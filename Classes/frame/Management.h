#pragma once
#include <string>

#include "engine/bridge/JniHelper.h"
#include "engine/node/Node.h"

class popup_loading;

// Process-wide bridge to the host activity (links, analytics, ad panel, gallery) and the
// run-time state scenes hand to each other. Never added to a scene.
class Management : public engine::Node {
public:
    // The app's activity, whose static methods every call goes to.
    static constexpr const char* kActivityClass = "HostActivity";
    static Management* sharedManagement();
    // Deletes the singleton; the next sharedManagement() starts from the initial values.
    static void releaseManagement();

    ~Management() override;
    void onEnter() override;
    void onExit() override;

    void openCompanyFace();
    void openReview();
    void openCompanyApp();
    void openCompanyHome();
    void openmoreAppsAndroid();
    void sendAnalysisEventAndroidStart();
    void sendAnalysisEvent(int code);
    void saveGallery(std::string path);
    void moreApps(int n);
    void crosspromotion(int n);
    void openShop(int n);
    void initKidoz();
    void showKidoz();
    void hideKidoz();
    void showKidozBanner();
    void openTarvo();
    // The busy screen over the running scene, one at a time (the text is not shown).
    void showLoadingPopup(std::string text);
    void deleteLoadingPopup();

    // Finds a static method of the host activity; fills info on success.
    static bool lookupActivityMethod(engine::JniMethodInfo& info, const char* method, const char* signature);

    // Whether a popup (the album, a gate, any modal popup) is shown in the run; the popups
    // count themselves, so one closing never clears it under another.
    static bool isPopupOpen();

    popup_loading* loadingPopup = nullptr;
    int pickedFood[5] = {0, 0, 0, 0, 0};
    bool isFirstMenuVisit = true;
    int cakePoint = 1;
    int cakeBase = 1;
    int cakeCream = 1;
    int cakeTop = 1;
    bool hasCake = false;
    bool isHistoryVoicePlayed = false;
    int promoCount = 0;

private:
    Management() = default;
    static void callActivity(const char* method);
    static void callActivity(const char* method, int arg);

};
