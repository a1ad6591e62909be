/*
 * Keeps the waiter breathing, since both labels hand back to "breath" when done, and answers a
 * touch with a greeting and one of four voice lines, 0 to 3.
 */
#include "hubs/index_char.h"

#include <cstdlib>

#include "hubs/index_page.h"

bool index_char::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool index_char::onTouchBegan(engine::Touch* touch, engine::Event*) {
    index_page* menu = index_page::sharedindex_page();
    if (menu && menu->isParentsOpen) return false;
    if (containsTouchLocation(touch)) {
        playLabel(kInstance, "hi");
        playVoice("snd/waiter/waiter_%d_%d.mp3", int(lrand48() % 4), languageIndex());
    }
    // A touch that misses the waiter is claimed too; only the open grown-ups' page turns it down.
    return true;
}
