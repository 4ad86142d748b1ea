// The data a formula computes on: the bars of one instrument and period as series of result
// cells (open, high, low, close, volume, amount, date and net value), already divided by the
// instrument's units, plus its ex-rights events, finance record and finance statements. What it
// needs of the host (bars of another instrument, units, finance data, quotes) it asks the
// process-wide FormulaDataHost (data_host.h).
//
// A data source belongs to one evaluation at a time; the host's bars it was filled from stay
// the filler's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/runtime_class.h"
#include "common/finance_data.h"
#include "formula/data_host.h"
#include "formula/selection_hits.h"
#include "formula/shared_records.h"
#include "formula/sorted_records.h"

class CQXDataSource : public base::Object {
    BASE_RUNTIME_CLASS(CQXDataSource, base::Object, base::kNoSchema)

  public:
    // Option bits.
    static constexpr uint32_t kDayDates = 0x1;               // the date series holds yyyymmdd
    static constexpr uint32_t kMinuteDates = 0x2;            // the date series holds minute dates
    static constexpr uint32_t kExRightsForward = 0x20000;    // fetch the ex-rights on every fill
    static constexpr uint32_t kExRightsBackward = 0x40000;   // likewise
    static constexpr uint32_t kLoadSelectionHits = 0x80000;  // the chart shows selection hits
    static constexpr uint32_t kFinanceEveryFill = 0x100000;  // fetch the finance record likewise
    static constexpr uint32_t kDefaultOptions = 0x120000;

    // Series ids.
    enum SeriesId : int16_t {
        kSeriesOpen = 1,
        kSeriesHigh = 2,
        kSeriesLow = 3,
        kSeriesClose = 4,
        kSeriesVolume = 5,
        kSeriesAmount = 6,
        kSeriesDate = 7,
        kSeriesNetValue = 8,
    };
    static constexpr int kSeriesCount = 8;

    // A zeroed request and the default options.
    CQXDataSource();
    // A copy of `request` (a zeroed one for null) and the given options.
    explicit CQXDataSource(const QuoteRequest* request, uint32_t options = kDefaultOptions);
    ~CQXDataSource() override;
    CQXDataSource(const CQXDataSource&) = delete;
    CQXDataSource& operator=(const CQXDataSource&) = delete;

    void Serialize(base::Archive&) override {}
    // Frees every series.
    virtual void ReleaseSeries();

    // Copies the request (zeroes it for null) and stores the period.
    void SetRequest(const QuoteRequest* request, int32_t period);
    QuoteRequest& GetRequest() { return request_; }
    const QuoteRequest& GetRequest() const { return request_; }
    int32_t GetPeriod() const { return period_; }

    uint32_t GetOptions() const { return options_; }
    void AddOptions(uint32_t bits) { options_ |= bits; }
    void RemoveOptions(uint32_t bits) { options_ &= ~bits; }

    // The first cell of a series, null when there is none or it is empty.
    TavDrawData* GetSeries(int16_t id) const;
    // The number of cells of a series (0 when there is none).
    int32_t GetSeriesCount(int16_t id) const;
    // The series of `id`, made when missing, resized to `count` (SeriesBuffer::Resize).
    SeriesBuffer* GetOrCreateSeries(const StockDay* bars, int32_t count, int32_t previousCount,
                                    int16_t id, bool keep);

    // Converts bars into series. Non-zero units replace the stored ones, a setting or decimals
    // of 0 or above the stored ones. `which` 0 makes all eight series, 1..8 only that one. With
    // `append` and fewer bars before, only the new bars are converted. Returns 1.
    int Fill(const StockDay* bars, int32_t count, double volumeUnit, double amountUnit,
             int32_t setting, double priceUnit, int32_t decimals, int which, bool append);

    int32_t GetBarCount() const { return barCount_; }
    const StockDay* GetBars() const { return bars_; }
    double GetVolumeUnit() const { return volumeUnit_.value(); }
    double GetAmountUnit() const { return amountUnit_.value(); }
    double GetPriceUnit() const { return priceUnit_.value(); }
    double GetValue8Unit() const { return value8Unit_.value(); }
    int16_t GetSetting() const { return setting_; }
    int16_t GetDecimals() const { return decimals_; }

    // Stores the base source (borrowed) whose dates a loaded instrument is aligned to, and
    // switches the market index code between "1A0001" and "2A01" to the base's exchange.
    void SetBaseSource(CQXDataSource* base);
    CQXDataSource* GetBaseSource() const { return base_; }
    // Fills this data source with the bars of another instrument (the request's, or `code` when
    // not empty) aligned by date to the base source's bars: 1 on success; -1 when the base has
    // no bars or there is no host; -2 without a request; 0 when the host does not know the
    // instrument; -3 when the host has no bars for it.
    int LoadOtherInstrument(std::string_view code);

    // The events of the host (request 0x10006) replace the ex-rights list.
    void LoadExRights(const CodeInfo& code);
    const ExRightsArray& GetExRights() const { return exRights_; }
    // Copies the host's finance record (request 0x10005), or zeroes it when there is none.
    void FetchFinanceRecord(const CodeInfo& code);
    // The record as loaded (flag 0: not loaded).
    const HisFinanceData& GetFinanceRecord() const { return finance_; }
    // The value of a finance column; fetches the record first when it is not loaded;
    // kInvalidNumber without one.
    double GetFinanceValue(int32_t column);
    // The tradable share count x 100 (column 11155 for market index 2, 0 for an index, else
    // 11157); kInvalidNumber unscaled.
    double GetCirculatingShares();
    // The current quote's value of a field or column of the instrument of `code` (the request's
    // when empty), prices by the instrument's price unit; kInvalidNumber without a record.
    double GetQuoteValue(int32_t column, int32_t option, std::string_view code = {});

    // Reads the statement file of `code` (the request's when empty) into `buffer` (the own
    // statements for null) and orders it by report date. 1, or 0 for an unusable code, a
    // missing, empty or damaged file, or a file error (reported to the run log).
    int LoadStatements(std::string_view code, HostByteBuffer* buffer = nullptr);
    HostByteBuffer& GetStatements() { return statements_; }
    // Frees the statements block.
    void ReleaseStatements() { statements_.Free(); }
    // Writes a statement field into `result` (see the definition) and the series-written marker
    // into *out. `dates`: a result item whose cells carry the bar dates in the numbers of their
    // attachments, or null. `status` is not used.
    void GetStatementSeries(TavDrawData* out, std::string_view fieldName, int32_t firstDate,
                            int32_t lastDate, const FormulaResultItem* dates, int32_t yearShift,
                            std::string_view code, FormulaResultItem* result, int32_t* status);
    // The same for the averaged statements of the instruments of the block `listName`.
    void GetBlockStatementSeries(TavDrawData* out, std::string_view fieldName,
                                 std::string_view listName, int32_t firstDate, int32_t lastDate,
                                 const FormulaResultItem* dates, int32_t yearShift,
                                 FormulaResultItem* result, int32_t* status, int32_t extra);

    // What only the quotation client's chart stores; the engine keeps it.
    // The selection hits of an instrument (the request's for null) become the source's and are
    // returned; null when it has none.
    std::shared_ptr<const SelectionHits> LoadSelectionHits(const CodeInfo* code = nullptr);
    const SelectionHits* GetSelectionHits() const { return selectionHits_.get(); }
    void SetChartFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t first,
                       int32_t second, int32_t third);
    void AddText(std::string_view text) { texts_.emplace_back(text); }
    void ClearTexts() { texts_.clear(); }
    const std::vector<std::string>& GetTexts() const { return texts_; }

  private:
    struct ChartFrame {
        int32_t first = 0, second = 0, third = 0;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    std::string RequestCode() const;
    // `forBlock`: a failure is reported as the list average's, else as the statement store's.
    bool LoadStatementsInto(const std::string& code, HostByteBuffer* buffer, bool forBlock);
    bool LoadBlockStatements(std::string_view listName, int32_t firstDate, int32_t lastDate);
    void WriteStatementSeries(const HostByteBuffer& block, int fieldId, int32_t firstDate,
                              int32_t lastDate, const FormulaResultItem* dates, int32_t yearShift,
                              FormulaResultItem* result) const;

    uint32_t options_ = kDefaultOptions;
    QuoteRequest request_;
    TavDrawData volumeUnit_{1.0};
    TavDrawData amountUnit_{1.0};
    int16_t setting_ = 0;
    TavDrawData priceUnit_{1.0};
    int16_t decimals_ = 0;
    int32_t period_ = 0;
    TavDrawData value8Unit_{1000.0};
    std::map<int16_t, std::unique_ptr<SeriesBuffer>> series_;
    int32_t barCount_ = 0;
    const StockDay* bars_ = nullptr;
    CQXDataSource* base_ = nullptr;
    ExRightsArray exRights_;
    HisFinanceData finance_{};
    std::shared_ptr<const SelectionHits> selectionHits_;
    HostByteBuffer statements_;
    std::vector<std::string> texts_;
    ChartFrame frame_;
};
