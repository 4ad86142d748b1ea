// The base of the small quote tables at the right side of a chart page: a grid of text cells in
// one or more side-by-side panels, columns and rows described by line records (widths, labels,
// separator pens, value styles). Value texts carry a leading sign character that selects their
// colour. The subclasses fill the cells from answers and pushes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/drawing_object.h"
#include "formula/shared_records.h"
#include "ui/gdi.h"

// Flags of a line.
enum GridLineFlag : uint16_t {
    kLineFill = 0x100,
    kLineValue = 0x200,
    kLinePercent = 0x400,
    kLineShare = 0x800,
    kLineArrowMarker = 0x1000,
    kLineLeadMarker = 0x2000,
    kLineKeepSign = 0x8000,
};

// Style bits of a table.
enum TableStyle : uint32_t {
    kTableBands = 0x10,
    kTablePanelBands = 0x20,
    kTableBackground = 0x40,
    kTableFrameLeft = 0x100,
    kTableFrameRight = 0x200,
    kTableFrameTop = 0x400,
    kTableFrameBottom = 0x800,
    kTableRowsGiven = 0x1000,
    kTableSelectable = 0x2000,
    kTableHeader = 0x4000,
    kTableRowLabels = 0x8000,
    kTableHistoryDay = 0x800000,
};

// One column or one row of a table.
struct GridLine {
    uint16_t flags = kLinePercent;
    uint8_t kind = 0;
    int32_t size = 0;
    int32_t minSize = 0;
    std::string text;  // at most 63 bytes
    int32_t penStyle = 5;
    int32_t penWidthX = 1;
    int32_t penWidthY = 1;
    const ui::COLORREF* hLineColour = nullptr;
    const ui::COLORREF* vLineColour = nullptr;
    const ui::COLORREF* labelColour = nullptr;  // null keeps the current text colour
    const ui::COLORREF* valueColour = nullptr;  // null: by the sign character
    uint16_t format = 0;                        // 0 left, 1 centre, 2 right

    GridLine() = default;
    GridLine(int size, std::string_view text, uint16_t flags, uint16_t format,
             const ui::COLORREF* labelColour, const ui::COLORREF* valueColour, uint8_t kind = 0);
    int Percentage() const { return (flags & 0xFF) > 100 ? 0 : flags & 0xFF; }
};

// Lines by index; an index outside gives line 0 (one row line serves every row of a list).
class CGridLineArray {
  public:
    void Add(const GridLine& line) { lines_.push_back(line); }
    void RemoveAll() { lines_.clear(); }
    int GetSize() const { return int(lines_.size()); }
    GridLine& At(int index) {
        return lines_[index >= 0 && size_t(index) < lines_.size() ? size_t(index) : 0];
    }
    const GridLine& At(int index) const {
        return lines_[index >= 0 && size_t(index) < lines_.size() ? size_t(index) : 0];
    }
    bool Empty() const { return lines_.empty(); }

  private:
    std::vector<GridLine> lines_;
};

struct TableLayout {
    uint32_t styleBits = 0xFFFF;  // 0xFFFF: none
    int columns = 0;
    int rowsPerPanel = 0;
    int panels = 1;
    const FontProperty* font = nullptr;
    int framePenStyle = 6;
    int marginX = 1;
    int marginY = 1;
    const ui::COLORREF* hFrameColour = nullptr;
    const ui::COLORREF* vFrameColour = nullptr;
    const CGridLineArray* columnLines = nullptr;
    const CGridLineArray* rowLines = nullptr;
    CQXView* view = nullptr;
};

// The colour value of a colour item of the display settings (null without the item): tables keep
// the pointer, so a new scheme shows at the next paint.
const ui::COLORREF* TableColour(int16_t id);

// The frame command a double click on a value cell sends, with its 65-byte record: the action,
// the table's 56-byte instrument record, the cell's price (f32) and a zero word.
inline constexpr int kCommandCellAction = 3344;
inline constexpr size_t kCellActionSize = 65;

// The day the trend figure of a table's region shows; past-day answers of other days are not
// the table's.
class TrendDaySource {
  public:
    virtual ~TrendDaySource() = default;
    virtual int32_t GetShownTrendDay() const = 0;
};

class CDrawRTable : public CQXDrawObj {
    BASE_RUNTIME_CLASS(CDrawRTable, CQXDrawObj, base::kNoSchema)

  public:
    CDrawRTable();
    // The rectangle the layout sizes the table from.
    explicit CDrawRTable(const ui::Rect& rect);
    ~CDrawRTable() override;

    bool IsKindOfSelf() const override { return IsKindOf(CDrawRTable::StaticClass()); }
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    ui::Rect GetContentRect() const override;
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    // The table's own pointer, over any cell.
    int GetHandleCursor(int handle) const override;
    int OnRButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    // Kinds 2 to 5 act on the cell of the last right click.
    int OnLButtonDblClk(unsigned kind, int x, int y, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int HitTest(int x, int y, CQXView* view, int select) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int flag,
                                    std::vector<StockUserInfo*>* list, std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;

    virtual int SetTableLayout(const TableLayout& layout);
    virtual void SetStocks(const StockUserInfo* records, int count, CQXView* view);
    // The value cell under a point with its text; -1 for none.
    virtual int HitTestCell(int x, int y, CQXView* view, int* outKind, std::string* outText);
    virtual bool IsShowingStock(const CodeInfo* code) const;

    int SetCellText(int column, int row, std::string_view text, ui::DC* dc);
    bool GetCellTextAt(int column, int row, std::string* out) const;
    int ColRowToCellIndex(int column, int row) const;
    std::pair<int, int> CellIndexToColRow(int index) const;
    int GetCellRect(int column, int row, ui::Rect* out) const;
    int PlaceCellText(ui::Rect* rect, int index, ui::DC* dc);
    void SetScrollOrigin(CQXView* view, int column, int row);
    int SelectCell(int index, CQXView* view);
    void GrowRows(int n);
    void DrawFrame(ui::DC* dc, const ui::Rect& clip);
    void SetRowsInUse(int rows) { rowsInUse_ = rows; }
    void SetTrendDaySource(const TrendDaySource* source) { trendDay_ = source; }
    // True when no region tells the shown day or it is `day`.
    bool ShowsTrendDay(int32_t day) const { return !trendDay_ || trendDay_->GetShownTrendDay() == day; }

    int GetColumns() const { return columns_; }
    int GetRowsPerPanel() const { return rowsPerPanel_; }
    int GetPanels() const { return panels_; }
    int GetCellCount() const { return int(cells_.size()); }
    int GetHoverCell() const { return hoverCell_; }
    const CGridLineArray& ColumnLines() const { return columnLines_; }
    const CGridLineArray& RowLines() const { return rowLines_; }

  protected:
    // A layout with the side tables' frame (pen style 6, margins 1, colour items 17 and 18).
    int ApplyStandardLayout(uint32_t styleBits, int columns, int rowsPerPanel, int panels, int16_t fontItem,
                            const CGridLineArray& columnLines, const CGridLineArray& rowLines, CQXView* view);
    ui::Rect CellArea(const ui::Rect& table) const;
    ui::Rect WidenToTable(const ui::Rect& cells) const;
    void CalcLineSizes(int* width, int* height);
    // The line that gives a cell its format and flags.
    const GridLine& GoverningLine(int index) const;
    ui::HFONT TableFont() const;

    std::vector<std::string> cells_;
    int columns_ = 0;
    int rowsPerPanel_ = 0;
    int rowsInUse_ = 0;
    int panels_ = 1;
    int headerHeight_ = 0;
    int labelWidth_ = 0;
    int selCol_ = 0, selRow_ = 0;
    int scrollCol_ = 0, scrollRow_ = 0;
    CGridLineArray columnLines_;
    CGridLineArray rowLines_;
    const FontProperty* font_ = nullptr;
    int framePenStyle_ = 6;
    int marginX_ = 1;
    int marginY_ = 1;
    const ui::COLORREF* hFrameColour_ = nullptr;
    const ui::COLORREF* vFrameColour_ = nullptr;
    std::vector<std::unique_ptr<StockUserInfo>> stocks_;
    int hoverCell_ = -1;
    const TrendDaySource* trendDay_ = nullptr;
};
