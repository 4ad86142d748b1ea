/*
 * Builds and fills a ten-row table with two sides of the quote, the last price, its change and
 * range, a reference price and the day's open, high and low. BuildRows must run first, because it
 * fixes the row order that Fill then addresses by bare number; the two have to change together.
 * Both public fill methods end in Fill and differ only in the flag that picks the percentage
 * rules. Without an instrument or a main frame nothing is written and the cells stay as they were.
 */
#include "forms/foreign_form.h"

#include <algorithm>

#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "forms/futures_form.h"

namespace chart_forms {

namespace {

constexpr uint16_t kForeignMarket = 0x6300;
constexpr uint16_t kForexClass = 0x8000;
constexpr int kForeignRows = 10;

}  // namespace

CDrawRForeignForm::CDrawRForeignForm(const ui::Rect& rect) : CDrawRStockForm(rect, StockFormKind::Foreign) {
    // The public style flag decides whether the table closes itself with a bottom line. The side
    // lines are taken off in both cases.
    if (GetPublicData()->TestStyleFlag(1)) {
        RemoveStyle(kTableFrameLeft | kTableFrameRight);
        AddStyle(kTableFrameTop | kTableFrameBottom);
    } else {
        RemoveStyle(kTableFrameLeft | kTableFrameRight | kTableFrameBottom);
        AddStyle(kTableFrameTop);
    }
}

int CDrawRForeignForm::BuildRows(CQXView* view, int16_t groupMode) {
    groupMode_ = groupMode;
    CGridLineArray rows;
    auto row = [&](const char* label, bool separator) {
        GridLine line(0, label, 0x0A00, 2, TableColour(5), nullptr);
        if (separator) {
            line.penStyle = 6;
            line.hLineColour = TableColour(17);
            line.vLineColour = TableColour(18);
        }
        rows.Add(line);
    };
    row("卖出", false);
    row("买入", true);
    for (const char* label : {"现价", "涨跌", "涨幅", "振幅"}) row(label, false);
    // The label is chosen when the rows are built, so a later change of settlement_ needs another
    // BuildRows. A lookup through ValueOf must use the label in force at that time.
    row(settlement_ ? "昨结" : "昨收", false);
    for (const char* label : {"开盘", "最高", "最低"}) row(label, false);
    CGridLineArray columns;
    columns.Add(GridLine(0, "12345", 0x0300, 1, TableColour(5), nullptr));
    // Group mode 0 stacks all ten rows in one group. Any other mode gives five groups of 10 / 5 =
    // 2 rows, so consecutive labels share a group.
    const int groups = groupMode == 0 ? 1 : kForeignRows / 2;
    const int laid = ApplyStandardLayout(0, 1, kForeignRows / groups, groups, 2003, columns, rows, view);
    SetRowsInUse(RowLines().GetSize());
    return laid;
}

std::string CDrawRForeignForm::ValueOf(std::string_view label) const {
    // An unknown label gives an empty string, the same as a cell without text.
    std::string text;
    const int r = RowOf(label);
    if (r >= 0) GetCellTextAt(0, r, &text);
    return text;
}

void CDrawRForeignForm::FillQuote(const FormQuote& quote, const FormExtra&, ui::DC* dc,
                                  int32_t reference) {
    Fill(quote, dc, reference, false);
}

void CDrawRForeignForm::FillForeignQuote(const FormQuote& quote, const FormExtra&, ui::DC* dc,
                                         int32_t reference) {
    Fill(quote, dc, reference, true);
}

void CDrawRForeignForm::Fill(const FormQuote& q, ui::DC* dc, int32_t reference, bool market6300Rules) {
    const StockUserInfo* own = GetStock();
    if (!own || !GetBaseMainFrame(GetOwnView())) return;
    const CodeInfo& code = own->codeInfo;
    const int32_t U = std::max(1, GetStockPriceUnit(&code));
    const int16_t D = int16_t(GetStockDecimals(&code));
    // No record layout of these markets carries a previous close (a 24-byte forex record ends
    // at the ask, the 112-byte layout holds the fifth ask volume where a close might be looked
    // for), so the reference is the instrument's stored previous close.
    const int32_t A = reference >= 1 ? reference : own->prevClose;
    // The decoders put the record's first price pair in bids[0] and its second in asks[0]: the
    // forex bid and ask, the stock layout's fields at 24 and 64. Market type 0x6300 shows the
    // first of them as 卖出.
    const bool foreignMarket = (code.marketType & 0xFF00) == kForeignMarket;
    const bool forex = !market6300Rules && (code.marketType & 0xF000) == kForexClass;
    int32_t ask = q.asks[0].price, bid = q.bids[0].price;
    if (foreignMarket && !forex) std::swap(ask, bid);
    auto price = [&](int32_t v) { return FormatValueText(v, A, U, D, 0); };
    auto set = [&](int row, const std::string& text) { SetCellText(0, row, text, dc); };
    const int64_t change = int64_t(q.last) - A;
    set(0, price(ask));
    set(1, price(bid));
    set(2, price(q.last));
    // The two rule sets differ in the divisor of the range. With reference 10000, high 10300, low
    // 9900 and last 9950, this branch gives 400 * 100 / 10000 = 4.00 and makes it negative because
    // the last price is under the reference. The other branch divides by the low, 40000 / 9900 =
    // 4.04, and leaves it unsigned.
    if (market6300Rules) {
        set(3, q.last > 0 ? FormatValueTextF(double(change), 0, U, D, 0) : GetNoValueText());
        set(4, FormatValueTextF(double(change) * 100, 1, A, 2, kValuePercent));
        const double sign = q.last < A ? -1 : 1;
        set(5, FormatValueTextF(sign * (double(q.high) - q.low) * 100, 0, A, 2, kValuePercent));
    } else {
        set(3, q.last > 0 ? FormatValueText(Clamp32(change), 0, U, D, 0) : GetNoValueText());
        set(4, q.last >= 1 && A >= 1 ? FormatValueText(Clamp32(change * 100), 1, A, 2, kValuePercent)
                                     : GetNoValueText());
        set(5, q.high >= 1 && q.low >= 1
                   ? FormatValueText(Clamp32((int64_t(q.high) - q.low) * 100), 0, q.low, 2, kValuePercent)
                   : std::string());
    }
    set(6, price(A));
    set(7, price(q.open));
    set(8, price(q.high));
    set(9, price(q.low));
}

}  // namespace chart_forms
