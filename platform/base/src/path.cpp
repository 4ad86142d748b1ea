#include "base/path.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "base/text.h"

namespace base {

namespace {

struct ProgramFolderState {
    std::mutex mutex;
    bool known = false;
    std::string native;  // no trailing '/', except for the root itself
};

ProgramFolderState& FolderState() {
    static ProgramFolderState state;
    return state;
}

std::string ReadLink(const char* path) {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = readlink(path, buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

// /proc/self/exe of a program file that was replaced while running (the updater does that)
// ends in " (deleted)"; the folder and name are still the right ones.
std::string SelfExePath() {
    std::string exe = ReadLink("/proc/self/exe");
    static constexpr std::string_view kDeleted = " (deleted)";
    if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted)) {
        struct stat st;
        if (lstat(exe.c_str(), &st) != 0) exe.resize(exe.size() - kDeleted.size());
    }
    return exe;
}

std::string NativeFolderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

std::string AbsoluteNative(std::string dir) {
    if (dir.empty()) return dir;
    if (dir[0] != '/') {
        std::string cwd(PATH_MAX, '\0');
        if (getcwd(cwd.data(), cwd.size()) != nullptr) {
            cwd.resize(std::char_traits<char>::length(cwd.c_str()));
            dir = cwd + "/" + dir;
        }
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool LstatExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Native UTF-8 names: bytes of multibyte characters are all >= 0x80, so folding ASCII bytes
// never touches them. Returns the smallest matching name in byte order, or "" for none.
std::string FindNameNoCase(const std::string& folder, std::string_view name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::string best;
    while (dirent* e = readdir(dir)) {
        std::string_view candidate = e->d_name;
        if (!EqualsAsciiNoCase(candidate, name)) continue;
        if (best.empty() || candidate < std::string_view(best)) best = candidate;
    }
    closedir(dir);
    return best;
}

bool IsSeparatorAt(std::string_view path, size_t i) { return path[i] == '\\' || path[i] == '/'; }

// Position of the last separator, stepping over double-byte characters so that a trail 0x5C
// is never taken for a backslash; npos when there is none.
size_t LastSeparator(std::string_view path) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size();) {
        size_t len = CharLength(path, i);
        if (len == 1 && IsSeparatorAt(path, i)) last = i;
        i += len;
    }
    return last;
}

bool EqualChars(std::string_view p, size_t pi, size_t plen, std::string_view n, size_t ni,
                size_t nlen) {
    if (plen != nlen) return false;
    if (plen == 1) return EqualsAsciiNoCase(p.substr(pi, 1), n.substr(ni, 1));
    return p.substr(pi, plen) == n.substr(ni, nlen);
}

bool MatchWild(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size()) {
            size_t plen = CharLength(p, pi);
            size_t nlen = CharLength(n, ni);
            if (plen == 1 && p[pi] == '*') {
                starP = ++pi;
                starN = ni;
                continue;
            }
            if ((plen == 1 && p[pi] == '?') || EqualChars(p, pi, plen, n, ni, nlen)) {
                pi += plen;
                ni += nlen;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        // Let the last '*' swallow one more character and try again from there.
        starN += CharLength(n, starN);
        ni = starN;
        pi = starP;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

struct NameStat {
    std::string native;  // UTF-8 name in its folder
    std::string gbk;
    struct stat info;  // the link's target where the entry is a link that resolves
    bool realFolder;   // a folder that is not reached through a link
};

// Entries of an open folder with a GBK form, sorted by GBK bytes. Names without a GBK form are
// left out: they could not be opened again by the names the system passes around.
std::vector<NameStat> ReadEntries(int dirFd) {
    std::vector<NameStat> entries;
    int dupFd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0) return entries;
    DIR* dir = fdopendir(dupFd);
    if (dir == nullptr) {
        close(dupFd);
        return entries;
    }
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        NameStat entry;
        entry.native = name;
        if (!Utf8ToGbk(name, &entry.gbk)) continue;
        struct stat st;
        if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry.realFolder = S_ISDIR(st.st_mode);
        entry.info = st;
        if (S_ISLNK(st.st_mode)) {
            struct stat target;
            if (fstatat(dirFd, e->d_name, &target, 0) == 0) entry.info = target;
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const NameStat& a, const NameStat& b) { return a.gbk < b.gbk; });
    return entries;
}

void ListInto(int dirFd, const std::string& winFolder, std::string_view namePattern, bool recursive,
              std::vector<DirEntry>* out) {
    for (const NameStat& e : ReadEntries(dirFd)) {
        if (WildcardMatch(namePattern, e.gbk)) {
            DirEntry d;
            d.name = e.gbk;
            d.path = winFolder + e.gbk;
            d.isFolder = S_ISDIR(e.info.st_mode);
            d.size = d.isFolder ? 0 : static_cast<uint64_t>(e.info.st_size);
            d.modified = e.info.st_mtim.tv_sec;
            out->push_back(std::move(d));
        }
        if (recursive && e.realFolder) {
            int sub =
                openat(dirFd, e.native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            ListInto(sub, winFolder + e.gbk + "\\", namePattern, true, out);
            close(sub);
        }
    }
}

// Empties an open folder; links are removed as names, never followed.
bool DeleteContents(int dirFd) {
    bool ok = true;
    // Raw names: unlike a listing, deletion must not skip names without a GBK form.
    int dupFd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0) return false;
    DIR* dir = fdopendir(dupFd);
    if (dir == nullptr) {
        close(dupFd);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = false;
                continue;
            }
            bool emptied = DeleteContents(sub);
            close(sub);
            if (!emptied || unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

std::string ModuleFileNameOf(const void* address) {
    Dl_info info;
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
        char* real = realpath(map->l_name, nullptr);
        if (real != nullptr) {
            std::string native = real;
            free(real);
            return WinPath(native);
        }
        return WinPath(map->l_name);
    }
    // The main program's link map has no name.
    return WinPath(SelfExePath());
}

std::string ModuleFileName() { return WinPath(SelfExePath()); }

std::string ProgramFolderNative() {
    ProgramFolderState& state = FolderState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.known) {
        const char* env = getenv("SUITE_PROGRAM_FOLDER");
        if (env != nullptr && env[0] != '\0') {
            state.native = AbsoluteNative(env);
        } else {
            state.native = NativeFolderOf(SelfExePath());
        }
        state.known = true;
    }
    return state.native;
}

std::string ProgramFolder() {
    std::string win = WinPath(ProgramFolderNative());
    if (win.empty() || win.back() != '\\') win += '\\';
    return win;
}

void SetProgramFolder(const std::string& nativeDir) {
    ProgramFolderState& state = FolderState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.native = AbsoluteNative(nativeDir);
    state.known = true;
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

bool NativePath(std::string_view path, std::string* native) {
    native->clear();
    // A NUL would silently cut the name the system call sees.
    if (path.find('\0') != std::string_view::npos) return false;
    std::string utf8;
    if (!path.empty() && !GbkToUtf8(path, &utf8)) return false;
    // After conversion every byte of a double-byte character is >= 0x80, so each '\\' left is
    // a real separator (a GBK trail 0x5C became part of a UTF-8 sequence).
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    std::string full =
        (!utf8.empty() && utf8[0] == '/') ? utf8 : ProgramFolderNative() + "/" + utf8;

    std::vector<std::string_view> parts;
    std::string_view rest = full;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }

    std::string exact;
    for (std::string_view part : parts) {
        exact += '/';
        exact += part;
    }
    if (exact.empty()) exact = "/";
    // The usual case: the name exists as spelt.
    if (LstatExists(exact)) {
        *native = std::move(exact);
        return true;
    }

    std::string resolved;
    bool lookup = true;
    for (std::string_view part : parts) {
        std::string candidate = resolved + "/" + std::string(part);
        if (lookup && part != "..") {
            struct stat st;
            if (lstat(candidate.c_str(), &st) != 0) {
                std::string match;
                if (errno == ENOENT)
                    match = FindNameNoCase(resolved.empty() ? "/" : resolved, part);
                if (match.empty()) {
                    // Missing from here on: the rest keeps the caller's spelling.
                    lookup = false;
                } else {
                    candidate = resolved + "/" + match;
                }
            }
        }
        resolved = std::move(candidate);
    }
    *native = resolved.empty() ? "/" : std::move(resolved);
    return true;
}

std::string WinPath(std::string_view native) {
    std::string gbk = GbkFromUtf8(native);
    // '/' is never a GBK trail byte, so a byte-wise replace is safe.
    std::replace(gbk.begin(), gbk.end(), '/', '\\');
    return gbk;
}

std::string PathFileName(std::string_view path) {
    size_t sep = LastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string PathFolder(std::string_view path) {
    size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchWild(pattern, name)) return true;
    // As on Windows, a trailing ".*" also matches a name without a dot, so "*.*" matches every
    // name. Neither '.' nor '*' can be a trail byte, so a byte test finds them.
    if (pattern.ends_with(".*") && name.find('.') == std::string_view::npos) {
        return MatchWild(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

std::vector<DirEntry> ListFolder(std::string_view pattern, bool recursive) {
    std::vector<DirEntry> out;
    std::string winFolder = PathFolder(pattern);
    std::string namePattern = PathFileName(pattern);
    std::string native;
    if (!NativePath(winFolder, &native)) return out;
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    ListInto(fd, winFolder, namePattern, recursive, &out);
    close(fd);
    return out;
}

bool PathExists(std::string_view path) {
    std::string native;
    struct stat st;
    return NativePath(path, &native) && stat(native.c_str(), &st) == 0;
}

bool IsFolder(std::string_view path) {
    std::string native;
    struct stat st;
    return NativePath(path, &native) && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(std::string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return false;
    if (mkdir(native.c_str(), 0777) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakePath(std::string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return false;
    struct stat st;
    for (size_t pos = 1; pos <= native.size(); ++pos) {
        if (pos != native.size() && native[pos] != '/') continue;
        std::string prefix = native.substr(0, pos);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            // The folder may exist where mkdir is refused (a read-only parent).
            if (stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteTree(std::string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return false;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) return unlink(native.c_str()) == 0;  // the link, not its target
    if (!S_ISDIR(st.st_mode)) return false;
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool emptied = DeleteContents(fd);
    close(fd);
    return emptied && rmdir(native.c_str()) == 0;
}

std::string MakeTempFile(std::string_view folder, std::string_view prefix) {
    std::string nativeFolder, nativePrefix;
    if (!NativePath(folder, &nativeFolder)) return {};
    if (!prefix.empty() && !GbkToUtf8(prefix, &nativePrefix)) return {};
    // The prefix names a file in `folder`, never another place.
    if (nativePrefix.find_first_of("/\\") != std::string::npos) return {};
    std::string base = nativeFolder == "/" ? "/" : nativeFolder + "/";
    std::string templ = base + nativePrefix + "XXXXXX.tmp";
    int fd = mkostemps(templ.data(), 4, O_CLOEXEC);
    if (fd < 0) return {};
    close(fd);
    // The unique part is ASCII, so the GBK name is the caller's prefix followed by it.
    std::string unique = templ.substr(base.size() + nativePrefix.size());
    std::string result(folder);
    if (!result.empty() && PathFileName(result).size() != 0) result += '\\';
    return result + std::string(prefix) + unique;
}

}  // namespace base
