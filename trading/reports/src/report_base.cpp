/*
 * Lays out and draws an account statement made of a title, pair tables, a net line and five grids,
 * or a single delivery form. LayOut turns the data into a list of pieces, each with a page and a
 * top position, and PrintPage draws the pieces of the page it is asked for. MeasureReport
 * estimates the height, runs LayOut and reports the page count. The drawing routines and LayOut
 * compute heights with the same formulas, so a change to one has to be made in the other as well.
 */
#include "trading/reports/report_base.h"

#include <algorithm>

#include "ui/gdi.h"
#include "ui/system.h"

namespace trading::reports {

namespace {

// CellAt returns a reference, so the blank it falls back to must outlive the call.
const std::string kEmpty;

const std::string& CellAt(const std::vector<std::string>& cells, size_t i) {
    return i < cells.size() ? cells[i] : kEmpty;
}

// Missing pairs come back as a shared empty one, so a table with too little data still draws its
// full frame with blank cells.
const ReportPair& PairAt(const std::vector<ReportPair>& pairs, size_t i) {
    static const ReportPair empty;
    return i < pairs.size() ? pairs[i] : empty;
}

// Selects a point font made for the context and puts the old one back when it ends.
class ScopedFont {
  public:
    // The size is in tenths of a point: 200 is a 20 point font, 100 a 10 point one.
    ScopedFont(ui::DC* dc, int tenths) : dc_(dc) {
        font_ = ui::CreatePointFont(tenths, "宋体", dc);
        old_ = dc_->SelectObject(font_);
    }
    ScopedFont(ui::DC* dc, const ui::LOGFONT& lf) : dc_(dc) {
        font_ = ui::CreateFontIndirect(lf);
        old_ = dc_->SelectObject(font_);
    }
    // The old font goes back first, because GDI does not delete a font properly while it is
    // selected into a context.
    ~ScopedFont() {
        dc_->SelectObject(old_);
        ui::DeleteObject(font_);
    }
    // A copy would delete the same font twice.
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

  private:
    ui::DC* dc_;
    ui::HFONT font_;
    ui::HGDIOBJ old_;
};

// Falls back to 96 when there is no screen context or it reports nothing useful, so the scale
// factors are never zero.
int ScreenPixelsPerInch(int index) {
    ui::ClientDC screen(0);
    const int v = screen.IsValid() ? screen.GetDeviceCaps(index) : 0;
    return v > 0 ? v : 96;
}

}  // namespace

// Measures for printed pages. tableLeft + tableWidth must equal tableRight, here 80 + 4570 = 4650,
// because outlines use the edges while columns are divided from the width.
ReportLayout PrintLayout() {
    ReportLayout l;
    l.rowHeight = 160; l.titleGap = 114; l.tableWidth = 4570; l.tableLeft = 80;
    l.tableRight = 4650; l.sectionGap = 50; l.firstTableTop = 513; l.footerTop = 6650;
    l.secondPageTop = 300; l.titleLeft = 1450; l.titleTop = 100; l.titleRuleY = 300;
    l.pairsPerRow = 3; l.headerRowHeight = 220; l.customerLabelWidth = 400; l.customerRows = 2;
    l.fundLabelWidth = 640; l.fundRows = 5; l.fundDetailLabelWidth = 500; l.fundDetailRows = 8;
    l.storageColumnCount = 11; l.deferColumnCount = 10; l.surplusColumnCount = 3;
    l.matchFlowColumnCount = 8; l.fundFlowColumnCount = 6; l.cellInsetX = 30; l.cellInsetY = 25;
    l.charCell = 80; l.formTitleTop = 300; l.formTitleGap = 100; l.weightRowHeight = 220;
    l.weightTextTop = 40;
    return l;
}

// The same measures for the screen, with 20 + 718 = 738. footerTop can be 0 because LayOut
// compares positions with it only when pagedOutput is set.
ReportLayout ScreenLayout() {
    ReportLayout l;
    l.rowHeight = 20; l.titleGap = 18; l.tableWidth = 718; l.tableLeft = 20; l.tableRight = 738;
    l.sectionGap = 8; l.firstTableTop = 82; l.footerTop = 0; l.secondPageTop = 48;
    l.titleLeft = 232; l.titleTop = 16; l.titleRuleY = 48; l.pairsPerRow = 3;
    l.headerRowHeight = 35; l.customerLabelWidth = 64; l.customerRows = 2;
    l.fundLabelWidth = 102; l.fundRows = 5; l.fundDetailLabelWidth = 102; l.fundDetailRows = 8;
    l.storageColumnCount = 11; l.deferColumnCount = 10; l.surplusColumnCount = 3;
    l.matchFlowColumnCount = 8; l.fundFlowColumnCount = 6; l.cellInsetX = 5; l.cellInsetY = 4;
    l.charCell = 13; l.formTitleTop = 48; l.formTitleGap = 16; l.weightRowHeight = 35;
    l.weightTextTop = 6;
    return l;
}

// Heading, unit, number of left-aligned columns and the equal-width switch for each grid. The
// order must match GridOf, or a grid would be drawn under another one's heading.
const GridSection& GridSectionOf(int index) {
    static const GridSection kSections[] = {
        {"库存信息", "单位:克", 1, true},
        {"延期持仓信息", "数量:手  金额:元", 2, false},
        {"本期盈亏信息", "单位:元", 1, true},
        {"成交流水", "数量:手  金额:元", 1, false},
        {"出入金流水", "", 1, false},
    };
    // An index out of range takes the nearest entry: 9 gives the last section and -1 the first.
    return kSections[std::clamp(index, 0, 4)];
}

// Scales are relative to 96 pixels per inch, so a 120 dpi screen gives 1.25.
CReportBase::CReportBase() {
    xScale = float(ScreenPixelsPerInch(ui::LOGPIXELSX)) / 96.0f;
    yScale = float(ScreenPixelsPerInch(ui::LOGPIXELSY)) / 96.0f;
    screenPrintInfo.m_nCurPage = 1;
}

// The base version draws nothing. PrintPage calls it after the pieces, when the table font has
// already been released, so a footer has to select its own font.
void CReportBase::DrawPageFooter(ui::DC*, ui::PrintInfo*) {}

// Indexes 0 to 4 are the drawing order used by LayOut. Anything else gives the fund flow grid.
const ReportGrid& CReportBase::GridOf(int index) const {
    switch (index) {
        case 0: return storage;
        case 1: return defer;
        case 2: return surplus;
        case 3: return matchFlow;
        default: return fundFlow;
    }
}

// ---- primitives -----------------------------------------------------------------------------

namespace {
// y is the top of the table, and the heading goes titleGap above it. The previous table must
// therefore leave that space, which is why the drawing routines add titleGap to the position they
// return.
void SectionHeading(CReportBase& r, ui::DC* dc, int y, const std::string& title,
                    const std::string& unit) {
    const ReportLayout& l = r.layout;
    dc->TextOut(r.X(l.tableLeft + l.cellInsetX), y - r.Y(l.titleGap), title);
    dc->SetTextAlign(ui::TA_RIGHT);
    dc->TextOut(r.X(l.tableRight - l.cellInsetX), y - r.Y(l.titleGap), unit);
    // Text alignment is state of the context, so it is put back for callers that expect
    // left-aligned text.
    dc->SetTextAlign(ui::TA_LEFT);
}

// A pair table's heading, outline and row rules; its bottom.
int DrawPairFrame(CReportBase& r, ui::DC* dc, int y, int rows, const std::string& title,
                  const std::string& unit) {
    const ReportLayout& l = r.layout;
    SectionHeading(r, dc, y, title, unit);
    // The scaled row height is multiplied, not the product scaled, so that the outline, the rules
    // and the text, which advances by Y(rowHeight), all agree.
    const int bottom = y + rows * r.Y(l.rowHeight);
    // Rectangle fills its inside with the current brush, so the outline has to come before the
    // rules and the text.
    dc->Rectangle(r.X(l.tableLeft), y, r.X(l.tableRight), bottom);
    for (int k = 1; k < rows; ++k) {
        dc->MoveTo(r.X(l.tableLeft), y + k * r.Y(l.rowHeight));
        dc->LineTo(r.X(l.tableRight), y + k * r.Y(l.rowHeight));
    }
    return bottom;
}
}  // namespace

void CReportBase::DrawReportTitle(ui::DC* dc) {
    // This font replaces the 10 point one set by PrintPage only until the function returns, so
    // later pieces get the smaller font back.
    ScopedFont font(dc, 200);
    dc->TextOut(X(layout.titleLeft), Y(layout.titleTop), title);
    dc->MoveTo(X(layout.tableLeft), Y(layout.titleRuleY));
    dc->LineTo(X(layout.tableRight), Y(layout.titleRuleY));
}

// Draws rows of p label and value pairs. L is the label width already scaled by the caller; P is
// the width of one pair and V what is left for the value. Pairs fill the table row by row, and
// pairs beyond rows * p are not drawn. The result is the top for the next table.
int CReportBase::DrawPairTable(ui::DC* dc, int y, int rows, int p, int L,
                               const std::vector<ReportPair>& pairs,
                               const std::string& sectionTitle, const std::string& unit) {
    const ReportLayout& l = layout;
    const int bottom = DrawPairFrame(*this, dc, y, rows, sectionTitle, unit);
    // Keeps the division and the remainders below from dividing by zero.
    p = std::max(p, 1);
    const int P = X(l.tableWidth) / p;
    const int V = P - L;
    int x = X(l.tableLeft);
    // There are 2p - 1 inner lines, alternately a label and a value apart. With screen measures at
    // scale 1, three pairs and a label of 102 give P = 239 and V = 137, so the lines fall at 122,
    // 259, 361, 498 and 600.
    for (int k = 1; k <= 2 * p - 1; ++k) {
        x += (k % 2) ? L : V;
        dc->MoveTo(x, y);
        dc->LineTo(x, bottom);
    }
    int cx = X(l.tableLeft), cy = y;
    for (int i = 0; i < rows * p; ++i) {
        if (i % p == 0) {
            cx = X(l.tableLeft);
            if (i > 0) cy += Y(l.rowHeight);
        } else {
            cx += P;
        }
        const ReportPair& pair = PairAt(pairs, size_t(i));
        const int ty = cy + Y(l.cellInsetY);
        dc->TextOut(cx + X(l.cellInsetX), ty, pair.label);
        if (pair.leftAlign) {
            dc->TextOut(cx + X(l.cellInsetX) + L, ty, pair.value);
        } else {
            dc->SetTextAlign(ui::TA_RIGHT);
            // Right-aligned values are anchored at the end of the pair, one inset before the next
            // label cell.
            dc->TextOut(cx + P - X(l.cellInsetX), ty, pair.value);
        }
        dc->SetTextAlign(ui::TA_LEFT);
    }
    // Includes the gap below this table and the heading space of the next. LayOut advances by the
    // same expression.
    return y + Y(rows * l.rowHeight + l.sectionGap + l.titleGap);
}

// Differs from DrawPairTable in that each value column has its own share of the width. valueWidths
// holds percentages of the space left after the p labels, not of the whole table.
int CReportBase::DrawCustomerTable(ui::DC* dc, int y, int rows, int p, int L,
                                   const std::vector<ReportPair>& pairs,
                                   const std::string& sectionTitle, const std::string& unit,
                                   const std::vector<int>& valueWidths) {
    const ReportLayout& l = layout;
    const int bottom = DrawPairFrame(*this, dc, y, rows, sectionTitle, unit);
    p = std::max(p, 1);
    // With screen measures at scale 1 and labels of 64, 718 - 3 * 64 leaves 526 for the values.
    // The default shares of 33, 33 and 34 percent then give 173, 173 and 178.
    const int A = X(l.tableWidth) - p * L;
    std::vector<int> V(static_cast<size_t>(p));
    for (int k = 0; k < p; ++k) {
        // Without a customer row the table still takes its usual thirds.
        const int percent = size_t(k) < valueWidths.size() ? valueWidths[size_t(k)]
                                                            : (k + 1 == p ? 100 - 33 * (p - 1) : 33);
        V[size_t(k)] = int(double(percent) / 100.0 * A);
    }
    int x = X(l.tableLeft);
    for (int k = 1; k <= 2 * p - 1; ++k) {
        // Odd steps cross a label; even steps cross a value, with k = 2 using V[0] and k = 4 using
        // V[1].
        x += (k % 2) ? L : V[size_t(k / 2 - 1)];
        dc->MoveTo(x, y);
        dc->LineTo(x, bottom);
    }
    int cx = X(l.tableLeft), cy = y;
    for (int i = 0; i < rows * p; ++i) {
        if (i % p == 0) {
            cx = X(l.tableLeft);
            if (i > 0) cy += Y(l.rowHeight);
        } else {
            // Moves past the label and value of the pair before this one, whose width is the one
            // that counts: i = 4 with three pairs a row uses V[0].
            cx += L + V[size_t((i - 1) % p)];
        }
        const ReportPair& pair = PairAt(pairs, size_t(i));
        const int ty = cy + Y(l.cellInsetY);
        dc->TextOut(cx + X(l.cellInsetX), ty, pair.label);
        if (pair.leftAlign) {
            dc->TextOut(cx + X(l.cellInsetX) + L, ty, pair.value);
        } else {
            dc->SetTextAlign(ui::TA_RIGHT);
            dc->TextOut(cx + L + V[size_t(i % p)] - X(l.cellInsetX), ty, pair.value);
        }
        dc->SetTextAlign(ui::TA_LEFT);
    }
    return y + Y(rows * l.rowHeight + l.sectionGap + l.titleGap);
}

// Expects (r + 1) * c cells in row order, with the column headings first; missing cells are drawn
// blank. The heading row has its own height, so r counts data rows only. The first leftColumns
// columns are left-aligned and the rest right-aligned.
int CReportBase::DrawGridTable(ui::DC* dc, int y, int r, int c,
                               const std::vector<std::string>& cells,
                               const std::string& sectionTitle, const std::string& unit,
                               const std::vector<ColumnDesc>& descs, int leftColumns,
                               bool equalWidths) {
    const ReportLayout& l = layout;
    dc->SetTextAlign(ui::TA_LEFT);
    SectionHeading(*this, dc, y, sectionTitle, unit);
    const int bottom = y + r * Y(l.rowHeight) + Y(l.headerRowHeight);
    dc->Rectangle(X(l.tableLeft), y, X(l.tableRight), bottom);
    // Starts at 0 to draw the line under the heading row; the bottom line is already part of the
    // outline.
    for (int k = 0; k < r; ++k) {
        const int ry = y + Y(l.headerRowHeight) + k * Y(l.rowHeight);
        dc->MoveTo(X(l.tableLeft), ry);
        dc->LineTo(X(l.tableRight), ry);
    }
    c = std::max(c, 1);
    std::vector<int> widths(static_cast<size_t>(c));
    for (int j = 0; j < c; ++j) {
        // A column without a description gets width 0 unless the widths are equal, so descs should
        // cover all c columns when percentages are used.
        const int percent = size_t(j) < descs.size() ? descs[size_t(j)].widthPercent : 0;
        widths[size_t(j)] = equalWidths ? X(l.tableWidth) / c
                                        : int(X(l.tableWidth) * percent / 100);
    }
    int x = X(l.tableLeft);
    for (int j = 1; j < c; ++j) {
        x += widths[size_t(j - 1)];
        dc->MoveTo(x, y);
        dc->LineTo(x, bottom);
    }
    // Height of a character cell, used below as the width of one full-width character, which is
    // counted as two bytes.
    const int em = Y(l.charCell);
    int cx = X(l.tableLeft), cy = y;
    for (int i = 0; i < (r + 1) * c; ++i) {
        const int column = i % c;
        const int w = widths[size_t(column)];
        if (column == 0) {
            cx = X(l.tableLeft);
            // The first data row lies one heading height below the top; each later row adds a
            // normal row height.
            if (i == c) cy += Y(l.headerRowHeight);
            else if (i > c) cy += Y(l.rowHeight);
        } else {
            cx += widths[size_t(column - 1)];
        }
        const std::string& text = CellAt(cells, size_t(i));
        if (i < c) {
            dc->SetTextAlign(ui::TA_LEFT);
            const ColumnDesc desc = size_t(column) < descs.size() ? descs[size_t(column)] : ColumnDesc();
            const int n = int(text.size());
            // A long heading is split by bytes into two centred lines, the second one charCell
            // lower. wrapBytes must fall on a character boundary: with 8, a heading of 12 bytes is
            // cut into 8 and 4.
            if (desc.wrapHeader && n > desc.wrapBytes) {
                const int first = desc.wrapBytes;
                const int m = n - first;
                dc->TextOut(cx + (w - em * (first / 2)) / 2, cy + Y(l.cellInsetY),
                            std::string_view(text).substr(0, size_t(first)));
                dc->TextOut(cx + (w - em * (m / 2)) / 2, cy + Y(l.charCell + l.cellInsetY),
                            std::string_view(text).substr(size_t(first)));
            } else {
                // Centres by estimated width instead of measuring: 8 bytes at an em of 13 count as
                // 52, so in a column of 65 the text starts 6 from the left edge. Half-width text
                // is estimated the same way.
                dc->TextOut(cx + (w - em * (n / 2)) / 2,
                            cy + Y(l.headerRowHeight - l.charCell) / 2, text);
            }
        } else if (column < leftColumns) {
            dc->SetTextAlign(ui::TA_LEFT);
            dc->TextOut(cx + X(l.cellInsetX), cy + Y(l.cellInsetY), text);
        } else {
            dc->SetTextAlign(ui::TA_RIGHT);
            // In paged output the last column is anchored to the table edge, because column widths
            // cut down to whole numbers can add up to less than the table. The 20 is not scaled by
            // X.
            const int tx = pagedOutput && column == c - 1 ? X(l.tableRight) - 20
                                                          : cx + w - X(l.cellInsetX);
            dc->TextOut(tx, cy + Y(l.cellInsetY), text);
        }
    }
    // LayOut adds the same terms in its grid step; they must stay equal or tables would overlap or
    // drift apart.
    return y + r * Y(l.rowHeight) + Y(l.sectionGap) + Y(l.headerRowHeight) + Y(l.titleGap);
}

// Adds one more row directly under a pair table. y is the value DrawPairTable returned, which lies
// below the table by the section gap and the heading space.
int CReportBase::DrawNetLine(ui::DC* dc, int y, const std::string& label,
                             const std::string& value) {
    const ReportLayout& l = layout;
    // Takes both gaps off again to reach the bottom edge of the table, so the row joins it without
    // a space.
    const int top = y - Y(l.sectionGap + l.titleGap);
    // The last line is at tableRight - 1 because Rectangle leaves out its right coordinate and
    // draws the edge just inside it.
    for (int x : {X(l.tableLeft), X(l.fundDetailLabelWidth + l.tableLeft), X(l.tableRight - 1)}) {
        dc->MoveTo(x, top);
        dc->LineTo(x, top + Y(l.rowHeight));
    }
    dc->MoveTo(X(l.tableLeft), top + Y(l.rowHeight));
    dc->LineTo(X(l.tableRight), top + Y(l.rowHeight));
    dc->SetTextAlign(ui::TA_LEFT);
    dc->TextOut(X(l.cellInsetX + l.tableLeft), top + Y(l.cellInsetY), label);
    dc->SetTextAlign(ui::TA_RIGHT);
    dc->TextOut(X(l.tableRight - l.cellInsetX), top + Y(l.cellInsetY), value);
    return y + Y(l.rowHeight);
}

// ---- measuring and pages --------------------------------------------------------------------

void CReportBase::LayOut() {
    // Starts from an empty list, so a repeated call replaces the old pages instead of adding to
    // them.
    pieces_.clear();
    const ReportLayout& l = layout;
    if (kind == ReportKind::kTakeDelivery) {
        pieces_.push_back({Piece::kForm, 1, 0});
        return;
    }
    // Content must end 100 units above the footer, at 6550 in print measures. The limit is
    // compared only in paged output.
    const int limit = Y(l.footerTop - 100);
    const int freshTop = Y(l.secondPageTop);
    int page = 1;
    pieces_.push_back({Piece::kTitle, 1, 0});
    int y = Y(l.firstTableTop);
    // Guards against empty pages and endless loops: a break is not taken on a page that has no
    // content yet, even if the next table is too tall for it.
    bool fresh = false;  // y is the top of a page without content yet
    auto newPage = [&] {
        ++page;
        y = freshTop;
        fresh = true;
    };
    // A pair table is not split, so it moves to a new page as a whole. extraRows counts rows that
    // must stay with it, such as the net line, but y advances only by rows, and the caller adds
    // the rest.
    auto pairTable = [&](Piece::Kind what, int rows, int extraRows) {
        if (pagedOutput && !fresh && y + (rows + extraRows) * Y(l.rowHeight) > limit) newPage();
        pieces_.push_back({what, page, y});
        y += Y(rows * l.rowHeight + l.sectionGap + l.titleGap);
        fresh = false;
    };
    pieces_.push_back({Piece::kCustomer, 1, y});
    y += Y(l.customerRows * l.rowHeight + l.sectionGap + l.titleGap);
    if (!fundPairs.empty()) pairTable(Piece::kFund, l.fundRows, 0);
    if (!fundDetailPairs.empty()) {
        pairTable(Piece::kFundDetail, l.fundDetailRows, 1);
        y += Y(l.rowHeight);  // the net line under it
    }
    // Splits a grid over as many pages as it needs, and an empty grid adds no piece at all. In
    // print measures at scale 1, with both fund tables present, the first grid starts at 3565 and
    // has room for (6550 - 3565 - 220) / 160 = 17 rows. A grid of 20 rows then puts 3 on the next
    // page, starting at 300.
    auto grid = [&](int index) {
        const ReportGrid& g = GridOf(index);
        int first = 0;
        while (first < g.rows) {
            int capacity = g.rows - first;
            if (pagedOutput) {
                capacity = (limit - y - Y(l.headerRowHeight)) / std::max(1, Y(l.rowHeight));
                if (capacity < 1 && !fresh) {
                    newPage();
                    continue;
                }
                // Places at least one row on a fresh page, so the loop moves forward even when the
                // page is too short for a row.
                capacity = std::max(capacity, 1);
            }
            const int n = std::min(capacity, g.rows - first);
            pieces_.push_back({Piece::kGrid, page, y, index, first, n});
            y += n * Y(l.rowHeight) + Y(l.sectionGap) + Y(l.headerRowHeight) + Y(l.titleGap);
            fresh = false;
            first += n;
            if (first < g.rows) newPage();
        }
    };
    grid(0);
    grid(1);
    // A statement that does not fit one page starts its trade part on the next.
    int total = 0;
    if (pagedOutput) {
        // The null info makes MeasureReport return before it calls LayOut, which would otherwise
        // recurse without end.
        MeasureReport(nullptr, &total);
        if (total > limit && !fresh) newPage();
    }
    grid(2);
    grid(3);
    grid(4);
}

// Has two uses: with info it lays out the report and sets the page count, and without it only the
// total height is computed. The total treats the report as one continuous sheet.
void CReportBase::MeasureReport(ui::PrintInfo* info, int* totalHeight) {
    const ReportLayout& l = layout;
    // Three sections precede the grids but only two gaps are counted, so the total ends at the
    // last printed row and not at the space after it. The extra 1 is the net line. In print
    // measures at scale 1 this part is 2560 + 513 + 328 = 3401. It assumes both fund tables, even
    // when one of them is empty.
    int total = Y((l.customerRows + l.fundRows + l.fundDetailRows + 1) * l.rowHeight +
                  l.firstTableTop) +
                Y(2 * (l.titleGap + l.sectionGap));
    for (int i = 0; i < 5; ++i) {
        const int r = GridOf(i).rows;
        if (r != 0) total += Y(r * l.rowHeight + l.headerRowHeight + l.titleGap + l.sectionGap);
    }
    if (totalHeight) *totalHeight = total;
    if (!info) return;  // the page flow's own question
    LayOut();
    pageCount = 1;
    if (pagedOutput)
        for (const Piece& p : pieces_) pageCount = std::max(pageCount, p.page);
    info->SetMaxPage(ui::UINT(pageCount));
}

// Valid only after LayOut has filled pieces_. A grid with no rows on that page gives 0.
int CReportBase::RowsOnPage(int grid, int page) const {
    int n = 0;
    for (const Piece& p : pieces_)
        if (p.what == Piece::kGrid && p.grid == grid && p.page == page) n += p.rowCount;
    return n;
}

void CReportBase::DrawPiece(ui::DC* dc, const Piece& piece) {
    const ReportLayout& l = layout;
    switch (piece.what) {
        case Piece::kTitle:
            DrawReportTitle(dc);
            break;
        case Piece::kCustomer:
            DrawCustomerTable(dc, piece.y, l.customerRows, l.pairsPerRow, X(l.customerLabelWidth),
                              customerPairs, "客户信息", "金额:元", customerValueWidths);
            break;
        case Piece::kFund:
            DrawPairTable(dc, piece.y, l.fundRows, l.pairsPerRow, X(l.fundLabelWidth), fundPairs,
                          "资金信息", "单位:元");
            break;
        case Piece::kFundDetail: {
            // The net line needs the position DrawPairTable returns, so the table is drawn first.
            // LayOut has kept both on one page.
            const int y = DrawPairTable(dc, piece.y, l.fundDetailRows, l.pairsPerRow,
                                        X(l.fundDetailLabelWidth), fundDetailPairs,
                                        "资金发生明细", "单位:元");
            DrawNetLine(dc, y, "轧差", netAmount);
            break;
        }
        case Piece::kGrid: {
            const ReportGrid& g = GridOf(piece.grid);
            const GridSection& s = GridSectionOf(piece.grid);
            const int c = int(g.columns.size());
            // Each part of a split grid gets its own copy of the column headings, so they are
            // repeated on every page where the grid appears.
            std::vector<std::string> cells(g.cells.begin(),
                                           g.cells.begin() + std::min<size_t>(g.cells.size(), size_t(c)));
            // Row 0 of g.cells holds the headings, so data row r starts at (r + 1) * c: with 10
            // columns, row 17 starts at cell 180.
            for (int r = piece.firstRow; r < piece.firstRow + piece.rowCount; ++r)
                for (int j = 0; j < c; ++j) cells.push_back(CellAt(g.cells, size_t((r + 1) * c + j)));
            DrawGridTable(dc, piece.y, piece.rowCount, c, cells, s.title, s.unit, g.columns,
                          s.leftColumns, s.equalWidths);
            break;
        }
        case Piece::kForm:
            DrawTakeDeliveryForm(dc);
            break;
    }
}

void CReportBase::PrintPage(ui::DC* dc, ui::PrintInfo* info) {
    {
        // This scope ends before the footer is drawn, so the table font is no longer selected by
        // then.
        ScopedFont font(dc, 100);
        // Lays out only when nothing has been laid out yet. After the data or the layout changes,
        // LayOut has to run again, directly or through MeasureReport, or the old pieces would be
        // drawn.
        if (pieces_.empty()) LayOut();
        // Without print information the first page is drawn.
        const int page = info ? int(info->m_nCurPage) : 1;
        for (const Piece& p : pieces_)
            if (p.page == page || (!pagedOutput && page == 1)) DrawPiece(dc, p);
    }
    DrawPageFooter(dc, info);
}

}  // namespace trading::reports
