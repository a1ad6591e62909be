#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. New objects start at 1; autorelease() hands that
// reference to the pool, which drops it at the end of the frame.
class Ref {
public:
    virtual ~Ref();
    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    ~AutoreleasePool() {
        while (!objects_.empty()) clear();
    }
    void addObject(Ref* obj);
    // Releases everything added so far (objects added while clearing wait for the next clear).
    void clear();
    bool contains(const Ref* obj) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// The tail of a create(): a freshly made object goes to the pool and is returned when
// `ready` (its init succeeded), else it is deleted and null returned.
template <typename T>
inline T* autoreleasedIf(T* object, bool ready) {
    if (!ready) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

template <typename T>
inline void safeRelease(T*& p) {
    if (p) { p->release(); p = nullptr; }
}

}  // namespace engine
