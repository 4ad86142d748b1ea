/*
 * Merges the results of single instruments into a summary, stores them in an archive and shows
 * them in list views. A summary is a record of the same type as its parts and owns them in its
 * list; Finish rebuilds its figures from that list, and the criteria and list rows then read them.
 * The summary uses the start of its key as a counter of merged records, so that key does not name
 * an instrument. A run result joins a summary with its deal flows, and copies of either are deep.
 */
#include "formula_tester/backtest_statistics.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "base/text.h"
#include "formula_tester/backtest_model.h"
#include "ui/bitmap_io.h"
#include "ui/commctrl.h"
#include "ui/ctl_listview.h"
#include "ui/image_list.h"
#include "ui/resources.h"

// ---- TCaclOneStockResult ----

TCaclOneStockResult::TCaclOneStockResult(const TCaclOneStockResult& other) {
    CopyFields(other);
    for (const auto& r : other.list) list.push_back(std::make_unique<TCaclOneStockResult>(*r));
}

// Copies all fields except the list. ZeroFields relies on it as well, so a field left out here
// would be lost in copies and also survive a reset.
void TCaclOneStockResult::CopyFields(const TCaclOneStockResult& other) {
    key = other.key;
// The macro brings its own semicolon, which is why the uses below have none.
#define COPY_FIELD(f) f = other.f;
    COPY_FIELD(netProfit) COPY_FIELD(netProfitRate) COPY_FIELD(grossProfit) COPY_FIELD(grossLoss)
    COPY_FIELD(trades) COPY_FIELD(winRate) COPY_FIELD(tradesPerYear) COPY_FIELD(winningTrades)
    COPY_FIELD(losingTrades) COPY_FIELD(largestProfit) COPY_FIELD(largestLoss)
    COPY_FIELD(mostWinsInRow) COPY_FIELD(mostLossesInRow) COPY_FIELD(averageBars)
    COPY_FIELD(averageBarsWinners) COPY_FIELD(averageBarsLosers) COPY_FIELD(bestFloating)
    COPY_FIELD(worstFloating) COPY_FIELD(capital) COPY_FIELD(effectiveInvestment)
    COPY_FIELD(annualReturn) COPY_FIELD(effectiveAnnualReturn) COPY_FIELD(buyHoldReturn)
    COPY_FIELD(buyHoldAnnualReturn) COPY_FIELD(tradedAmount) COPY_FIELD(fees)
    COPY_FIELD(beginDate) COPY_FIELD(endDate) COPY_FIELD(bars) COPY_FIELD(averagePosition)
    COPY_FIELD(largestPosition) COPY_FIELD(averageShares) COPY_FIELD(largestShares)
    COPY_FIELD(successRate) COPY_FIELD(buySignals) COPY_FIELD(upAfter5) COPY_FIELD(upAfter10)
    COPY_FIELD(upAfter20) COPY_FIELD(upAfterN)
#undef COPY_FIELD
}

// The count lies in the first four bytes of the key; memcpy reads it without treating the key as
// another type.
int32_t TCaclOneStockResult::MergedCount() const {
    int32_t n = 0;
    std::memcpy(&n, &key, sizeof n);
    return n;
}

void TCaclOneStockResult::SetMergedCount(int32_t n) { std::memcpy(static_cast<void*>(&key), &n, sizeof n); }

// Takes the values of a fresh record, key included, which also resets the merged count. The list
// stays, because Finish adds it up right after.
void TCaclOneStockResult::ZeroFields() {
    CopyFields(TCaclOneStockResult());
}

// Leaves raw sums that make sense only after Finish has divided them.
void TCaclOneStockResult::Add(const TCaclOneStockResult& o) {
    SetMergedCount(MergedCount() + 1);
    netProfit += o.netProfit;
    netProfitRate += o.netProfitRate;
    grossProfit += o.grossProfit;
    grossLoss += o.grossLoss;
    // Weighted by trades: 10 trades at 60 and 30 trades at 40 add up to 1800, which Finish divides
    // by 40 to give 45. A plain mean would give 50.
    winRate += o.trades * o.winRate;
    trades += o.trades;
    tradesPerYear += o.tradesPerYear;
    winningTrades += o.winningTrades;
    losingTrades += o.losingTrades;
    averageBars += o.averageBars;
    averageBarsWinners += o.averageBarsWinners;
    averageBarsLosers += o.averageBarsLosers;
    capital += o.capital;
    effectiveInvestment += o.effectiveInvestment;
    annualReturn += o.annualReturn;
    effectiveAnnualReturn += o.effectiveAnnualReturn;
    buyHoldReturn += o.buyHoldReturn;
    buyHoldAnnualReturn += o.buyHoldAnnualReturn;
    tradedAmount += o.tradedAmount;
    fees += o.fees;
    bars += o.bars;
    averagePosition += o.averagePosition;
    averageShares += o.averageShares;
    successRate += o.successRate;
    buySignals += o.buySignals;
    upAfter5 += o.upAfter5;
    upAfter10 += o.upAfter10;
    upAfter20 += o.upAfter20;
    upAfterN += o.upAfterN;
    largestProfit = std::max(largestProfit, o.largestProfit);
    mostWinsInRow = std::max(mostWinsInRow, o.mostWinsInRow);
    mostLossesInRow = std::max(mostLossesInRow, o.mostLossesInRow);
    bestFloating = std::max(bestFloating, o.bestFloating);
    largestPosition = std::max(largestPosition, o.largestPosition);
    largestShares = std::max(largestShares, o.largestShares);
    // Losses are negative, so the worst one is the minimum.
    largestLoss = std::min(largestLoss, o.largestLoss);
    worstFloating = std::min(worstFloating, o.worstFloating);
    // A begin date of 0 means that nothing has been merged yet. Without this case the minimum
    // would stay at 0.
    if (beginDate == 0) {
        beginDate = o.beginDate;
        endDate = o.endDate;
    } else {
        beginDate = std::min(beginDate, o.beginDate);
        endDate = std::max(endDate, o.endDate);
    }
}

// Starts from zero on each call, so it can be repeated after the list has changed without counting
// records twice.
int TCaclOneStockResult::Finish(bool singleInstrument) {
    ZeroFields();
    for (const auto& r : list) Add(*r);
    // In a market run the investment becomes a mean per instrument; in a single-instrument run the
    // sum stays.
    if (!singleInstrument && !list.empty()) effectiveInvestment /= double(list.size());
    const int32_t merged = MergedCount();
    // An empty list gives a divisor of 1, so the figures stay as reset instead of becoming NaN.
    const double n = merged == 0 ? 1.0 : double(merged);
    // Rates and averages are divided by the number of records, each weighing the same. Money
    // totals, trade and signal counts and tradesPerYear remain sums.
    netProfitRate /= n;
    averageBars /= n;
    averageBarsWinners /= n;
    averageBarsLosers /= n;
    annualReturn /= n;
    effectiveAnnualReturn /= n;
    buyHoldReturn /= n;
    buyHoldAnnualReturn /= n;
    averagePosition /= n;
    averageShares /= n;
    successRate /= n;
    upAfter5 /= n;
    upAfter10 /= n;
    upAfter20 /= n;
    upAfterN /= n;
    bars = int32_t(bars / (merged == 0 ? 1 : merged));
    // Completes the weighting begun in Add; without any trades the divisor is 1.
    winRate /= trades == 0 ? 1 : trades;
    return 1;
}

// An unknown criterion falls back to the net profit rate.
double TCaclOneStockResult::GetCriterion(int criterion) const {
    switch (criterion) {
        case kCriterionAnnualReturn: return annualReturn;
        case kCriterionWinRate: return winRate;
        case kCriterionTrades: return trades;
        case kCriterionSuccessRate: return successRate;
        default: return netProfitRate;
    }
}

// The order of the fields is the stored format. The writing and reading lists must match item by
// item, and a change to either makes existing data unreadable.
void TCaclOneStockResult::SerializeRecord(base::Archive& ar) {
    int32_t keyWords[2] = {};
    if (ar.IsStoring()) {
        // The key travels as two 32-bit words, so it must not be larger than eight bytes. For a
        // summary this carries the merged count along.
        std::memcpy(keyWords, &key, sizeof key);
        ar << keyWords[0] << keyWords[1];
        ar << netProfit << netProfitRate << grossProfit << grossLoss << trades << winRate
           << tradesPerYear << winningTrades << losingTrades << largestProfit << largestLoss
           << mostWinsInRow << mostLossesInRow << averageBars << averageBarsWinners
           << averageBarsLosers << bestFloating << worstFloating << capital << effectiveInvestment
           << annualReturn << effectiveAnnualReturn << buyHoldReturn << buyHoldAnnualReturn
           << tradedAmount << fees << beginDate << endDate << bars << averagePosition
           << largestPosition << averageShares << largestShares << successRate << buySignals
           << upAfter5 << upAfter10 << upAfter20 << upAfterN;
        return;
    }
    ar >> keyWords[0] >> keyWords[1];
    std::memcpy(static_cast<void*>(&key), keyWords, sizeof key);
    ar >> netProfit >> netProfitRate >> grossProfit >> grossLoss >> trades >> winRate >>
        tradesPerYear >> winningTrades >> losingTrades >> largestProfit >> largestLoss >>
        mostWinsInRow >> mostLossesInRow >> averageBars >> averageBarsWinners >>
        averageBarsLosers >> bestFloating >> worstFloating >> capital >> effectiveInvestment >>
        annualReturn >> effectiveAnnualReturn >> buyHoldReturn >> buyHoldAnnualReturn >>
        tradedAmount >> fees >> beginDate >> endDate >> bars >> averagePosition >>
        largestPosition >> averageShares >> largestShares >> successRate >> buySignals >>
        upAfter5 >> upAfter10 >> upAfter20 >> upAfterN;
}

// Stores one level: the record, the number of its parts and the parts. Lists inside the parts are
// not written.
void TCaclOneStockResult::SerializeWithList(base::Archive& ar) {
    SerializeRecord(ar);
    if (ar.IsStoring()) {
        ar << int32_t(list.size());
        for (const auto& r : list) r->SerializeRecord(ar);
        return;
    }
    int32_t n = 0;
    ar >> n;
    // Checked before the conversion to unsigned, which would turn -1 into a huge count.
    if (n < 0) throw base::ArchiveException(base::kArchiveBadSchema);
    ar.CheckCount(uint64_t(n), 8);
    // Loading replaces the parts already present instead of appending to them.
    list.clear();
    for (int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<TCaclOneStockResult>();
        r->SerializeRecord(ar);
        list.push_back(std::move(r));
    }
}

// ---- TExchCaclResult ----

TExchCaclResult::TExchCaclResult(const TExchCaclResult& other)
    : runIndex(other.runIndex),
      owner(other.owner),
      params(other.params),
      summary(std::make_unique<TCaclOneStockResult>(other.summary ? *other.summary
                                                                  : TCaclOneStockResult())) {
    // The flows are copied one by one, so changing or destroying one result does not affect the
    // other. The copy gets a summary even when the source has none.
    for (const auto& f : other.flows) flows.push_back(std::make_unique<TDealFlowStock>(*f));
}

double TExchCaclResult::GetCriterion(int criterion) const {
    // The run index belongs to the run and not to its summary, so it is answered here before the
    // summary is asked.
    if (criterion == kCriterionRunIndex) return double(runIndex);
    return summary ? summary->GetCriterion(criterion) : 0.0;
}

// Values show up to two decimals without trailing zeros: 5 and 2.5 become "(5,2.5)". No values
// give an empty string, without brackets.
std::string FormatParamLabel(const std::vector<double>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string v = base::Format("%.2f", values[i]);
        while (!v.empty() && v.back() == '0') v.pop_back();
        // The zeros were removed up to the point, so 10.00 is now "10." and loses the point, while
        // the zero of the ten is kept.
        if (!v.empty() && v.back() == '.') v.pop_back();
        if (i) text += ",";
        text += v;
    }
    return values.empty() ? std::string() : "(" + text + ")";
}

std::string TExchCaclResult::GetLabel() const {
    return params.empty() ? std::string("无参数") : FormatParamLabel(params);
}

// ---- result lists ----

namespace {

constexpr ui::UINT kResultImagesId = 7121;

// Two 16 x 16 marks: a green down-arrow (losing, selling) and a red up-arrow (winning, buying).
ui::PixelImage ResultImageStrip() {
    ui::PixelImage image;
    image.width = 32;
    image.height = 16;
    // White is the background that GetResultImageList masks out when it adds the strip.
    image.pixels.assign(32 * 16, 0xFFFFFFFF);
    for (int cell = 0; cell < 2; ++cell) {
        const std::uint32_t colour = cell == 0 ? 0xFF008000 : 0xFFE00000;
        for (int row = 0; row < 10; ++row) {
            const int half = cell == 0 ? 9 - row : row;  // 0 points down, 1 up
            const int y = 3 + row;
            // The width shrinks or grows with half: 9 spans x = 3 to 12, and 0 spans 7 to 8, so a
            // mark stays within its 16-pixel cell.
            for (int x = 8 - half / 2 - 1; x <= 8 + half / 2; ++x)
                image.pixels[size_t(y) * 32 + size_t(cell * 16 + x)] = colour;
        }
    }
    return image;
}

void SetupColumns(ui::ListCtrl* list, const std::vector<std::pair<const char*, int>>& columns) {
    list->DeleteAllItems();
    // Deleting column 0 moves the others down, so the same index is used until the call fails; the
    // limit of 300 ends the loop in any case.
    for (int i = 0; i < 300 && list->DeleteColumn(0); ++i) {
    }
    for (size_t i = 0; i < columns.size(); ++i)
        list->InsertColumn(int(i), columns[i].first, i == 0 ? ui::LVCFMT_CENTER : ui::LVCFMT_RIGHT,
                           columns[i].second);
}

// Fills columns 1 to 5; column 0 is set when the row is inserted. The order must match the
// headings in both FillResultList and SetupRunListColumns.
void SetResultValues(ui::ListCtrl* list, int row, const TCaclOneStockResult& r) {
    list->SetItemText(row, 1, base::Format("%.2f%%", r.netProfitRate).c_str());
    list->SetItemText(row, 2, base::Format("%.2f%%", r.annualReturn).c_str());
    list->SetItemText(row, 3, base::Format("%.2f%%", r.winRate).c_str());
    list->SetItemText(row, 4, base::Format("%d次", r.trades).c_str());
    list->SetItemText(row, 5, base::Format("%.2f%%", r.successRate).c_str());
}

}  // namespace

ui::ImageList* GetResultImageList() {
    // Built on the first call and shared afterwards. A failure is remembered as nullptr and not
    // tried again, so callers have to test the result.
    static ui::ImageList* list = [] {
        auto* made = new ui::ImageList;  // lives as long as the process
        ui::HBITMAP strip = ui::BitmapFromPixelImage(ResultImageStrip());
        if (!made->Create(16, 16, ui::ILC_MASK, 2, 2) || made->Add(strip, ui::COLORREF(0xFFFFFF)) < 0) {
            delete made;
            made = nullptr;
        }
        // The strip is released whether or not the list could be made.
        ui::DeleteObject(strip);
        return made;
    }();
    (void)kResultImagesId;
    return list;
}

// The summary comes first, so row 0 is the whole market and row i shows entry i - 1 of its list.
void FillResultList(ui::ListCtrl* list, const TCaclOneStockResult* summary, ui::ImageList* images) {
    if (!list || !summary) return;
    SetupColumns(list, {{"股票代码", 80}, {"利润率", 80}, {"年回报", 80}, {"胜率", 80},
                        {"交易数", 80}, {"成功率", 80}});
    list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT |
                           ui::LVS_EX_FLATSB);
    if (ui::ImageList* shown = images ? images : GetResultImageList())
        list->SetImageList(shown, ui::LVSIL_SMALL);
    list->DeleteAllItems();
    auto addRow = [&](const TCaclOneStockResult& r, const std::string& code) {
        // Image 1 is the red up-arrow; a profit of exactly zero counts as winning.
        const int row = list->InsertItem(list->GetItemCount(), code.c_str(), r.netProfit >= 0 ? 1 : 0);
        SetResultValues(list, row, r);
    };
    addRow(*summary, "全市场");
    for (const auto& r : summary->list) addRow(*r, r->GetCode());
    list->SetFocus();
    list->SetSelectionMark(0);
}

void SetupRunListColumns(ui::ListCtrl* list) {
    if (!list) return;
    SetupColumns(list, {{"参数", 80}, {"利润率", 80}, {"年回报", 80}, {"胜率", 80},
                        {"交易数", 80}, {"成功率", 80}});
}

// Expects the columns of SetupRunListColumns to be in place. A run without a summary adds no row.
void AppendRunRow(ui::ListCtrl* list, const TExchCaclResult& run) {
    if (!list || !run.summary) return;
    const int row = list->InsertItem(list->GetItemCount(), run.GetLabel().c_str(),
                                     run.summary->netProfit >= 0 ? 1 : 0);
    SetResultValues(list, row, *run.summary);
    // The run index is stored with the row, so the run can be identified without relying on the
    // row's position.
    list->SetItemData(row, std::uintptr_t(run.runIndex));
}

// Shows the deals of one flow, or those of all flows by date when flowIndex is outside the list,
// such as -1.
void FillDealList(ui::ListCtrl* list, const DealFlowList& flows, int flowIndex, ui::ImageList* images) {
    if (!list) return;
    SetupColumns(list, {{"成交日期", 80}, {"股票代码", 80}, {"交易类型", 70}, {"成交价", 70},
                        {"成交量", 70}, {"收益(元)", 80}});
    list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    if (ui::ImageList* shown = images ? images : GetResultImageList())
        list->SetImageList(shown, ui::LVSIL_SMALL);
    // The pointers borrow from flows and are used only while the rows are being filled.
    struct Row {
        const TDealFlowItem* item;
        const TDealFlowStock* flow;
    };
    std::vector<Row> rows;
    if (flowIndex >= 0 && size_t(flowIndex) < flows.size()) {
        for (const auto& item : flows[size_t(flowIndex)]->items)
            rows.push_back({item.get(), flows[size_t(flowIndex)].get()});
    } else {
        for (const auto& flow : flows)
            for (const auto& item : flow->items) rows.push_back({item.get(), flow.get()});
        // The stable sort keeps deals of the same date in flow order and, within a flow, in the
        // order they were made, so a buy stays ahead of its sale on the same day.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.item->date < b.item->date; });
    }
    for (const Row& r : rows) {
        const int row = list->InsertItem(list->GetItemCount(), base::Format("%d", r.item->date).c_str(),
                                         r.item->IsBuy() ? 1 : 0);
        list->SetItemText(row, 1, r.flow->text.c_str());
        list->SetItemText(row, 2, GetDealKindText(r.item->kind).c_str());
        list->SetItemText(row, 3, base::Format("%.2f", r.item->price).c_str());
        list->SetItemText(row, 4, base::Format("%d", r.item->shares).c_str());
        // The profit is worked out at the sale, so the cell of a buy stays empty.
        list->SetItemText(row, 5, r.item->IsBuy() ? "" : base::Format("%.2f", r.item->profit).c_str());
        // The date goes through an unsigned 32-bit type, so widening to the pointer-sized value
        // does not extend a sign.
        list->SetItemData(row, std::uintptr_t(uint32_t(r.item->date)));
    }
    list->SetSelectionMark(0);
}
