// The quick actions of a page: the edits of a page parameter that the function and navigation
// keys, the keyboard-wizard entry and the menus ask for (index pages, trend and K-line, the own
// block, analysis periods), and the reading of a wizard entry. Each answers what the key
// dispatch does next.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "formula/shared_records.h"

// What the dispatch does with an action's answer.
enum QuickResult : int {
    kQuickNotConsumed = 0,
    kQuickApply = 1,  // show the edited parameter in the active page
    kQuickDone = 1024,
    kQuickRunF1 = 241,
    kQuickRunF2 = 242,
    kQuickHandledElsewhere = -1,
    kQuickShownReport = 6,        // a report page shows the entry's parameter
    kQuickShownQuickReport = 66,  // a quick-code report
    kQuickShownInformation = 71,  // the information page's instrument in the multi page
    kQuickShownMultiPage = 76,
    kQuickShownRanking = 86,    // the ranking grid of the multi page
    kQuickAskedSplitter = 240,  // the page splitter took the key
    kQuickBrowserPage = 28490,
    kQuickMainMenu = 30134,
};

inline constexpr int32_t kKindIndexFirst = 16;
inline constexpr int32_t kKindIndexLast = 34;
inline constexpr int32_t kKindIndexKLine = 36;
inline constexpr int32_t kKindIndexOther = 40;
inline constexpr int32_t kKindInformation = 80;
inline constexpr int32_t kKindTrend = 96;
inline constexpr int32_t kKindTechnical = 105;
inline constexpr int32_t kKindStarChart = 114;
inline constexpr int32_t kKindGann = 116;
inline constexpr int32_t kKindRanking = 272;
inline constexpr int32_t kKindOwnBlockList = 130;
inline constexpr int32_t kOwnBlockFlags = 0x8300;

inline constexpr int32_t kKindNoDetail = 144;
inline constexpr int32_t kKindTickChart = 113;
inline constexpr int32_t kKindMultiDayTrend = 115;

// What a page of a kind shows (its view type): 1 quote table, 2 ranking table, 3 intraday trend,
// 4 technical analysis, 5 index technical analysis, 6 index trend, 7 index ADL trend, 8 other
// index pages, 9 index category trend, 15 star chart; 0 for kinds of neither.
uint32_t ViewTypeOfKind(int32_t kind);
bool IsChartViewType(uint32_t viewType);

// The rows and columns of a combination page's grid for its command, {0, 0} for none; `setting`
// is the text of "多图组合" (rows*columns).
struct GridSize {
    int rows = 0, cols = 0;
    bool operator==(const GridSize&) const = default;
};
GridSize MultiPageGrid(unsigned command, const std::string& setting);

// F1 (tick detail) and F2 (price table): the detail page kind for a page of a kind; nothing
// for the kind that has no detail page.
std::optional<int32_t> DetailKindForKey(int32_t kind, bool isIndex, int virtualKey);

// The index pages that PgDn and PgUp step through: 16, 17, 19, 20, 24, 25, 26, 28, 29, 33, 34.
int32_t NextIndexKind(int32_t kind);
int32_t PrevIndexKind(int32_t kind);

// The index instrument of an index page kind, or nothing.
using IndexInstrumentLookup = std::function<std::optional<CodeInfo>(int32_t kind)>;
IndexInstrumentLookup DefaultIndexInstrumentLookup();

// PgDn / PgUp: `given` is the active page's parameter, `own` the one the action edits.
int StepIndexPage(const StockSourceItem& given, StockSourceItem* own, bool forward,
                  const IndexInstrumentLookup& lookup);
// "/" and "*": the exchange's index cycle (Shanghai 17, 18, 21, 22, 23; Shenzhen 26, 27, 30,
// 31, 32).
int StepMarketIndexPage(const StockSourceItem& given, StockSourceItem* own, bool forward);
// End and Home: the ranking list is shown again.
int IsRankingParam(const StockSourceItem& given);

struct TrendToggleContext {
    CodeInfo current;       // the page's current instrument
    bool combined = false;  // the page is part of a combined page
    bool comprehensiveRanking = false;
    std::function<int32_t(const CodeInfo&)> indexKindOf;  // index page kind of an instrument
};
// F5: trend and K-line of the page's kind.
int ToggleTrendKLine(StockSourceItem* own, const TrendToggleContext& context);
// F6: the own block's list ("自选板块" when the name is empty).
StockSourceItem OwnBlockParam(const StockSourceItem& own, const std::string& ownBlockName);
// The own block's name as set, "自选板块" when none is.
std::string OwnBlockNameOr(const std::string& ownBlockName);
// F7 / F8 with the period the view gives; false `hasInstrument` makes F8 answer 0.
int StepPeriod(StockSourceItem* own, int32_t period, bool forward, bool combined,
               const CodeInfo* current);

// A keyboard-wizard entry read as the Enter action reads it.
enum class WizardEntryKind {
    kMainMenu,     // one character that is no digit 1-9: the HTML main menu
    kQuickCode,    // one digit: the frame's quick-code parameter, shown as a report
    kSystemBlock,  // 51-58: the system block at number - 51
    kFunctionKey,  // 1-8 and 10: the action of that function key
    kQuickReport,  // 31 and 60-69: a quick-code report
    kMultiPage,    // 71-76
    kRankingGrid,  // 80-89, or 8000-8999
    kNothing,      // other numbers
    kInstrument,   // any other length: an instrument code
};
struct WizardEntry {
    WizardEntryKind kind = WizardEntryKind::kNothing;
    int number = 0;  // the leading decimal number (block position for kSystemBlock)
};
WizardEntry ReadWizardEntry(const std::string& text);
