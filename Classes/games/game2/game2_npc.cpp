/*
 * Drives a customer's movie by chaining labels: the end of one starts the next, so a puzzled look
 * falls back to idling, while a smile restarts itself.
 */
#include "games/game2/game2_npc.h"

#include <cstdio>

bool game2_npc::createWithName(const char* path, int w, int h, int id) {
    initMovie(path, w, h);
    npcId = id;
    char name[32];
    std::snprintf(name, sizeof name, "game02_npc0%d", id);
    // Kept as a member because setWhat and setSmile play on it later.
    instance_ = name;
    playLabel(instance_.c_str(), "breath");
    onLabelDone("breath", instance_.c_str(), "breath");
    onLabelDone("what", instance_.c_str(), "breath");
    onLabelDone("smile", instance_.c_str(), "smile");  // smiles until it is taken away
    return true;
}

void game2_npc::setWhat() { playLabel(instance_.c_str(), "what"); }

void game2_npc::setSmile() { playLabel(instance_.c_str(), "smile"); }

bool game2_npc::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
