// The star field: a scatter of many instruments, each placed by two quote fields chosen for
// the horizontal and the vertical axis. The star-field region holds the stars (sorted by x) and
// the two column ids; the figure computes the ranges, lays out the axes, draws the stars and
// finds the stars under the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "figures/tech_kline.h"

class StockUserInfo;

// One star of the region, members in the region's order.
struct StarFieldItem {
    double x = 0;
    double x2 = 0;
    double y = 0;
    double y2 = 0;
    int32_t value = 0;
    StockUserInfo* instrument = nullptr;
};

// What the figure reads of its star-field region.
class StarFieldRegionServices {
  public:
    virtual ~StarFieldRegionServices() = default;
    virtual StarFieldItem* GetStars(int* count) = 0;
    // Column ids of the horizontal and the vertical axis field.
    virtual std::pair<int16_t, int16_t> GetAxisColumns() const = 0;
    virtual void OpenStarStock(StockUserInfo* instrument, StarFieldItem* star) = 0;
    // The name of a quote-table column.
    virtual std::string GetColumnName(int column) const = 0;
};

// Columns with a meaning of their own on the axes.
inline constexpr int16_t kColumnChangePercent = 10057;  // clamped to +-11.1

class CDrawTStarField : public CDrawTechKLine {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTStarField, CDrawTechKLine)

  public:
    CDrawTStarField(const ui::Rect& rect, const ui::Rect& margins);

    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void RecalAxisScalePos() override;
    void SetTitleText(std::string_view text) override { starTitle_ = text; }
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;

    void SetStarRegion(StarFieldRegionServices* region) { stars_ = region; }
    void RecalcRanges(int first, int last);
    std::pair<double, double> PointToStarValue(int x, int y) const;
    ui::Point StarValueToPoint(double x, double y) const;
    int FindStarsNear(std::vector<StarFieldItem*>* found, double x, double y) const;
    int HitTestStars(std::vector<StarFieldItem*>* found, int x, int y) const;
    // The tip: the value texts at the point and the instruments of the stars near it.
    int GetStarTip(PointInfoText* tip, ui::Point p) const;

    double GetLargestX() const { return largestX_.value(); }
    double GetSmallestX() const { return smallestX_.value(); }
    double GetLargestY() const { return largestY_; }
    double GetSmallestY() const { return smallestY_; }

  private:
    ui::Rect InnerRect() const;

    StarFieldRegionServices* stars_ = nullptr;
    int largestIndex_ = 0;
    FormulaValueCell largestX_{0.0};
    int smallestIndex_ = 0;
    FormulaValueCell smallestX_{0.0};
    double smallestY_ = 0;
    double largestY_ = 0;
    std::string starTitle_;
};
