// The statistics dialog of a run of records: the pane writes the dialog's text windows and date
// pickers by position, for the dragged selection or for the dates the pickers hold.
#include <cmath>

#include "base/text.h"
#include "chart/frame_host.h"
#include "common/calendar.h"
#include "figures/graphics.h"
#include "figures/tech_kline.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// Turns a run of chart records into text for a dialog whose controls are addressed by their place
// in a StatisticsWindowList. FillSelectionStatistics and FillDateRangeStatistics each get a
// RangeStatistics from GetRangeStatistics and pass it to WriteStatistics, which formats and writes
// it. The date pickers serve as both input and output: the date path reads them first, and
// WriteStatistics then sets them to the start and end of the range found. The values below are
// positions in the dialog's array, so they must keep its order; 17 and 18 have no text here.
enum StatisticsWindow {
    kOpenText = 0,
    kHighestText = 1,
    kLowestText = 2,
    kCloseText = 3,
    kVolumeText = 4,
    kAmountText = 5,
    kSharesText = 6,
    kChangeText = 7,
    kRangeText = 8,
    kRiseText = 9,
    kAverageText = 10,
    kAmountPerVolumeText = 11,
    kTurnoverText = 12,
    kStartDateText = 13,
    kHighestDateText = 14,
    kLowestDateText = 15,
    kEndDateText = 16,
    kCountText = 19,
};

// Gives 0 for a null array or a position outside it, which SetText, SetPicker and PickerDate all
// take as "no such window" and skip.
ui::HWND WindowAt(const StatisticsWindowList& list, int position) {
    return list.windows && position >= 0 && position < list.count ? list.windows[position] : 0;
}

void SetText(const StatisticsWindowList& list, int position, const std::string& text) {
    if (ui::HWND hwnd = WindowAt(list, position)) ui::SetWindowText(hwnd, text);
}

// Splits the yyyymmdd number by division: 20240315 gives 2024, then 203 % 100 = 3... as 202403 %
// 100 = 3, then 15, shown as 2024-03-15.
std::string DateText(int64_t time) {
    const int date = TimeToDateLong(time);
    return base::Format("%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
}

void SetPicker(const StatisticsWindowList& list, int position, int64_t time) {
    const ui::HWND hwnd = WindowAt(list, position);
    const int date = TimeToDateLong(time);
    // A time without a date leaves the picker as it was instead of sending it year 0.
    if (!hwnd || date == 0) return;
    ui::SYSTEMTIME t;
    t.wYear = uint16_t(date / 10000);
    t.wMonth = uint16_t(date / 100 % 100);
    t.wDay = uint16_t(date % 100);
    ui::SendMessage(hwnd, ui::DTM_SETSYSTEMTIME, ui::WPARAM(ui::GDT_VALID), ui::PackPtr(&t));
}

// yyyymmdd of a picker, 0 when it holds no date.
int PickerDate(const StatisticsWindowList& list, int position) {
    const ui::HWND hwnd = WindowAt(list, position);
    ui::SYSTEMTIME t;
    if (!hwnd || ui::SendMessage(hwnd, ui::DTM_GETSYSTEMTIME, 0, ui::PackPtr(&t)) != ui::GDT_VALID) return 0;
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

// The marker is compared exactly, so a sum of 0 counts as a real value.
bool HasValue(double sum) { return sum != kEmptyMaxDouble; }

}  // namespace

void CDrawTechKLine::WriteStatistics(const StatisticsWindowList& w, const RangeStatistics& r,
                                     bool wholeTenThousands) const {
    SetText(w, kCountText, base::Format("共%d组数据", r.count));
    // Without a main frame just the record count is written; the other windows keep their text.
    if (!GetBaseMainFrame(GetOwnView())) return;
    const int decimals = decimals_;
    // A price unit of 0 or less falls back to 1, so the division in price() is always defined.
    const double unit = priceUnit_ > 0 ? priceUnit_ : 1;
    auto price = [&](double v) { return CGraphics::FormatNumber(decimals, v / unit); };
    SetText(w, kOpenText, price(r.open));
    SetText(w, kHighestText, price(r.highest));
    SetText(w, kHighestDateText, DateText(r.highestTime));
    SetText(w, kLowestText, price(r.lowest));
    SetText(w, kLowestDateText, DateText(r.lowestTime));
    SetText(w, kCloseText, price(r.close));
    SetText(w, kEndDateText, DateText(r.endTime));
    SetText(w, kStartDateText, DateText(r.startTime));
    SetText(w, kVolumeText, HasValue(r.volume) ? CGraphics::FormatNumber(0, r.volume) : std::string());
    if (HasValue(r.amount)) {
        // Amounts are kept in thousands.
        std::string amount;
        // With amounts in thousands, 250000 is above 99999 and becomes 2.5 亿, while 12340 falls to
        // the last branch and becomes 1234 万. wholeTenThousands drops the decimals in that last
        // branch alone.
        if (r.amount > 99999999)
            amount = CGraphics::FormatNumber(decimals, r.amount / 100000000) + "千亿";
        else if (r.amount > 99999)
            amount = CGraphics::FormatNumber(decimals, r.amount / 100000) + "亿";
        else
            amount = CGraphics::FormatNumber(wholeTenThousands ? 0 : decimals, r.amount / 10) + "万";
        SetText(w, kAmountText, amount);
    }
    // Unknown shares come as 0 or a no-value marker.
    const bool shares = r.circulatingShares > 0 && r.circulatingShares != kNoValueDouble &&
                        std::isfinite(r.circulatingShares);
    if (shares) {
        SetText(w, kSharesText, CGraphics::FormatTrimmed(3, r.circulatingShares));
        if (HasValue(r.volume))
            SetText(w, kTurnoverText, base::Format("%.3f%%", r.volume / r.circulatingShares * 100));
    }
    // The opening price is the divisor of both percentages: open 1000, close 1050 gives 5.
    if (r.open != 0) {
        SetText(w, kChangeText, CGraphics::FormatNumber(2, double(r.close - r.open) * 100 / r.open));
        SetText(w, kRangeText, CGraphics::FormatNumber(3, double(r.highest - r.lowest) * 100 / r.open));
    }
    SetText(w, kRiseText, price(double(r.close) - r.open));
    if (HasValue(r.amount) && HasValue(r.volume) && r.count > 0 && r.volume != 0) {
        if (HasValue(r.closeSum)) SetText(w, kAverageText, price(r.closeSum / r.count));
        SetText(w, kAmountPerVolumeText, price(r.amount / r.volume * 10000));
    }
    SetPicker(w, kStatisticsStartPicker, r.startTime);
    SetPicker(w, kStatisticsEndPicker, r.endTime);
}

// Passes a RangeStatistics with no dates set, in contrast to FillDateRangeStatistics. The result
// is 0 whether or not anything was written.
int CDrawTechKLine::FillSelectionStatistics(const StatisticsWindowList& windows) const {
    if (zoom_.first < 1) return 0;
    RangeStatistics r;
    if (!GetRangeStatistics(&r)) return 0;
    WriteStatistics(windows, r, false);
    return 0;
}

int CDrawTechKLine::FillDateRangeStatistics(const StatisticsWindowList& windows) const {
    if (!holder_ || !holder_->records || holder_->count <= 0) return 0;
    const int from = PickerDate(windows, kStatisticsStartPicker);
    const int to = PickerDate(windows, kStatisticsEndPicker);
    int nearest = -1;
    int start = FindDateIndex(uint32_t(from), &nearest);
    // A start date with no record of its own moves to the nearest index reported, or to the first
    // record when there is none.
    if (start < 0) start = std::max(0, nearest);
    // Reset so that the search for the end cannot inherit the neighbour found for the start.
    nearest = -1;
    int end = FindDateIndex(uint32_t(to), &nearest);
    if (end < 0) end = nearest;
    if (end < 0) return 0;
    // A start past the visible records or a reversed range blanks the texts but leaves the pickers
    // alone, so the user's dates stay for correction.
    if (start >= GetVisibleEnd() || end < start) {
        for (int i = 0; i < kStatisticsTextWindows; ++i) SetText(windows, i, std::string());
        return 0;
    }
    RangeStatistics r;
    // The range is passed on as dates of existing records, not as the dates typed, so both ends
    // match a record.
    r.startDate = int32_t(holder_->records[start].date);
    r.endDate = int32_t(holder_->records[end].date);
    if (!GetRangeStatistics(&r)) return 0;
    WriteStatistics(windows, r, true);
    return 0;
}
