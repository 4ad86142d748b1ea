// One small bar chart of a finance page: a framed rectangle with a title bar (item name and
// display unit) and one column per reporting date, each with a three-dimensional bar, its
// value above and its date below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/drawing_object.h"
#include "ui/gdi.h"

// One column of a finance figure.
struct GFFITEMEX {
    double value = 0;
    int32_t date = 0;
    int32_t spare[3] = {15555, 7, 0};
    int16_t faceOffsetY = 0;  // 0: the x offset
    int16_t faceOffsetX = 0;  // 0: a column width / 8
    ui::COLORREF barColour = 0x00C000;
    ui::COLORREF faceColours[2] = {0x00FF00, 0x00FF00};
    ui::COLORREF valueColour = 0x00D400;
    ui::COLORREF dateColour = 0x808000;
    ui::COLORREF textBackground = 0xFF000000;
};

// The base unit of a finance column.
struct FinanceUnitDescriptor {
    int32_t unit = 10000;
    char name[32] = {};
};

class CQXGraphicFinanceFigure : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CQXGraphicFinanceFigure, CQXDrawObj)

  public:
    explicit CQXGraphicFinanceFigure(ui::HWND window);
    ~CQXGraphicFinanceFigure() override;

    void Serialize(base::Archive& ar) override;
    void DeleteContents() override { items_.clear(); }
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int ShowInfoMine(int flag) override { return flag != 0; }
    int GetPointInfoText(int, std::string* text) override {
        if (text) text->clear();
        return 1;
    }
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    virtual void DrawItem(ui::DC* dc, int index);

    void SetUnitDescriptor(const FinanceUnitDescriptor* descriptor);
    // Rows: a 32-bit date followed by floats; the figure's column picks float column + 1.
    void SetItems(const std::vector<const void*>& rows);
    void SetDataColumn(int column) { column_ = column; }
    void SetTitle(std::string_view text);
    const std::string& GetTitle() const { return title_; }
    int SetItemColors(int index, ui::COLORREF bar, int64_t face1, int64_t face2, bool redraw);
    void SetOwnerView(CQXView* view) { owner_ = view; }
    void SetDataObject(void* data) {
        if (data) data_ = data;
    }
    // -2 outside the figure, the column under the point, -1 inside but in no column.
    int HitTestItem(ui::Point p) const;
    int GetItemTipText(std::string* out, ui::Point p) const;
    // The display divisor and unit text for the values (1 when nothing applies).
    int ChooseDisplayUnit(int* divisor);
    const std::string& GetUnitText() const { return unitText_; }
    int ItemCount() const { return int(items_.size()); }

    static std::string ValueText(double v, int decimals, int divisor);
    static std::string DateText(int date);

  private:
    ui::Rect ColumnRect(int i) const;
    void DrawBar(ui::DC* dc, int i, ui::Rect* bar);

    int unitKind_ = 1;
    std::string unitName_;
    int mode_ = 1;
    std::unique_ptr<ui::Font> valueFont_;
    ui::Rect rectCopy_;
    ui::COLORREF background_ = 0xFF000000;
    ui::COLORREF frame_ = 128;
    std::string title_;
    std::unique_ptr<ui::Font> titleFont_;
    ui::COLORREF titleColour_ = 49281;
    ui::COLORREF titleBackground_ = 128;
    int titleHeight_ = 0;
    ui::HWND window_ = 0;
    std::vector<std::unique_ptr<GFFITEMEX>> items_;
    int column_ = -1;
    void* data_ = nullptr;
    int baseUnit_ = 10000;
    int decimals_ = 2;
    CQXView* owner_ = nullptr;
    std::string unitText_ = "万";
};
