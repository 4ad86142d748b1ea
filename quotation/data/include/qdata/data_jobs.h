// The job records of the data tools' install and build pages, handed to the page frame with
// "TAV_DOWNLOADDATA_MSG" (wParam 4 install, 5 build) and run by CQXDisk::RunDataJob on its
// worker thread, and the classification of an install source.
#pragma once

#include <ui/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "qdata/data_manager_base.h"

// Flags of a job record.
inline constexpr uint16_t kJobInstall = 0x0008;
inline constexpr uint16_t kJobRunning = 0x0010;  // the page frame's: set while the worker runs
inline constexpr uint16_t kJobFormatFirst = 0x0020;
inline constexpr uint16_t kJobFormatSecond = 0x0040;
inline constexpr uint16_t kJobNothing = 0x0400;
inline constexpr uint16_t kJobBuild = 0x0800;
inline constexpr uint16_t kJobFinance = 0x8000;

// Flags of an install source.
inline constexpr uint16_t kSourceDayKind = 0x0010;
inline constexpr uint16_t kSourceFolder = 0x2000;
inline constexpr uint16_t kSourceUnknown = 0x6000;

// The registered messages of the data tools' job windows.
inline constexpr const char* kDownloadDataMessage = "TAV_DOWNLOADDATA_MSG";
inline constexpr const char* kDownloadQxMessage = "DOWNLOAD_QX_MESSAGE";
inline constexpr const char* kCompileDragDataMessage = "Compile Drag Data";

// wParam values of "TAV_DOWNLOADDATA_MSG".
inline constexpr int kDownloadProgress = 2;
inline constexpr int kDownloadInstall = 4;
inline constexpr int kDownloadBuild = 5;
inline constexpr int kDownloadLog = 8;

// Progress stages. The answer to stage 0 is the address of the window's keep-running word, a
// std::atomic<int> that lives as long as the window (0 when the window has none); the window
// clears it to ask the running job to stop. wParam 8 carries the job's log as a NUL-terminated
// GBK text (const char*), valid while the message is handled.
inline constexpr int kProgressOpen = 0;
inline constexpr int kProgressClose = 2;
inline constexpr int kProgressStep = 5;
inline constexpr int kProgressFailed = 7;
inline constexpr int kProgressFileDone = 8;

// The lParam of "TAV_DOWNLOADDATA_MSG" wParam 2. Sent synchronously: the receiver reads it while
// the message is handled.
struct DownloadProgressData {
    int stage = 0;
    int total = 0;
    int value = 0;
    std::string text;
    uint16_t source = 2;  // 2: from the data tools
};

// The common head of both job records. The flags are read and cleared across threads.
struct DataJobRequest {
    DataJobRequest() = default;
    DataJobRequest(const DataJobRequest&) = delete;
    DataJobRequest& operator=(const DataJobRequest&) = delete;
    virtual ~DataJobRequest() = default;

    std::atomic<uint16_t> flags{0};
    ui::HWND window = 0;  // 0 from the pages: the page frame puts its own window here
};

struct DataBuildRequest : DataJobRequest {
    DataBuildRequest() { flags = kJobBuild; }
    int32_t startDate = 0;   // yyyymmdd
    int32_t endOrDays = 0;   // range mode the end date yyyymmdd, days mode the day count
    std::string targetPath;  // at most 260 characters
    int32_t reserved = 0;
    int32_t period = 0;  // 0 day, 1 five-minute
    // The instruments chosen on the build page (the page's range list turned into instruments);
    // empty: every file of the source folders.
    std::vector<CodeInfo> instruments;
};

struct DataInstallRequest : DataJobRequest {
    DataInstallRequest() { flags = kJobInstall; }
    std::string sourcePath;
    uint8_t formatCode = 0;  // 0, 1, or 3 for finance statement data
    uint8_t reserved[3] = {0, 0, 255};
    int32_t reserved2[2] = {0, 0};
};

// The importer of an install source: one made for it (owned), the store itself (not owned), or
// none.
struct InstallImporter {
    std::unique_ptr<qdata::CDataManagerBase> owned;
    qdata::CDataManagerBase* importer = nullptr;
};

// With a list: expands the source into the files (or folders) to install. Without one: the
// flags of one listed entry and its importer (`store` for a folder). The flags start at 0x0010.
InstallImporter ClassifyInstallSource(const std::string& path, uint16_t* flags,
                                      std::vector<std::string>* list,
                                      qdata::CDataManagerBase* store);
// Empties the temporary folder "$&Temp^" of the program folder, unpacks the archive into it and,
// when that succeeds, lists the files found there. Returns the list's size.
size_t PrepareTempFolder(const std::string& archivePath, std::vector<std::string>* list);
// The window that receives the progress of the data jobs (0 before the first job or after a
// failed one).
ui::HWND GetDataJobWindow();
// Unpacking archives is not supported: nothing is extracted and the result is false.
bool ExtractArchive(const std::string& archivePath, const std::string& targetFolder);
