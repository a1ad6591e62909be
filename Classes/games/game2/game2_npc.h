#pragma once
#include <string>

#include "frame/ActorSprite.h"

// A customer at game 2's till: an invisible touch box with its movie on top. It idles
// ("breath"), looks puzzled once after a wrong change ("what") and smiles after a right
// one until it is taken away. Touches are claimed (never swallowed) and show nothing.
class game2_npc : public ActorSprite {
public:
    // id 1..8 picks the movie instance "game02_npc0<id>".
    static game2_npc* gameWithName(const char* path, int w, int h, int id) {
        return build<game2_npc>(path, w, h, id);
    }
    bool createWithName(const char* path, int w, int h, int id);
    ~game2_npc() override = default;

    void setWhat();
    void setSmile();
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // The movie instance every label is played on.
    const std::string& instance() const { return instance_; }

    int npcId = 0;

private:
    friend class ActorSprite;
    game2_npc() = default;
    std::string instance_;
};
