// Live-object keys: 32-bit stand-ins for object addresses in stored or sent 32-bit slots (the
// requester of a quote request, session handles, record slots). Keys grow monotonically, are never
// 0 and never reused within a run; a revoked key looks up as null, so a late answer finds nothing.
// Each key remembers the kind of object it was given for, and a lookup as another kind finds
// nothing either: a key that comes back from outside can never reach an object of the wrong type.
//
// The registry is process-wide and thread-safe. A looked-up pointer stays valid only while the
// object does: look up on the thread that owns the object, or keep it alive otherwise.
#pragma once

#include <cstdint>
#include <typeinfo>

namespace base {

// `kind` names the object's type (compared by text, so it matches across modules); typeid names
// are what the typed helpers below use. Returns 0 only when the run has used up every key.
uint32_t RegisterLiveObject(void* object, const char* kind);
// Unknown and already revoked keys are ignored.
void RevokeLiveObject(uint32_t key);
void* LookupLiveObject(uint32_t key, const char* kind);

template <typename T>
T* LookupLive(uint32_t key) {
    return static_cast<T*>(LookupLiveObject(key, typeid(T).name()));
}

// Registers at construction and revokes at destruction; a member of the object it stands for,
// e.g. `base::LiveKey<Request> key_{this};`.
template <typename T>
class LiveKey {
  public:
    explicit LiveKey(T* object) : key_(RegisterLiveObject(object, typeid(T).name())) {}
    ~LiveKey() { RevokeLiveObject(key_); }
    LiveKey(const LiveKey&) = delete;
    LiveKey& operator=(const LiveKey&) = delete;

    uint32_t key() const { return key_; }

  private:
    const uint32_t key_;
};

}  // namespace base
