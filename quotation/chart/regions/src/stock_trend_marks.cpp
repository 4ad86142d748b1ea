// The intraday trend region's information marks: the items of the day's information index over
// the minutes they were published at, a mark over each such point, and the list of the items
// of the point a click on the marks band (the top of the price pane) falls near.
#include "regions/stock_trend.h"
#include "compact_view.h"
#include "info_mark_text.h"

#include <algorithm>
#include <cstring>

#include "chart/data_requests.h"
#include "common/info_provider.h"
#include "common/market_rules.h"
#include "regions/view_messages.h"

namespace {

constexpr size_t kInfoCodeOffset = 8;
// Styles whose trends show no marks: the historical, tick, multi-day-embedded and small ones.
constexpr uint32_t kNoMarkStyles = 0xE04000;
// A click takes the marks of a point this near.
constexpr int kMarkReachBefore = 3;
constexpr int kMarkReachAfter = 2;

}  // namespace

bool CCutStockTrend::PointDayMinute(int index, int* date, int* minute) const {
    if (index < 0 || index >= capacity_ || IsTickChart()) return false;
    const int d = IsMultiDay() ? dayPoints_ - 1 : 0;
    const int day = d > 0 ? index / d : int(history_.size());
    *minute = d > 0 ? index % d : index;
    *date = day < int(history_.size()) ? history_[size_t(day)].date : TodayDate();
    return true;
}

bool CCutStockTrend::TakeInfoAnswer(const uint8_t* data, size_t length, InfoIndexDecoder decode) {
    const StockUserInfo* s = GetStock();
    if (!s || !data || !decode || length < kInfoCodeOffset + sizeof(CodeInfo)) return false;
    if (TestStyle(kNoMarkStyles) || IsCompactView(view_)) return false;
    CodeInfo code;
    std::memcpy(&code, data + kInfoCodeOffset, sizeof code);
    if (!(code == s->codeInfo)) return false;
    std::vector<InfoIndex> entries;
    if (!decode(kInfoKindTrend, kInfoAnswerWhole, data, length, &entries, nullptr)) return false;
    marks_.clear();
    for (const InfoIndex& entry : entries) {
        // The item's time is hhmmss; its minute is that of the market's sessions.
        const int hhmm = entry.second / 100;
        if (hhmm < 0 || hhmm > 2359) continue;
        const int minute = TimeToMinuteIndex(s->codeInfo.marketType, hhmm);
        TrendMark mark;
        mark.hhmm = hhmm;
        mark.title.assign(entry.title, strnlen(entry.title, sizeof entry.title));
        // The entry is a packed record: its fields are read by value, never bound by reference.
        const int date = entry.date;
        marks_[{date, minute}].push_back(std::move(mark));
    }
    ApplyMarks();
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

void CCutStockTrend::OnCommDataEx(const CommData* data, CQXView*) {
    if (!IsInfoConnectionData(data) || !IsCurrentAnswer(data)) return;
    TakeInfoAnswer(data->data, size_t(data->length), GetInfoIndexDecoder());
}

void CCutStockTrend::ApplyMarks() {
    if (marks_.empty() && !marked_) return;
    marked_ = false;
    for (int i = 0; i < count_; ++i) {
        int date = 0, minute = 0;
        const bool has = PointDayMinute(i, &date, &minute) && marks_.count({date, minute}) != 0;
        int32_t& flags = points_[size_t(i)].flags;
        flags = has ? (flags | kPointHasMarks) : (flags & ~kPointHasMarks);
        marked_ = marked_ || has;
    }
}

const std::vector<CCutStockTrend::TrendMark>* CCutStockTrend::MarksNear(int index, int* at) const {
    const int from = std::max(0, index - kMarkReachBefore);
    const int to = std::min(count_ - 1, index + kMarkReachAfter);
    for (int i = from; i <= to; ++i) {
        if (!(points_[size_t(i)].flags & kPointHasMarks)) continue;
        int date = 0, minute = 0;
        if (!PointDayMinute(i, &date, &minute)) continue;
        const auto found = marks_.find({date, minute});
        if (found == marks_.end() || found->second.empty()) continue;
        if (at) *at = i;
        return &found->second;
    }
    return nullptr;
}

std::string CCutStockTrend::MarkListText(int index) const {
    const std::vector<TrendMark>* marks = MarksNear(index, nullptr);
    return marks ? info_marks::NumberedTitles(*marks) : std::string();
}

bool CCutStockTrend::InMarkBand(int x, int y) const {
    return price_ && info_marks::InStrip(price_->Scale(), x, y);
}

int CCutStockTrend::ShowMarksAt(int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    if (!v || !InMarkBand(x, y)) return 0;
    const int r = price_->HitTest(x, y, v, 1);
    RegionDataTip tip{"个股信息地雷", MarkListText(r - 1), ui::Point(x, y)};
    if (tip.text.empty()) return 0;
    return v->SendViewMessage(kViewMessageDataTip, &tip);
}

int CCutStockTrend::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    if (ShowMarksAt(x, y, view)) return 1;
    const int done = CCutRegion::OnLButtonDown(flags, x, y, view);
    return SelectOverlayLegend(x, y) ? 1 : done;
}

int CCutStockTrend::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    // In the marks band a double click answers whether the cursor's point has marks near it.
    if (InMarkBand(x, y)) return cursor_ >= 0 && MarksNear(cursor_, nullptr) ? 1 : 0;
    return CCutRegion::OnLButtonDblClk(flags, x, y, view);
}

