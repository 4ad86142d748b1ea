/*
 * Turns the host's integer bar records into one series of doubles per field, and supplies the
 * ex-rights, finance, quote and statement data that formulas ask for. Fill does the conversion;
 * LoadOtherInstrument first lines another instrument's bars up with the dates of a base source and
 * then passes them to Fill. Host lookups go through the one global host and mostly use the code in
 * request_, so the request has to be set before them. Finance statements are read from files into
 * statements_, which holds either one instrument's records or the averages of a list, and its
 * loaded key tells the two apart. WriteStatementSeries turns either kind into result cells.
 */
#include "formula/data_source.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>

#include "base/file.h"
#include "common/app_directory.h"
#include "common/block_file.h"
#include "common/run_log.h"
#include "common/stock_user_info.h"

namespace {

// Not owned: nothing here deletes the host. The atomic covers the pointer alone, so whoever sets
// the host must keep the object alive while it is in use.
std::atomic<FormulaDataHost*> g_host{nullptr};

// Marks a record field without a value. Unsigned fields are compared with the same bit pattern,
// and LoadOtherInstrument writes it for dates the other instrument lacks.
constexpr int32_t kNoField = 0x7FFFFFFF;
constexpr const char* kModule = "ZizovurAdad";
constexpr const char* kSource = "QXDataSource";

// Where a failed statement read is reported: as the statement store's, or as the list average's.
struct StatementReport {
    const char* module;
    const char* source;
    // With 0 the report takes the source line of the call that makes it.
    int line;
};
constexpr StatementReport kOwnStatementReport{"DAZodiv", "FinanceStatmentFile", 0};
constexpr StatementReport kBlockStatementReport{kModule, kSource, 1141};

// Divides a stored integer by its unit: 12345 with a unit of 100 gives 123.45. The marker is
// tested first, since dividing it would give an ordinary-looking number.
double Scaled(int32_t field, double unit) {
    return field == kNoField ? kFormulaNoValue : static_cast<double>(field) / unit;
}

// Separate from Scaled because a count such as 3000000000 would turn negative as a signed 32-bit
// field.
double ScaledUnsigned(uint32_t field, double unit) {
    return field == static_cast<uint32_t>(kNoField) ? kFormulaNoValue
                                                    : static_cast<double>(field) / unit;
}

// The code under which an instrument's statements are stored: letters and digits only, at most
// six; a code beginning with "003" is stored under "6?0...". Empty when the code cannot name a
// file.
std::string StatementFileCode(std::string_view code) {
    if (code.empty() || code.size() > 6) return std::string();
    for (const char c : code) {
        // The result becomes part of a file path, so a code with a separator or a dot gives no
        // name at all.
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) return std::string();
    }
    std::string fileCode(code);
    // "003816" becomes "600816": the first character is replaced by 6 and the third by 0, and the
    // rest stays.
    if (fileCode.rfind("003", 0) == 0) {
        fileCode[0] = '6';
        fileCode[2] = '0';
    }
    return fileCode;
}

// The date a dates-series cell carries in its attachment, or 0 when it has none.
bool AttachedDate(const TavDrawData& cell, int64_t* date) {
    const FormulaCellAttachment* attachment = cell.attachment();
    // The output is left as it was here, so callers must go by the return value and not by the
    // date.
    if (attachment == nullptr) return false;
    *date = static_cast<int64_t>(attachment->number);
    return true;
}

// A cell of the field's value with an attachment whose number is the statement's date.
void SetStatementCell(TavDrawData* cell, const uint8_t* statement, int fieldId) {
    *cell = GetStatementFieldValue(statement, fieldId).value();
    // The attached date lets a finished statement series serve in turn as the dates argument of
    // another one.
    auto* attachment = static_cast<FormulaCellAttachment*>(
        static_cast<FormulaCellBuffer*>(SharedAlloc(0, kSharedCellBuffer)));
    if (attachment != nullptr) {
        attachment->number = static_cast<double>(HostByteBuffer::StatementDate(statement));
    }
    // When the allocation failed this passes null: the cell then has its value but no date.
    cell->SetAttachment(attachment);
}

// The index of the latest statement dated on or before `date`, or -1 (statements in date order).
int LatestStatementOnOrBefore(const HostByteBuffer& block, int64_t date) {
    int lo = 0;
    int hi = block.GetStatementCount();
    // Statements before lo are dated on or before the date, and those from hi on are later. For
    // 20200331, 20200630 and 20200930 and the date 20200701, lo ends at 2 and the result is index
    // 1. Among equal dates the last one is found.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (static_cast<int64_t>(HostByteBuffer::StatementDate(block.GetStatement(mid))) <= date) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo - 1;
}

}  // namespace

void SetFormulaDataHost(FormulaDataHost* host) { g_host.store(host); }
FormulaDataHost* GetFormulaDataHost() { return g_host.load(); }

// ---- construction

CQXDataSource::CQXDataSource() = default;

CQXDataSource::CQXDataSource(const QuoteRequest* request, uint32_t options) : options_(options) {
    // The request is copied, so the caller's object need not outlive this call.
    if (request != nullptr) request_ = *request;
}

CQXDataSource::~CQXDataSource() = default;

// Destroys the buffers, so pointers obtained from GetSeries must not be used afterwards. The bar
// count and the bar pointer are not reset.
void CQXDataSource::ReleaseSeries() { series_.clear(); }

void CQXDataSource::SetRequest(const QuoteRequest* request, int32_t period) {
    // Only the request changes: series already filled stay until the next Fill or release.
    request_ = request != nullptr ? *request : QuoteRequest();
    period_ = period;
}

std::string CQXDataSource::RequestCode() const { return request_.code.GetCode(); }

// ---- series

TavDrawData* CQXDataSource::GetSeries(int16_t id) const {
    const auto found = series_.find(id);
    // A series without cells is reported like a missing one, so a non-null result has at least one
    // cell. The pointer belongs to the buffer in series_.
    if (found == series_.end() || found->second->count() < 1) return nullptr;
    return found->second->data();
}

int32_t CQXDataSource::GetSeriesCount(int16_t id) const {
    const auto found = series_.find(id);
    return found != series_.end() ? found->second->count() : 0;
}

SeriesBuffer* CQXDataSource::GetOrCreateSeries(const StockDay*, int32_t count,
                                               int32_t previousCount, int16_t id, bool keep) {
    // A new id first gets an empty pointer here, and the next statement fills it at once, because
    // the lookups above dereference an entry without testing it.
    std::unique_ptr<SeriesBuffer>& series = series_[id];
    if (!series) series = std::make_unique<SeriesBuffer>();
    series->Resize(count, previousCount, keep);
    return series.get();
}

// A which of 0 fills all the series, any other value just the one with that id. A unit of 0 and a
// negative setting or decimals mean that the stored value is kept. The bar array is not copied, so
// it has to outlive its use through GetBars.
int CQXDataSource::Fill(const StockDay* bars, int32_t count, double volumeUnit, double amountUnit,
                        int32_t setting, double priceUnit, int32_t decimals, int which,
                        bool append) {
    if (volumeUnit != 0.0) volumeUnit_ = volumeUnit;
    if (amountUnit != 0.0) amountUnit_ = amountUnit;
    if (priceUnit != 0.0) priceUnit_ = priceUnit;
    if (setting >= 0) setting_ = static_cast<int16_t>(setting);
    if (decimals >= 0) decimals_ = static_cast<int16_t>(decimals);
    // Null bars count as no bars, so the loop below never reads through the pointer.
    if (bars == nullptr || count < 0) count = 0;

    // Read before barCount_ is overwritten below; it tells which cells an append may keep.
    const int32_t previous = barCount_;
    const int firstId = which == 0 ? 1 : which;
    const int lastId = which == 0 ? kSeriesCount : which;
    // Ids start at 1, so entry 0 stays unused. A null entry marks a series that this call does not
    // fill.
    TavDrawData* cells[kSeriesCount + 1] = {};
    // An id out of range leaves all entries null, and the loop then writes nothing.
    if (firstId >= 1 && lastId <= kSeriesCount) {
        for (int id = firstId; id <= lastId; ++id) {
            cells[id] =
                GetOrCreateSeries(bars, count, previous, static_cast<int16_t>(id), append)->data();
        }
    }

    if (options_ & (kExRightsForward | kExRightsBackward)) LoadExRights(request_.code);
    if (options_ & kFinanceEveryFill) FetchFinanceRecord(request_.code);

    // Appending converts only the new bars: going from 100 to 101 bars writes index 100 alone.
    // When the count has not grown, all bars are converted again, which picks up changes to
    // existing ones.
    const int32_t first = append && previous < count ? previous : 0;
    barCount_ = count;
    // Kept as a borrowed pointer; LoadOtherInstrument has to clear it because its array is
    // temporary.
    bars_ = bars;

    const double price = priceUnit_.value();
    const double amount = amountUnit_.value();
    const double volume = volumeUnit_.value();
    const double value8 = value8Unit_.value();
    // Whole-series volumes are whole numbers: the unit is taken as a whole number of at least 1.
    const int64_t wholeVolumeUnit = std::max<int64_t>(1, static_cast<int64_t>(volume));
    for (int32_t i = first; i < count; ++i) {
        const StockDay& bar = bars[i];
        if (cells[kSeriesOpen]) cells[kSeriesOpen][i] = Scaled(bar.open, price);
        if (cells[kSeriesHigh]) cells[kSeriesHigh][i] = Scaled(bar.high, price);
        if (cells[kSeriesLow]) cells[kSeriesLow][i] = Scaled(bar.low, price);
        if (cells[kSeriesClose]) cells[kSeriesClose][i] = Scaled(bar.close, price);
        if (cells[kSeriesAmount]) cells[kSeriesAmount][i] = Scaled(bar.amount, amount);
        if (cells[kSeriesDate]) cells[kSeriesDate][i] = ScaledUnsigned(bar.date, 1.0);
        if (which == 0) {
            // Integer division drops the remainder: a volume of 250 with a unit of 100 gives 2
            // here, but 2.5 when the volume series is filled alone. No null test is needed, since
            // a which of 0 has created every series.
            cells[kSeriesVolume][i] =
                bar.volume == static_cast<uint32_t>(kNoField)
                    ? kFormulaNoValue
                    : static_cast<double>(static_cast<int64_t>(bar.volume) / wholeVolumeUnit);
            // Here a stored 0 or less also means no value, while the single-series branch lets it
            // through as a number.
            cells[kSeriesNetValue][i] =
                bar.price28 != kNoField && bar.price28 > 0 ? bar.price28 / value8 : kFormulaNoValue;
        } else {
            if (cells[kSeriesVolume]) cells[kSeriesVolume][i] = ScaledUnsigned(bar.volume, volume);
            if (cells[kSeriesNetValue]) cells[kSeriesNetValue][i] = Scaled(bar.price28, value8);
        }
    }
    return 1;
}

// ---- other instruments

void CQXDataSource::SetBaseSource(CQXDataSource* base) {
    // A borrowed pointer that is stored even when the base has no bars yet; LoadOtherInstrument
    // checks the count again.
    base_ = base;
    if (base == nullptr || base->GetBarCount() <= 0) return;
    // The index code follows the exchange of the base: 1A0001 requested beside a Shenzhen
    // instrument becomes 2A01, and 2A01 beside a Shanghai one becomes 1A0001. Other codes stay.
    const int16_t exchange = GetMarketBourse(base->request_.code.marketType);
    const std::string code = RequestCode();
    const char* replacement = nullptr;
    if (code == "1A0001" && exchange == kBourseShenzhen) {
        replacement = "2A01";
    } else if (code == "2A01" && exchange == kBourseShanghai) {
        replacement = "1A0001";
    }
    if (replacement == nullptr) return;
    // Cleared first because the new code may be shorter: writing 2A01 over 1A0001 alone would
    // leave 2A0101.
    std::memset(request_.code.code, 0, sizeof request_.code.code);
    std::memcpy(request_.code.code, replacement, std::strlen(replacement));
}

// Returns 1 on success, -1 without a host or a base with usable dates, 0 when the host knows no
// such instrument and -3 when it has no bars for it. From the code change on, request_ keeps its
// new contents even if a later step fails.
int CQXDataSource::LoadOtherInstrument(std::string_view code) {
    FormulaDataHost* host = GetFormulaDataHost();
    if (base_ == nullptr || base_->GetBarCount() <= 0 || host == nullptr) return -1;
    // The base's dates: its bars, or its date series when it keeps no bars.
    const int32_t baseCount = base_->GetBarCount();
    const StockDay* baseBars = base_->GetBars();
    const TavDrawData* baseDates = base_->GetSeries(kSeriesDate);
    if (baseBars == nullptr &&
        (baseDates == nullptr || base_->GetSeriesCount(kSeriesDate) < baseCount)) {
        return -1;
    }

    if (!code.empty()) {
        std::memset(request_.code.code, 0, sizeof request_.code.code);
        std::memcpy(request_.code.code, code.data(),
                    std::min(code.size(), sizeof request_.code.code));
    }
    const StockUserInfo* stock = host->FindStockOrCurrent(request_.code);
    if (stock == nullptr) return 0;
    // The code may have just been replaced while the market type was still the old one, so it is
    // taken from the instrument found before bars, unit and decimals are looked up.
    request_.code.marketType = stock->codeInfo.marketType;
    const HostBarRecord fetched = host->GetBars(request_);
    if (fetched.bars == nullptr || fetched.count <= 0) return -3;
    const int32_t priceUnit = host->GetPriceUnit(request_.code);
    const int16_t decimals = host->GetDecimals(request_.code);

    // Describes the host's bars to FindRecord as records keyed by their date, with last as an
    // inclusive index. The const_cast only suits the type of the field; this function writes
    // nothing through it.
    RecordArrayView view;
    view.records = reinterpret_cast<uint8_t*>(const_cast<StockDay*>(fetched.bars));
    view.recordSize = sizeof(StockDay);
    view.keyOffset = offsetof(StockDay, date);
    view.keyType = kKeyUInt32;
    view.first = 0;
    view.last = fetched.count - 1;

    // One record per base bar, so both instruments share the same bar indexes. If the base has
    // dates A, B and C and the other only A and C, the record at index 1 is all markers and its
    // cells get no value.
    std::vector<StockDay> aligned(static_cast<size_t>(baseCount));
    for (int32_t i = 0; i < baseCount; ++i) {
        StockDay& record = aligned[static_cast<size_t>(i)];
        bool found = false;
        if (baseBars != nullptr || baseDates[i].HasValue()) {
            const uint32_t date = baseBars != nullptr ? baseBars[i].date
                                                      : static_cast<uint32_t>(baseDates[i].value());
            const int at = FindRecord(&view, &date, true);
            if (at >= 0) {
                record = fetched.bars[at];
                record.chain = nullptr;  // the host's attached information stays the host's
                found = true;
            }
        }
        if (!found) {
            record.date = static_cast<uint32_t>(kNoField);
            record.open = record.high = record.low = record.close = kNoField;
            record.amount = kNoField;
            record.volume = static_cast<uint32_t>(kNoField);
        }
    }
    // The 0.0 and the -1 keep the stored amount unit and setting. Nothing is appended, because the
    // whole array has been aligned anew.
    Fill(aligned.data(), baseCount, 1.0, 0.0, -1, priceUnit, decimals, 0, false);
    // The aligned array dies with this function, so the pointer Fill stored must not remain. A
    // source loaded this way can still act as a base, since the date series then stands in for the
    // bars.
    bars_ = nullptr;
    return 1;
}

// ---- ex-rights, finance and quotes

void CQXDataSource::LoadExRights(const CodeInfo& code) {
    if (FormulaDataHost* host = GetFormulaDataHost(); host != nullptr) {
        // Without a host the ex-rights loaded before stay in place.
        exRights_ = host->GetExRights(code);
    }
}

void CQXDataSource::FetchFinanceRecord(const CodeInfo& code) {
    FormulaDataHost* host = GetFormulaDataHost();
    const HisFinanceData* record = host != nullptr ? host->GetFinanceRecord(code) : nullptr;
    if (record != nullptr) {
        // Copied by value, so later reads do not depend on the host's record. The other branch
        // clears it, so that no values of a former instrument remain.
        finance_ = *record;
    } else {
        finance_ = HisFinanceData{};
    }
}

double CQXDataSource::GetFinanceValue(int32_t column) {
    // Fetched on first use. A flag of 0 counts as no record, so a failed fetch is tried again at
    // the next call.
    if (finance_.flag == 0) FetchFinanceRecord(request_.code);
    if (finance_.flag == 0) return kInvalidNumber;
    // The leading colons select the free function; without them the name would mean this method.
    return ::GetFinanceValue(&finance_, column).value();
}

double CQXDataSource::GetCirculatingShares() {
    const uint16_t market = request_.code.marketType;
    double shares;
    // The sub-type is tested before the index check, so it decides the column even for a market
    // both tests would match.
    if (GetMarketSubType(market) == 2) {
        shares = GetFinanceValue(11155);  // "B股"
    } else if (IsIndexInstrument(market)) {
        return 0.0;
    } else {
        shares = GetFinanceValue(11157);  // "流通A股"
    }
    // The invalid marker has to pass unscaled, or callers could no longer recognise it. A real
    // value is multiplied by 100, so 1234.5 becomes 123450.
    return shares == kInvalidNumber ? shares : shares * 100.0;
}

double CQXDataSource::GetQuoteValue(int32_t column, int32_t option, std::string_view code) {
    FormulaDataHost* host = GetFormulaDataHost();
    if (host == nullptr) return kInvalidNumber;
    const std::string text = code.empty() ? RequestCode() : std::string(code);
    const StockQuoteRecord* record = host->GetQuoteRecord(text);
    if (record == nullptr) return kInvalidNumber;
    CodeInfo key = request_.code;
    if (!code.empty()) {
        const StockUserInfo* stock = host->FindStockByCode(text);
        // The price unit needs a full key and not just the code text. An instrument the host
        // cannot find is assumed to be in the market of the current request.
        key = stock != nullptr ? stock->codeInfo : CodeInfo(request_.code.marketType, text.c_str());
    }
    int32_t unit = host->GetPriceUnit(key);
    if (unit <= 0) unit = 1;
    (void)option;  // no field of the record depends on it
    return ::GetQuoteFieldValue(record, column, unit).value();
}

// ---- finance statements

bool CQXDataSource::LoadStatementsInto(const std::string& code, HostByteBuffer* buffer,
                                       bool forBlock) {
    // The flag changes only where errors are reported, not what is loaded.
    const StatementReport& report = forBlock ? kBlockStatementReport : kOwnStatementReport;
    const std::string fileCode = StatementFileCode(code);
    if (fileCode.empty()) return false;
    const std::string path = GetAppSubDirectory(kSubDirFinancialData) + fileCode + ".dat";
    std::string bytes;
    base::FileError error;
    if (!base::ReadWholeFile(path, &bytes, &error)) {
        // Most instruments have no statements; only a file that exists and fails is reported.
        if (error.cause != base::kFileNotFound && error.cause != base::kFileBadPath) {
            AppendErrorReport(report.module, report.source, report.line ? report.line : __LINE__,
                              FileErrorText(error));
        }
        return false;
    }
    // The buffer is addressed in whole records, so a file with a partial one is rejected entirely.
    // The upper bound keeps the cast to int below in range.
    if (bytes.empty() || bytes.size() % kStatementSize != 0 || bytes.size() > INT32_MAX) {
        return false;
    }
    buffer->Resize(static_cast<int>(bytes.size()));
    if (!buffer->HasData()) {
        AppendErrorReport(report.module, report.source, report.line ? report.line : __LINE__,
                          kMemoryExceptionText);
        return false;
    }
    std::memcpy(buffer->data(), bytes.data(), bytes.size());
    // The binary search, the range lookup and the skipping of repeated dates in
    // LoadBlockStatements all rely on this order.
    buffer->SortStatements();
    return true;
}

int CQXDataSource::LoadStatements(std::string_view code, HostByteBuffer* buffer) {
    HostByteBuffer* target = buffer != nullptr ? buffer : &statements_;
    const std::string text = code.empty() ? RequestCode() : std::string(code);
    if (!LoadStatementsInto(text, target, false)) return 0;
    // The block holds one instrument's statements now, not a list's averages.
    if (target == &statements_) statements_.SetLoadedKey(-2, -2, std::string_view());
    return 1;
}

void CQXDataSource::WriteStatementSeries(const HostByteBuffer& block, int fieldId,
                                         int32_t firstDate, int32_t lastDate,
                                         const FormulaResultItem* dates, int32_t yearShift,
                                         FormulaResultItem* result) const {
    if (result == nullptr) return;
    if (dates != nullptr) {
        // The dates are read before the result is sized: the two may be one item.
        const int32_t n = dates->cells != nullptr ? std::max(0, dates->count) : 0;
        // -1 marks a cell without a date; its result cell stays without a value.
        std::vector<int64_t> targets(static_cast<size_t>(n), -1);
        for (int32_t i = 0; i < n; ++i) {
            int64_t date = 0;
            if (AttachedDate(dates->cells[i], &date)) {
                // Dates are numbers of the form yyyymmdd, so a shift of -1 turns 20210331 into
                // 20200331. A shifted 29 February may name no real day, but it still compares
                // correctly as a number.
                targets[static_cast<size_t>(i)] = date + static_cast<int64_t>(yearShift) * 10000;
            }
        }
        result->Resize(n, kFormulaNoValue);
        // A different count means that the resize did not succeed, so there are no cells to write.
        if (result->count != n) return;
        for (int32_t i = 0; i < n; ++i) {
            if (targets[static_cast<size_t>(i)] < 0) continue;
            const int at = LatestStatementOnOrBefore(block, targets[static_cast<size_t>(i)]);
            if (at >= 0) SetStatementCell(&result->cells[i], block.GetStatement(at), fieldId);
        }
        return;
    }
    // Without dates the result has one cell per statement in the range, and end is exclusive. An
    // empty range gives an empty result.
    int first = 0;
    int end = 0;
    block.FindStatementRange(firstDate, lastDate, &first, &end);
    first = std::max(first, 0);
    end = std::min(end, block.GetStatementCount());
    const int32_t n = std::max(0, end - first);
    result->Resize(n, kFormulaNoValue);
    if (result->count != n) return;
    for (int32_t i = 0; i < n; ++i) {
        SetStatementCell(&result->cells[i], block.GetStatement(first + i), fieldId);
    }
}

void CQXDataSource::GetStatementSeries(TavDrawData* out, std::string_view fieldName,
                                       int32_t firstDate, int32_t lastDate,
                                       const FormulaResultItem* dates, int32_t yearShift,
                                       std::string_view code, FormulaResultItem* result,
                                       int32_t* status) {
    (void)status;
    const int fieldId = GetStatementFieldId(fieldName);
    if (fieldId < 0) {
        AppendErrorReport(kModule, kSource, 943, std::string(fieldName) + ":Cann't know ID!");
        if (out != nullptr) *out = kFormulaNoValue;
        return;
    }
    const std::string text = code.empty() ? RequestCode() : std::string(code);
    // The file is read only when statements_ does not already serve this code, so several fields
    // of one instrument share one load.
    if (statements_.NeedsStatements(text)) LoadStatements(text, nullptr);
    WriteStatementSeries(statements_, fieldId, firstDate, lastDate, dates, yearShift, result);
    // The output only says that a series was written; the values themselves are in result.
    if (out != nullptr) *out = kFormulaSeriesWritten;
}

bool CQXDataSource::LoadBlockStatements(std::string_view listName, int32_t firstDate,
                                        int32_t lastDate) {
    // The old contents and their key go first, so a failure below cannot leave data that passes
    // for this list.
    statements_.Free();
    statements_.SetLoadedKey(-2, -2, std::string_view());
    GlobalBlock keys;
    const int n = ReadBlockFile(&keys, std::string(listName).c_str());
    if (n <= 0 || keys.data() == nullptr) return false;

    struct Sum {
        // Sums are kept in double and narrowed to float only after the division, which limits the
        // rounding over a long list.
        double values[kStatementValueCount] = {};
        int instruments = 0;
    };
    // The map iterates in ascending date order, so the averaged records come out sorted without a
    // further sort.
    std::map<uint32_t, Sum> sums;
    const auto* key = static_cast<const CodeInfo*>(keys.data());
    for (int k = 0; k < n; ++k) {
        HostByteBuffer own;
        // An instrument without statements is left out and does not count as zero. With values 10
        // and 20 from two of three instruments the average is 15.
        if (!LoadStatementsInto(key[k].GetCode(), &own, true)) continue;
        // One contribution per instrument and date, even when a file repeats a date.
        uint32_t lastSeen = 0;
        bool any = false;
        for (int s = 0; s < own.GetStatementCount(); ++s) {
            const uint8_t* statement = own.GetStatement(s);
            const uint32_t date = HostByteBuffer::StatementDate(statement);
            // A bound of 0 or less leaves that side of the range open.
            if ((firstDate > 0 && date < static_cast<uint32_t>(firstDate)) ||
                (lastDate > 0 && date > static_cast<uint32_t>(lastDate))) {
                continue;
            }
            // Sorting has put equal dates side by side, so comparing with the previous one
            // suffices and the first of them is used.
            if (any && date == lastSeen) continue;
            any = true;
            lastSeen = date;
            Sum& sum = sums[date];
            for (int v = 0; v < kStatementValueCount; ++v) {
                float value;
                // Copied bytewise because the value need not be aligned for a float inside the
                // record.
                std::memcpy(&value, statement + kStatementValueOffset + 4 * v, sizeof value);
                sum.values[v] += value;
            }
            ++sum.instruments;
        }
    }
    if (sums.empty()) return false;
    // Keeps the byte size computed in the next statement from overflowing int.
    if (sums.size() > static_cast<size_t>(INT32_MAX / kStatementSize)) return false;
    statements_.Resize(static_cast<int>(sums.size()) * kStatementSize);
    if (!statements_.HasData()) {
        AppendErrorReport(kModule, kSource, __LINE__, kMemoryExceptionText);
        return false;
    }
    // The averaged records carry no instrument code, so no single instrument takes them as its own.
    uint8_t* record = statements_.data();
    for (const auto& [date, sum] : sums) {
        std::memcpy(record + kStatementDateOffset, &date, sizeof date);
        for (int v = 0; v < kStatementValueCount; ++v) {
            // The divisor is at least 1, since an entry is created only where its count is raised
            // as well.
            const float average = static_cast<float>(sum.values[v] / sum.instruments);
            std::memcpy(record + kStatementValueOffset + 4 * v, &average, sizeof average);
        }
        record += kStatementSize;
    }
    return true;
}

void CQXDataSource::GetBlockStatementSeries(TavDrawData* out, std::string_view fieldName,
                                            std::string_view listName, int32_t firstDate,
                                            int32_t lastDate, const FormulaResultItem* dates,
                                            int32_t yearShift, FormulaResultItem* result,
                                            int32_t* status, int32_t extra) {
    (void)status;
    (void)extra;
    const int fieldId = GetStatementFieldId(fieldName);
    if (fieldId < 0) {
        AppendErrorReport(kModule, kSource, 1054, std::string(fieldName) + ":Cann't know ID!");
        if (out != nullptr) *out = kFormulaNoValue;
        return;
    }
    // The averages are built for a date range. Given dates replace it by their first and last
    // dated cells, shifted by yearShift, which takes them to be in ascending order: cells from
    // 20200101 to 20201231 with a shift of -1 load 20190101 to 20191231.
    int32_t loadFirst = firstDate;
    int32_t loadLast = lastDate;
    if (dates != nullptr && dates->cells != nullptr && dates->count > 0) {
        // The first and the last bar that carry a date.
        int64_t date = 0;
        for (int32_t i = 0; i < dates->count; ++i) {
            if (AttachedDate(dates->cells[i], &date)) {
                loadFirst = static_cast<int32_t>(date + static_cast<int64_t>(yearShift) * 10000);
                break;
            }
        }
        for (int32_t i = dates->count - 1; i >= 0; --i) {
            if (AttachedDate(dates->cells[i], &date)) {
                loadLast = static_cast<int32_t>(date + static_cast<int64_t>(yearShift) * 10000);
                break;
            }
        }
    }
    // Building the averages reads a file per instrument, so they are reused while range and list
    // stay the same. The key is set only after success, so a failed load is tried again at the
    // next call.
    if (!statements_.IsLoadedKey(loadFirst, loadLast, listName)) {
        if (LoadBlockStatements(listName, loadFirst, loadLast)) {
            statements_.SetLoadedKey(loadFirst, loadLast, listName);
        }
    }
    WriteStatementSeries(statements_, fieldId, firstDate, lastDate, dates, yearShift, result);
    if (out != nullptr) *out = kFormulaSeriesWritten;
}

// ---- the quotation client's chart

std::shared_ptr<const SelectionHits> CQXDataSource::LoadSelectionHits(const CodeInfo* code) {
    // The caller and this object share ownership, so a returned result stays valid after a later
    // call replaces the member. Without a code the request's own is used.
    selectionHits_ = FindSelectionHits((code ? *code : request_.code).GetCode());
    return selectionHits_;
}

void CQXDataSource::SetChartFrame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  int32_t first, int32_t second, int32_t third) {
    // The values are stored as given, with no check that left and right or top and bottom are in
    // order.
    frame_.left = left;
    frame_.top = top;
    frame_.right = right;
    frame_.bottom = bottom;
    frame_.first = first;
    frame_.second = second;
    frame_.third = third;
}
