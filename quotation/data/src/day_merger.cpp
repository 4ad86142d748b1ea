/*
 * Merges the 40-byte records of many per-code source files into one output file and returns a text
 * telling the user how it went. GenerateMergedFile gathers the source paths, then the dates, then
 * hands over to Merge, which builds the whole result in memory before replacing the output. The
 * steps share member state and must run in that order, because the dates may come from the first
 * source. Merge also tells the market of a source only by its position in the list, so the shase
 * paths have to stay ahead of the sznse ones.
 */
#include "qdata/day_merger.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "base/file.h"
#include "base/path.h"
#include "common/calendar.h"
#include "common/run_log.h"

namespace qdata {
namespace {

constexpr const char* kModule = "RUVuraDar";
constexpr size_t kSourceRecord = 40;
constexpr size_t kMergedRecord = 30;
constexpr uint32_t kMarker = 0xFFFFFFFFu;

const char* const kNoTarget =
    "^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n";

// Appends the raw bytes of v in the machine's byte order, so the type named at the call fixes how
// wide the field is in the file.
template <typename T>
void Put(std::string* s, T v) {
    s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A root made of separators alone becomes empty, and CollectSources then skips every folder.
void CutTrailingSeparators(std::string* s) {
    while (!s->empty() && (s->back() == '\\' || s->back() == '/')) s->pop_back();
}

// Codes end up as local file names and the reader accepts only letters and digits.
bool IsPlainCode(const std::string& code) {
    if (code.empty() || code.size() > 6) return false;
    // The lambda takes unsigned char because isalnum is undefined for negative char values.
    return std::all_of(code.begin(), code.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The file name without folder and without its last extension; no dot gives "".
std::string CodeOfFileName(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    std::string name = path;
    // A path ending in a separator has nothing after the cut, so the whole path stays as the name.
    // Otherwise "D:\data\shase\day\600000.day" gives "600000".
    if (cut != std::string::npos && cut + 1 < path.size()) name = path.substr(cut + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

// Steps a YYYYMMDD number by one calendar day: 20231231 makes day 32, which rolls to day 1 of
// month 13 and then to 20240101. A month outside 1 to 12 gives 0 before it can reach
// GetDaysInMonth, which is passed the month counted from zero.
int32_t NextDay(int32_t date) {
    int y = date / 10000;
    int m = date / 100 % 100;
    int d = date % 100 + 1;
    if (m < 1 || m > 12) return 0;
    if (d > GetDaysInMonth(y, m - 1)) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return y * 10000 + m * 100 + d;
}

std::string Printf1(const char* format, const std::string& arg) {
    // The first call only measures. The second may write size() + 1 bytes because a string's
    // buffer has room for the terminator; a formatting error leaves the text empty.
    const int n = std::snprintf(nullptr, 0, format, arg.c_str());
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, arg.c_str());
    return out;
}

}  // namespace

std::string DefaultMergeSourceRoot(const std::string& profileValue) {
    if (!profileValue.empty()) return profileValue;
    return base::ProgramFolder() + "data";
}

CDataMerger::CDataMerger() = default;
CDataMerger::~CDataMerger() = default;

// Clears the lists of the previous run first, so one object can merge repeatedly.
std::string CDataMerger::GenerateMergedFile(const MergeParams& params,
                                            const std::string& sourceRoot,
                                            const std::vector<CodeInfo>& selected) {
    root_ = sourceRoot;
    CutTrailingSeparators(&root_);
    output_ = params.outputPath;
    sources_.clear();
    dates_.clear();
    dataDates_.clear();
    datesFromData_ = false;
    CollectSources(params.mode, selected);
    CollectDates(params.startDate, params.countOrEnd);
    return Merge(params.mode);
}

void CDataMerger::CollectSources(int mode, const std::vector<CodeInfo>& selected) {
    shaseCount_ = sznseCount_ = 0;
    const char* kind = mode == 1 ? "min" : "day";
    const struct {
        const char* bourse;
        uint16_t market;
        int* count;
    } folders[] = {{"shase", 0x1100, &shaseCount_}, {"sznse", 0x1200, &sznseCount_}};
    // The order of this table is the order of sources_, on which Merge relies to tell the markets
    // apart.
    for (const auto& f : folders) {
        if (root_.empty()) continue;
        std::string folder = root_ + "\\" + f.bourse + "\\" + kind;
        CutTrailingSeparators(&folder);
        if (!base::IsFolder(folder)) continue;
        if (!selected.empty()) {
            for (const CodeInfo& code : selected) {
                // Only the high byte names the market, so a type of 0x1101 still belongs to the
                // 0x1100 folder.
                if ((code.marketType & 0xFF00) != f.market) continue;
                const std::string text = code.GetCode();
                if (!IsPlainCode(text)) continue;
                const std::string path = folder + "\\" + text + ".day";
                if (base::PathExists(path) && !base::IsFolder(path)) {
                    sources_.push_back(path);
                    ++*f.count;
                }
            }
        } else {
            // With no selection every file in the folder is taken, whatever its extension. Merge
            // later gives no block to one whose name is not a plain code.
            for (const base::DirEntry& e : base::ListFolder(folder + "\\*.*")) {
                if (e.isFolder) continue;
                sources_.push_back(e.path);
                ++*f.count;
            }
        }
    }
    createdTime_ = base::UnixTime();
}

// The second number has three readings: 0 takes the dates from the data, 1 to 9999999 is a number
// of days, and anything larger is an end date. Start 20240228 with 3 gives 20240228, 20240229 and
// 20240301, stopping early at a date that IsValidPastDateLong refuses.
void CDataMerger::CollectDates(int32_t start, int32_t second) {
    if (second == 0) {
        datesFromData_ = true;
        std::string bytes;
        if (sources_.empty() || !base::ReadWholeFile(sources_.front(), &bytes)) {
            // The start date stands in when no record can be read, so dates_ is not left empty.
            AddDataDate(start);
            return;
        }
        for (size_t off = 0; off + kSourceRecord <= bytes.size(); off += kSourceRecord) {
            int32_t date;
            std::memcpy(&date, bytes.data() + off, 4);
            AddDataDate(date);
        }
        if (dates_.empty()) AddDataDate(start);
        return;
    }
    const bool byCount = second > 0 && second < 10000000;
    int32_t date = start;
    for (int n = 0; byCount ? n < second : date <= second; ++n) {
        if (!IsValidPastDateLong(date)) break;
        dates_.push_back(date);
        date = NextDay(date);
    }
}

// The set drops repeats while dates_ keeps the order in which dates were first seen, which is also
// the order of the merged records.
void CDataMerger::AddDataDate(int32_t date) {
    if (dataDates_.insert(date).second) dates_.push_back(date);
}

void CDataMerger::ReadSourceRecords(const std::string& path, int mode, bool oneDate,
                                    std::string* out) {
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return;
    // Only whole records count; a cut-off tail is ignored. The file is read once and its
    // records found by the key a date matches (the whole word of a day record, the month and
    // day of a minute record): every date scanning the whole file made long files take hours.
    const size_t count = bytes.size() / kSourceRecord;
    // For example, minute word 1020935 has key 102, and so does date 20240102. Positions are
    // stored in file order, so the front one is the first record of its key.
    std::unordered_map<uint32_t, std::vector<size_t>> byKey;
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, bytes.data() + i * kSourceRecord, 4);
        // Later files may bring dates the first one lacked; they are added before the lookup below
        // so that this file's own records are found.
        if (datesFromData_) AddDataDate(static_cast<int32_t>(word));
        byKey[mode == 1 ? word / 10000u : word].push_back(i);
    }
    // oneDate was settled before any file was read, so the limit to the first date holds even if
    // dates_ has grown since.
    const size_t dates = oneDate ? std::min<size_t>(1, dates_.size()) : dates_.size();
    for (size_t d = 0; d < dates; ++d) {
        const uint32_t date = static_cast<uint32_t>(dates_[d]);
        const auto it = byKey.find(mode == 1 ? date % 10000u : date);
        if (it == byKey.end()) continue;
        // A day takes its first record, a minute date every record of its day.
        const size_t take = mode == 1 ? it->second.size() : 1;
        for (size_t k = 0; k < take; ++k) {
            const char* r = bytes.data() + it->second[k] * kSourceRecord;
            // Together the two appends keep the first 30 bytes of the record and drop the last 10.
            out->append(r, 28);
            out->append(r + 28, 2);
        }
    }
}

std::string CDataMerger::Merge(int mode) {
    if (output_.empty() || (!datesFromData_ && dates_.empty())) return kNoTarget;
    const bool oneDate = dates_.size() == 1;
    if (oneDate && !IsValidPastDateLong(dates_.front())) return kNoTarget;
    if (!base::File::IsWritable(output_)) return Printf1(":-( 操作文件:%s失败\r\n\r\n", output_);

    std::string file;
    Put<uint32_t>(&file, 12344321);
    Put<int64_t>(&file, createdTime_);
    // This counts all sources, including those that end up giving no block.
    Put<int32_t>(&file, static_cast<int32_t>(sources_.size()));
    Put<int32_t>(&file, 4000);

    const int total = static_cast<int>(sources_.size());
    // The callback's first return value is the stop flag, checked before each source; without a
    // callback the merge cannot be stopped.
    const std::atomic<int>* keepRunning = progress_ ? progress_(0, total, 0) : nullptr;
    int blocks = 0;
    try {
        for (size_t i = 0; i < sources_.size(); ++i) {
            if (keepRunning && keepRunning->load() == 0) {
                return Printf1("O_O 用户终止生成%s\r\n\r\n", output_);
            }
            const std::string code = CodeOfFileName(sources_[i]);
            const uint16_t market = static_cast<int>(i) < shaseCount_ ? 0x1100 : 0x1200;
            std::string records;
            // The reader refuses a block whose code is not letters and digits, and every block
            // after it; such a file gives no block.
            if (IsPlainCode(code)) {
                ReadSourceRecords(sources_[i], mode, oneDate, &records);
            }
            if (!records.empty()) {
                // A block is the marker, the code, 12 zero bytes, the length of the records in
                // bytes and the records. Three day records give a length of 90.
                Put<uint32_t>(&file, kMarker);
                Put(&file, CodeInfo(market, code.c_str()));
                file.append(12, '\0');
                Put<uint32_t>(&file, static_cast<uint32_t>(records.size()));
                file += records;
                ++blocks;
            }
            if (progress_) progress_(5, total, static_cast<int>(i) + 1);
        }
        // A marker followed by zero closes the file.
        Put<uint32_t>(&file, kMarker);
        Put<uint32_t>(&file, 0);
    } catch (const std::exception& e) {
        AppendErrorReport(kModule, __FILE__, __LINE__, e.what());
        // Saves what was gathered so far; after an exception inside the loop it lacks the closing
        // marker.
        base::AtomicReplaceFile(output_, file);
        return Printf1(":-( 数据生成过程中出现异常错误,结果文件:%s可能数据不完整!\r\n\r\n",
                       output_);
    }
    if (blocks == 0) {
        // The one-date merge leaves no file behind; the several-date merge keeps its head.
        if (!oneDate) base::AtomicReplaceFile(output_, file);
        return Printf1(":-( 没有找到任何数据,生成 %s 失败!\r\n\r\n", output_);
    }
    base::FileError err;
    if (!base::AtomicReplaceFile(output_, file, &err)) {
        AppendErrorReport(kModule, __FILE__, __LINE__, err.Describe());
        return Printf1(":-( 操作文件:%s失败\r\n\r\n", output_);
    }
    if (oneDate) {
        return "^_^ 数据生成成功!\r\n\r\n^_^ 结果文件:" + output_ + "!\r\n\r\n";
    }
    return Printf1("^_^ 数据生成成功,结果文件:%s\r\n\r\n", output_);
}

}  // namespace qdata
