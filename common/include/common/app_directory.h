// The program folder and its numbered sub-folders, created on demand, plus two folder utilities.
// Folder texts are Windows form (GBK, '\' separators) and end with a backslash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {
class AppProfile;
}

// Indices of GetAppSubDirectory.
enum AppSubDirectory : int {
    kSubDirBlock = 0,             // <market prefix>Block\ .
    kSubDirSaveDrawInfo = 1,      // SaveDrawInfo\ .
    kSubDirSaveGridInfo = 2,      // SaveGridInfo\ .
    kSubDirSavePageInfo = 3,      // SavePageInfo\ .
    kSubDirSetting = 4,           // Setting\ .
    kSubDirSelfDir = 5,           // SelfDir\ .
    kSubDirSelfMenu = 6,          // SelfMenu\ .
    kSubDirSelfTemp = 7,          // SelfTemp\ .
    kSubDirDownloadDataTemp = 8,  // DownloadDataTemp\ .
    kSubDirDefault = 9,           // Default\ .
    kSubDirInfoData = 10,         // InfoData\ .
    kSubDirInfoCurrent = 11,      // InfoData\<configured folder>\, never created.
    kSubDirQQBasePath = 12,       // QQBasePath\ .
    kSubDirMemo = 13,             // Memo\ .
    kSubDirFinancialData = 14,    // FinancialData\ .
    kSubDirHtml = 15,             // html\ .
    kSubDirKeyboard = 16,         // Keyboard\ .
    kSubDirUserDefineIndex = 17,  // the file UserDefineIndex\UserDefineIndex.dat.
    kSubDirFenshiDat = 18,        // FenshiDat\ .
    kSubDirInitDat = 19,          // InitDat\ .
    kSubDirXiaDan = 20,           // XiaDan\ .
    kSubDirModifiedData = 21,     // 修改数据\ .
    kSubDirBlockIndex = 22,       // 板块指数\ .
    kSubDirExternDll = 23,        // ExternDll\ .
    kSubDirSplitDir = 24,         // SplitDir\ .
    kSubDirSplitRestoreDir = 25,  // SplitRestoreDir\ .
    kSubDirSplitSetting = 26,     // SplitSetting\ .
};

// The folder (index 17: the file) of `index` under the program folder; any unknown index gives
// Default\. The folder is created (one level) when missing, except for index 11; a failure to
// create it is ignored. Index 11 is empty while the module has no application object.
std::string GetAppSubDirectory(int index, uint16_t marketType = 0);

// The program folder with its trailing backslash.
std::string GetAppDirectory();
// Determines the program folder; true when it could not be determined (still empty).
bool InitAppDirectory();

// "HQ", "GG", "QH", "WH" by the category (type & 0xF000) of a market type, else "".
std::string GetMarketCategoryPrefix(uint16_t marketType);

// Makes the folder; with `recursive` every missing level of it (false when a level cannot be
// made). True when the path exists already.
bool CreateDirectoryPath(std::string_view path, bool recursive);
// Deletes a folder with all its files and sub-folders. False for an empty path or when the
// folder could not be removed (a file inside could not be deleted); true for a missing path.
// Symbolic links inside are removed, never followed.
bool DeleteDirectoryTree(std::string_view path);

// The profile of the module's application object, or null while there is none. The module's
// application shell sets it at start and clears it at exit; the object stays the caller's.
void SetApplicationProfile(base::AppProfile* profile);
base::AppProfile* GetApplicationProfile();
