// Modules of the suite loaded at run time by their Windows names, from the program folder only.
// A missing library or export is an ordinary result (nullptr and a reason), never a crash.
#pragma once

#include <string>
#include <string_view>

namespace base {

struct Module;  // opaque; one per loaded file, shared by every load of it

// The file a module name stands for: "Linvora" and "Linvora.dll" -> "libLinvora.so", "Zelcor"
// and "Zelcor.dll" -> "libZelcor.so" (ASCII case ignored), other names -> "lib<name>.so" with a
// ".dll" ending dropped, a name already ending in ".so" as it is. Empty for names that are not a
// plain file name (a folder part, "..", empty).
std::string ModuleFileFor(std::string_view name);

// Loads the module from the program folder (an existing file whose name differs in case is
// found too). Loading a loaded module again returns the same handle and counts one more load.
Module* LoadModule(std::string_view name, std::string* error = nullptr);
// The address of an export, or nullptr with a reason.
void* ModuleExport(Module* module, const char* exportName, std::string* error = nullptr);
// Drops one load; the file is unloaded with the last. False for an unknown handle.
bool FreeModule(Module* module);

template <typename Fn>
Fn ModuleFunction(Module* module, const char* exportName, std::string* error = nullptr) {
    return reinterpret_cast<Fn>(ModuleExport(module, exportName, error));
}

// One load held for the lifetime of the object.
class LoadedModule {
  public:
    LoadedModule() = default;
    explicit LoadedModule(std::string_view name) { Load(name); }
    ~LoadedModule() { Free(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool Load(std::string_view name) {
        Free();
        module_ = LoadModule(name, &error_);
        return module_ != nullptr;
    }
    void Free() {
        if (module_ != nullptr) FreeModule(module_);
        module_ = nullptr;
    }
    Module* get() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }
    template <typename Fn>
    Fn Function(const char* exportName) {
        return ModuleFunction<Fn>(module_, exportName, &error_);
    }
    const std::string& error() const { return error_; }

  private:
    Module* module_ = nullptr;
    std::string error_;
};

}  // namespace base
