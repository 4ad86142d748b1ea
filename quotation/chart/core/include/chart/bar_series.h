// The bars of one instrument that a technical-analysis region fills from answers and from the
// local data store and that its K-line figures draw: the working bars and a saved copy, so that
// the bars as received can be restored before a transformation (ex-rights, period merge,
// reciprocal view) is applied again.
#pragma once

#include <cstdint>
#include <vector>

#include "qdata/local_files.h"

// The no-bar date of a slot that another series has and this one does not.
inline constexpr uint32_t kNoBarDate = 2147483647u;

// Told when the series is cleared (with 0).
class BarSeriesOwner {
  public:
    virtual ~BarSeriesOwner() = default;
    virtual void OnBarSeriesCleared(int) = 0;
};

class BarSeries {
  public:
    using Bar = StoredStockDay;

    // Rebuilds the working bars on the dates of `other`: this series' bar where the date is
    // found, else a zero bar with the no-bar date.
    void AlignByDate(const BarSeries& other);
    void FreeBuffers();
    void SaveCopy();
    void RestoreCopy();
    void Clear();
    // Each price v becomes s^2 / v (truncated); zero prices and no-value markers stay.
    void InvertPrices(int32_t scale);
    int IsRisingBar(int index) const;

    void SetBars(std::vector<Bar> bars) {
        bars_ = std::move(bars);
        count_ = int32_t(bars_.size());
    }
    const std::vector<Bar>& Bars() const { return bars_; }
    int32_t Count() const { return count_; }
    int32_t SavedCount() const { return savedCount_; }
    const std::vector<Bar>& SavedBars() const { return saved_; }
    void SetOwner(BarSeriesOwner* owner) { owner_ = owner; }
    int32_t header[3] = {0, 0, 0};  // the owning region's words

  private:
    BarSeriesOwner* owner_ = nullptr;
    int32_t count_ = 0;
    std::vector<Bar> bars_;
    int32_t savedCount_ = 0;
    std::vector<Bar> saved_;
};
