// The Gann tools of the Gann analysis page: the common base (title band, zoomed and dragged grid,
// start price, change coefficient, colours, mouse), the Gann square of price cells and the Gann
// hexagon of numbered rings, and the maker the Gann region takes them from.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "regions/gann_tools.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace chart_tools {

// What the parameter dialogs hand back; true when confirmed.
struct GannSquareParams {
    double startPrice = 0;
    double step = 0;
    int32_t count = 0;
    int32_t arrangement = 0;
    int32_t support = 0;
    int32_t showNumbers = 0;
};
struct GannHexagonParams {
    double startPrice = 0;
    double step = 0;
    int32_t startDate = 0;
};
class GannParameterSheet {
  public:
    virtual ~GannParameterSheet() = default;
    virtual bool EditSquare(GannSquareParams* params) = 0;
    virtual bool EditHexagon(GannHexagonParams* params) = 0;
};
// The process's parameter dialogs; null: the parameters never change.
void SetGannParameterSheet(GannParameterSheet* sheet);

// Process-wide: cells show numbers; the last drawn square had room for its prices.
bool& GannShowNumbers();
bool& GannPricesFit();

class GannToolBase : public CDrawGannBase {
  public:
    static constexpr int kTitleHeight = 20;
    GannToolBase();

    // ---- the region's operations ----
    bool GetPointTip(ui::Point point, GannPointTip* tip) override;
    std::string GetHelpText(ui::Point) const override { return GetHelpKey(); }
    void StepCellSize(bool grow) override { Zoom(grow); }
    void MoveOrigin(int dx, int dy, bool reset, bool defaultSize) override {
        MoveBy(ui::Point(dx, dy), reset, defaultSize);
    }
    ui::Rect GetBoundRect() const override { return GetRect(); }
    ui::Rect GetContentRect() const override { return GetRect(); }
    ui::Rect GetInvalidRect() const override { return GetRect(); }
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& rect) override;

    // ---- the base's own ----
    virtual int SelectAt(int flag, int x, int y) = 0;
    virtual std::string GetTitleText() const = 0;
    virtual ui::Point GetOrigin() const { return offset_; }
    // 1 when nothing is to be rebuilt; else marks the layout valid and answers 0.
    virtual int RecalcLayout();
    void DrawTitle(ui::DC* dc);

    void SetLayout(const ui::Rect& rect);
    ui::Rect GetGridRect() const;
    int MoveBy(ui::Point delta, bool resetOffset, bool resetScale);
    void Zoom(bool enlarge);
    void FillBackground(ui::DC* dc);
    void InvalidateLayout() { layoutValid_ = 0; }

    int scale() const { return scale_; }
    ui::Point offset() const { return offset_; }
    float step = 0.1f;
    int32_t startDate = 0;
    const ui::Rect& TitleRect() const { return title_; }
    const ui::Rect& GridArea() const { return grid_; }

  protected:
    void Repaint();
    int32_t scale_ = kGannCellDefault;
    ui::Point offset_{0, 0};
    int32_t layoutValid_ = 0;
    // The start price the layout was made with: a new one rebuilds it.
    float laidOutPrice_ = -1.0f;
    int32_t dragging_ = 0;
    ui::Point lastMouse_{0, 0};
    ui::Rect title_;
    ui::Rect grid_;
    ui::Font cellFont_;
    ui::COLORREF textColour_ = 0;
    ui::COLORREF backColour_ = 0;
    ui::COLORREF lineColour_ = 0;
    ui::COLORREF axisColour_ = 0;
    ui::COLORREF diagonalColour_ = 0;
    ui::COLORREF centreColour_ = 0;
    ui::COLORREF selectColour_ = ui::RGB(200, 101, 255);
};

class CDrawGannSquare : public GannToolBase {
  public:
    static constexpr int kMaxCells = 25;
    struct CellParam {
        int32_t number = 0;
        char priceText[24] = {};
        float degrees = 0;
        float percent = 0;
        ui::Rect rect;
        std::string GetTipText() const;
    };

    CDrawGannSquare();
    GannToolKind GetToolKind() const override { return GannToolKind::Square; }
    int EditParameters() override;
    int GetContextMenuId(int, int) override { return 26091; }
    bool GetPointTip(ui::Point point, GannPointTip* tip) override;
    void Draw(ui::DC* dc, const ui::Rect& rect) override;
    int SelectAt(int flag, int x, int y) override;
    std::string GetTitleText() const override;
    int RecalcLayout() override;

    // Takes confirmed parameters: a count other than the odd 7 to 25 keeps the current one.
    int ApplyParams(const GannSquareParams& p);
    const CellParam* GetCellAt(int x, int y) const;
    const CellParam* Cell(int number) const;
    int NumberAt(int column, int row) const { return numbers_[size_t(column)][size_t(row)]; }
    bool GetCellRect(int x, int y, ui::Rect* out) const;
    bool CellFromPoint(int x, int y, int* column, int* row) const;
    float GetLargestPrice() const;

    int32_t columns = 9;
    int32_t rows = 9;
    uint8_t support = 0;
    uint8_t arrangement = 0;
    int32_t selected = -1;

  private:
    void FillGrid();
    bool GetStartCell(int* x, int* y) const;
    bool GetNextCell(int* x, int* y) const;
    std::unique_ptr<CellParam> BuildCell(int n) const;
    void DrawCells(ui::DC* dc);
    void DrawCell(ui::DC* dc, const CellParam& cell, ui::COLORREF fill) const;
    std::array<std::array<int32_t, kMaxCells>, kMaxCells> numbers_{};
    std::vector<std::unique_ptr<CellParam>> cells_;
};

class CDrawGannHexagon : public GannToolBase {
  public:
    static constexpr int kRings = 16;
    static constexpr int kLastNumber = 720;
    enum : int32_t { kFirstMark = 0x1, kSecondMark = 0x2, kCurrent = 0x10 };
    struct NumberParam {
        int32_t number = 0;
        int32_t flags = 0;
        ui::Rect box;
        void ToggleMark(ui::Point p);
    };
    struct SideParam {
        std::vector<NumberParam> numbers;
        ui::Point start;
        ui::Point end;
        bool Set(ui::Point from, ui::Point to, int current, int first, int count);
    };
    struct RingParam {
        std::array<SideParam, 6> sides;
    };

    CDrawGannHexagon();
    GannToolKind GetToolKind() const override { return GannToolKind::Hexagon; }
    int EditParameters() override;
    int GetContextMenuId(int, int) override { return 26090; }
    bool GetPointTip(ui::Point, GannPointTip*) override { return false; }
    void Draw(ui::DC* dc, const ui::Rect& rect) override;
    int SelectAt(int flag, int x, int y) override;
    std::string GetTitleText() const override;
    ui::Point GetOrigin() const override;
    int RecalcLayout() override;

    int ApplyParams(const GannHexagonParams& p);
    static int GetRingFirstNumber(int a, int count);
    int seasonalAngle() const { return seasonal_; }
    const RingParam& Ring(int i) const { return rings_[size_t(i)]; }
    ui::Point centre() const { return centre_; }
    int radius() const { return radius_; }

  private:
    void DrawFrame(ui::DC* dc);
    void DrawSide(ui::DC* dc, SideParam& side, const ui::Rect& clip);
    void DrawNumber(ui::DC* dc, NumberParam& number, ui::Point p, const ui::Rect& clip);
    std::array<RingParam, kRings> rings_;
    ui::Point centre_{0, 0};
    int32_t radius_ = 0;
    int32_t seasonal_ = 0;
};

// The maker of both tools, the one the Gann region takes them from.
GannToolMaker& GetGannTools();

}  // namespace chart_tools
