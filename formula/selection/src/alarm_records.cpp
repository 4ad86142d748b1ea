// Alarm conditions and hits, their files and their export lines.
#include "selection/alarm_records.h"

#include <algorithm>
#include <atomic>

#include "base/archive.h"
#include "base/clock.h"
#include "base/file.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/stock_user_info.h"
#include "formula/select_condition.h"

namespace {

// Moves alarm conditions and alarm hits between memory and byte archives, renders them as text for
// display and export, and turns conditions into calculation records. Both serialising routines
// handle storing and loading in one body, so the field order of the two branches must change
// together. The byte readers parse and the path readers wrap them, while the writers build the
// full byte string before replacing the file. The alarm period is one process-wide value kept
// here, although it is stored with each condition and copied into each calculation record.
std::atomic<int32_t> g_period{kAlarmPeriodDefault};

constexpr size_t kCodeLength = 6;
// The smallest stored instrument: an empty code text and the market word.
constexpr size_t kStoredInstrumentBytes = 1 + 2;
// The smallest stored hit: time, market, three empty texts, index, value count and flags.
constexpr size_t kStoredHitBytes = 4 + 2 + 1 + 1 + 4 + 1 + 4 + 2;
// The smallest stored condition: three empty texts and the fixed fields.
constexpr size_t kStoredConditionBytes = 1 + 1 + 2 + 4 + 4 + 1 + 4 + 4 + 4;

// Matches exact values only, so a sum such as 3 gives the empty text, as does an unknown kind. The
// results are literals, so the pointer stays valid for the whole run.
const char* FormulaKindName(int32_t kind) {
    switch (kind) {
        case 1: return "技术指标";
        case 2: return "条件选股";
        case 4: return "交易系统";
        case 8: return "五彩Ｋ线";
        default: return "";
    }
}

std::string TwoDigits(int value) { return base::Format("%02d", value); }

}  // namespace

int32_t GetAlarmPeriod() { return g_period.load(); }
// Clamps rather than rejects, so a period read from a file also ends up within the limits.
void SetAlarmPeriod(int32_t seconds) { g_period.store(std::clamp(seconds, kAlarmPeriodMin, kAlarmPeriodMax)); }

// Plain concatenation: the directory text has to end with its separator.
std::string DefaultAlarmSoundFile() { return GetAppSubDirectory(kSubDirSetting) + "AlarmSound.wav"; }

CAdvancedAlarmData::CAdvancedAlarmData() : soundFile(DefaultAlarmSoundFile()) {}
CAdvancedAlarmData::~CAdvancedAlarmData() = default;

// Takes ownership and frees the condition held before. An empty pointer is refused and leaves the
// old one in place. The kind field is not touched, so the caller has to set it for the new
// condition to be the one stored.
bool CAdvancedAlarmData::SetSingleCondition(std::unique_ptr<SingleSelCondition> condition) {
    if (!condition) return false;
    single = std::move(condition);
    return true;
}

bool CAdvancedAlarmData::SetCombinedCondition(std::unique_ptr<UnionSelCondition> condition) {
    if (!condition) return false;
    combined = std::move(condition);
    return true;
}

// Copies the pointers, not the instruments, which must outlive this object's use of them. A null
// list leaves the present one unchanged, whereas an empty list clears it.
bool CAdvancedAlarmData::SetInstruments(const std::vector<StockUserInfo*>* other) {
    if (other == nullptr) return false;
    instruments = *other;
    return true;
}

void CAdvancedAlarmData::CopyInstruments(std::vector<StockUserInfo*>* out) const {
    if (out != nullptr) *out = instruments;
}

// Storing ignores the lookup; loading needs it to turn a stored code and market into a live
// instrument pointer.
void CAdvancedAlarmData::Serialize(base::Archive& ar, const InstrumentLookup& lookup) {
    if (ar.IsStoring()) {
        // The period written is the shared one, so the conditions of one file all carry the same
        // number unless it changes during the save.
        ar << name << blockName << flags << GetAlarmPeriod() << fireCount << soundFile;
        ar << int32_t(instruments.size());
        for (const StockUserInfo* stock : instruments) ar << stock->GetCode() << stock->codeInfo.marketType;
        ar << kind;
        // Only the condition selected by the kind is stored. If both are held, the other one is
        // not written.
        const bool present = kind == kSingle ? single != nullptr : combined != nullptr;
        ar << int32_t(present ? 1 : 0);
        if (present) {
            if (kind == kSingle)
                single->Serialize(ar);
            else
                combined->Serialize(ar);
        }
        return;
    }
    int32_t period = 0;
    int32_t count = 0;
    ar >> name >> blockName >> flags >> period >> fireCount >> soundFile >> count;
    // Loading changes the shared period for all alarms. With several conditions in a file, the
    // last one read decides it.
    SetAlarmPeriod(period);
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    // The count comes from the file, so it is checked against the smallest possible record before
    // the loop relies on it.
    ar.CheckCount(uint64_t(count), kStoredInstrumentBytes);
    instruments.clear();
    for (int32_t i = 0; i < count; ++i) {
        // Code and market are read before the lookup, so an instrument that is not found still
        // consumes its bytes and the next record starts at the right place.
        std::string code = ar.ReadString();
        uint16_t market = 0;
        ar >> market;
        if (code.size() > kCodeLength) code.resize(kCodeLength);
        StockUserInfo* found = lookup ? lookup(CodeInfo(market, code.c_str())) : nullptr;
        // Unknown instruments are dropped. If three are stored and one is not found, two remain,
        // and the next save writes a count of 2.
        if (found != nullptr) instruments.push_back(found);
    }
    int32_t present = 0;
    ar >> kind >> present;
    // With no condition stored, any condition this object already held stays as it was.
    if (present != 1) return;
    if (kind == kSingle) {
        if (!single) single = std::make_unique<SingleSelCondition>();
        single->Serialize(ar);
    } else if (kind == kCombined) {
        if (!combined) combined = std::make_unique<UnionSelCondition>();
        combined->Serialize(ar);
    } else {
        // A condition of a kind this build does not know cannot be skipped.
        throw base::ArchiveException(base::kArchiveEndOfFile);
    }
}

std::string CAdvancedAlarmData::TypeText() const {
    if (kind == kSingle && single) return single->formulaName;
    if (combined) return "组合条件";
    return "不可知的类型";
}

std::string CAdvancedAlarmData::CombinedText() const {
    return kind == kCombined && combined ? DescribeCombinedCondition(*combined) : std::string();
}

// Numbers groups from 1 and restarts the item number in each group, so the first condition of the
// second group begins with "2.1". Each entry ends with a carriage return and line feed.
std::string DescribeCombinedCondition(const UnionSelCondition& condition) {
    std::string text;
    int member = 0;
    for (const auto& group : condition.groups) {
        ++member;
        text += base::Format("%i.", member) + group->title + "\r\n";
        int item = 0;
        for (const auto& single : group->conditions) {
            ++item;
            text += base::Format("%i.%i", member, item) + single->GetText(FormulaKindName(single->kind)) + "\r\n";
        }
    }
    return text;
}

AlarmDisplayData MakeEmptyAlarmHit() {
    const base::LocalTime now = base::LocalTimeNow();
    AlarmDisplayData hit;
    hit.time = MakeAlarmTime(now.month, now.day, now.hour, now.minute);
    return hit;
}

// Stores the market before the code, the reverse of the instrument list in a condition, so the two
// layouts cannot share a reader.
void SerializeAlarmHit(base::Archive& ar, AlarmDisplayData& hit) {
    if (ar.IsStoring()) {
        // Clears the bit in the live hit as well as in the file, which is why the hit is not
        // const: once stored, a hit no longer counts as new.
        hit.flags &= uint16_t(~kAlarmHitNew);
        ar << hit.time << hit.code.marketType << hit.code.GetCode() << hit.description << hit.conditionIndex
           << hit.conditionName << int32_t(hit.values.size());
        for (double value : hit.values) ar << value;
        ar << hit.flags;
        return;
    }
    uint16_t market = 0;
    std::string code;
    int32_t count = 0;
    ar >> hit.time >> market >> code >> hit.description >> hit.conditionIndex >> hit.conditionName >> count;
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    // Must come before the resize below, which allocates by this count.
    ar.CheckCount(uint64_t(count), sizeof(double));
    if (code.size() > kCodeLength) code.resize(kCodeLength);
    hit.code = CodeInfo(market, code.c_str());
    hit.values.resize(size_t(count));
    for (double& value : hit.values) ar >> value;
    ar >> hit.flags;
    // Cleared again on loading, so a hit from a file is not new even if its stored flags have the
    // bit set.
    hit.flags &= uint16_t(~kAlarmHitNew);
    // The link to a calculation record is not stored, so a loaded hit starts without one.
    hit.calc = nullptr;
}

// Unpacks decimal pairs, month first and minute last, with no year. For example, 3051407 gives
// minute 7, hour 14, day 5 and month 3, shown as "03-05 14:07".
std::string AlarmTimeText(int32_t time) {
    const int minute = time % 100;
    const int hour = time / 100 % 100;
    const int day = time / 10000 % 100;
    const int month = time / 1000000;
    return TwoDigits(month) + "-" + TwoDigits(day) + " " + TwoDigits(hour) + ":" + TwoDigits(minute);
}

// On damage the output keeps the conditions completed before the bad one, so a caller that wants
// all or nothing must clear it. The shared period may also have been changed by then.
AlarmFileResult ReadAlarmConditionBytes(std::string_view bytes, const InstrumentLookup& lookup,
                                        AlarmConditions* out) {
    out->clear();
    base::Archive ar(bytes);
    try {
        int32_t count = 0;
        ar >> count;
        if (count < 0) return AlarmFileResult::kDamaged;
        ar.CheckCount(uint64_t(count), kStoredConditionBytes);
        for (int32_t i = 0; i < count; ++i) {
            auto condition = std::make_unique<CAdvancedAlarmData>();
            condition->Serialize(ar, lookup);
            // Added only after a full load; a condition whose loading throws is discarded with its
            // local pointer.
            out->push_back(std::move(condition));
        }
    } catch (const base::ArchiveException&) {
        return AlarmFileResult::kDamaged;
    }
    return AlarmFileResult::kOk;
}

AlarmFileResult ReadAlarmConditions(const std::string& path, const InstrumentLookup& lookup,
                                    AlarmConditions* out) {
    std::string bytes;
    // Any failed read is reported as missing, and the list is emptied so that earlier contents are
    // not taken for the file's.
    if (!base::ReadWholeFile(path, &bytes)) {
        out->clear();
        return AlarmFileResult::kMissing;
    }
    return ReadAlarmConditionBytes(bytes, lookup, out);
}

AlarmFileResult WriteAlarmConditions(const std::string& path, const AlarmConditions& conditions) {
    std::string bytes;
    {
        base::Archive ar(&bytes);
        ar << int32_t(conditions.size());
        for (const auto& condition : conditions) condition->Serialize(ar, nullptr);
        // The archive is closed and goes out of scope before the bytes are used, so the
        // replacement gets the finished content.
        ar.Close();
    }
    return base::AtomicReplaceFile(path, bytes) ? AlarmFileResult::kOk : AlarmFileResult::kWriteFailed;
}

// The options word is handed out before the hits are parsed, so it is set even when a later hit is
// damaged. If the word itself cannot be read, the caller's value stays.
AlarmFileResult ReadAlarmHitBytes(std::string_view bytes, uint16_t* options, AlarmHits* out) {
    out->clear();
    base::Archive ar(bytes);
    try {
        uint16_t word = 0;
        ar >> word;
        *options = word;
        // Without this bit the file ends after the options word, so an empty list is a good result
        // here.
        if ((word & kAlarmKeepHits) == 0) return AlarmFileResult::kOk;
        int32_t count = 0;
        ar >> count;
        if (count < 0) return AlarmFileResult::kDamaged;
        ar.CheckCount(uint64_t(count), kStoredHitBytes);
        for (int32_t i = 0; i < count; ++i) {
            auto hit = std::make_unique<AlarmDisplayData>();
            SerializeAlarmHit(ar, *hit);
            out->push_back(std::move(hit));
        }
    } catch (const base::ArchiveException&) {
        return AlarmFileResult::kDamaged;
    }
    return AlarmFileResult::kOk;
}

AlarmFileResult ReadAlarmHits(const std::string& path, uint16_t* options, AlarmHits* out) {
    std::string bytes;
    // The options are left alone in this case, so the caller should fill in its defaults before
    // the call.
    if (!base::ReadWholeFile(path, &bytes)) {
        out->clear();
        return AlarmFileResult::kMissing;
    }
    return ReadAlarmHitBytes(bytes, options, out);
}

AlarmFileResult WriteAlarmHits(const std::string& path, uint16_t options, AlarmHits& hits) {
    std::string bytes;
    {
        base::Archive ar(&bytes);
        ar << options;
        // Must mirror the test in the reader. When the bit is clear, the hits are neither written
        // nor changed, and they keep their new mark.
        if (options & kAlarmKeepHits) {
            ar << int32_t(hits.size());
            for (auto& hit : hits) SerializeAlarmHit(ar, *hit);
        }
        ar.Close();
    }
    return base::AtomicReplaceFile(path, bytes) ? AlarmFileResult::kOk : AlarmFileResult::kWriteFailed;
}

std::string AlarmExportHeader() {
    return base::Format("%s\t%s\t%s\t%s\t%s\t%s\t%s\r\n", "股票代码", "预警名称", "预警时间(月-日 时:分)", "五日平均",
                        "十日平均", "二十日平均", "预警描述");
}

// Prints up to three values with two decimals. Each form has eight tabs between time and
// description, with missing values leaving their tabs empty, so the description stays in the same
// column: one value uses two tabs before it and six after.
std::string AlarmExportLine(const AlarmDisplayData& hit) {
    const std::string code = hit.code.GetCode();
    const std::string time = AlarmTimeText(hit.time);
    const char* name = hit.conditionName.c_str();
    const char* text = hit.description.c_str();
    const std::vector<double>& v = hit.values;
    switch (v.size()) {
        case 1:
            return base::Format("%s\t\t%s\t%s\t\t%.2f\t\t\t\t\t\t%s\r\n", code.c_str(), name, time.c_str(), v[0], text);
        case 2:
            return base::Format("%s\t\t%s\t%s\t\t%.2f\t\t%.2f\t\t\t\t%s\r\n", code.c_str(), name, time.c_str(), v[0],
                                v[1], text);
        case 3:
            return base::Format("%s\t\t%s\t%s\t\t%.2f\t\t%.2f\t\t%.2f\t\t%s\r\n", code.c_str(), name, time.c_str(),
                                v[0], v[1], v[2], text);
        // Covers no values and also more than three, where none of them is printed.
        default:
            return base::Format("%s\t\t%s\t%s\t\t\t\t\t\t\t\t%s\r\n", code.c_str(), name, time.c_str(), text);
    }
}

// Makes one record per condition in the same order, inactive ones included, so a position in the
// table matches the position in the list.
void BuildAlarmCalcTable(AlarmConditions& conditions, AlarmCalcTable* table, int32_t today) {
    table->clear();
    for (auto& condition : conditions) {
        auto record = std::make_unique<AlarmCalcData>();
        record->request = std::make_unique<SelectCalcParam>();
        record->request->flags = kJobAlarm;
        record->request->endDate = today;
        // Borrowed pointers: the conditions keep ownership, so replacing or destroying one leaves
        // its record dangling until the table is rebuilt.
        record->request->single = condition->single.get();
        record->request->combined = condition->combined.get();
        record->instruments = condition->instruments;
        // A snapshot: a later period change reaches the records only through a rebuild.
        record->period = GetAlarmPeriod();
        record->soundFile = condition->soundFile;
        // The armed bit is recomputed from the activated bit on each build, so whatever it held
        // before is lost.
        const bool activated = condition->Is(kAlarmActivated);
        record->active = activated ? 1 : 0;
        if (activated)
            condition->flags |= kAlarmArmed;
        else
            condition->flags &= uint16_t(~kAlarmArmed);
        table->push_back(std::move(record));
    }
}
