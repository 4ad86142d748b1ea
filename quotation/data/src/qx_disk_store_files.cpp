// Storing the answers that arrive as files: information files, files a server delivers (with
// the finance, ex-rights and block installs they start) and commentary items with their list.
// Names from a server become file names only when they are plain names inside their folder.
#include <base/file.h>
#include <base/process.h>
#include <base/text.h>
#include <ui/message_queue.h>
#include <ui/window.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/app_directory.h"
#include "common/calendar.h"
#include "common/config_store.h"
#include "common/finance_data.h"
#include "common/info_provider.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/text_helpers.h"
#include "qdata/block_convert.h"
#include "qdata/data_jobs.h"
#include "qdata/qx_disk.h"
#include "qx_disk_store_bytes.h"

namespace {

using qdata::store::AnswerView;
using qdata::store::kModule;
using qdata::store::kSourceFile;
using qdata::store::LogShortAnswer;

constexpr const char* kDownloadList = "DownLoadCfg.cfg";
constexpr const char* kCommentaryFolder = "实时解盘";
constexpr size_t kFavRecordSize = 520;

// Information answers: path text, title, file path, data length, data.
constexpr size_t kInfoPathTextAt = 32;
constexpr size_t kInfoTitleAt = 160;
constexpr size_t kInfoFilePathAt = 224;
constexpr size_t kInfoLengthAt = 416;
constexpr size_t kInfoDataAt = 420;

CQXDisk::DocumentOpener g_documentOpener = nullptr;

// Each "sysblock" pair starts one block conversion: bit 1 the ".ini" part, bit 2 the data.
std::atomic<int> g_sysblockParts{0};

// Writes the file whole through a temporary file; a failure is reported and keeps the old file.
bool WriteWholeFile(const std::string& path, std::string_view bytes, int line,
                    const std::string& description) {
    base::FileError error;
    if (base::AtomicReplaceFile(path, bytes, &error)) return true;
    AppendErrorReport(kModule, kSourceFile, line,
                      description.empty() ? FileErrorText(error) : description);
    return false;
}

// The stored file is recorded in the folder's download list with the download record the
// answer carries (bytes 16 to 31), so that a later request continues from it.
void RecordDownloadedFile(const AnswerView& a, const std::string& folder, const std::string& name) {
    WriteFileStamp(reinterpret_cast<const uint8_t*>(a.At(16)), folder, name, kDownloadList);
}

// The data of an information or delivered file answer; false (logged) when it does not fit.
bool InfoData(const AnswerView& a, std::string_view* data) {
    const int32_t d = a.I32(kInfoLengthAt);
    if (!a.Has(0, kInfoDataAt) || d < 0 || !a.Has(kInfoDataAt, static_cast<size_t>(d))) {
        LogShortAnswer(a.Type(), a.size());
        return false;
    }
    *data = std::string_view(a.At(kInfoDataAt), static_cast<size_t>(d));
    return true;
}

int StoreFileIn(const AnswerView& a, const std::string& folder, const std::string& name,
                std::string_view data) {
    const std::string path = folder + name;
    // The report line number is the one the run log has always shown for this failure.
    if (!WriteWholeFile(path, data, 689, path)) return 0;
    RecordDownloadedFile(a, folder, name);
    return 1;
}

// The local folder of an information item, as the local answers resolve it.
std::string ResolveInfoFolder(const CodeInfo& code, const std::string& pathText) {
    const InfoKeyFields fields = SplitInfoKey(pathText);
    // The provider and the key (or the key format it is made from) become folder names under
    // InfoData, and the folder is created before anything is written: a server's ".." or
    // separator in them must not lead elsewhere.
    const std::string& keyPart = fields.key.empty() ? fields.keyFormat : fields.key;
    if ((!fields.provider.empty() && !qdata::store::IsPlainFileName(fields.provider)) ||
        !qdata::store::IsPlainFileName(keyPart)) {
        qdata::store::LogRefusedName(pathText);
        return {};
    }
    std::string folder;
    if (!ResolveInfoIndexPath(&code, fields.keyFormat, nullptr, &folder, fields.provider,
                              fields.key, fields.iniFile, nullptr) ||
        folder.empty()) {
        return {};
    }
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

std::string LowerText(std::string_view s) { return base::ToLowerText(s); }

// Name and extension (with its dot) of a file name.
void SplitName(const std::string& name, std::string* title, std::string* extension) {
    const size_t dot = name.find_last_of('.');
    *title = dot == std::string::npos ? name : name.substr(0, dot);
    *extension = dot == std::string::npos ? std::string() : name.substr(dot);
}

void PutText(unsigned char* record, size_t offset, size_t width, std::string_view text) {
    std::memcpy(record + offset, text.data(), std::min(width, text.size()));
}

// A delivered "curfinance.fin" (20-byte head, 168-byte records: code, 4 bytes, 39 values) in
// the form of the current finance file (8-byte head, 166-byte records: 4 bytes, the 6-character
// code, the 39 values). The first record of a code is kept.
std::string ConvertFinanceDelivery(const char* data, size_t length, int* count) {
    constexpr size_t kHead = 20, kRecord = 168;
    std::string bytes(8, '\0');
    std::set<std::string> seen;
    *count = 0;
    if (length < kHead) return bytes;
    for (size_t i = 0; i < (length - kHead) / kRecord; ++i) {
        const char* record = data + kHead + i * kRecord;
        const std::string code(record + 2, strnlen(record + 2, 6));
        if (code.empty() || !seen.insert(code).second) continue;
        bytes.append(4, '\0');
        bytes.append(record + 2, 6);
        bytes.append(record + 12, 156);
        ++*count;
    }
    return bytes;
}

// A delivered "exright.dat" (per instrument a 16-byte head with its code, 20-byte entries
// {packed date, four floats}, then -1) in the form of the ex-rights file (12-byte head, per
// instrument a 16-byte head with the code at 2, entries {time, four floats}, then -1). A block
// of an instrument already present is dropped.
std::string ConvertExRightsDelivery(const char* data, size_t length, int* count) {
    const AnswerView v(data, length);
    std::string bytes(12, '\0');
    std::set<std::string> seen;
    *count = 0;
    size_t offset = 0;
    while (v.Has(offset, 4) && v.I32(offset) != -1) {
        if (!v.Has(offset, 16)) break;
        const std::string code(data + offset + 2, strnlen(data + offset + 2, 6));
        offset += 16;
        const bool keep = !code.empty() && seen.insert(code).second;
        std::string group;
        if (keep) {
            group.append(2, '\0');
            group.append(data + offset - 14, 6);
            group.append(8, '\0');
        }
        bool ended = false;
        while (v.Has(offset, 4)) {
            if (v.I32(offset) == -1) {
                offset += 4;
                ended = true;
                break;
            }
            if (!v.Has(offset, 20)) break;
            if (keep) {
                const uint32_t d = v.U32(offset);
                const int date = static_cast<int>((d >> 20) * 10000 + ((d >> 16) & 0xF) * 100 +
                                                  ((d >> 11) & 0x1F));
                const auto time = static_cast<uint32_t>(LongToTime(static_cast<uint32_t>(date), 0));
                group.append(reinterpret_cast<const char*>(&time), 4);
                group.append(data + offset + 4, 16);
            }
            offset += 20;
        }
        if (!ended) break;  // a block cut short is not taken
        if (keep) {
            group.append(4, '\xFF');
            bytes += group;
            ++*count;
        }
    }
    return bytes;
}

void OpenDocument(const std::string& path) {
    if (g_documentOpener != nullptr) {
        g_documentOpener(path);
        return;
    }
    base::OpenWithDesktop(path);
}

}  // namespace

namespace qdata::store {

int StoreInformationFile(CQXDisk& /*disk*/, const AnswerView& a) {
    std::string_view data;
    if (!InfoData(a, &data)) return 0;
    const uint16_t type = a.Type();
    const CodeInfo code = a.Code();
    const std::string filePath = a.Text(kInfoFilePathAt, 192);
    std::string folder;
    std::string name;
    if (type == 0x0503) {
        if (FindStock(&code, false) == nullptr) return 0;
        InfoRequest request{};
        std::memcpy(request.title, a.At(kInfoTitleAt), sizeof request.title);
        std::memcpy(request.path, a.At(kInfoFilePathAt), sizeof request.path);
        if (SafeFileNameOfPath(filePath).empty()) return 0;
        name = GetInfoItemFileName(request);
        folder = ResolveInfoFolder(code, a.Text(kInfoPathTextAt, 128));
    } else {
        name = SafeFileNameOfPath(filePath);
        if (name.empty()) return 0;
        folder = type == 0x0504 ? GetInfoUserDirectory()
                                : ResolveInfoFolder(code, a.Text(kInfoPathTextAt, 128));
    }
    if (folder.empty() || !IsPlainFileName(name)) return 0;
    return StoreFileIn(a, folder, name, data);
}

int StoreDeliveredFile(CQXDisk& disk, const AnswerView& a) {
    std::string_view data;
    if (!InfoData(a, &data)) return 0;
    const std::string name = SafeFileNameOfPath(a.Text(kInfoFilePathAt, 192));
    if (name.empty()) return 0;
    const std::string lower = LowerText(name);
    if (lower == "welcome.htm") return 0;
    if (lower == "curfinance.fin" || lower == "exright.dat") {
        return disk.InstallFinanceOrExRights(data.data(), static_cast<int>(data.size()), lower);
    }
    std::string title, extension;
    SplitName(lower, &title, &extension);
    const bool setting = extension == ".cfg" || extension == ".htm" || extension == ".ini" ||
                         extension == ".chm" || title == "sysblock" || lower == "hkstatic.dat";
    const std::string folder =
        GetAppSubDirectory(setting ? kSubDirSetting : kSubDirDownloadDataTemp);
    if (StoreFileIn(a, folder, name, data) != 1) return 0;
    if (extension == ".chm") OpenDocument(folder + name);
    disk.OnDeliveredFile(a.data(), static_cast<int>(a.size()));
    return 1;
}

int StoreCommentaryAnswer(CQXDisk& disk, const AnswerView& a) {
    const int count = a.U16(18);
    if (count < 1) return 0;
    int kind = 0;
    const std::string source = CQXDisk::FindCommentarySource(a.U16(16), nullptr, &kind);
    // Every item must lie inside the answer before one is stored.
    std::vector<size_t> items;
    size_t offset = 20;
    for (int i = 0; i < count; ++i) {
        if (!a.Has(offset, 76) || !a.Has(offset + 76, a.U16(offset + 74))) {
            LogShortAnswer(a.Type(), a.size());
            return 0;
        }
        items.push_back(offset);
        const size_t n = a.U16(offset + 74);
        offset += 76 + (n == 0 ? 1 : n);
    }
    int stored = 0;
    for (const size_t at : items) {
        stored += disk.StoreCommentaryItem(a.At(at), static_cast<int>(a.size() - at), source, kind);
    }
    return stored > 0 ? 1 : 0;
}

}  // namespace qdata::store

void CQXDisk::SetDocumentOpener(DocumentOpener opener) { g_documentOpener = opener; }

std::string CQXDisk::FindCommentarySource(int serverId, const std::vector<int>* kinds, int* kind) {
    static const std::vector<int> kServerKinds = {263, 264, 265, 258, 267, 266};
    const std::string file = GetAppSubDirectory(kSubDirSetting) + "serversetting.ini";
    if (kind != nullptr) *kind = 0;
    for (const int k : kinds != nullptr ? *kinds : kServerKinds) {
        std::string value;
        if (!ReadConfigString(base::Format("%s-%d", kCommentaryFolder, k), std::to_string(serverId),
                              &value, file)) {
            continue;
        }
        if (kind != nullptr) *kind = k;
        const std::string name = value.substr(0, value.find(';'));
        return name.empty() ? "none" : name;
    }
    return "none";
}

int CQXDisk::StoreCommentaryItem(const char* item, int length, const std::string& sourceName,
                                 int sourceKind) {
    const AnswerView v(item, length > 0 ? static_cast<size_t>(length) : 0);
    if (!v.Has(0, 76)) return 0;
    const size_t n = v.U16(74);
    if (!v.Has(76, n)) return 0;
    // The source name comes from the settings, but it names folders: keep it a plain name.
    if (!qdata::store::IsPlainFileName(sourceName)) {
        qdata::store::LogRefusedName(sourceName);
        return 0;
    }
    const int32_t id1 = v.I32(0);
    const int32_t id2 = v.I32(4);
    const std::string_view text(v.At(76), n);
    const std::string base = GetInfoDataSubDirectory(std::string(kCommentaryFolder) + "\\");
    const std::string folder = base + sourceName + "\\";
    CreateDirectoryPath(folder, true);

    unsigned char record[kFavRecordSize] = {};
    record[1] = static_cast<unsigned char>(v.U16(72) & 0xFF);
    std::memcpy(record + 3, &id1, 4);
    std::memcpy(record + 7, &id2, 4);
    if (v.U16(72) == 1) {
        PutText(record, 11, 64, v.Text(8, 64));
        PutText(record, 75, 80, text);
    } else {
        PutText(record, 11, 64, text.substr(0, 64));
        // Both identifiers in the name, apart: (1, 23) and (12, 3) are two items.
        const std::string name = base::Format("%d_%d.cnt", id1, id2);
        if (!WriteWholeFile(folder + name, text, __LINE__, {})) return 0;
        PutText(record, 75, 79, name);
    }
    const auto kindWord = static_cast<uint16_t>(sourceKind);
    std::memcpy(record + 254, &kindWord, 2);
    const std::string infoPath =
        JoinInfoKey(InfoKeyFields{kInfoF10Key, kCommentaryFolder, sourceName, ""});
    PutText(record, 264, 127, infoPath);

    const std::string list = base + sourceName + ".fav";
    InfoIndex entry;
    std::memcpy(&entry, record, sizeof entry);
    if (FindInfoItemInFile(entry, list)) return 0;
    std::string bytes;
    base::ReadWholeFile(list, &bytes);
    bytes.resize(bytes.size() - bytes.size() % kFavRecordSize);  // only whole records are kept
    if (!bytes.empty()) {
        int32_t firstId;
        std::memcpy(&firstId, bytes.data() + 3, 4);
        if (firstId != id1) bytes.clear();
    }
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    return WriteWholeFile(list, bytes, __LINE__, {}) ? 1 : 0;
}

void CQXDisk::OnDeliveredFile(const char* answer, int length) {
    const AnswerView a(answer, length > 0 ? static_cast<size_t>(length) : 0);
    if (!a.Has(0, kInfoDataAt)) return;
    const std::string path = a.Text(kInfoFilePathAt, 192);
    ui::HWND mainWindow = ui::GetMainWindow();
    if (path == "clientversion.ini") {
        ui::PostMessage(mainWindow, ui::RegisterWindowMessage(kDownloadDataMessage), 9, 0);
    }
    const size_t slash = path.find_last_of("\\/");
    std::string title, extension;
    SplitName(LowerText(slash == std::string::npos ? path : path.substr(slash + 1)), &title,
              &extension);
    if (title != "sysblock") return;
    const int parts =
        g_sysblockParts.fetch_or(extension == ".ini" ? 1 : 2) | (extension == ".ini" ? 1 : 2);
    if (parts != 3) return;
    g_sysblockParts.store(0);

    const std::string setting = GetAppSubDirectory(kSubDirSetting);
    const ui::HWND target = mainWindow != 0 ? mainWindow : window();
    if (!qdata::StartBlockConvert(setting + "sysblock" + ".ini", setting + "sysblock" + ".dat",
                                  GetAppSubDirectory(kSubDirBlock), target,
                                  ui::RegisterWindowMessage(kDownloadQxMessage))) {
        AppendErrorReport(kModule, kSourceFile, __LINE__, "block conversion thread not started");
    }
}

int CQXDisk::InstallFinanceOrExRights(const char* data, int length, const std::string& fileName) {
    if (data == nullptr || length <= 0) return 0;
    const std::string name = base::ToLowerText(fileName);
    int count = 0;
    if (name == "curfinance.fin") {
        const std::string bytes = ConvertFinanceDelivery(data, static_cast<size_t>(length), &count);
        // A delivery without a record keeps the figures there are.
        if (count == 0) {
            LogShortAnswer(0x0505, static_cast<size_t>(length));
            return 0;
        }
        if (!WriteWholeFile(GetStandardFinancePath(), bytes, __LINE__, {})) return 0;
        FreeFinanceDataMap(false);
        LoadCurrentFinanceFile("");
    } else if (name == "exright.dat") {
        const std::string bytes =
            ConvertExRightsDelivery(data, static_cast<size_t>(length), &count);
        if (count == 0) {
            LogShortAnswer(0x0505, static_cast<size_t>(length));
            return 0;
        }
        if (!WriteWholeFile(GetStandardExRightsPath(), bytes, __LINE__, {})) return 0;
        FreeExRightsMap(false);
        LoadExRightsFile("");
    } else {
        return 0;
    }
    if (const CQXBourseInfo* bourse = GetMarketBourseInfo(0x1100);
        bourse != nullptr && bourse->image.tradeDate > 0) {
        WriteConfigInt("LastUpdated", name.c_str(), bourse->image.tradeDate,
                       GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini");
    }
    return 1;
}
