// The stock quote form: its rows for each kind of instrument and the values of a quotation.
#include "figures/stock_form.h"

#include <cmath>
#include <cstring>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "figures/form_records.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"

namespace {

// Shows one instrument's quotation as two blocks of labelled rows. BuildFormLayout lays the rows
// down for the form's kind, and FillQuote writes the values by row number, so the two must list
// the same rows in the same order. OnCommData picks out the answers and pushes that belong to the
// form's stock and mode, decodes a quote and an extra record, and passes them to FillQuote or
// FillForeignQuote before asking for a repaint. The page average and the last history close are
// file-level values shared by all forms.
int32_t g_pageAverage = 0;

std::string Price(int32_t value, int32_t reference, int unit, int decimals) {
    return FormatValueText(value, reference, unit, int16_t(decimals), 0);
}

// Adds the leading blank that VolumeText already puts into its own results.
std::string Plain(const std::string& text) { return " " + text; }

}  // namespace

void CDrawRStockForm::SetPageAveragePrice(int32_t price) { g_pageAverage = price; }
int32_t CDrawRStockForm::GetPageAveragePrice() { return g_pageAverage; }

CDrawRStockForm::CDrawRStockForm(const ui::Rect& rect, StockFormKind kind) : CDrawRTable(rect), kind_(kind) {
    RemoveStyle(0x300);
    AddStyle(0x9C00);
    CPublicData* data = GetPublicData();
    // The frame styles stay just when flag 0x2 is set.
    if (!data->TestStyleFlag(0x2)) RemoveStyle(kTableFrameTop | kTableFrameBottom);
    // The same flag 0x10 makes BuildFormLayout leave out some separators.
    if (data->TestStyleFlag(0x10)) AddStyle(kStyleTitleHidden);
    SetHelpKey("[个股-右小图基本信息]");
}

// Labels are compared whole, so the leading blank in " 内盘" counts. An empty label finds the first
// of the ten unlabelled book rows, and an unknown one gives -1.
int CDrawRStockForm::RowOf(std::string_view label) const {
    for (int i = 0; i < RowLines().GetSize(); ++i)
        if (RowLines().At(i).text == label) return i;
    return -1;
}

void CDrawRStockForm::BuildFormLayout(CQXView* view) {
    const bool compact = GetPublicData()->TestStyleFlag(0x10) != 0;
    const int k = int(kind_);
    const bool stockLike = k == 0 || k == 1;
    CGridLineArray rows;
    // A valueItem of 0 leaves the value without a colour of its own. The separator flag gives the
    // row its own pen style and line colours.
    auto row = [&](const char* label, uint16_t flags, int16_t valueItem, bool separator) {
        GridLine line(0, label, flags, 2, TableColour(5), valueItem ? TableColour(valueItem) : nullptr);
        if (separator) {
            line.penStyle = 6;
            line.hLineColour = TableColour(17);
            line.vLineColour = TableColour(18);
        }
        rows.Add(line);
    };
    const uint16_t normal = 0xA00;
    row("委比", 0x8A00, 0, true);
    for (const char* ask : {"卖⑤", "卖④", "卖③", "卖②", "卖①"}) row(ask, normal, 0, std::string(ask) == "卖①" && !compact);
    for (const char* bid : {"买①", "买②", "买③", "买④", "买⑤"}) row(bid, normal, 0, std::string(bid) == "买⑤");
    row("成交", normal, 0, false);
    row("涨跌", 0x2A00, 0, false);
    row("幅度", 0x8A00, 0, false);
    row("总手", normal, 12, false);
    // From here the kinds differ: each adds its own rows, and FillQuote repeats the same tests on
    // k to stay in step. A row added or moved here needs the same change there.
    if (k == 3) row("净值", normal, 13, !compact);
    if (stockLike) row("现手", normal, 13, !compact);
    if (k == 2) row("利息", normal, 5, false);
    if (k != 2) row("外盘", normal, 9, !compact);
    if (k == 3) row("累计净值", normal, 13, false);
    // The second block starts here. For k 0 or 1 this is row 17 of 34, so the half passed to
    // ApplyStandardLayout, 17, splits the list just before it.
    row(" 委差", 0x8A00, 0, true);
    for (int i = 0; i < 5; ++i) row("", normal, 13, i == 4 && !compact);
    for (int i = 0; i < 5; ++i) row("", normal, 13, i == 4);
    for (const char* label : {" 均价", " 开盘", " 最高", " 最低"})
        row(label, normal, 0, std::string(label) == " 最低" && (k == 2 || k == 3) && !compact);
    if (k == 2) row(" 全价", normal, 5, false);
    if (stockLike) row(" 总额", normal, 13, !compact);
    if (k != 2) row(" 内盘", normal, 10, !compact);
    if (k == 3) row(" ", normal, 13, false);
    CGridLineArray columns;
    columns.Add(GridLine(0, "12345", 0x300, 1, TableColour(5), nullptr));
    ApplyStandardLayout(0, 1, rows.GetSize() / 2, 2, 2003, columns, rows, view);
    SetRowsInUse(RowLines().GetSize());
}

// The limits are exclusive: 10000 prints as 10000, while 12345 prints as 1.23万.
std::string CDrawRStockForm::VolumeText(double v) {
    if (v > 100000000) return base::Format(" %.2f亿", v / 100000000);
    if (v > 10000) return base::Format(" %.2f万", v / 10000);
    return base::Format(" %d", int(v));
}

void CDrawRStockForm::FillQuote(const FormQuote& q, const FormExtra& extra, ui::DC* dc, int32_t previousClose) {
    const StockUserInfo* own = GetStock();
    const CodeInfo code = own ? own->codeInfo : CodeInfo();
    const int unit = std::max(1, GetStockPriceUnit(&code));
    const int decimals = GetStockDecimals(&code);
    int hand = GetStockHandSize(&code, q.handCode);
    // Keeps the later divisions from meeting a hand size of 0.
    if (hand < 1) hand = 100;
    const int16_t marketClass = int16_t(code.marketType & 0xF000);
    const int volumeHand = marketClass == 0x1000 || marketClass == 0x5000 ? 100 : hand;
    // A close passed in wins, as for a history day; live answers pass 0 and fall back to the
    // stock's own previous close.
    const int32_t close = previousClose > 0 ? previousClose : (own ? own->prevClose : 0);
    const int k = int(kind_);
    auto set = [&](int r, const std::string& text) { SetCellText(0, r, text, dc); };

    int64_t bids = 0, asks = 0;
    for (const BidAskLevel& l : q.bids) bids += l.volume;
    for (const BidAskLevel& l : q.asks) asks += l.volume;
    int32_t ratio = 0;
    // The ratio is kept in hundredths of a percent, matching the unit of 100: bids 300 and asks
    // 100 give 200 * 10000 / 400 = 5000, which is 50.00. An empty or balanced book stays at 0, and
    // the first test also prevents a division by 0.
    if (bids + asks != 0 && bids - asks != 0) ratio = int32_t(std::lround(double(bids - asks) * 10000 / double(bids + asks)));
    set(0, FormatValueText(ratio, 0, 100, 2, kValuePercent));
    // The asks are stored from level 1 upwards but shown from level 5 down, so row 1 takes asks[4]
    // and row 5 takes asks[0]. The bids need no reversal.
    for (int i = 0; i < 5; ++i) set(1 + i, Price(q.asks[4 - i].price, close, unit, decimals));
    for (int i = 0; i < 5; ++i) set(6 + i, Price(q.bids[i].price, close, unit, decimals));
    set(11, Price(q.last, close, unit, decimals));
    // Without both a last price and a close, change and percentage show 0. Otherwise last 1050 and
    // close 1000 give 50 * 100 / 1000 = 5.00 percent.
    const bool priced = q.last >= 1 && close >= 1;
    set(12, FormatValueText(priced ? q.last - close : 0, 0, unit, int16_t(decimals), 0));
    set(13, FormatValueTextF(priced ? double(q.last - close) * 100 : 0, 0, close, 2, kValuePercent));
    set(14, Plain(base::Format("%u", q.volume / uint32_t(volumeHand))));
    // Rows 0 to 14 are the same for all kinds; from here a running number follows the rows that
    // the kind really has.
    int r = 15;
    if (k == 3) set(r++, FormatValueTextF(q.navOrInterest / 100.0, 0, 100, 2, 0));
    if (k == 0 || k == 1) set(r++, Plain(base::Format("%u", extra.currentVolume / uint32_t(volumeHand))));
    if (k == 2)
        set(r++, " " + FormatValueText(q.navOrInterest, 0, 100, 2, kValueNoPlus | kValueNoMinus).substr(1));
    else
        set(r++, VolumeText(double(extra.outerVolume) / hand));
    // The fund's accumulated net value beside its own label.
    if (k == 3) set(r++, FormatValueTextF(extra.accumulatedNav / 100.0, 0, 100, 2, 0));
    // Book volumes count in hands like the total: divided by the price unit they read 0 for
    // every level of a gold book.
    set(r++, FormatValueText(int32_t((bids - asks) / volumeHand), 0, 1, 0, 0));
    for (int i = 0; i < 5; ++i) set(r++, Plain(base::Format("%u", q.asks[4 - i].volume / uint32_t(volumeHand))));
    for (int i = 0; i < 5; ++i) set(r++, Plain(base::Format("%u", q.bids[i].volume / uint32_t(volumeHand))));
    // The average does not come from the quote: it is the value last given to SetPageAveragePrice,
    // so that call has to come before the fill. With no volume it shows as 0.
    int32_t average = q.volume ? g_pageAverage : 0;
    if (marketClass == 0x1000 && (code.marketType & 0x0F00) == 0x0300) average *= 10;
    set(r++, Price(average, close, unit, decimals));
    set(r++, Price(q.open, close, unit, decimals));
    set(r++, Price(q.high, close, unit, decimals));
    set(r++, Price(q.low, close, unit, decimals));
    if (k == 2) {
        if (q.last != 0) set(r++, Price(q.last + q.navOrInterest * 10, 0, unit, decimals));
    } else {
        const double t = q.turnover;
        std::string turnover;
        // In this market the turnover already counts in 万: 25000 shows as 2.50亿 and 800 as 800万.
        if ((code.marketType & 0xFF00) == 0x6100)
            turnover = t > 10000 ? base::Format(" %.2f亿", t / 10000) : base::Format(" %.0f万", double(t));
        else
            turnover = t > 100000000 ? base::Format(" %.2f亿", t / 100000000)
                       : t > 10000   ? base::Format(" %.0f万", t / 10000)
                                     : base::Format(" %.0f", t * 100);
        // A fund form has no turnover row: its inner volume stands under " 内盘", the blank row
        // after it stays blank.
        if (k != 3) set(r++, turnover);
        set(r++, VolumeText(double(extra.innerVolume) / hand));
        if (k == 3) set(r++, " ");
    }
}

namespace {

int32_t g_lastHistoryClose = 0;

constexpr uint16_t kQuoteAnswer = 0x0201;
constexpr uint16_t kTrendAnswer = 0x0301;
constexpr uint16_t kTickChartAnswer = 0x0305;
constexpr uint16_t kTrendDayAnswer = 0x0304;
constexpr uint16_t kTrendDayOtherAnswer = 0x0309;
constexpr uint16_t kForeignMarket = 0x6300;

// Copies the bytes instead of casting the pointer, since a field may lie at an unaligned offset.
// It checks no bounds; the caller must know that the value fits.
template <typename T>
T Read(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

}  // namespace

int32_t CDrawRStockForm::GetLastHistoryClose() { return g_lastHistoryClose; }

void CDrawRStockForm::OnCommData(const CommData* answer, CQXView* view) {
    const StockUserInfo* own = GetStock();
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !own ||
        !IsCurrentAnswer(answer))
        return;
    // The buffer belongs to the answer; the records are decoded into local copies and no pointer
    // into it is kept.
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const bool historyDay = TestStyle(kTableHistoryDay);
    const bool foreign = (own->codeInfo.marketType & 0xFF00) == kForeignMarket;
    // The records at their offsets, each read only when the answer holds it whole.
    auto fill = [&](size_t quoteAt, size_t extraAt, int32_t close, bool foreignForm) {
        FormQuote quote;
        FormExtra extra;
        if (quoteAt > length || extraAt > length ||
            !DecodeFormQuote(a + quoteAt, length - quoteAt, own->codeInfo, &quote) ||
            !DecodeFormExtra(a + extraAt, length - extraAt, &extra))
            return false;
        if (foreignForm)
            FillForeignQuote(quote, extra, nullptr, close);
        else
            FillQuote(quote, extra, nullptr, close);
        return true;
    };
    auto invalidate = [&] {
        invalid_ = rect_;
        if (view) view->InvalidateObject(this);
    };

    if (IsPushAnswer(answer)) {
        // A form showing a history day must not be overwritten by live data.
        if (historyDay || Read<uint16_t>(a, 0) != kPushRealTimeType) return;
        // Items are sized by their own codes: gold contracts of one market differ in length.
        const int64_t found = FindFormItem(a, length, own->codeInfo);
        if (found < 0) return;
        const size_t at = size_t(found);
        if (!fill(at + kFormItemHeadSize, at + kFormItemCodeSize, 0, foreign)) return;
        // A hidden form still takes the values in and merely skips the repaint, so it is current
        // when shown.
        if (IsVisible()) invalidate();
        return;
    }
    // Stands after the push branch because a push carries items for several stocks and is matched
    // by code instead.
    if (!IsAnswerForStock(*answer, nullptr)) return;
    bool filled = false;
    // In the three live layouts the quote follows 24 bytes after the extra record: 28 and 52, 20
    // and 44, 16 and 40.
    switch (Read<uint16_t>(a, 0)) {
        case kQuoteAnswer:
            if (!historyDay && Read<int16_t>(a, 16) >= 1) filled = fill(52, 28, 0, foreign);
            break;
        case kTrendAnswer:
            if (!historyDay) filled = fill(44, 20, 0, foreign);
            break;
        case kTickChartAnswer:
            if (!historyDay) filled = fill(40, 16, 0, false);
            break;
        case kTrendDayAnswer:
        case kTrendDayOtherAnswer: {
            // The length covers the furthest field read below: the two bytes at 188 end at 190.
            // The day in the answer must also be one the form is showing.
            if (!historyDay || length < 190 || !ShowsTrendDay(Read<int32_t>(a, 16))) break;
            FormQuote quote;
            if (!DecodeFormQuote(a + 24, length - 24, own->codeInfo, &quote)) break;
            const int32_t close = Read<int32_t>(a, 20);
            // Stored only after the quote has decoded, so a broken answer keeps the former close.
            g_lastHistoryClose = close;
            FormExtra extra;
            // This answer has no extra record; just the lead is taken, and the other fields keep
            // their defaults.
            extra.lead = Read<int16_t>(a, 188);
            if (foreign)
                FillForeignQuote(quote, extra, nullptr, close);
            else
                FillQuote(quote, extra, nullptr, close);
            filled = true;
            break;
        }
        default:
            break;
    }
    if (filled) invalidate();
}
