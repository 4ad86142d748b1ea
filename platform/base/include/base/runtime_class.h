// Runtime classes: objects that know their class, test their kind along the base chain and are
// created by their ASCII class name (page files and object streams store those names).
//
//   class CQXBase : public base::Object {
//       BASE_RUNTIME_CLASS(CQXBase, base::Object, 0)   // creatable, schema 0
//       ...
//   };
//
// The registry is one per process. A class registered by several modules under one name (each
// library carries its own copy of the shared subsystems) is created from the copy of the module
// that asks, and from the first registered copy otherwise. A module that is unloaded takes its
// classes out of the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace base {

namespace detail {
// Identifies the module (executable or shared library) whose code refers to it: a hidden
// symbol of vague linkage, so every module has its own copy.
__attribute__((visibility("hidden"))) inline const char moduleTag = 0;
}  // namespace detail

class Object;
class Archive;

// The schema of a class that is created by name but not serialised.
constexpr uint32_t kNoSchema = 0xFFFF;

struct RuntimeClass {
    const char* className;
    uint32_t schema;
    const RuntimeClass* baseClass;         // null for Object
    std::unique_ptr<Object> (*factory)();  // null when not creatable by name

    // A new default-constructed object; null when not creatable or out of memory.
    std::unique_ptr<Object> CreateObject() const;
    bool IsDerivedFrom(const RuntimeClass* base) const;
};

class Object {
  public:
    virtual ~Object() = default;
    virtual const RuntimeClass* GetRuntimeClass() const { return StaticClass(); }
    // Stores or loads the object's fields; the base has none.
    virtual void Serialize(Archive& ar);
    bool IsKindOf(const RuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // The root class, named "CObject".
    static const RuntimeClass* StaticClass();
};

namespace detail {

void RegisterClass(const RuntimeClass* cls, const void* module);
void UnregisterClass(const RuntimeClass* cls);
const RuntimeClass* FindClass(std::string_view name, const void* module);

class ClassRegistrar {
  public:
    ClassRegistrar(const RuntimeClass* cls, const void* module) : cls_(cls) {
        RegisterClass(cls, module);
    }
    ~ClassRegistrar() { UnregisterClass(cls_); }
    ClassRegistrar(const ClassRegistrar&) = delete;
    ClassRegistrar& operator=(const ClassRegistrar&) = delete;

  private:
    const RuntimeClass* cls_;
};

}  // namespace detail

// Looks a class up by its exact name; null when unknown.
[[maybe_unused]] static inline const RuntimeClass* FindRuntimeClass(std::string_view name) {
    return detail::FindClass(name, &::base::detail::moduleTag);
}

// Creates an object by class name; null when the name is unknown or not creatable.
[[maybe_unused]] static inline std::unique_ptr<Object> CreateObject(std::string_view name) {
    const RuntimeClass* cls = FindRuntimeClass(name);
    return cls ? cls->CreateObject() : nullptr;
}

}  // namespace base

#define BASE_RUNTIME_CLASS_IMPL_(Class, Base, schemaValue, factoryValue)                   \
  public:                                                                                  \
    static const ::base::RuntimeClass* StaticClass() {                                     \
        static const ::base::RuntimeClass cls{#Class, schemaValue, Base::StaticClass(),    \
                                              factoryValue};                               \
        return &cls;                                                                       \
    }                                                                                      \
    const ::base::RuntimeClass* GetRuntimeClass() const override { return StaticClass(); } \
                                                                                           \
  private:                                                                                 \
    inline static const ::base::detail::ClassRegistrar baseRuntimeClassRegistrar_{         \
        StaticClass(), &::base::detail::moduleTag};                                        \
                                                                                           \
  public:

// A class created by name with its default constructor (which may be protected). `schema` is
// the class's schema number, or base::kNoSchema when it is not serialised. Leaves the access
// public.
#define BASE_RUNTIME_CLASS(Class, Base, schema)             \
  public:                                                   \
    static std::unique_ptr<::base::Object> CreateObject() { \
        return std::unique_ptr<::base::Object>(new Class);  \
    }                                                       \
    BASE_RUNTIME_CLASS_IMPL_(Class, Base, static_cast<uint32_t>(schema), &Class::CreateObject)

// A class that knows its runtime class but is not created by name (abstract, or made only by
// its own constructors). Leaves the access public.
#define BASE_RUNTIME_CLASS_ABSTRACT(Class, Base) \
    BASE_RUNTIME_CLASS_IMPL_(Class, Base, ::base::kNoSchema, nullptr)
