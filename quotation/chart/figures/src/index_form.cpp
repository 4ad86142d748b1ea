// The index quote form: its 22 rows in two panels and the values of an index record.
#include "figures/index_form.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures/form_records.h"
#include "qdata/qx_disk.h"

namespace {

constexpr uint16_t kQuoteAnswer = 0x0201;
constexpr uint16_t kTrendDayAnswer = 0x0304;
constexpr uint16_t kTrendDayOtherAnswer = 0x0309;
// Both ends belong to the range: OnCommData accepts the types from 0x0702 up to and including
// 0x0706.
constexpr uint16_t kIndexTrendFirst = 0x0702;
constexpr uint16_t kIndexTrendLast = 0x0706;

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for T. The
// bytes are taken in the machine's own order, and the caller must have checked the length.
template <typename T>
T Read(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// A count of 0 is shown as dashes, so an absent number and a real zero look the same.
std::string CountText(int count) { return count ? base::Format("% -3d", count) : " -- "; }

}  // namespace

// Reads the record field by field at fixed offsets, so the layout of IndexQuote in memory does not
// matter. On a null pointer or a short record it returns false and leaves the output untouched.
bool DecodeIndexQuote(const uint8_t* p, size_t length, IndexQuote* out) {
    if (!p || !out || length < kIndexQuoteSize) return false;
    out->open = Read<int32_t>(p, 0);
    out->high = Read<int32_t>(p, 4);
    out->low = Read<int32_t>(p, 8);
    out->last = Read<int32_t>(p, 12);
    out->volume = Read<int32_t>(p, 16);
    out->turnover = Read<float>(p, 20);
    out->rising = Read<int16_t>(p, 24);
    out->falling = Read<int16_t>(p, 26);
    // Bytes 30 and 31 are not read; the next field starts at offset 32.
    out->listed = Read<int16_t>(p, 28);
    out->bidVolume = Read<int32_t>(p, 32);
    out->askVolume = Read<int32_t>(p, 36);
    out->listedAgain = Read<int16_t>(p, 40);
    return true;
}

CDrawRIndexForm::CDrawRIndexForm(const ui::Rect& rect) : CDrawRTable(rect) {
    RemoveStyle(0x300);
    AddStyle(0x9C00);
    reserved_ = 1;
    SetHelpKey("[大盘-右小图基本信息]");
}

void CDrawRIndexForm::BuildIndexLayout(CQXView* view) {
    struct Row {
        const char* label;
        int16_t colour;  // 0: by sign
        uint16_t flags;
        bool separator;
    };
    // The position in this table is the row number that FillIndexQuote writes to, so both must
    // change together. Rows 17 to 21 have no label: they carry the values for the labels of rows 6
    // to 10, which stand 11 rows earlier, in the other panel.
    static const Row kRows[] = {
        {"成交", 0, 0xA00, false},      {"涨跌", 0, 0x2A00, false},    {"涨幅", 0, 0xA00, false},
        {"总手", 0, 0xA00, false},      {"金额", 0, 0xA00, true},      {"委比", 0, 0xA00, true},
        {"委买手数", 9, 0xA00, false},  {"委卖手数", 10, 0xA00, true}, {"上涨家数", 9, 0xA00, false},
        {"平盘家数", 11, 0xA00, false}, {"下跌家数", 10, 0xA00, true}, {" 昨收", 0, 0xA00, false},
        {" 开盘", 0, 0xA00, false},     {" 最高", 0, 0xA00, false},    {" 最低", 0, 0xA00, false},
        {" 振幅", 9, 0xA00, true},      {" 委差", 0, 0xA00, true},     {"", 9, 0xA00, false},
        {"", 10, 0xA00, true},          {"", 9, 0xA00, false},         {"", 11, 0xA00, false},
        {"", 10, 0xA00, false},
    };
    CGridLineArray rows;
    for (const Row& r : kRows) {
        // Colour 0 becomes a null colour item, which leaves the choice to the sign of the value.
        GridLine line(0, r.label, r.flags, 2, TableColour(5), r.colour ? TableColour(r.colour) : nullptr);
        if (r.separator) {
            line.penStyle = 6;
            line.hLineColour = TableColour(17);
            line.vLineColour = TableColour(18);
        }
        rows.Add(line);
    }
    CGridLineArray columns;
    columns.Add(GridLine(0, "", 0x300, 1, TableColour(5), nullptr));
    ApplyStandardLayout(0, 1, 11, 2, 2003, columns, rows, view);
    // Must equal the number of entries in kRows.
    SetRowsInUse(22);
}

// Turns a decoded record into the text of the 22 cells. It does not repaint; OnCommData marks the
// figure dirty afterwards.
void CDrawRIndexForm::FillIndexQuote(const IndexQuote& r, int32_t previousClose) {
    const StockUserInfo* own = GetStock();
    const CodeInfo code = own ? own->codeInfo : CodeInfo();
    // At least 1, because the unit serves as a divisor.
    const int unit = std::max(1, GetStockPriceUnit(&code));
    const int16_t decimals = int16_t(GetStockDecimals(&code));
    // A caller without a previous close passes 0, and the one stored with the instrument is used.
    // It can still be 0, so the percent rows guard their divisor.
    const int32_t p = previousClose > 0 ? previousClose : (own ? own->prevClose : 0);
    // Column 0 is the only one. For the percent change, the difference times 100 is passed with
    // the previous close as its unit: 3000 * 100 over 300000 gives 1 percent.
    auto set = [&](int row, const std::string& text) { SetCellText(0, row, text, nullptr); };

    set(0, FormatValueText(r.last, p, unit, decimals, 0));
    set(1, FormatValueText(r.last > 0 ? r.last - p : 0, 0, unit, decimals, 0));
    set(2, FormatValueTextF(p && r.last > 0 ? double(r.last - p) * 100 : 0, 0, p ? p : 1, decimals, kValuePercent));
    // The limits are exclusive: 10000 is written in full, 250000 as 25万, and 250000000 as 2.50亿.
    const double v = r.volume;
    set(3, v > 100000000 ? base::Format(" %.2f亿", v / 100000000)
           : v < 10001   ? base::Format(" %d", r.volume)
                         : base::Format(" %.0f万", v / 10000));
    // Turnover is counted in hundreds: 2500000 gives 2.50亿, 5000 gives 50万, and 80 is written out
    // as 8000.
    const double t = r.turnover;
    set(4, t > 1000000 ? base::Format(" %.2f亿", t / 1000000)
           : t > 100   ? base::Format(" %.0f万", t / 100)
                       : FormatValueText(int32_t(t * 100), p, 1, 0, kValueNoPlus | kValueNoMinus));
    // Widened to 64 bits because the sum, and the difference times 10000, can exceed 32 bits.
    const int64_t b = r.bidVolume, a = r.askVolume;
    // The ratio is in hundredths of a percent. Bids of 600 against asks of 400 give 200 * 10000 /
    // 1000 = 2000, shown with unit 100 as 20 percent. An empty book gives 0 instead of a division
    // by zero.
    const int32_t ratio = b + a != 0 && b != a ? int32_t((b - a) * 10000 / (b + a)) : 0;
    set(5, FormatValueText(ratio, 0, 100, 2, kValuePercent));
    // These rows show just their labels; the values follow in rows 17 to 21.
    for (int row = 6; row <= 10; ++row) set(row, " ");
    set(17, base::Format(" %d", r.bidVolume));
    set(18, base::Format(" %d", r.askVolume));
    // The second count wins unless it is 0. The unchanged count is the remainder, such as 2000 -
    // 1100 - 800 = 100, and is held at 0 when the counts do not add up.
    const int listed = r.listedAgain ? r.listedAgain : r.listed;
    set(19, CountText(r.rising));
    set(20, CountText(std::max(0, listed - r.rising - r.falling)));
    set(21, CountText(r.falling));
    set(11, FormatValueText(p, p, unit, decimals, 0));
    set(12, FormatValueText(r.open, p, unit, decimals, 0));
    set(13, FormatValueText(r.high, p, unit, decimals, 0));
    set(14, FormatValueText(r.low, p, unit, decimals, 0));
    set(15, FormatValueTextF(p > 0 ? double(r.high - r.low) * 100 : 0, 0, p > 0 ? p : 1, 2, kValuePercent));
    set(16, base::Format(" %lld", (long long)(b - a)));
}

// Sorts an answer by its type, finds the quote record inside it and fills the cells. Types not
// listed, and records that fail to decode, leave the old cells standing without a repaint.
void CDrawRIndexForm::OnCommData(const CommData* answer, CQXView* view) {
    const StockUserInfo* own = GetStock();
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !own ||
        !IsCurrentAnswer(answer))
        return;
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const bool historyDay = TestStyle(kTableHistoryDay);
    const uint16_t type = Read<uint16_t>(a, 0);
    IndexQuote q;
    auto invalidate = [&] {
        invalid_ = rect_;
        if (view) view->InvalidateObject(this);
    };
    if (type == kPushRealTimeType) {
        // A form showing a past day must not be overwritten with live values.
        if (historyDay) return;
        const int64_t at = FindFormItem(a, length, own->codeInfo);
        if (at < 0 || !DecodeIndexQuote(a + at + kFormItemHeadSize, length - size_t(at) - kFormItemHeadSize, &q)) return;
        FillIndexQuote(q, 0);
        // The cells are updated even while the form is hidden; just the repaint is saved.
        if (IsVisible()) invalidate();
        return;
    }
    // A push was handled before this test because it is matched by looking up the instrument's own
    // item in it.
    if (!IsAnswerForStock(*answer, nullptr)) return;
    bool filled = false;
    if (type == kQuoteAnswer) {
        if (historyDay) return;
        const int64_t at = FindFormItem(a, length, own->codeInfo);
        filled = at >= 0 && DecodeIndexQuote(a + at + kFormItemHeadSize, length - size_t(at) - kFormItemHeadSize, &q);
        if (filled) FillIndexQuote(q, 0);
    } else if (type == kTrendDayAnswer || type == kTrendDayOtherAnswer) {
        // The answer has the day at offset 16, the previous close at 20 and the quote from 24 on,
        // so at least 24 bytes must be there before they are read.
        if (!historyDay || length < 24 || !ShowsTrendDay(Read<int32_t>(a, 16))) return;
        filled = DecodeIndexQuote(a + 24, length - 24, &q);
        // The previous close comes from the answer, since the instrument's stored one belongs to
        // the current day.
        if (filled) FillIndexQuote(q, Read<int32_t>(a, 20));
    } else if (type >= kIndexTrendFirst && type <= kIndexTrendLast) {
        if (historyDay) return;
        // In these answers the quote starts at offset 16, and the length is tested first so that
        // the subtraction cannot wrap.
        filled = length >= 16 && DecodeIndexQuote(a + 16, length - 16, &q);
        if (filled) FillIndexQuote(q, 0);
    }
    if (filled) invalidate();
}
