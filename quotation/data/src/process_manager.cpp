/*
 * Reads the process list from /proc, finds a process by its program path and kills one by id.
 * InitPSAPI has to succeed first, because the ready flag it sets gates listing and killing, and
 * through listing the search as well. FindProcess asks for the list twice, once for the number and
 * once for the entries, and compares paths in Windows form without regard to ASCII letter case.
 * Its result, 0 for no match, can go to ForceExit, which refuses 0.
 */
#include "qdata/process_manager.h"

#include <base/path.h>
#include <base/process.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace qdata {

namespace {

// Ids of /proc in ascending order.
bool ReadProcessIds(std::vector<uint32_t>* ids) {
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
        const char* p = entry->d_name;
        if (*p == '\0') continue;
        uint64_t id = 0;
        bool digits = true;
        for (; *p != '\0'; ++p) {
            // The bound is tested before the multiplication, so the 64-bit id cannot overflow
            // however long the name is: the largest id that passes, 429496729, becomes at most
            // 4294967299, and the INT_MAX test below then drops it.
            if (*p < '0' || *p > '9' || id > UINT32_MAX / 10) {
                digits = false;
                break;
            }
            id = id * 10 + static_cast<uint64_t>(*p - '0');
        }
        if (digits && id <= INT_MAX) ids->push_back(static_cast<uint32_t>(id));
    }
    closedir(dir);
    std::sort(ids->begin(), ids->end());
    return true;
}

// Cuts the text to size - 1 bytes and terminates it. The size must be at least 1, as 0 would wrap
// around.
void CopyText(char* out, size_t size, const std::string& text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void FillEntry(uint32_t id, ProcessEntry* entry) {
    *entry = ProcessEntry{};
    entry->id = id;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%u/exe", id);
    char target[PATH_MAX];
    // readlink writes no terminator, so the returned length alone tells where the target ends.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0) {
        std::string native(target, static_cast<size_t>(n));
        // A program whose file was replaced while it runs still names its path.
        static constexpr const char kDeleted[] = " (deleted)";
        if (native.size() > sizeof kDeleted - 1 &&
            native.compare(native.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) ==
                0) {
            native.resize(native.size() - (sizeof kDeleted - 1));
        }
        const std::string path = base::WinPath(native);
        if (path.size() >= sizeof entry->path) return;  // longer than an entry holds: unreadable
        CopyText(entry->path, sizeof entry->path, path);
        CopyText(entry->name, sizeof entry->name, base::PathFileName(path));
        return;
    }
    if (errno != ENOENT) return;  // another user's process: nothing readable
    // Kernel threads have no program file: they carry their name and an empty path, so they
    // never match a path.
    char commPath[64];
    std::snprintf(commPath, sizeof commPath, "/proc/%u/comm", id);
    std::ifstream comm(commPath);
    std::string name;
    if (comm && std::getline(comm, name)) CopyText(entry->name, sizeof entry->name, name);
}

// Letter case ignored for ASCII letters only; the two bytes of a GBK character compare exactly.
bool SamePathNoCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // Both bytes of a pair must match exactly, since the second may lie in the ASCII letter
        // range: 0x41 and 0x61 there belong to different characters. When a pair is cut off, the
        // texts are equal only if both end at that place.
        if (x >= 0x81 || y >= 0x81) {
            if (x != y) return false;
            ++i;
            if (a[i] == '\0' || i >= b.size()) return a[i] == '\0' && i >= b.size();
            if (a[i] != b[i]) return false;
            continue;
        }
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// The argument as the list spells paths: the real path of its native form, in Windows form.
std::string ResolvedWinPath(const std::string& path) {
    std::string native;
    if (!base::NativePath(path, &native)) return path;
    char real[PATH_MAX];
    if (realpath(native.c_str(), real) == nullptr) return base::WinPath(native);
    return base::WinPath(real);
}

}  // namespace

bool ProcessManager::InitPSAPI() {
    ready_ = access("/proc/self/exe", F_OK) == 0 && access("/proc", R_OK | X_OK) == 0;
    return ready_;
}

void ProcessManager::FreePSAPI() { ready_ = false; }

bool ProcessManager::GetProcessList(ProcessEntry* entries, uint32_t capacity, uint32_t* count) {
    if (!ready_ || count == nullptr) return false;
    std::vector<uint32_t> ids;
    if (!ReadProcessIds(&ids)) return false;
    const uint32_t number = static_cast<uint32_t>(ids.size());
    if (entries == nullptr) {
        if (capacity != 0) return false;
        *count = number;
        return true;
    }
    *count = std::min(number, capacity);
    // With 300 processes and room for 100, the 100 lowest ids are filled in.
    for (uint32_t i = 0; i < *count; ++i) FillEntry(ids[i], &entries[i]);
    return true;
}

uint32_t ProcessManager::FindProcess(const std::string& path) {
    uint32_t number = 0;
    if (path.empty() || !GetProcessList(nullptr, 0, &number) || number == 0) return 0;
    // Processes may start or end between the two calls; the second one stores no more than number
    // entries and reports in filled how many are valid.
    std::vector<ProcessEntry> entries(number);
    uint32_t filled = 0;
    if (!GetProcessList(entries.data(), number, &filled)) return 0;
    const std::string wanted = ResolvedWinPath(path);
    const uint32_t self = static_cast<uint32_t>(base::CurrentProcessId());
    for (uint32_t i = 0; i < filled; ++i) {
        const ProcessEntry& e = entries[i];
        if (e.id == self || e.path[0] == '\0') continue;
        if (SamePathNoCase(e.path, path) || SamePathNoCase(e.path, wanted)) return e.id;
    }
    return 0;
}

bool ProcessManager::ForceExit(uint32_t id) {
    // kill treats 0 as the caller's whole process group, and an id above INT_MAX would turn into a
    // negative pid, which also addresses groups.
    if (!ready_ || id == 0 || id > INT_MAX) return false;
    const pid_t pid = static_cast<pid_t>(id);
    if (pid == static_cast<pid_t>(base::CurrentProcessId())) return false;
    // The system refuses processes of other users (EPERM).
    if (kill(pid, SIGKILL) != 0) return false;
    base::WaitForProcessEnd(pid, 2000);
    return true;
}

}  // namespace qdata
