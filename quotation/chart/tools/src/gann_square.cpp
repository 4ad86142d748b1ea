/*
 * Draws a square grid of numbered price cells and answers clicks and tips on it. RecalcLayout
 * first numbers the grid in FillGrid, walking it with GetStartCell and GetNextCell, then builds
 * one record per number in cells_. Drawing, hit testing and tips go from a grid position to its
 * number and from there to the record, so the grid and cells_ have to be rebuilt together.
 * ApplyParams changes the inputs and marks the layout invalid. The parameter sheet and the two
 * display flags are statics shared by every square.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/run_log.h"
#include "tools/gann_tools.h"

namespace chart_tools {

namespace {

constexpr int16_t kFontCells = 2010;
// Smallest side that ApplyParams accepts.
constexpr int kMinCount = 7;

// Holds a bare pointer that nothing here deletes, so the sheet has to outlive its use or be reset
// to null. EditParameters returns 0 while it is null.
GannParameterSheet*& ParamSheet() {
    static GannParameterSheet* sheet = nullptr;
    return sheet;
}

// The arguments go through C varargs, so their types must match the format exactly. Text beyond
// 255 bytes is cut off.
std::string Printf(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

void SetGannParameterSheet(GannParameterSheet* sheet) { ParamSheet() = sheet; }
GannParameterSheet* GetGannParameterSheet() { return ParamSheet(); }

bool& GannShowNumbers() {
    static bool on = false;
    return on;
}

// DrawCells recomputes this on each paint. False means that a price is wider than a cell, and then
// DrawCell and the title fall back to numbers.
bool& GannPricesFit() {
    static bool on = true;
    return on;
}

std::string CDrawGannSquare::CellParam::GetTipText() const {
    return Printf("编号：%d\r\n数据：%s\r\n度数：%.2f\r\n百分比：%.2f%%", number, priceText,
                  double(degrees), double(percent));
}

CDrawGannSquare::CDrawGannSquare() {
    axisColour_ = ui::RGB(0, 200, 200);
    diagonalColour_ = ui::RGB(0, 0, 200);
    centreColour_ = ui::RGB(200, 0, 0);
    SetFixedId(kGannSquareId, 2);
    SetHelpKey("[江恩正方]");
}

std::string CDrawGannSquare::GetTitleText() const {
    // The format is built in two passes: the first puts the number of decimals in and turns each
    // doubled percent sign into a single one. With decimals 2 the price part becomes %.2f, which
    // the second pass fills with startPrice.
    const std::string format =
        Printf("江恩正方   起始价格:%%.%df   变换系数:%%.3f   格数:%%d   %%s   %%s   ", int(decimals));
    std::string title = Printf(format.c_str(), double(startPrice), double(step), columns,
                               support ? "支撑位" : "阻力位",
                               arrangement ? "普通排列" : "逆时针螺旋排列");
    title += GannShowNumbers() || !GannPricesFit() ? "显示编号" : "显示价格";
    return title;
}

bool CDrawGannSquare::GetStartCell(int* x, int* y) const {
    if (arrangement) {
        *x = 0;
        *y = rows - 1;
    } else {
        *x = columns / 2;
        *y = rows / 2;
    }
    return true;
}

// Steps to the cell of the next number and returns false at the end. In the plain arrangement each
// column fills from bottom to top, so with 7 rows number 7 is at the top of column 0 and 8 at the
// bottom of column 1. The spiral runs anticlockwise from the centre (3,3): 2 is at (4,3), 3 at
// (4,2), 5 at (2,2), 7 at (2,4) and 9 at (4,4).
bool CDrawGannSquare::GetNextCell(int* x, int* y) const {
    if (arrangement) {
        if (*y > 0) {
            --*y;
        } else if (*x < columns - 1) {
            ++*x;
            *y = rows - 1;
        } else {
            return false;
        }
        return true;
    }
    const int cx = columns / 2, cy = rows / 2;
    if (*x == cx && *y == cy) {
        ++*x;
        return true;
    }
    if (*x >= columns - 1 && *y >= rows - 1) return false;
    // The distances from the centre tell whether the walk is on a horizontal or a vertical side of
    // the current ring. The upper left quadrant compares with < instead of <=, because the walk
    // must turn down at that corner, while at the lower right corner it goes one cell further
    // right into the next ring.
    const int h = std::abs(*x - cx), l = std::abs(*y - cy);
    if (*x >= cx && *y >= cy) {
        if (h <= l) ++*x; else --*y;
    } else if (*x >= cx) {
        if (h <= l) --*x; else --*y;
    } else if (*y >= cy) {
        if (h <= l) ++*x; else ++*y;
    } else {
        if (h < l) --*x; else ++*y;
    }
    return true;
}

void CDrawGannSquare::FillGrid() {
    // The whole array is cleared, not just the part in use, so that no numbers remain from a
    // larger grid. A cell left at 0 has no record, as Cell rejects 0.
    for (auto& column : numbers_) column.fill(0);
    int x = 0, y = 0, n = 1;
    GetStartCell(&x, &y);
    const int total = columns * rows;
    while (n <= total && x >= 0 && x < columns && y >= 0 && y < rows) {
        numbers_[size_t(x)][size_t(y)] = n++;
        if (!GetNextCell(&x, &y)) break;
    }
}

bool CDrawGannSquare::GetCellRect(int x, int y, ui::Rect* out) const {
    if (x < 0 || x >= columns || y < 0 || y >= rows) return false;
    const ui::Rect g = GetGridRect();
    // Whole-pixel cell sizes, with a gap of 2 pixels at the left and top. In a grid 700 wide with
    // 7 columns, column 1 runs from 102 to 200 relative to the grid's left edge. The scroll offset
    // is not included; DrawCell adds it.
    const int w = (g.right - g.left) / columns, h = (g.bottom - g.top) / rows;
    out->left = x * w + g.left + 2;
    out->top = y * h + g.top + 2;
    out->right = out->left + w - 2;
    out->bottom = out->top + h - 2;
    return true;
}

// Returns null for a number past the last cell, which is how RecalcLayout's loop ends. It finds
// the position by searching the numbered grid, so FillGrid must have run.
std::unique_ptr<CDrawGannSquare::CellParam> CDrawGannSquare::BuildCell(int n) const {
    if (n < 1 || n > columns * rows) return nullptr;
    auto cell = std::unique_ptr<CellParam>(new (std::nothrow) CellParam());
    if (!cell) {
        AppendErrorReport("VeruRivoDav", "DrawGannSquare", __LINE__, "malloc memory fail...");
        return nullptr;
    }
    cell->number = n;
    bool found = false;
    for (int x = 0; x < columns && !found; ++x)
        for (int y = 0; y < rows && !found; ++y)
            if (numbers_[size_t(x)][size_t(y)] == n) found = GetCellRect(x, y, &cell->rect);
    if (!found) {
        AppendErrorReport("VeruRivoDav", "DrawGannSquare", __LINE__, "GetDescStr() get rect error");
        return nullptr;
    }
    // A start price of 0 would divide by zero in the percentage, so 1 stands in as the base. With
    // start 10, step 0.5 and n = 3 the price is 11 and the percentage 10; with support set they
    // are 9 and -10.
    const float base = startPrice == 0.0f ? 1.0f : startPrice;
    const float price = support ? startPrice - step * float(n - 1) : startPrice + step * float(n - 1);
    std::snprintf(cell->priceText, sizeof cell->priceText, "%.3f", double(price));
    cell->percent = (price - base) * 100.0f / base;
    cell->degrees = float(n - 1) * 0.36f;
    return cell;
}

int CDrawGannSquare::RecalcLayout() {
    if (GannToolBase::RecalcLayout() == 1) return 1;
    FillGrid();
    cells_.clear();
    // Stopping at the first null keeps cells_ without holes, so number n is always at index n - 1,
    // as Cell expects.
    for (int n = 1;; ++n) {
        std::unique_ptr<CellParam> cell = BuildCell(n);
        if (!cell) break;
        cells_.push_back(std::move(cell));
    }
    return 1;
}

const CDrawGannSquare::CellParam* CDrawGannSquare::Cell(int number) const {
    if (number < 1 || size_t(number) > cells_.size()) return nullptr;
    return cells_[size_t(number - 1)].get();
}

bool CDrawGannSquare::CellFromPoint(int x, int y, int* column, int* row) const {
    ui::Rect g = GetGridRect();
    // The grid rectangle is shifted by the same offset that DrawCell applies, so that clicks match
    // what is on the screen.
    g.OffsetRect(offset_.x, offset_.y);
    if (!g.PtInRect(ui::Point(x, y)) || columns <= 0 || rows <= 0) return false;
    const double w = double(g.right - g.left) / columns, h = double(g.bottom - g.top) / rows;
    if (w == 0 || h == 0) return false;
    *column = std::clamp(int((x - g.left) / w), 0, columns - 1);
    *row = std::clamp(int((y - g.top) / h), 0, rows - 1);
    return true;
}

const CDrawGannSquare::CellParam* CDrawGannSquare::GetCellAt(int x, int y) const {
    int column = 0, row = 0;
    if (!CellFromPoint(x, y, &column, &row)) return nullptr;
    return Cell(numbers_[size_t(column)][size_t(row)]);
}

int CDrawGannSquare::SelectAt(int, int x, int y) {
    int column = 0, row = 0;
    if (!CellFromPoint(x, y, &column, &row)) return 0;
    const int n = numbers_[size_t(column)][size_t(row)];
    if (n < 0 || size_t(n) > cells_.size()) return 0;
    // The selection is kept as a number, not a position, so the highlight follows that number when
    // the arrangement changes.
    selected = n;
    Repaint();
    return 1;
}

bool CDrawGannSquare::GetPointTip(ui::Point point, GannPointTip* tip) {
    if (!tip) return false;
    tip->title.clear();
    tip->text.clear();
    const CellParam* cell = GetCellAt(point.x, point.y);
    if (!cell) return false;
    tip->title = "江恩工具";
    tip->text = cell->GetTipText();
    return true;
}

// Gives DrawCells its sample for the text width. Support prices fall from startPrice, so the first
// is the largest; otherwise the last cell has it, for example 10 + 48 * 0.5 = 34 in a 7 by 7 grid.
float CDrawGannSquare::GetLargestPrice() const {
    return support ? startPrice : startPrice + float(columns * rows - 1) * step;
}

void CDrawGannSquare::Draw(ui::DC* dc, const ui::Rect& rect) {
    GannToolBase::Draw(dc, rect);
    const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
    FillBackground(dc);
    // Cells come before the title, because DrawCells decides GannPricesFit, which the title text
    // reads.
    DrawCells(dc);
    DrawTitle(dc);
    dc->SetBkMode(oldBk);
}

void CDrawGannSquare::DrawCells(ui::DC* dc) {
    const ui::HFONT chartFont = GetPublicData()->GetFont(kFontCells);
    ui::LOGFONT description;
    if (!chartFont || !ui::GetObject(chartFont, &description)) description = ui::LOGFONT();
    const std::string sample = GannShowNumbers() ? Printf("%d", columns * rows)
                                                 : Printf("%.3f", double(GetLargestPrice()));
    const ui::Rect g = GetGridRect();
    const int cellWidth = columns > 0 ? (g.right - g.left) / columns : 0;
    GannPricesFit() = true;
    const ui::HGDIOBJ before = chartFont ? dc->SelectObject(chartFont) : 0;
    ui::LOGFONT made = description;
    // If the sample is too wide in the chart font, a small narrow font is tried. The second
    // measurement below uses that new font, and only if it is still too wide do prices give way to
    // numbers.
    if (dc->GetTextExtent(sample).cx > cellWidth) {
        made.lfHeight = 12;
        made.lfWidth = 4;
    }
    cellFont_.DeleteObject();
    cellFont_.CreateFontIndirect(made);
    if (cellFont_.GetSafeHandle()) dc->SelectObject(cellFont_.handle());
    if (!GannShowNumbers()) GannPricesFit() = cellWidth - 2 >= dc->GetTextExtent(sample).cx;
    const ui::COLORREF oldText = dc->SetTextColor(textColour_);
    const int cx = columns / 2, cy = rows / 2;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const int n = numbers_[size_t(i)][size_t(j)];
            const CellParam* cell = Cell(n);
            if (!cell) continue;
            // The order of the tests sets the priority: centre, selection, axes, diagonals. The
            // centre therefore keeps its own colour even when it is selected.
            ui::COLORREF fill = backColour_;
            if (i == cx && j == cy)
                fill = centreColour_;
            else if (n == selected)
                fill = selectColour_;
            else if (i == cx || j == cy)
                fill = axisColour_;
            else if (std::abs(i - cx) == std::abs(j - cy))
                fill = diagonalColour_;
            DrawCell(dc, *cell, fill);
        }
    }
    dc->SetTextColor(oldText);
    if (before) dc->SelectObject(before);
}

void CDrawGannSquare::DrawCell(ui::DC* dc, const CellParam& cell, ui::COLORREF fill) const {
    ui::Rect r = cell.rect;
    r.OffsetRect(offset_.x, offset_.y);
    ui::Rect overlap;
    // Cells scrolled completely out of the grid area are skipped.
    if (!overlap.IntersectRect(r, grid_)) return;
    dc->FillSolidRect(r, fill);
    const std::string text = GannPricesFit() && !GannShowNumbers() ? std::string(cell.priceText)
                                                                   : Printf("%d", cell.number);
    ui::Rect t = r;
    dc->DrawText(text, &t, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOCLIP);
    ui::Pen pen(ui::PS_SOLID, 1, lineColour_);
    const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    if (oldPen) dc->SelectObject(oldPen);
}

// Takes over the values that differ and returns 1 if there were any. A count that is refused, such
// as 8, leaves the size alone while the other fields still apply.
int CDrawGannSquare::ApplyParams(const GannSquareParams& p) {
    bool changed = false;
    if (float(p.startPrice) != startPrice) {
        startPrice = float(p.startPrice);
        changed = true;
    }
    if (float(p.step) != step) {
        step = float(p.step);
        changed = true;
    }
    // The spiral reaches every cell of odd sizes only, and the grid holds 25 a side.
    if (p.count != columns && p.count >= kMinCount && p.count <= kMaxCells && p.count % 2 == 1) {
        columns = rows = p.count;
        changed = true;
    }
    if (uint8_t(p.arrangement) != arrangement) {
        arrangement = uint8_t(p.arrangement);
        changed = true;
    }
    if (uint8_t(p.support) != support) {
        support = uint8_t(p.support);
        changed = true;
    }
    if ((p.showNumbers != 0) != GannShowNumbers()) {
        GannShowNumbers() = p.showNumbers != 0;
        changed = true;
    }
    if (!changed) return 0;
    layoutValid_ = 0;
    Repaint();
    return 1;
}

int CDrawGannSquare::EditParameters() {
    if (!GetOwnView() || !ParamSheet()) return 0;
    // The sheet edits a copy, so cancelling leaves the tool unchanged.
    GannSquareParams p{startPrice, step, columns, arrangement, support, GannShowNumbers() ? 1 : 0};
    if (!ParamSheet()->EditSquare(&p)) return 0;
    return ApplyParams(p);
}

}  // namespace chart_tools
