// The market-index trend's information marks: the items of the index's information list over
// the minutes they were published at, and the list of a minute's items for a click on the
// strip at the top of the price plot.
#include "regions/market_index_trend.h"
#include "info_mark_text.h"

#include <algorithm>
#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "common/info_provider.h"
#include "common/market_rules.h"
#include "figures/index_figures.h"
#include "figures/linear_scale.h"
#include "regions/stock_trend.h"
#include "regions/view_messages.h"

namespace {

constexpr size_t kInfoCodeOffset = 8;
constexpr char kInfoTipTitle[] = "大盘信息地雷";
// A click takes the items of a minute this near.
constexpr int kMarkReach = 3;
// The picture of an information mark in the chart pictures' strip (as over the K-line's bars).
constexpr int kInformationMarkIcon = 56;

}  // namespace

// Replaces the marks with those of one information answer. An answer for another code, or one the
// decoder refuses, leaves the marks and infoReceived_ as they were, so a list still missing is
// asked for again with the next request.
bool CCutMajorIndexTrend::TakeInfoAnswer(const uint8_t* data, size_t length,
                                         InfoIndexDecoder decode) {
    const StockUserInfo* s = GetStock();
    if (!s || !data || !decode || length < kInfoCodeOffset + sizeof(CodeInfo)) return false;
    CodeInfo code;
    std::memcpy(&code, data + kInfoCodeOffset, sizeof code);
    if (!IsSameCode(&code, &s->codeInfo) && !IsSameCode(&code, &translated_.codeInfo))
        return false;
    std::vector<InfoIndex> entries;
    if (!decode(kInfoKindTrend, kInfoAnswerWhole, data, length, &entries, nullptr)) return false;
    marks_.clear();
    for (const InfoIndex& entry : entries) {
        // The item's time is hhmmss; its minute is that of the index's sessions.
        const int hhmm = entry.second / 100;
        // An item at 09:30:15 has the time 93015 and arrives here as 930, which passes. A value
        // such as 965 is skipped because its last two digits exceed 59.
        if (hhmm < 0 || hhmm > 2359 || hhmm % 100 > 59) continue;
        const int minute = TimeToMinuteIndex(s->codeInfo.marketType, hhmm);
        if (minute < 0 || minute >= capacity_) continue;
        // strnlen bounds the title by its array, which may be full and have no terminator.
        marks_[minute].push_back(
            IndexMark{hhmm, std::string(entry.title, strnlen(entry.title, sizeof entry.title))});
    }
    infoReceived_ = true;
    // The list may arrive before the trend answer, while count_ is 0 and nothing can be flagged.
    // TakeTrendAnswer then applies the stored marks.
    ApplyMarks();
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

void CCutMajorIndexTrend::OnCommDataEx(const CommData* data, CQXView*) {
    if (!IsInfoConnectionData(data) || !IsCurrentAnswer(data)) return;
    TakeInfoAnswer(data->data, size_t(data->length), GetInfoIndexDecoder());
}

// Sets or clears the mark bit and leaves the other flag bits alone. Marks for minutes past count_
// wait in marks_ until the day reaches them.
void CCutMajorIndexTrend::ApplyMarks() {
    for (int i = 0; i < count_ && i < int(entries_.size()); ++i) {
        int32_t& flags = entries_[size_t(i)].flags;
        flags = marks_.count(i) ? (flags | kMinuteHasMarks) : (flags & ~kMinuteHasMarks);
    }
}

int CCutMajorIndexTrend::MarkedMinuteNear(int index) const {
    auto marked = [&](int i) {
        // Requiring an entry in marks_ as well as the flag is what lets MarkListText call at()
        // without meeting a missing key.
        return i >= 0 && i < count_ && (entries_[size_t(i)].flags & kMinuteHasMarks) &&
               marks_.count(i);
    };
    if (marked(index)) return index;
    // The scan runs upwards, so the earliest marked minute in reach is taken: with marks at 8 and
    // 11, index 10 gives 8.
    for (int i = index - kMarkReach; i <= index + kMarkReach; ++i)
        if (marked(i)) return i;
    return -1;
}

std::string CCutMajorIndexTrend::MarkListText(int index) const {
    const int minute = MarkedMinuteNear(index);
    if (minute < 0) return std::string();
    return info_marks::NumberedTitles(marks_.at(minute));
}

bool CCutMajorIndexTrend::InMarkStrip(int x, int y) const {
    return trend_ && info_marks::InStrip(trend_->Scale(), x, y);
}

int CCutMajorIndexTrend::ShowMarksAt(int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    if (!v || entries_.empty() || !InMarkStrip(x, y)) return 0;
    // The figure's hit number is one higher than the minute's index.
    const int minute = trend_->HitTest(x, y, v, 1) - 1;
    RegionDataTip tip{kInfoTipTitle, MarkListText(minute), ui::Point(x, y)};
    if (tip.text.empty()) return 0;
    return v->SendViewMessage(kViewMessageDataTip, &tip) ? 1 : 0;
}

int CCutMajorIndexTrend::ShowInfoMine(int) { return ShowMarksAt(lastPoint_.x, lastPoint_.y, view_); }

// Children do not get a double click in the strip. It counts as handled only when the cursor is on
// or near a marked minute.
int CCutMajorIndexTrend::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    if (InMarkStrip(x, y)) return cursor_ >= 0 && MarkedMinuteNear(cursor_) >= 0 ? 1 : 0;
    return CCutRegion::OnLButtonDblClk(flags, x, y, view);
}

void CCutMajorIndexTrend::DrawMarks(ui::DC* dc) const {
    const CPublicData* data = GetPublicData();
    if (!dc || marks_.empty() || !data || !data->imageList || !trend_ || !trend_->Scale()) return;
    const ui::Rect plot = trend_->Scale()->GetScaleRect();
    const int first = std::max(0, trend_->GetFirstVisible());
    // Capped at count_, which keeps the index into entries_ within the counted minutes.
    const int end = std::min(count_, trend_->GetVisibleEnd());
    for (const auto& [minute, items] : marks_) {
        if (minute < first || minute >= end || items.empty()) continue;
        if (!(entries_[size_t(minute)].flags & kMinuteHasMarks)) continue;
        // The picture starts 8 pixels left of the bar but stays inside the plot: with the plot's
        // left edge at 60 and the bar at 64, it is drawn at 61, not 56.
        const int left = std::max(plot.left + 1, int(trend_->GetBarX(minute)) - 8);
        DrawIconItem(*data, data->imageList.get(), dc, kInformationMarkIcon, left, plot.top + 1, 1,
                     ui::Rect());
    }
}
