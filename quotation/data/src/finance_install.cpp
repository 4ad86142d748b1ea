/*
 * Stores finance statement records in one file per code and can rebuild that whole store from an
 * install package. InstallFinanceDataFile checks the package, wipes the old folder and feeds the
 * records one at a time to WriteFinanceRecords, which appends to a code's file or replaces its
 * last record. Store files stay open in files_ between records until CloseAllStatementFiles runs.
 * The profile keeps the highest stamp written so far.
 */
#include "qdata/finance_install.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/app_profile.h"
#include "base/file.h"
#include "common/app_directory.h"
#include "common/run_log.h"

namespace qdata {
namespace {

constexpr const char* kModule = "DAZodiv";
constexpr const char* kSourceName = "FinanceStatmentFile";
constexpr int kValueCount = 118;

// A code of six characters has no terminator in the record, so the length is capped instead of
// trusting a zero byte.
std::string RecordCode(const char* record) { return std::string(record, strnlen(record, 6)); }

// The code names a file: only letters and digits are accepted.
bool IsPlainCode(const std::string& code) {
    return !code.empty() && std::all_of(code.begin(), code.end(),
                                        [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Copies instead of casting because the words at offsets 6 and 10 need not be aligned.
int32_t Word(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The values are floats starting at offset 14, and anything within 0.0005 of zero counts as zero.
// The test is written as a negated range so that a NaN makes the statement count as filled.
bool IsEmptyStatement(const char* record) {
    for (int i = 0; i < kValueCount; ++i) {
        float v;
        std::memcpy(&v, record + 14 + i * 4, 4);
        if (!(v >= -0.0005f && v <= 0.0005f)) return false;
    }
    return true;
}

// The format must take the number first and the text second; output beyond 1023 bytes is cut.
std::string Format(const char* format, int n, const std::string& text) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, format, n, text.c_str());
    return buf;
}

int ProfileStamp() {
    base::AppProfile* profile = GetApplicationProfile();
    return profile ? profile->GetProfileInt("LastUpdated", "hisfinance.dat", 0) : 0;
}

void WriteProfileStamp(int value) {
    if (base::AppProfile* profile = GetApplicationProfile()) {
        profile->WriteProfileInt("LastUpdated", "hisfinance.dat", value);
    }
}

}  // namespace

FinanceStatmentFile::FinanceStatmentFile() = default;
FinanceStatmentFile::~FinanceStatmentFile() { CloseAllStatementFiles(); }

// Without a code it returns the folder itself. No separator is added before the file name, so the
// folder must already end with one.
std::string FinanceStatmentFile::GetStatementFilePath(const std::string* code) {
    std::string folder = GetAppSubDirectory(kSubDirFinancialData);
    if (!code) return folder;
    return folder + *code + ".dat";
}

// The returned pointer belongs to files_ and is valid only until CloseAllStatementFiles. Create
// with no-truncate makes a missing file but keeps the contents of an existing one.
int FinanceStatmentFile::OpenStatementFile(const std::string& code, base::File** file) {
    auto it = files_.find(code);
    if (it != files_.end()) {
        *file = it->second.get();
        return 1;
    }
    auto f = std::make_unique<base::File>();
    base::FileError err;
    if (!f->Open(GetStatementFilePath(&code),
                 base::File::modeCreate | base::File::modeNoTruncate | base::File::modeReadWrite |
                     base::File::shareDenyNone | base::File::typeBinary,
                 &err)) {
        AppendErrorReport(kModule, kSourceName, __LINE__, err.Describe());
        return 0;
    }
    *file = f.get();
    files_.emplace(code, std::move(f));
    return 1;
}

// A failed close is logged and aborted, and the loop goes on so that the other files still get
// closed. The map is emptied either way, so the next write opens files afresh.
int FinanceStatmentFile::CloseAllStatementFiles() {
    int ok = 1;
    for (auto& [code, file] : files_) {
        try {
            file->Close();
        } catch (const base::FileException& e) {
            AppendErrorReport(kModule, kSourceName, __LINE__, e.error().Describe());
            file->Abort();
            ok = 0;
        }
    }
    files_.clear();
    return ok;
}

// Skipped records do not count as failure: the result is 0 only after a file exception or lack of
// memory. The caller must supply count whole records.
int FinanceStatmentFile::WriteFinanceRecords(const char* records, int count) {
    const int before = ProfileStamp();
    int newest = before;
    try {
        for (int i = 0; i < count; ++i) {
            const char* r = records + static_cast<size_t>(i) * kStatementRecordSize;
            const std::string code = RecordCode(r);
            if (!IsPlainCode(code)) continue;
            base::File* file = nullptr;
            if (!OpenStatementFile(code, &file)) continue;
            if (IsEmptyStatement(r)) continue;
            const int64_t length = file->GetLength();
            if (length % static_cast<int64_t>(kStatementRecordSize) != 0) {
                // A store file cut short is left as it is rather than written at a wrong offset.
                AppendErrorReport(kModule, kSourceName, __LINE__,
                                  "Damaged statement file: " + file->GetFilePath());
                continue;
            }
            int64_t at = length;
            if (length > 0) {
                char last[kStatementRecordSize];
                file->Seek(length - static_cast<int64_t>(kStatementRecordSize), base::File::begin);
                if (file->Read(last, sizeof last) != sizeof last) continue;
                // Only the last stored record is compared. If it holds 20 at offset 6 and 3 at
                // offset 10, a new 20 with 5 overwrites it, a new 20 with 3 is dropped, and a new
                // 21 is appended.
                if (Word(last + 6) == Word(r + 6)) {
                    if (Word(last + 10) >= Word(r + 10)) continue;
                    at = length - static_cast<int64_t>(kStatementRecordSize);
                }
            }
            file->Seek(at, base::File::begin);
            file->Write(r, kStatementRecordSize);
            newest = std::max(newest, Word(r + 10));
        }
    } catch (const base::FileException& e) {
        AppendErrorReport(kModule, kSourceName, __LINE__, e.error().Describe());
        // Records written before the failure still move the stamp forward.
        if (newest > before) WriteProfileStamp(newest);
        return 0;
    } catch (const std::bad_alloc&) {
        AppendErrorReport(kModule, kSourceName, __LINE__, kMemoryExceptionText);
        if (newest > before) WriteProfileStamp(newest);
        return 0;
    }
    if (newest > before) WriteProfileStamp(newest);
    return 1;
}

std::string FinanceStatmentFile::InstallFinanceDataFile(const std::string& sourcePath,
                                                        const FinanceProgressFn& progress,
                                                        const std::atomic<int>* keepRunning) {
    std::string bytes;
    base::FileError err;
    if (!base::ReadWholeFile(sourcePath, &bytes, &err)) {
        return "无法打开指定的文件，请确定文件是否存在或是否有足够的访问权限！";
    }
    uint32_t type = 0;
    uint32_t version = 0;
    // The head is read only if it is all there; a shorter file reports type 0 and version 0 in the
    // message.
    if (bytes.size() >= kFinanceInstallHead) {
        std::memcpy(&type, bytes.data(), 4);
        std::memcpy(&version, bytes.data() + 12, 4);
    }
    if (bytes.size() < kFinanceInstallHead || type != kFinanceInstallType ||
        version != kFinanceInstallVersion) {
        char buf[256];
        std::snprintf(
            buf, sizeof buf,
            "试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:%d 版本:%d",
            static_cast<int>(type), static_cast<int>(version));
        return buf;
    }
    // The division ignores an incomplete record at the end. An empty package is refused here,
    // before the old store is deleted.
    const size_t count = (bytes.size() - kFinanceInstallHead) / kStatementRecordSize;
    if (count == 0) return "试图安装没有数据的文件,失败!";
    const int64_t total = static_cast<int64_t>(count * kStatementRecordSize);
    const std::string folder = GetStatementFilePath();

    // Files have to be closed before their folder goes, or files_ would keep handing out handles
    // to deleted files.
    CloseAllStatementFiles();
    DeleteDirectoryTree(folder);
    GetStatementFilePath();  // makes the folder again
    // WriteFinanceRecords only ever raises the stamp, so without this reset a package older than
    // the previous store would leave the old value standing.
    WriteProfileStamp(0);

    for (size_t i = 0; i < count; ++i) {
        if (progress) progress(total, static_cast<int64_t>(i * kStatementRecordSize), sourcePath);
        // The flag is checked between records. By now the old store is already gone, even when the
        // stop comes before the first record.
        if (keepRunning && keepRunning->load() == 0) {
            CloseAllStatementFiles();
            if (i == 0) return "被用户强制终止, 没有安装任何数据!";
            return Format("被用户强制终止,但已成功安装了%d个数据,请到%s查看安装结果\r\n\r\n",
                          static_cast<int>(i), folder);
        }
        const char* r = bytes.data() + kFinanceInstallHead + i * kStatementRecordSize;
        if (!WriteFinanceRecords(r, 1)) {
            CloseAllStatementFiles();
            return "安装失败！";
        }
    }
    // A file that fails to close fails the whole install, and the final progress call is then not
    // made.
    if (!CloseAllStatementFiles()) return "安装失败！";
    if (progress) progress(total, total, sourcePath);
    return Format("成功安装了%d个数据,请到%s查看安装结果", static_cast<int>(count), folder);
}

}  // namespace qdata
