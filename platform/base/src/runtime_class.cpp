// The process-wide registry of runtime classes.
#include "base/runtime_class.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "base/archive.h"
#include "base/file.h"

namespace base {

namespace {

// Keeps a mutex-guarded list of runtime classes and uses it to rebuild objects from an archive.
// WriteObject stores the class name, a 16-bit schema and then the object's own data; ReadObjectIn
// reads them back in that order, looks the name up, creates the object and lets it load itself. A
// class therefore has to be registered before its objects can be read.
struct Entry {
    const RuntimeClass* cls;
    const void* module;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;  // registration order
};

// Never destroyed: registrars of other modules may run their destructors after this library's
// static objects are gone.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

std::unique_ptr<Object> RuntimeClass::CreateObject() const {
    if (factory == nullptr) return nullptr;
    try {
        return factory();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A class counts as derived from itself; a null base gives false, since the loop ends before
// comparing null.
bool RuntimeClass::IsDerivedFrom(const RuntimeClass* base) const {
    for (const RuntimeClass* c = this; c != nullptr; c = c->baseClass) {
        if (c == base) return true;
    }
    return false;
}

void Object::Serialize(Archive&) {}

const RuntimeClass* Object::StaticClass() {
    static const RuntimeClass cls{"CObject", kNoSchema, nullptr, nullptr};
    return &cls;
}

namespace detail {

void RegisterClass(const RuntimeClass* cls, const void* module) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const Entry& e : r.entries) {
        // The first registration wins: repeating it with another module leaves the stored module
        // unchanged.
        if (e.cls == cls) return;
    }
    r.entries.push_back({cls, module});
}

void UnregisterClass(const RuntimeClass* cls) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.entries, [cls](const Entry& e) { return e.cls == cls; });
}

const RuntimeClass* FindClass(std::string_view name, const void* module) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const RuntimeClass* first = nullptr;
    for (const Entry& e : r.entries) {
        if (name != e.cls->className) continue;
        // The caller's own module takes precedence over registration order. With one name
        // registered by modules A then B, a lookup from B gets B's class, and one from C gets A's.
        if (e.module == module) return e.cls;
        if (first == nullptr) first = e.cls;
    }
    return first;
}

std::unique_ptr<Object> ReadObjectIn(Archive& ar, const RuntimeClass* expected,
                                     const void* module) {
    std::string name = ar.ReadString();
    uint16_t schema = 0;
    ar >> schema;
    auto fail = [&ar](int cause) {
        throw ArchiveException(cause, ar.GetFile() ? ar.GetFile()->GetFilePath() : std::string());
    };
    const RuntimeClass* cls = FindClass(name, module);
    if (cls == nullptr || cls->factory == nullptr || cls->schema == kNoSchema ||
        (expected != nullptr && !cls->IsDerivedFrom(expected))) {
        // Throws, so cls is non-null below.
        fail(kArchiveBadClass);
    }
    if (schema != cls->schema) fail(kArchiveBadSchema);
    std::unique_ptr<Object> object = cls->CreateObject();
    // The factory is known to exist here, so null means that creation itself failed.
    if (!object) throw std::bad_alloc();
    object->Serialize(ar);
    return object;
}

}  // namespace detail

void WriteObject(Archive& ar, Object& object) {
    const RuntimeClass* cls = object.GetRuntimeClass();
    // Checked before the first write, so a rejected object leaves nothing in the archive.
    if (cls->schema == kNoSchema) throw ArchiveException(kArchiveBadClass);
    ar.WriteString(cls->className);
    ar << static_cast<uint16_t>(cls->schema);
    object.Serialize(ar);
}

}  // namespace base
