// The data jobs of the data tools: installing foreign day files, day-bar folders and finance
// statement files into the local data tree, and building an exchange file from stored data. Runs
// on the page frame's worker thread; it reaches windows only through SendMessage/PostMessage.
#include <base/file.h>
#include <base/path.h>
#include <ui/message_queue.h>
#include <ui/window.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/app_directory.h"
#include "common/market_rules.h"
#include "common/market_vocabulary.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/data_jobs.h"
#include "qdata/day_importer.h"
#include "qdata/day_merger.h"
#include "qdata/finance_install.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"

namespace {

// The window that shows the progress of the data jobs; the first job's window stays until it is
// gone or a job fails.
std::atomic<ui::HWND> g_jobWindow{0};

ui::UINT DownloadMessage() {
    static const ui::UINT id = ui::RegisterWindowMessage(kDownloadDataMessage);
    return id;
}

// Sends synchronously because the message carries the address of a local struct: the window must
// read it before it answers and may not keep the pointer. The window's answer is returned, and for
// some stages the caller reads it as the address of a stop flag. Without a window the answer is 0,
// which those callers take as no flag.
ui::LRESULT SendProgress(int stage, int total, int value, const std::string& text = {}) {
    const ui::HWND window = g_jobWindow.load();
    if (window == 0) return 0;
    DownloadProgressData data;
    data.stage = stage;
    data.total = total;
    data.value = value;
    data.text = text;
    return ui::SendMessage(window, DownloadMessage(), kDownloadProgress, ui::PackPtr(&data));
}

// Totals of large files are 64-bit while the progress message holds int; values out of range stick
// at the limit instead of wrapping to a negative number.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The extension after the last dot of the last path component, lower case; empty when there is
// none or the dot is the last character.
std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "D:\a.b\file" has no extension, while
    // "D:\a.b\file.DAD" gives "dad".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size()) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F can be in a plain char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The last four characters equal "DATA" in any letter case (a trailing separator ignored).
bool NameEndsInData(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (folder.size() < 4) return false;
    std::string tail = folder.substr(folder.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == "DATA";
}

// The bourse of a folder listed for a source folder named ...DATA: its shase\DAY\ sub-folder
// holds Shanghai files and its sznse\DAY\ one Shenzhen files, whose codes overlap (a Shanghai
// index and a Shenzhen stock can share a code). 0 for any other folder.
uint16_t BourseOfListedFolder(const std::string& folder) {
    std::string upper = folder;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return upper.size() >= n && upper.compare(upper.size() - n, n, tail) == 0;
    };
    // The tails end in a separator, just as ClassifyInstallSource lists these folders. The result
    // is compared with the high byte of an instrument's market type in InstallFiles.
    if (endsWith("\\SHASE\\DAY\\")) return 0x1100;
    if (endsWith("\\SZNSE\\DAY\\")) return 0x1200;
    return 0;
}

// PrepareTempFolder deletes this folder with all its contents on each run, so nothing that must
// last may be kept in it.
std::string TempFolder() { return GetAppDirectory() + "$&Temp^\\"; }

}  // namespace

bool ExtractArchive(const std::string&, const std::string&) { return false; }

size_t PrepareTempFolder(const std::string& archivePath, std::vector<std::string>* list) {
    if (list == nullptr) return 0;
    const std::string folder = TempFolder();
    // Emptied first, so files of an earlier archive cannot be listed as part of this one.
    // Sub-folders are not listed, and the returned size also counts entries the caller had in the
    // list before the call.
    DeleteDirectoryTree(folder);
    CreateDirectoryPath(folder, true);
    if (ExtractArchive(archivePath, folder)) {
        for (const base::DirEntry& entry : base::ListFolder(folder + "*")) {
            if (!entry.isFolder) list->push_back(entry.path);
        }
    }
    return list->size();
}

// Works in two modes. With a list it names the files or folders to install and sets no importer;
// without one it picks the importer for a single path. InstallFiles uses both, first for the whole
// source and then for each listed path. A path without an extension counts as a folder, and the
// store itself then reads it. The importer pointer is borrowed, either from the store or from the
// owned member, so the result must live as long as the importer is used.
InstallImporter ClassifyInstallSource(const std::string& path, uint16_t* flags,
                                      std::vector<std::string>* list,
                                      qdata::CDataManagerBase* store) {
    InstallImporter result;
    uint16_t bits = kSourceDayKind;
    const std::string ext = ExtensionOf(path);
    if (!ext.empty()) {
        if (ext == "zip" || IsZipFile(path)) {
            if (list != nullptr) PrepareTempFolder(path, list);
        } else if (ext == "dad" || ext == "dfx") {
            if (list != nullptr) {
                list->push_back(path);
            } else if (ext == "dad") {
                result.owned = std::make_unique<qdata::CFXJFile>();
            } else {
                result.owned = std::make_unique<qdata::CDfxFile>();
            }
        } else if (list != nullptr) {
            list->push_back(path);
        } else {
            bits |= kSourceUnknown;
        }
    } else if (list != nullptr) {
        std::string folder = path;
        // The separator is needed before sub-folders are appended: "D:\OLDDATA" is listed as
        // "D:\OLDDATA\shase\DAY\" and "D:\OLDDATA\sznse\DAY\", while "D:\bars" is listed as
        // "D:\bars\".
        if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
        if (NameEndsInData(folder)) {
            list->push_back(folder + "shase\\DAY\\");
            list->push_back(folder + "sznse\\DAY\\");
        } else {
            list->push_back(folder);
        }
    } else {
        bits |= kSourceFolder;
        result.importer = store;
    }
    // Moving the result later hands over the unique_ptr but not the object's address, so this
    // pointer stays correct in the caller.
    if (result.owned) result.importer = result.owned.get();
    if (flags != nullptr) *flags = bits;
    return result;
}

ui::HWND GetDataJobWindow() { return g_jobWindow.load(); }

int CQXDisk::OpenSource(const std::string& path, const std::atomic<int>*) {
    // Cleared before the checks, so a refused path leaves no folder of an earlier source behind
    // and ReadInstrumentBars then returns nothing.
    installFolder_.clear();
    if (path.empty() || !base::IsFolder(path)) return 0;
    installFolder_ = path;
    if (installFolder_.back() != '\\' && installFolder_.back() != '/') installFolder_ += '\\';
    return 1;
}

std::vector<StockDay> CQXDisk::ReadInstrumentBars(const CodeInfo& code, int) {
    if (installFolder_.empty()) return {};
    // The opened folder takes the place of the data root here, so the source must have the store's
    // own layout below it. A missing or unreadable file gives no bars and is not an error.
    const std::string path = BuildDataFilePath(&code, kKindDayBars, 0, installFolder_, nullptr);
    std::string bytes;
    if (path.empty() || !base::ReadWholeFile(path, &bytes)) return {};
    const size_t count = bytes.size() / kStoredBarSize;  // a torn last record is left out
    std::vector<StockDay> bars(count);
    for (size_t i = 0; i < count; ++i) {
        StoredStockDay s;
        // Copied out record by record because the string's bytes need not be aligned for the
        // struct.
        std::memcpy(&s, bytes.data() + i * kStoredBarSize, kStoredBarSize);
        bars[i] = ToStockDay(s);
    }
    return bars;
}

// Runs one install or build job from start to end. Progress goes to the job window while the text
// log is gathered and sent once at the close. An exception from the work is caught here, so it is
// reported to the window and does not leave the worker thread.
void CQXDisk::RunDataJob(DataJobRequest* job) {
    if (job == nullptr) return;
    // The page frame waits for this bit; it is cleared however the job ends.
    struct ClearRunning {
        DataJobRequest* job;
        // Set up before the kJobNothing return, so that path clears the bit too. The other flag
        // bits are left as they are.
        ~ClearRunning() { job->flags &= static_cast<uint16_t>(~kJobRunning); }
    } clearRunning{job};

    const uint16_t flags = job->flags.load();
    if ((flags & kJobNothing) != 0) return;
    const ui::HWND current = g_jobWindow.load();
    if (current == 0 || !ui::IsWindow(current)) g_jobWindow.store(job->window);

    std::string log = "提示信息开始\r\n\r\n";
    std::atomic<int>* keepRunning = nullptr;
    bool financeResult = false;
    bool failed = false;

    try {
        auto* install = dynamic_cast<DataInstallRequest*>(job);
        auto* build = dynamic_cast<DataBuildRequest*>(job);
        // The flag and the request's type must agree. If they do not, no work is done, but the
        // closing notice and the log are still sent.
        if ((flags & kJobInstall) != 0 && install != nullptr) {
            // The window answers the open stage with the address of its stop flag, or 0 if it has
            // none. The flag is set to 1 here, and InstallFiles stops once it reads 0.
            keepRunning = reinterpret_cast<std::atomic<int>*>(SendProgress(kProgressOpen, -1, 0));
            if (keepRunning != nullptr) keepRunning->store(1);
            const std::string& source = install->sourcePath;
            if ((flags & kJobFinance) != 0) {
                qdata::FinanceStatmentFile finance;
                const std::string result = finance.InstallFinanceDataFile(
                    source,
                    [](int64_t total, int64_t value, const std::string& text) {
                        SendProgress(kProgressStep, ClampToInt(total), ClampToInt(value), text);
                    },
                    keepRunning);
                financeResult = true;
                log += "操作:\r\n安装财务报表分析数据文件\r\n\r\n路径:\r\n" + source +
                       "\r\n\r\n信息:\r\n" + result + "\r\n\r\n";
                static const ui::UINT dragData = ui::RegisterWindowMessage(kCompileDragDataMessage);
                if (const ui::HWND window = g_jobWindow.load()) {
                    // Posted rather than sent, so the job goes on to its closing messages without
                    // waiting for the window to handle it.
                    ui::PostMessage(window, dragData, 4098, 0);
                }
            } else {
                InstallFiles(source, keepRunning, &log);
            }
        } else if ((flags & kJobBuild) != 0 && build != nullptr) {
            qdata::CDataMerger merger;
            // The merger gets the window's answer to each of its stages as a pointer to a stop
            // flag. keepRunning stays null on this path, so the final reset does not touch that
            // flag.
            merger.SetNotifyWindow([](int stage, int total, int value) {
                return reinterpret_cast<const std::atomic<int>*>(SendProgress(stage, total, value));
            });
            qdata::MergeParams params;
            params.startDate = build->startDate;
            params.countOrEnd = build->endOrDays;
            params.outputPath = build->targetPath;
            params.unused = build->reserved;
            params.mode = build->period;
            log += merger.GenerateMergedFile(params, qdata::DefaultMergeSourceRoot(GetDataRoot()),
                                             build->instruments);
        }
    } catch (...) {
        failed = true;
    }

    // The job window hears of a failure too before it is let go; a window that fails again is
    // not asked further.
    try {
        if (failed) {
            log += "处理过程中出现异常错误,不能完整进行!!!\r\n\r\n";
            SendProgress(kProgressFailed, -1, 0);
        } else {
            // A total of 1 marks a finished finance installation; the other jobs close with -1.
            SendProgress(kProgressClose, financeResult ? 1 : -1, 0);
        }
        if (const ui::HWND window = g_jobWindow.load(); window != 0 && !log.empty()) {
            log += "提示信息终止\r\n\r\n";
            // The pointer is into the local log string, so this must be a send that returns after
            // the window has read the text.
            ui::SendMessage(window, DownloadMessage(), kDownloadLog, ui::PackPtr(log.c_str()));
        }
    } catch (...) {
        failed = true;
    }
    // Forgetting the window after a failure makes the next job take its own window, even if the
    // old one still exists.
    if (failed) g_jobWindow.store(0);
    if (keepRunning != nullptr) keepRunning->store(0);
    installFolder_.clear();
}

// Lists what the source holds, then asks each file or folder for the bars of every collected stock
// and saves those it gets. A file that cannot be opened is logged and skipped, while a user stop
// ends the whole run; bars saved up to then stay stored.
void CQXDisk::InstallFiles(const std::string& source, std::atomic<int>* keepRunning,
                           std::string* log) {
    // Without a flag the job cannot be stopped and runs to its end.
    auto stopped = [&] { return keepRunning != nullptr && keepRunning->load() == 0; };
    std::vector<std::string> files;
    uint16_t sourceFlags = 0;
    InstallImporter whole = ClassifyInstallSource(source, &sourceFlags, &files, this);
    if (files.empty() && whole.importer == nullptr) {
        *log += "无法识别的数据格式!!!\r\n\r\n";
        return;
    }
    std::vector<StockUserInfo*> stocks;
    CollectStocks(&stocks, 0);
    const int total = static_cast<int>(stocks.size());

    for (const std::string& path : files) {
        if (stopped()) {
            *log += "被用户强制终止!!!\r\n\r\n";
            return;
        }
        *log += "):安装文件 " + path + " 数据开始!!!\r\n\r\n";
        uint16_t fileFlags = 0;
        // Each path gets a fresh importer that lives for this turn of the loop, so no reader state
        // passes from one file to the next.
        InstallImporter importer = ClassifyInstallSource(path, &fileFlags, nullptr, this);
        if (importer.importer == nullptr) {
            *log += "打开文件 " + path + " 错误!!!\r\n\r\n";
            continue;
        }
        // Of the importers used here, those that are a CFXJFile report progress while they open;
        // the others stay silent until the stock loop.
        if (auto* reader = dynamic_cast<qdata::CFXJFile*>(importer.importer)) {
            reader->SetProgress([](int64_t fileTotal, int64_t value, const std::string& name) {
                SendProgress(kProgressStep, ClampToInt(fileTotal), ClampToInt(value), name);
            });
        }
        if (importer.importer->OpenSource(path, keepRunning) != 1) {
            *log += "初始化文件 " + path + " 失败，请您确认磁盘空间是否够用!!!\r\n\r\n";
            installFolder_.clear();
            continue;
        }
        const bool dad = ExtensionOf(path) == "dad";
        const uint16_t bourse =
            (fileFlags & kSourceFolder) != 0 ? BourseOfListedFolder(path) : uint16_t{0};
        // Just the low byte of the flags goes into the save request as the data kind; bits above
        // it describe the source.
        const uint16_t kind = static_cast<uint16_t>(fileFlags & 0x00FF);
        int number = 0;
        for (int i = 0; i < total; ++i) {
            if (stopped()) {
                *log += "\r\n被用户强制终止!!!\r\n\r\n";
                installFolder_.clear();
                return;
            }
            const StockUserInfo* stock = stocks[static_cast<size_t>(i)];
            const CodeInfo& code = stock->codeInfo;
            // In the shase folder the bourse is 0x1100, so a stock of market 0x1201 is passed
            // over, since 0x1200 differs; otherwise it would get the bars of a Shanghai file with
            // the same code. Progress still advances, so the bar reaches its total.
            if (bourse != 0 && (code.marketType & 0xFF00) != bourse) {
                SendProgress(kProgressStep, total, i + 1);
                continue;
            }
            int unit = GetStockPriceUnit(&code);
            // A unit of 0 becomes 1, so no importer is handed a zero scale.
            if (unit == 0) unit = 1;
            const std::vector<StockDay> bars = importer.importer->ReadInstrumentBars(code, unit);
            if (!bars.empty()) {
                std::vector<StoredStockDay> records(bars.size());
                for (size_t k = 0; k < bars.size(); ++k) {
                    records[k] = ToStoredStockDay(bars[k]);
                    if (dad) {
                        // For a "dad" source the stored amount is the bar's amount in thousands,
                        // cut toward zero: 1234567 becomes 1234. This replaces the amount the
                        // general conversion has just set.
                        records[k].amount =
                            static_cast<int32_t>(std::trunc(bars[k].amount / 1000.0));
                    }
                }
                // The bar request of the instrument's file: multiplier 1, the kind, the code.
                char body[20] = {};
                // The multiplier lies at 0, the kind at 10 and the code at 12, which leaves the
                // code the last 8 of the 20 bytes; the bytes between stay zero.
                const uint16_t multiplier = 1;
                std::memcpy(body, &multiplier, 2);
                std::memcpy(body + 10, &kind, 2);
                std::memcpy(body + 12, &code, sizeof code);
                // A stock is logged and numbered only when its save succeeds, so the numbers run
                // from 0 without gaps within one file.
                if (SaveAfterCloseData(body, sizeof body, records.data(),
                                       static_cast<int>(records.size()), GetServerOptionWord())) {
                    char line[32];
                    std::snprintf(line, sizeof line, " %04i.股票 ", number++);
                    *log += line + stock->GetCode() + "-" + stock->GetName() + " 数据成功安装!\r\n";
                }
            }
            SendProgress(kProgressStep, total, i + 1);
        }
        installFolder_.clear();
        *log += "\r\n):安装文件 " + path + " 数据结束!!!\r\n\r\n";
        SendProgress(kProgressFileDone, total, total);
    }
}
