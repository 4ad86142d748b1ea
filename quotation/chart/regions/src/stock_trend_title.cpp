// The intraday trend region's title box: the time, price, change, average and volume of the
// point under the cursor, with the rows the instrument's market shows.
#include "regions/stock_trend.h"
#include "trend_text.h"

#include <cstdlib>

#include "chart/public_data.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "regions/title_box.h"

namespace {

// These kinds are alternatives, not a mask to combine: CursorTitleKind returns exactly one, or 0
// without an instrument, and BuildCursorTitle compares with ==.
constexpr uint32_t kTitleIndex = 0x1;
constexpr uint32_t kTitleStock = 0x2;
constexpr uint32_t kTitleNoAverage = 0x40;
constexpr uint32_t kTitleFuturesVolume = 0x100;
constexpr uint32_t kTitleGold = 0x800;

ui::COLORREF ColourAgainst(int64_t value, int64_t reference) {
    CPublicData* data = GetPublicData();
    if (value > reference) return data->GetColor(kColorRise);
    if (value < reference) return data->GetColor(kColorFall);
    return data->GetColor(kColorFlat);
}

}  // namespace

// The order of the tests matters. Indexes are picked out before the market classes, and a 0x6100
// instrument reaches the gold kind only when it is a spot contract, because the 0x6000 test above
// takes the others. 0x6300 is kept out of that test and ends without an average row.
uint32_t CCutStockTrend::CursorTitleKind() const {
    const StockUserInfo* s = GetStock();
    if (!s) return 0;
    const uint16_t market = s->codeInfo.marketType;
    const uint16_t marketClass = market & 0xF000, bourse = market & 0xFF00;
    if (IsIndexMarket(market)) return kTitleIndex;
    if (marketClass == 0x1000) return kTitleStock;
    if (marketClass == 0x4000) return kTitleFuturesVolume;
    if (marketClass == 0x6000 && !IsSpotContract() && bourse != 0x6300) return kTitleFuturesVolume;
    if (bourse == 0x6200) return kTitleFuturesVolume;
    if (bourse == 0x6100) return kTitleGold;
    return kTitleNoAverage;
}

// An index outside the loaded points, or no instrument, gives a fill without items, which
// ShowCursorTitle takes as nothing to show.
TitleBoxFill CCutStockTrend::BuildCursorTitle(int index) const {
    TitleBoxFill fill;
    const StockUserInfo* s = GetStock();
    if (!s || index < 0 || index >= count_) return fill;
    fill.kind = CursorTitleKind();
    const int unit = std::max(1, GetStockPriceUnit(&s->codeInfo));
    const int decimals = GetStockDecimals(&s->codeInfo);
    const bool index_ = fill.kind == kTitleIndex;
    // Volume is shown in hands, rounded down: 12345 with a hand of 100 shows 123. An index is not
    // divided, and the lower bound of 1 keeps a missing hand size from dividing by zero.
    const int hand = index_ ? 1 : std::max(1, handSize_);
    const ui::COLORREF plain = GetPublicData()->GetColor(kColorFlat);
    // The packed mmddhhmm of the point: today's points show the clock, others the date too.
    const long packed = std::atol(PointTimeText(index, 0).c_str());
    int date = 0, minute = 0;
    const bool today = !PointDayMinute(index, &date, &minute) || date == TodayDate();
    char text[32];
    auto add = [&](const char* label, std::string value, ui::COLORREF colour) {
        fill.items.push_back({label, std::move(value), colour});
    };
    if (!index_) {
        // Dividing by 10000 drops the clock: 3151030 gives 315, printed as 0315. The time row
        // takes 10 and 30 from the same number.
        std::snprintf(text, sizeof text, "%04ld", packed / 10000);
        add("日期", text, plain);
    }
    // The other kinds already have a date row, so only an index puts the date into its time row,
    // and only for a day other than today.
    if (index_ && !today)
        std::snprintf(text, sizeof text, "%02ld/%02ld-%02ld:%02ld", packed / 1000000, packed / 10000 % 100,
                      packed / 100 % 100, packed % 100);
    else
        std::snprintf(text, sizeof text, "%02ld:%02ld", packed / 100 % 100, packed % 100);
    add("时间", text, plain);
    const int32_t price = points_[size_t(index)].price;
    // Both 0 and kNoValueInt stand for a point without a price; the price and change rows then
    // show a dash.
    const bool priced = price != 0 && price != kNoValueInt;
    add("价格", priced ? FixedText(price, unit, decimals) : "-", ColourAgainst(price, prevClose_));
    // The price is widened to 64 bits before the subtraction, so the difference cannot overflow.
    // Without a previous close there is no change to show.
    add("涨跌", priced && prevClose_ != 0 ? FixedText(int64_t(price) - prevClose_, unit, decimals) : "-",
        ColourAgainst(price, prevClose_));
    if (!index_ && fill.kind != kTitleNoAverage) {
        const int32_t average = average_[size_t(index)];
        add("均价", FixedText(average, unit, decimals), ColourAgainst(average, prevClose_));
    }
    add("成交量", std::to_string(volume_[size_t(index)] / hand), plain);
    return fill;
}

void CCutStockTrend::ShowCursorTitle(int index) {
    const TitleBoxFill fill = BuildCursorTitle(index);
    if (fill.items.empty()) return;
    SetTitleStyle(&fill, int(fill.kind), 1);
}

std::unique_ptr<CQXDrawObj> CCutStockTrend::MakeTitleBox(const ui::Rect& rect, int titleKind) {
    auto box = std::make_unique<CDrawBox>(rect);
    box->BuildRows(uint32_t(titleKind), view_);
    return box;
}

// A box that is not a CDrawBox, or a null one, fails the cast and is left alone.
void CCutStockTrend::FillTitleBox(CQXDrawObj* box, const void* barData, int fill) {
    if (auto* drawBox = dynamic_cast<CDrawBox*>(box)) drawBox->Fill(barData, fill);
}
