/*
 * Turns folder numbers into paths below the program folder, and makes and deletes folder trees.
 * GetAppSubDirectory appends a fixed name and tries to create the folder when it is absent, while
 * the current information folder comes from the profile handed to SetApplicationProfile and is
 * cached under a mutex. Until a profile is set, that one folder is an empty string. The tree
 * functions accept either slash as separator.
 */
#include "common/app_directory.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <base/path.h>
#include <base/text.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<base::AppProfile*> g_appProfile{nullptr};

// The configured information folder, computed once for the program folder it was made for.
std::mutex g_infoMutex;
std::string g_infoFolder;
std::string g_infoFolderBase;

// The position in the list is the folder number, so inserting a name would renumber the folders
// after it. Number 11 has no name of its own; it and any number outside 0 to 26 fall back to
// Default\.
const char* SubFolderName(int index) {
    static const char* const kNames[] = {
        "Block\\",
        "SaveDrawInfo\\",
        "SaveGridInfo\\",
        "SavePageInfo\\",
        "Setting\\",
        "SelfDir\\",
        "SelfMenu\\",
        "SelfTemp\\",
        "DownloadDataTemp\\",
        "Default\\",
        "InfoData\\",
        nullptr,
        "QQBasePath\\",
        "Memo\\",
        "FinancialData\\",
        "html\\",
        "Keyboard\\",
        "UserDefineIndex\\",
        "FenshiDat\\",
        "InitDat\\",
        "XiaDan\\",
        "修改数据\\",
        "板块指数\\",
        "ExternDll\\",
        "SplitDir\\",
        "SplitRestoreDir\\",
        "SplitSetting\\",
    };
    if (index < 0 || index >= static_cast<int>(sizeof kNames / sizeof kNames[0]) ||
        kNames[index] == nullptr) {
        return "Default\\";
    }
    return kNames[index];
}

// True when the last character (not a trail byte) is a backslash.
bool EndsWithBackslash(std::string_view text) {
    if (text.empty()) return false;
    // Steps through whole characters from the start, because in a double-byte encoding such as GBK
    // the second byte of a character can equal the backslash code.
    size_t pos = 0;
    size_t last = 0;
    while (pos < text.size()) {
        last = pos;
        pos += base::CharLength(text, pos);
    }
    return text.substr(last) == "\\";
}

std::string InfoFolder() {
    const std::string programFolder = GetAppDirectory();
    std::lock_guard<std::mutex> lock(g_infoMutex);
    if (!g_infoFolder.empty() && g_infoFolderBase == programFolder) return g_infoFolder;
    base::AppProfile* profile = g_appProfile.load();
    // Nothing is cached on this path, so a call made after the profile is set still finds the
    // configured folder.
    if (profile == nullptr) return std::string();
    std::string folder = programFolder + "InfoData\\";
    folder += profile->GetProfileString("数据读取路径", "当前缺省资讯数据路径", "wsat");
    if (!EndsWithBackslash(folder)) folder += '\\';
    g_infoFolder = folder;
    g_infoFolderBase = programFolder;
    return folder;
}

bool IsLink(const std::string& native) {
    struct stat st;
    return lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

void SetApplicationProfile(base::AppProfile* profile) {
    // Stored before the lock is taken: an InfoFolder call still using the old profile finishes
    // first, and a null profile then clears what it cached. Clearing first would let such a call
    // fill the cache again.
    g_appProfile.store(profile);
    std::lock_guard<std::mutex> lock(g_infoMutex);
    if (profile == nullptr) g_infoFolder.clear();
}

base::AppProfile* GetApplicationProfile() { return g_appProfile.load(); }

std::string GetAppDirectory() { return base::ProgramFolder(); }

bool InitAppDirectory() { return GetAppDirectory().empty(); }

std::string GetMarketCategoryPrefix(uint16_t marketType) {
    // Just the top four bits count, and exactly one of them must be set: 0x1005 gives HQ, 0x3000
    // gives an empty prefix.
    switch (marketType & 0xF000) {
        case 0x1000:
            return "HQ";
        case 0x2000:
            return "GG";
        case 0x4000:
            return "QH";
        case 0x8000:
            return "WH";
        default:
            return std::string();
    }
}

std::string GetAppSubDirectory(int index, uint16_t marketType) {
    if (index == kSubDirInfoCurrent) return InfoFolder();
    std::string folder = GetAppDirectory();
    if (index == kSubDirBlock) folder += GetMarketCategoryPrefix(marketType);
    folder += SubFolderName(index);
    // One level only: the program folder exists. A folder that cannot be made still gives its
    // path; callers find out when they open files there.
    if (!base::PathExists(folder)) base::MakeFolder(folder);
    // For this number the result is a file path without a closing backslash, so the name is added
    // after the folder has been made.
    if (index == kSubDirUserDefineIndex) folder += "UserDefineIndex.dat";
    return folder;
}

bool CreateDirectoryPath(std::string_view path, bool recursive) {
    if (base::PathExists(path)) return true;
    if (!recursive) {
        base::MakeFolder(path);
        return true;
    }
    // Empty pieces are skipped, but a leading separator is kept so the path stays absolute.
    std::string prefix;
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) prefix = "\\";
    // For \a\b this makes \a and then \a\b; folders made before a failure stay.
    for (const std::string& piece : base::Tokenize(path, "\\/")) {
        prefix += piece;
        if (!base::PathExists(prefix) && !base::MakeFolder(prefix)) return false;
        prefix += '\\';
    }
    return true;
}

bool DeleteDirectoryTree(std::string_view path) {
    if (path.empty()) return false;
    if (!base::PathExists(path)) return true;
    std::string folder = base::ReplaceAll(path, "/", "\\");
    while (!folder.empty() && folder.back() == '\\' && EndsWithBackslash(folder)) folder.pop_back();
    folder += '\\';

    std::string nativeFolder;
    if (!base::NativePath(folder, &nativeFolder)) return false;
    // Given a link, only the link goes: its target is never walked.
    if (IsLink(nativeFolder)) return unlink(nativeFolder.c_str()) == 0;

    for (const base::DirEntry& entry : base::ListFolder(folder + "*.*")) {
        std::string native;
        if (!base::NativePath(entry.path, &native)) break;
        // Tested before isFolder, so a link to a folder is unlinked and not entered.
        if (IsLink(native)) {
            if (unlink(native.c_str()) != 0) break;
        } else if (entry.isFolder) {
            // The result can be ignored: whatever stays behind keeps this folder non-empty, and
            // the rmdir below then fails.
            DeleteDirectoryTree(entry.path);
        } else if (!base::File::Remove(entry.path)) {
            break;  // the folder cannot be emptied now; the rmdir below reports it
        }
    }
    return rmdir(nativeFolder.c_str()) == 0;
}
