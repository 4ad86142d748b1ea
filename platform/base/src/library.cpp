/*
 * Loads shared objects from the program folder by their Windows-style names and keeps one counted
 * table entry per real file. LoadModule maps the name to a file, resolves links, then either
 * raises the count of an existing entry or opens the file. ModuleExport and FreeModule accept a
 * Module pointer only while it is in that table. One mutex guards the table, and each successful
 * load needs its own FreeModule.
 */
#include "base/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "base/path.h"
#include "base/text.h"

namespace base {

struct Module {
    std::string file;  // real native path, the identity of the module
    void* handle = nullptr;
    int loads = 0;
};

namespace {

std::mutex& ModuleLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Callers hold raw Module pointers, so each entry is allocated separately: growing or erasing the
// vector moves the unique_ptrs, not the modules.
std::vector<std::unique_ptr<Module>>& Modules() {
    static auto* modules = new std::vector<std::unique_ptr<Module>>;  // outlives static teardown
    return *modules;
}

// dlerror clears its message as it hands it out, so this can be called just once per failure.
std::string DlErrorText() {
    const char* e = dlerror();
    return e != nullptr ? GbkFromUtf8(e) : std::string("unknown error");
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

}  // namespace

// "Foo.DLL" gives "libFoo.so" and "libx.so" stays as it is. An empty result means the name was
// refused, which covers anything with a separator, so the file is always named directly in the
// program folder.
std::string ModuleFileFor(std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos || name.find('\0') != name.npos)
        return {};
    if (name.size() > 3 && name.ends_with(".so")) return std::string(name);
    std::string_view base = name;
    if (EndsWithNoCase(base, ".dll")) base.remove_suffix(4);
    if (base.empty()) return {};
    // These two get a fixed spelling whatever the caller's case; other names keep the case they
    // came with.
    if (EqualsNoCase(base, "Linvora")) return "libLinvora.so";
    if (EqualsNoCase(base, "Zelcor")) return "libZelcor.so";
    return "lib" + std::string(base) + ".so";
}

Module* LoadModule(std::string_view name, std::string* error) {
    auto fail = [&](std::string text) -> Module* {
        if (error != nullptr) *error = std::move(text);
        return nullptr;
    };
    std::string file = ModuleFileFor(name);
    if (file.empty()) return fail(std::string(name) + ": not a module name");
    std::string native;
    if (!NativePath(ProgramFolder() + file, &native)) return fail(file + ": not a valid file name");
    // Resolving links first lets two names for one file share an entry.
    char real[PATH_MAX];
    struct stat st {};
    if (realpath(native.c_str(), real) == nullptr || stat(real, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(WinPath(native) + ": no such module");

    // Held across dlopen so that two threads cannot both add the same file. The mutex is not
    // recursive, so a module's static initialisers must not call back into this table.
    std::lock_guard<std::mutex> lock(ModuleLock());
    for (auto& m : Modules()) {
        if (m->file == real) {
            ++m->loads;
            return m.get();
        }
    }
    dlerror();
    // Bind everything now, so that an unresolved symbol fails here and not in a later call.
    void* handle = dlopen(real, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return fail(DlErrorText());
    auto m = std::make_unique<Module>();
    m->file = real;
    m->handle = handle;
    m->loads = 1;
    Modules().push_back(std::move(m));
    return Modules().back().get();
}

void* ModuleExport(Module* module, const char* exportName, std::string* error) {
    auto fail = [&](std::string text) -> void* {
        if (error != nullptr) *error = std::move(text);
        return nullptr;
    };
    if (module == nullptr) return fail("no module loaded");
    if (exportName == nullptr || *exportName == '\0') return fail("no export name");
    void* handle;
    {
        std::lock_guard<std::mutex> lock(ModuleLock());
        auto& all = Modules();
        // The pointer is only compared until it is found, so a module already freed gives an error
        // instead of being read.
        auto it = std::find_if(all.begin(), all.end(), [&](auto& m) { return m.get() == module; });
        if (it == all.end()) return fail("not a loaded module");
        handle = module->handle;
    }
    dlerror();
    void* address = dlsym(handle, exportName);
    if (address == nullptr) return fail(std::string(exportName) + ": " + DlErrorText());
    return address;
}

bool FreeModule(Module* module) {
    std::lock_guard<std::mutex> lock(ModuleLock());
    auto& all = Modules();
    auto it = std::find_if(all.begin(), all.end(), [&](auto& m) { return m.get() == module; });
    if (it == all.end()) return false;
    // With two loads the first call only lowers the count to 1; the second closes the handle and
    // destroys the Module.
    if (--module->loads > 0) return true;
    dlclose(module->handle);
    all.erase(it);
    return true;
}

}  // namespace base
