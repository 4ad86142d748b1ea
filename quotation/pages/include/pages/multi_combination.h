// The multi-combination page's rules: the five combinations of panes (comprehensive ranking,
// multi-instrument, multi-period, multi-day trend, multi-chart), how the panes are filled and
// paged, the nine ranking tables of a comprehensive-ranking answer, the grid sizes of the
// combination commands and the ex-rights commands of a combined page. Every combination page
// keeps its own state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/quick_actions.h"

class StockUserInfo;

enum MultiMode : int32_t {
    kMultiNone = 0,
    kMultiRanking = 256,
    kMultiInstruments = 512,
    kMultiDays = 1024,
    kMultiPeriods = 2048,
    kMultiCharts = 4096,
};

inline constexpr uint16_t kRankingAnswerType = 0x0205;
inline constexpr size_t kRankingAnswerHead = 24;
inline constexpr size_t kRankingEntrySize = 16;
inline constexpr int kRankingTables = 9;
inline constexpr int kRankingRefreshMs = 5000;
inline constexpr int kMultiInstrumentsCommand = 29867;
inline constexpr int kMultiPeriodsCommand = 29868;
inline constexpr int kRankingCommand = 27331;
inline constexpr int kRankingCommandAlt = 26227;

std::string MultiModeTitle(int32_t mode);

// One table of a ranking answer for the grid of its entry: the answer's head with only its bit,
// then its entries.
struct RankingTable {
    int entry = 0;
    uint16_t bit = 0;
    std::vector<uint8_t> answer;
};
struct RankingAnswer {
    int minutes = 0;
    std::vector<RankingTable> tables;
};
// Nothing for another type, no table bits, or an answer shorter than its tables (*error set).
std::optional<RankingAnswer> SplitRankingAnswer(const uint8_t* data, size_t length,
                                                std::string* error = nullptr);

// The scale bits of a multi-day pane's region by column: set, then clear.
struct ScaleBits {
    uint32_t set = 0;
    uint32_t clear = 0;
    bool operator==(const ScaleBits&) const = default;
};
ScaleBits MultiDayScaleBits(int column, int columns);
// The history day of pane k of rows x columns (today, 0, in the last pane).
int MultiDayOffset(int pane, int rows, int columns);
// The date (yyyymmdd) a multi-day pane `offset` trading days back shows, from the instrument's
// stored trading dates (oldest first): 0 for today's pane (the market's current day), the
// -offset-th date before `today` for a past one; none when the store holds no such day.
std::optional<int32_t> MultiDayDate(int offset, const std::vector<int32_t>& dates, int32_t today);

// The page kind and parameter of each pane of a multi-period page.
struct PaneRequest {
    int32_t kind = 0;
    int32_t parameter = 0;
    bool operator==(const PaneRequest&) const = default;
};
std::vector<PaneRequest> MultiPeriodRequests(int panes, int (*nextPeriod)(int));
// A multi-instrument page's request kind and parameter from the page request's.
PaneRequest MultiInstrumentRequest(int32_t kind, int32_t parameter);

// The ex-rights commands of a combined page on the chart option word and the data source
// flags; on tells whether ex-rights are applied afterwards.
struct ExRightsState {
    uint32_t options = 0;
    uint32_t sourceFlags = 0;
    bool on = false;
};
bool ApplyMultiExRights(int command, ExRightsState* state);

class MultiCombination {
  public:
    explicit MultiCombination(int32_t mode = kMultiNone) : mode_(mode) { ResetRankingTitles(); }

    int32_t Mode() const { return mode_; }
    void SetMode(int32_t mode) { mode_ = mode; }

    // ---- multi-instrument paging
    void SetStocks(std::vector<StockUserInfo*> stocks, int start = 0);
    const std::vector<StockUserInfo*>& Stocks() const { return stocks_; }
    int StartIndex() const { return startIndex_; }
    StockUserInfo* GetStockAt(int index) const;
    // -1 when the list is empty or the step is not below its count; else the new start.
    int RotateStart(int step, bool forward);
    void ToEnd(int panes);
    void ToHome() { startIndex_ = 0; }
    // The instruments of the panes, as many as there are (spare panes stay empty).
    std::vector<StockUserInfo*> PaneStocks(int panes) const;

    // ---- ranking
    const std::string& RankingTitle(int entry) const { return rankingTitles_[size_t(entry)]; }
    void SetQuickRankingTitles(int minutes);
    int AnswerState() const { return answerState_; }
    // Takes a ranking answer: true when it carried the last table (the refresh then follows).
    bool TakeRankingAnswer(const RankingAnswer& answer);

  private:
    void ResetRankingTitles();

    int32_t mode_;
    std::vector<StockUserInfo*> stocks_;
    int startIndex_ = 0;
    int answerState_ = 1;
    std::vector<std::string> rankingTitles_;
};
