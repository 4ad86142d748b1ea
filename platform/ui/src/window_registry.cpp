// The registry of live windows and the handles: bit 31 clear, bits 22-30 a process slot claimed
// at start through a lock file of the user's runtime folder, bits 0-21 a serial that skips live
// handles. Slots make handles unique across the processes of the suite that run at the same time.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "base/text.h"
#include "core.h"

namespace ui::core {
namespace {

constexpr std::uint32_t kSerialBits = 22;
constexpr std::uint32_t kSerialMask = (1u << kSerialBits) - 1;
constexpr unsigned kSlotCount = 512;
constexpr std::uint32_t kFirstSerial = 0x10;  // keeps clear of the special handle values

struct Registry {
    std::mutex mu;
    std::unordered_map<HWND, std::shared_ptr<WindowData>> windows;
    // Counts the windows' comings and goings (changed under mu, read without it).
    std::atomic<std::uint64_t> generation{1};
    std::vector<HWND> topLevels;
    std::uint32_t nextSerial = kFirstSerial;
    ForeignWindowHooks foreign;
};

Registry& R() {
    static Registry* r = new Registry;  // lives to the end: windows may die in static destructors
    return *r;
}

// A folder of this user only; false when it exists with other owners or modes.
bool PrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

unsigned ClaimSlot() {
    std::string root;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        root = std::string(xdg) + "/pmsuite";
    } else {
        root = "/tmp/pmsuite-" + std::to_string(getuid());
    }
    std::string slotDir = root + "/slots";
    if (PrivateFolder(root) && PrivateFolder(slotDir)) {
        for (unsigned slot = 1; slot < kSlotCount; ++slot) {
            std::string file = slotDir + "/" + std::to_string(slot) + ".lock";
            int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) return slot;  // held until the process ends
            close(fd);
        }
    }
    // No runtime folder: a slot from the process id still keeps most runs apart.
    return 1 + unsigned(getpid()) % (kSlotCount - 1);
}

// Each thread's last finds, good while no window has come or gone since they were made: a
// library's progress records, one per chunk, all go to one window. Weak references, so that a
// window is never kept beyond its destruction; a find of a destroyed window misses and fails.
struct FindCache {
    static constexpr std::size_t kEntries = 4;
    struct Entry {
        HWND hwnd = 0;
        std::weak_ptr<WindowData> data;
    };
    std::uint64_t generation = 0;
    Entry entries[kEntries];
};
// The hot path reads one plain pointer of thread data; the holder frees the cache as the thread
// ends, and finds made later (windows dying in the destructors of the thread's or the program's
// objects) take the registry's lock.
thread_local FindCache* t_findCache = nullptr;
thread_local bool t_findCacheGone = false;
struct FindCacheHolder {
    std::unique_ptr<FindCache> cache;
    ~FindCacheHolder() {
        t_findCache = nullptr;
        t_findCacheGone = true;
    }
};
thread_local FindCacheHolder t_findCacheHolder;

FindCache* ThreadFindCache() {
    if (FindCache* cache = t_findCache) return cache;
    if (t_findCacheGone) return nullptr;
    t_findCacheHolder.cache = std::make_unique<FindCache>();
    t_findCache = t_findCacheHolder.cache.get();
    return t_findCache;
}

// The thread's id, read without a guard of its own.
thread_local std::uint32_t t_threadId = 0;

std::shared_ptr<WindowData> FindLocked(Registry& r, HWND hwnd, std::uint64_t* generation) {
    std::lock_guard<std::mutex> lock(r.mu);
    *generation = r.generation.load(std::memory_order_relaxed);
    auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second;
}

// Under the registry lock.
void WindowsChanged(Registry& r) { r.generation.fetch_add(1, std::memory_order_release); }

}  // namespace

unsigned ProcessSlot() {
    static const unsigned slot = ClaimSlot();
    return slot;
}

std::mutex& RegistryMutex() { return R().mu; }

std::shared_ptr<WindowData> Find(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    Registry& r = R();
    std::uint64_t generation = 0;
    FindCache* threadCache = ThreadFindCache();
    if (!threadCache) return FindLocked(r, hwnd, &generation);
    FindCache& cache = *threadCache;
    FindCache::Entry& entry = cache.entries[hwnd % FindCache::kEntries];
    if (entry.hwnd == hwnd &&
        cache.generation == r.generation.load(std::memory_order_acquire)) {
        if (auto d = entry.data.lock()) return d;
    }
    auto d = FindLocked(r, hwnd, &generation);
    if (cache.generation != generation) {
        for (auto& e : cache.entries) e = {};
        cache.generation = generation;
    }
    if (d) entry = {hwnd, d};
    return d;
}

std::shared_ptr<WindowData> FindOwn(HWND hwnd) {
    auto d = Find(hwnd);
    if (d && d->tid != ui::GetCurrentThreadId()) return nullptr;
    return d;
}

HWND AllocateHandle() {
    Registry& r = R();
    const std::uint32_t slotBits = std::uint32_t(ProcessSlot()) << kSerialBits;
    std::lock_guard<std::mutex> lock(r.mu);
    for (std::uint32_t tries = 0; tries <= kSerialMask; ++tries) {
        std::uint32_t serial = r.nextSerial;
        r.nextSerial = (serial + 1) & kSerialMask;
        if (r.nextSerial < kFirstSerial) r.nextSerial = kFirstSerial;
        HWND h = slotBits | serial;
        if (!r.windows.count(h)) return h;
    }
    return 0;
}

void Register(const std::shared_ptr<WindowData>& d) {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mu);
    r.windows[d->hwnd] = d;
    WindowsChanged(r);
}

void Unregister(HWND hwnd) {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mu);
    r.windows.erase(hwnd);
    WindowsChanged(r);
    auto& tl = r.topLevels;
    tl.erase(std::remove(tl.begin(), tl.end(), hwnd), tl.end());
}

std::vector<HWND>& TopLevels() { return R().topLevels; }

std::vector<std::shared_ptr<WindowData>> WindowsOfThread(std::uint32_t tid) {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mu);
    std::vector<std::shared_ptr<WindowData>> out;
    for (auto& [h, d] : r.windows) {
        if (d->tid == tid) out.push_back(d);
    }
    return out;
}

bool IsForeignHandle(HWND hwnd) {
    return hwnd != 0 && (hwnd & 0x80000000u) == 0 && (hwnd >> kSerialBits) != ProcessSlot();
}

const ForeignWindowHooks& ForeignHooks() { return R().foreign; }

}  // namespace ui::core

namespace ui {

unsigned GetHandleProcessSlot() { return core::ProcessSlot(); }

void SetForeignWindowHooks(const ForeignWindowHooks& hooks) {
    std::lock_guard<std::mutex> lock(core::R().mu);
    core::R().foreign = hooks;
}

bool IsWindow(HWND hwnd) {
    if (hwnd == 0) return false;
    if (core::IsForeignHandle(hwnd)) {
        auto f = core::ForeignHooks().isWindow;
        return f && f(hwnd);
    }
    auto d = core::Find(hwnd);
    return d && !d->dead;
}

std::uint32_t GetWindowThreadProcessId(HWND hwnd, std::uint32_t* pid) {
    auto d = core::Find(hwnd);
    if (!d) return 0;
    if (pid) *pid = std::uint32_t(getpid());
    return d->tid;
}

std::uint32_t GetCurrentThreadId() {
    if (core::t_threadId == 0) core::t_threadId = std::uint32_t(gettid());
    return core::t_threadId;
}

// ---- classes

namespace {
struct ClassTable {
    std::mutex mu;
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::vector<std::unique_ptr<WindowClass>> retired;  // replaced ones stay valid for readers
};
ClassTable& Classes() {
    static ClassTable* t = [] {
        auto* table = new ClassTable;
        auto wc = std::make_unique<WindowClass>();
        wc->name = kDefaultWindowClass;
        wc->style = CS_DBLCLKS;
        wc->cursor = 32512;  // the arrow
        table->classes.push_back(std::move(wc));
        return table;
    }();
    return *t;
}
}  // namespace

const char* const kDefaultWindowClass = "UiWindow";

bool RegisterClass(const WindowClass& wc) {
    if (wc.name.empty()) return false;
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.mu);
    for (auto& c : t.classes) {
        if (base::EqualsNoCase(c->name, wc.name)) {
            t.retired.push_back(std::move(c));
            c = std::make_unique<WindowClass>(wc);
            return true;
        }
    }
    t.classes.push_back(std::make_unique<WindowClass>(wc));
    return true;
}

bool UnregisterClass(const std::string& name) {
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.mu);
    for (auto it = t.classes.begin(); it != t.classes.end(); ++it) {
        if (base::EqualsNoCase((*it)->name, name)) {
            t.retired.push_back(std::move(*it));
            t.classes.erase(it);
            return true;
        }
    }
    return false;
}

const WindowClass* FindClass(const std::string& name) {
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.mu);
    for (auto& c : t.classes) {
        if (base::EqualsNoCase(c->name, name)) return c.get();
    }
    return nullptr;
}

}  // namespace ui
