// Builds one ".dfx" exchange file from the per-instrument bar files of another program's folder
// tree (root\shase\day, root\sznse\day, or the "min" folders): for every source file one block of
// the records of the chosen dates. CDfxFile reads the result back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/code_info.h"

namespace qdata {

struct MergeParams {
    int32_t startDate = 0;   // yyyymmdd
    int32_t countOrEnd = 0;  // 0: dates from the data; below 10000000 a day count; else an end date
    std::string outputPath;
    int32_t unused = 0;
    int32_t mode = 0;  // 0 day records, 1 minute records
};

// Progress: stage 0 once at the start (total = source files, value 0), whose answer is the
// receiver's keep-running flag (or null); then stage 5 after each file (value = files done).
using MergeProgressFn = std::function<const std::atomic<int>*(int stage, int total, int value)>;

class CDataMerger {
  public:
    CDataMerger();
    virtual ~CDataMerger();

    void SetNotifyWindow(MergeProgressFn progress) { progress_ = std::move(progress); }

    // `sourceRoot` is the data root of the other program (see DefaultMergeSourceRoot);
    // `selected` the build page's instrument list (empty: every file of the folders). Returns
    // the message text that tells the outcome.
    std::string GenerateMergedFile(const MergeParams& params, const std::string& sourceRoot,
                                   const std::vector<CodeInfo>& selected);

    const std::vector<std::string>& Sources() const { return sources_; }
    const std::vector<int32_t>& Dates() const { return dates_; }

  private:
    void CollectSources(int mode, const std::vector<CodeInfo>& selected);
    void CollectDates(int32_t start, int32_t second);
    // Dates from the data: a date joins the list once, in the order it is first seen.
    void AddDataDate(int32_t date);
    // Appends the records of one source file for the dates (only the first when oneDate).
    void ReadSourceRecords(const std::string& path, int mode, bool oneDate, std::string* out);
    std::string Merge(int mode);

    MergeProgressFn progress_;
    std::string root_;
    std::string output_;
    std::vector<std::string> sources_;
    int64_t createdTime_ = 0;
    int shaseCount_ = 0;
    int sznseCount_ = 0;
    bool datesFromData_ = false;
    std::vector<int32_t> dates_;
    std::unordered_set<int32_t> dataDates_;  // the dates of dates_ taken from the data
};

// The profile's "数据读取路径"/"盘后数据" value, or the program folder + "data" when it is empty.
std::string DefaultMergeSourceRoot(const std::string& profileValue);

}  // namespace qdata
