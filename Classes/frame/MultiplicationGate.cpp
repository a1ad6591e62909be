/*
 * Supplies the parts of a multiplication question and keeps no state between calls. A gate adds
 * the panel, draws two factors, then passes the same pair to addQuestion() and drawAnswers() so
 * that text and answers agree. Numbers come from lrand48, so with a fixed seed the order of the
 * draws decides which question appears.
 */
#include "frame/MultiplicationGate.h"

#include <cstdio>
#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Label.h"
#include "frame/Settings.h"

using namespace engine;

Sprite* MultiplicationGate::addPanel(Node* gate) {
    Size win = Director::getInstance()->getWinSize();
    gate->addChild(LayerColor::create(Color4B(0, 0, 0, 180), win.width, win.height), 1);
    const int lang = Settings::getInt(Settings::language);
    char picture[64];
    // Any language code other than 1 or 2 falls back to picture 0.
    std::snprintf(picture, sizeof picture, "img/moreapps/parents_pop_bg_%d.png", lang == 1 || lang == 2 ? lang : 0);
    Sprite* panel = Sprite::create(picture);
    panel->setPosition(win.width / 2, win.height / 2);
    gate->addChild(panel, 5);
    return panel;
}

void MultiplicationGate::drawFactors(int& a, int& b) {
    // The remainder is 0 to 7, so a draw of 13 gives 5 + 2 = 7.
    a = int(lrand48() % 8) + 2;
    b = int(lrand48() % 8) + 2;
}

Label* MultiplicationGate::addQuestion(Sprite* panel, int a, int b) {
    const Size ps = panel->getContentSize();
    char text[32];
    std::snprintf(text, sizeof text, "%d X %d = ?", a, b);
    Label* question = Label::createWithSystemFont(text, kFont, kFontSize, ps, TextHAlign::CENTER, TextVAlign::CENTER);
    question->setAnchorPoint(Vec2(0.5f, 0.5f));
    question->setPosition(ps.width / 2, 180);
    panel->addChild(question, 10);
    return question;
}

void MultiplicationGate::drawAnswers(int a, int b, int answers[3]) {
    const int right = a * b;
    // Wrong answers are off by one factor, so they never equal the right one. For 3 X 7 the cases
    // give 21, 14, 18, then 28, 21, 24, then 28, 24, 21.
    switch (lrand48() % 3) {
        case 0: answers[0] = right, answers[1] = (a - 1) * b, answers[2] = a * (b - 1); break;
        case 1: answers[0] = (a + 1) * b, answers[1] = right, answers[2] = a * (b + 1); break;
        default: answers[0] = (a + 1) * b, answers[1] = a * (b + 1), answers[2] = right; break;
    }
}

Vec2 MultiplicationGate::answerPosition(const Sprite* panel, int i) {
    // i - 1 is -1, 0 or 1, so a panel 600 wide puts the answers at x 170, 300 and 430.
    return Vec2(panel->getContentSize().width / 2 + 130 * float(i - 1), 60);
}
