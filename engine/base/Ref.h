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

template <typename T>
inline void safeRelease(T*& p) {
    if (p) { p->release(); p = nullptr; }
}

}  // namespace engine
