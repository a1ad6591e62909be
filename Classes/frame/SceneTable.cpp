/*
 * Finds scenes by exact name in entries() and builds their loaders, which goTo hands to the
 * Director; an unknown name leaves the running scene in place.
 */
#include "frame/SceneTable.h"

#include <cstring>

#include "engine/base/log.h"
#include "engine/director/Director.h"

const SceneTable::Entry* SceneTable::find(const char* name) {
    if (!name) return nullptr;
    // The first match wins, so a later duplicate name is never reached.
    for (const Entry& e : entries())
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

engine::Scene* SceneTable::loader(const char* name, bool throughWhite) {
    const Entry* e = find(name);
    if (!e) {
        engine::log("SceneTable: no scene named %s", name ? name : "(null)");
        return nullptr;
    }
    return throughWhite ? e->throughWhite() : e->throughBlack();
}

void SceneTable::goTo(const char* name) {
    if (engine::Scene* s = loader(name)) engine::Director::getInstance()->replaceScene(s);
}
