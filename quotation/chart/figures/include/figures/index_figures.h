// The market-index intraday figures: the index line with its average and red and green sticks
// on an axis centred on the previous close and rounded to whole percents, and the long/short
// (BBI) and advance/decline (ADL) breadth figures under it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "figures/intraday_indicators.h"

class CDrawTMajorIndexTrend : public CDrawTechKLine {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTMajorIndexTrend, CDrawTechKLine)

  public:
    CDrawTMajorIndexTrend(const ui::Rect& rect, const ui::Rect& margins, uint32_t style);

    void Serialize(base::Archive&) override {}
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void RecalAxisScalePos() override;
    void SetCaption(std::string_view) override {}
    int CanShowTitle() const override { return 0; }

    void OnUpdate(const IntradaySeriesBlock& block, CQXView* view);
    void SetReferencePrice(int reference) { reference_ = reference; }
    int GetMaxDeviation() const { return deviation_; }
    double GetHalfSpan() const { return halfSpan_; }
    std::vector<std::unique_ptr<IndicatorLineInfo>>& Indicators() { return indicators_; }

  private:
    int deviation_ = 0;
    double halfSpan_ = 0;
    int reference_ = 0;
    int pointCount_ = 0;
    const MinuteEntry* entries_ = nullptr;
    const int32_t* averages_ = nullptr;
    const int32_t* sticks_ = nullptr;
    std::vector<std::unique_ptr<IndicatorLineInfo>> indicators_;
};

// The breadth figures: one series, a range that widens while data keeps coming.
class CDrawTBreadth : public CDrawTMinuteIndicator {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTBreadth, CDrawTMinuteIndicator)

  public:
    CDrawTBreadth(const ui::Rect& rect, const ui::Rect& margins, int16_t axisText, int16_t line,
                  uint32_t style, const char* title, const char* label, bool flatDrawsTitle);
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int DrawTitleLine(ui::DC* dc) override;
    void UpdateData(const IntradaySeriesBlock& block, CQXView* view);
    // The current index as given, also when negative (then no title).
    void SetCursorIndexOf(int index, CQXView* view, ui::DC* dc);

  private:
    const int32_t* series_ = nullptr;
    int16_t axisText_, line_;
    const char* title_;
    const char* label_;
    bool flatDrawsTitle_;
};

class CDrawTBBI : public CDrawTBreadth {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTBBI, CDrawTBreadth)

  public:
    CDrawTBBI(const ui::Rect& rect, const ui::Rect& margins);
};

class CDrawTMajorIndexADL : public CDrawTBreadth {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTMajorIndexADL, CDrawTBreadth)

  public:
    CDrawTMajorIndexADL(const ui::Rect& rect, const ui::Rect& margins);
};
