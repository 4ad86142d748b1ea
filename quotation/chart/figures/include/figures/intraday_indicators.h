// The small indicator figures under an intraday trend: buy and sell power with their
// difference, the volume ratio and the total open interest, one value per minute that the
// region computes; the figures scale, draw and label them.
#pragma once

#include <cstdint>
#include <vector>

#include "figures/intraday_figures.h"

// What the three figures share: a value range that only widens while data keeps coming, the
// cursor minute and a title line of labelled values.
class CDrawTMinuteIndicator : public CDrawTechKLine {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTMinuteIndicator, CDrawTechKLine)

  public:
    CDrawTMinuteIndicator(const ui::Rect& rect, const ui::Rect& margins, int titleRoom,
                          int16_t axisTextItem);
    void Serialize(base::Archive&) override {}
    void RecalAxisScalePos() override;
    // The cursor minute (-1: the last minute with data); redraws the title with a context.
    int SetCursorMinute(int index, CQXView* view, ui::DC* dc);
    virtual int DrawTitleLine(ui::DC* dc) = 0;
    int GetCurrentIndex() const { return current_; }
    double GetTop() const { return top_; }
    double GetBottom() const { return bottom_; }

  protected:
    // Widens top and bottom over series[from, to) (2147483647 skipped).
    void Widen(const int32_t* series, int from, int to);
    // After widening: the span in whole units, the step and the top from the bottom.
    bool Settle(double oldTop, double oldBottom, CQXView* view);
    void ClearTitle(ui::DC* dc, const ui::Rect& area);
    int Shown() const;

    int pointCount_ = 0;
    double top_ = 0;
    double bottom_ = 0;
    int current_ = -1;
    int lastTitle_ = -1;
};

class CDrawTBuySellPower : public CDrawTMinuteIndicator {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTBuySellPower, CDrawTMinuteIndicator)

  public:
    CDrawTBuySellPower(const ui::Rect& rect, const ui::Rect& margins);
    void SetDataCount(int count) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int DrawTitleLine(ui::DC* dc) override;
    void UpdateData(const IntradaySeriesBlock& block, CQXView* view);

  private:
    const int32_t* buy_ = nullptr;
    const int32_t* sell_ = nullptr;
    std::vector<int32_t> difference_;
};

class CDrawTVolumeRatio : public CDrawTMinuteIndicator {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTVolumeRatio, CDrawTMinuteIndicator)

  public:
    CDrawTVolumeRatio(const ui::Rect& rect, const ui::Rect& margins);
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int DrawTitleLine(ui::DC* dc) override;
    void UpdateData(const IntradaySeriesBlock& block, CQXView* view);

  private:
    const int32_t* ratio_ = nullptr;  // ratio x 100
};

class CDrawTTotalHolding : public CDrawTMinuteIndicator {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTTotalHolding, CDrawTMinuteIndicator)

  public:
    CDrawTTotalHolding(const ui::Rect& rect, const ui::Rect& margins);
    void SetDataCount(int count) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int DrawTitleLine(ui::DC* dc) override;
    void UpdateData(const IntradaySeriesBlock* block, CQXView* view);

  private:
    std::vector<int32_t> values_;
};
