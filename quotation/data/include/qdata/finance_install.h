// Installs a file of finance statement records into the statement store: one file per
// instrument in FinancialData\ (code + ".dat"), each a sequence of 486-byte records.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace base {
class File;
}

namespace qdata {

inline constexpr uint32_t kFinanceInstallType = 20040401;
inline constexpr uint32_t kFinanceInstallVersion = 2;
inline constexpr size_t kFinanceInstallHead = 20;
inline constexpr size_t kStatementRecordSize = 486;

// Progress of an install: total data bytes, offset of the current record, source path.
using FinanceProgressFn =
    std::function<void(int64_t total, int64_t value, const std::string& text)>;

class FinanceStatmentFile {
  public:
    FinanceStatmentFile();
    ~FinanceStatmentFile();
    FinanceStatmentFile(const FinanceStatmentFile&) = delete;
    FinanceStatmentFile& operator=(const FinanceStatmentFile&) = delete;

    // Replaces the store by the records of the install file; the result tells the outcome.
    std::string InstallFinanceDataFile(const std::string& sourcePath,
                                       const FinanceProgressFn& progress,
                                       const std::atomic<int>* keepRunning);
    // Stores `count` records of 486 bytes each; 1, or 0 after a file or memory error.
    int WriteFinanceRecords(const char* records, int count);
    // The instrument's open store file (opened and remembered on first use); 1, or 0.
    int OpenStatementFile(const std::string& code, base::File** file);
    // Closes every open store file; 1, or 0 after an error.
    int CloseAllStatementFiles();
    // The store folder, or with a code the instrument's file path.
    static std::string GetStatementFilePath(const std::string* code = nullptr);

  private:
    std::map<std::string, std::unique_ptr<base::File>> files_;
};

}  // namespace qdata
