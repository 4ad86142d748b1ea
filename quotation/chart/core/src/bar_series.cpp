/*
 * Reworks a series of price bars in place: fits it to the dates of another series, keeps and
 * restores a copy, turns prices into their reciprocals and judges whether a bar rises. The count,
 * not the vector, says how many bars are valid, so every change of the bars must set both
 * together.
 */
#include "chart/bar_series.h"

#include <cmath>
#include <new>

#include "common/record_sort.h"
#include "ui/messages.h"
#include "ui/message_box.h"

// AlignByDate searches the bars as raw records with the date as key at offset 0, so the layout
// must stay fixed.
static_assert(sizeof(BarSeries::Bar) == 40);

namespace {
constexpr int32_t kNoValue = 2147483647;
}

// The result has one slot per bar of the other series. Dates this series lacks get a zero bar
// marked kNoBarDate, and bars the other lacks are dropped. The binary search needs the bars in
// date order.
void BarSeries::AlignByDate(const BarSeries& other) {
    if (count_ < 1 || other.count_ < 1) return;
    try {
        std::vector<Bar> aligned(size_t(other.count_), Bar{});
        RecordSortDesc desc;
        desc.records = reinterpret_cast<uint8_t*>(bars_.data());
        desc.recordSize = int16_t(sizeof(Bar));
        desc.keyOffset = 0;
        desc.keyType = kKeyUInt32;
        desc.first = 0;
        desc.last = count_ - 1;
        for (int32_t i = 0; i < other.count_; ++i) {
            const uint32_t date = other.bars_[size_t(i)].date;
            const int found = BinarySearchRecords(&desc, &date, true);
            if (found >= 0)
                aligned[size_t(i)] = bars_[size_t(found)];
            else
                aligned[size_t(i)].date = kNoBarDate;
        }
        // Replaced only once complete, so running out of memory leaves the old bars in place.
        bars_ = std::move(aligned);
        count_ = other.count_;
    } catch (const std::bad_alloc&) {
        ui::AppMessageBox("Error!...");
    }
}

void BarSeries::FreeBuffers() {
    bars_ = {};
    saved_ = {};
    count_ = 0;
    savedCount_ = 0;
}

void BarSeries::SaveCopy() {
    if (count_ < 1) return;
    saved_.assign(bars_.begin(), bars_.begin() + count_);
    savedCount_ = count_;
}

void BarSeries::RestoreCopy() {
    if (savedCount_ < 1) return;
    try {
        bars_.assign(saved_.begin(), saved_.begin() + savedCount_);
        count_ = savedCount_;
    } catch (const std::bad_alloc&) {
        // A failed restore leaves an empty series rather than a count without bars.
        bars_.clear();
        count_ = 0;
    }
}

void BarSeries::Clear() {
    FreeBuffers();
    header[0] = header[1] = header[2] = 0;
    if (owner_) owner_->OnBarSeriesCleared(0);
}

void BarSeries::InvertPrices(int32_t scale) {
    if (count_ < 1) return;
    const double s = double(float(scale));
    auto invert = [s](int32_t& v) {
        // An empty aligned slot holds zeros, a missing value the marker: neither has a reciprocal.
        if (v == 0 || v == kNoValue) return;
        // This equals scale * scale / v: with scale 100 a stored 250 (2.50) becomes 40 (0.40).
        const double r = s * (1.0 / (double(v) / s));
        if (std::isfinite(r) && std::fabs(r) < 2147483647.0) v = int32_t(std::trunc(r));
    };
    for (int32_t i = 0; i < count_; ++i) {
        Bar& bar = bars_[size_t(i)];
        invert(bar.open);
        invert(bar.high);
        invert(bar.low);
        invert(bar.close);
    }
}

int BarSeries::IsRisingBar(int index) const {
    if (index < 0 || index >= count_) return 0;
    const Bar& bar = bars_[size_t(index)];
    // A flat bar is judged against the previous close: open and close 10 after a close of 11 is
    // not rising. A flat first bar counts as rising.
    if (bar.close != bar.open || index == 0) return bar.close >= bar.open ? 1 : 0;
    return bar.close >= bars_[size_t(index - 1)].close ? 1 : 0;
}
