/*
 * Hands out numeric keys for objects so that a holder can ask whether the object is still
 * registered instead of keeping a raw pointer. Registering and revoking take the lock exclusively,
 * while lookups share it. The registry does not own the objects, and the lock no longer covers a
 * pointer once lookup has returned it.
 */
#include "base/live_objects.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace base {
namespace {

struct Entry {
    void* object;
    std::string kind;  // a copy: the kind text may live in a module that is unloaded later
};

struct Registry {
    std::shared_mutex lock;
    uint32_t lastKey = 0;
    std::unordered_map<uint32_t, Entry> entries;
};

Registry& TheRegistry() {
    static auto* registry = new Registry;  // never destroyed: objects may revoke during exit
    return *registry;
}

}  // namespace

uint32_t RegisterLiveObject(void* object, const char* kind) {
    Registry& r = TheRegistry();
    std::unique_lock lock(r.lock);
    // Keys are never reused, so an old key cannot reach a newer object; once they run out, 0
    // reports failure.
    if (r.lastKey == UINT32_MAX) return 0;
    uint32_t key = ++r.lastKey;
    r.entries.emplace(key, Entry{object, kind != nullptr ? kind : ""});
    return key;
}

void RevokeLiveObject(uint32_t key) {
    if (key == 0) return;
    Registry& r = TheRegistry();
    std::unique_lock lock(r.lock);
    r.entries.erase(key);
}

void* LookupLiveObject(uint32_t key, const char* kind) {
    if (key == 0) return nullptr;
    Registry& r = TheRegistry();
    std::shared_lock lock(r.lock);
    auto it = r.entries.find(key);
    if (it == r.entries.end()) return nullptr;
    if (it->second.kind != (kind != nullptr ? kind : "")) return nullptr;
    return it->second.object;
}

}  // namespace base
