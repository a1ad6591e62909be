#pragma once
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// Owns everything the engine and the game keep for one run: the director with its
// scheduler and dispatcher, the caches, the store, audio, the bridge, the log sinks and the
// game's own singletons. Each is made on first use inside the current context and the
// whole context is destroyed as a unit, newest first, so nothing of one run reaches the next.
// Subsystems reach their state through their usual accessors (Director::getInstance() and
// the like), which ask the context; no subsystem keeps a reset of its own.
class EngineContext {
public:
    // The context of the running program; made when there is none.
    static EngineContext& current();
    // Destroys the current context and everything in it (newest first). A state is still
    // found while its own destructor runs; one first asked for during the tear-down is made
    // and destroyed in the same tear-down.
    static void destroy();

    // The state of type T of this context if it was made, else null.
    template <class T>
    T* find() const {
        auto it = index_.find(typeid(T));
        return it == index_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // The state of type T of this context, made (default-constructed) on first use.
    template <class T>
    T& state() {
        auto it = index_.find(typeid(T));
        if (it != index_.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_unique<T>();
        T* p = owned.get();
        entries_.push_back(Entry{typeid(T), p, [q = owned.release()]() { delete q; }});
        index_.emplace(typeid(T), p);
        return *p;
    }

private:
    struct Entry {
        std::type_index type;
        void* object;
        std::function<void()> destroy;
    };
    EngineContext() = default;
    ~EngineContext();
    std::vector<Entry> entries_;
    std::unordered_map<std::type_index, void*> index_;
};

}  // namespace engine
