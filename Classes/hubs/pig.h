#pragma once
#include "hubs/locks.h"

// A second lock, the same as locks in every member; nothing places it.
class pig : public locks {
public:
    static pig* gameWithName(const char* path, int w, int h);
    ~pig() override = default;

private:
    friend class ActorSprite;
    pig() = default;
};
