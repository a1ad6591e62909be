/*
 * Decides which promotion, if any, a scene gets. run() checks today's date with inWindow() and
 * returns None outside the window, before any counter moves. Inside it, the kind selects a random
 * draw or a rotation on Management's promoCount, and the choice becomes a child of the layer or a
 * request for the ad panel.
 */
#include "frame/PromotionPick.h"

#include <cstdlib>

#include "engine/node/Node.h"
#include "frame/LocalDate.h"
#include "frame/Management.h"
#include "frame/shop_icn.h"
#include "frame/tarvo_banner.h"

using namespace engine;

namespace {

// 1 to 21 December 2016
bool inAdvent2016(const LocalDate& d) { return d.year() == 2016 && d.month() == 12 && d.mday() <= 21; }

// A count of 1 gives the banner, 2 the ad panel, 3 the icon, then round again.
PromotionPick::Choice byRotation(int count) {
    switch (count % 3) {
        case 0: return PromotionPick::Choice::Icon;
        case 1: return PromotionPick::Choice::Banner;
        default: return PromotionPick::Choice::AdPanel;
    }
}

}  // namespace

// 10 December 2016 is closed to every kind; 5 January 2017 is open to the main menu alone.
bool PromotionPick::inWindow(Kind kind, const LocalDate& date) {
    if (kind == Kind::MainMenu) return !inAdvent2016(date);
    return date.year() == 2016 && !inAdvent2016(date);
}

PromotionPick::Choice PromotionPick::run(Node* layer, Kind kind) {
    {
        LocalDate today;
        if (!inWindow(kind, today)) return Choice::None;
    }
    Management* m = Management::sharedManagement();
    Choice choice = Choice::None;
    switch (kind) {
        case Kind::MainMenu:
        case Kind::Counter:
            if (lrand48() % 3 == 0) choice = Choice::Icon;
            else if (lrand48() % 3 == 1) choice = Choice::Banner;
            else choice = Choice::AdPanel;
            break;
        case Kind::Kitchen:
        case Kind::Minigame:
            // Kitchen, Minigame and Minigame6 advance this one count, so a visit to one shifts
            // what the next shows.
            m->promoCount += 1;
            choice = byRotation(m->promoCount);
            break;
        case Kind::Minigame6:
            m->promoCount += 1;
            // Evenness is tested first, so counts 1 to 6 give banner, icon, panel, icon, panel,
            // icon.
            if (m->promoCount % 2 == 0) choice = Choice::Icon;
            else if (m->promoCount % 3 == 1) choice = Choice::Banner;
            else choice = Choice::AdPanel;
            break;
    }
    Node* widget = nullptr;
    if (choice == Choice::Icon) widget = shop_icn::create();
    else if (choice == Choice::Banner) widget = tarvo_banner::create();
    else m->showKidoz();
    if (widget && layer) {
        widget->setPosition(0, 0);
        layer->addChild(widget, kZOrder);
    }
    if (kind == Kind::Kitchen) m->showKidoz();
    return choice;
}
