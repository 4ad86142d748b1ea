// The static splitter: creation, panes, the size arithmetic and the layout.
#include <climits>
#include <memory>

#include "base/runtime_class.h"
#include "ui/create_context.h"
#include "ui/dc.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/input.h"
#include "ui/splitter.h"
#include "ui/system.h"

namespace ui {

namespace {

// Creates the splitter window, fills a grid of cells with panes and shares the client area out
// among them. Panes are not stored: they are child windows whose control ids encode row and
// column. Ideal and minimum sizes go into m_rowInfo and m_colInfo; RecalcLayout turns them into
// current sizes, moves the panes and invalidates the bars, and painting reads those same current
// sizes. While m_singleRow is not negative, one pane covers the area and the sizes of the grid
// wait unchanged.
constexpr const char* kSplitterClass = "UiSplitterWnd";
// Two one-pixel borders: what a bar squeezed into too little room gives back to its pane.
constexpr int kBorder2 = 2;

// The nearest frame among the parents of `wnd`.
FrameWnd* ParentFrameOf(const Window* wnd) {
    for (Window* p = wnd ? wnd->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p->IsKindOf(FrameWnd::StaticClass())) return static_cast<FrameWnd*>(p);
    }
    return nullptr;
}

void RegisterSplitterClass() {
    if (FindClass(kSplitterClass)) return;
    WindowClass wc;
    wc.name = kSplitterClass;
    wc.style = CS_DBLCLKS;
    // A class brush is given as the colour index plus one, so that 0 can mean no brush.
    wc.brushIndex = COLOR_3DFACE + 1;
    wc.cursor = 0;  // the splitter sets the cursor itself (bars and arrow)
    RegisterClass(wc);
}

}  // namespace

// The mouse, key, cursor and capture handlers named here are defined in splitter_track.cpp.
BEGIN_MESSAGE_MAP(SplitterWnd, Window)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
UI_WM(::ui::WM_CANCELMODE, self->OnCancelMode())
END_MESSAGE_MAP()

SplitterWnd::SplitterWnd() = default;
SplitterWnd::~SplitterWnd() = default;

// Makes an empty grid; panes follow with CreateView or AttachPane. The limit of 16 comes from the
// pane ids, which count 16 columns to a row.
bool SplitterWnd::CreateStatic(Window* parent, int rows, int cols, std::uint32_t style, UINT nID) {
    if (!parent || !parent->m_hWnd || m_hWnd || rows < 1 || rows > 16 || cols < 1 || cols > 16)
        return false;
    m_nRows = m_nMaxRows = rows;
    m_nCols = m_nMaxCols = cols;
    // The tables are filled before the window exists, because messages sent during its creation
    // can already ask for a layout.
    m_rowInfo.assign(std::size_t(rows), RowColInfo{});
    m_colInfo.assign(std::size_t(cols), RowColInfo{});
    RegisterSplitterClass();
    style = (style | WS_CHILD) & ~(WS_HSCROLL | WS_VSCROLL);
    if (!CreateEx(0, kSplitterClass, nullptr, style, Rect(), parent, nID)) {
        // Back to the empty state, so that a failed creation can be tried again.
        m_nRows = m_nCols = m_nMaxRows = m_nMaxCols = 0;
        m_rowInfo.clear();
        m_colInfo.clear();
        return false;
    }
    return true;
}

bool SplitterWnd::CreateView(int row, int col, const base::RuntimeClass* viewClass, Size sizeInit,
                             CreateContext* ctx) {
    return CreateViewStyled(row, col, viewClass, sizeInit, ctx, WS_CHILD | WS_VISIBLE, 0);
}

// Makes a pane for an empty cell and records its wished size. Nothing is laid out here: the sizes
// take effect with the next RecalcLayout.
bool SplitterWnd::CreateViewStyled(int row, int col, const base::RuntimeClass* viewClass,
                                   Size sizeInit, CreateContext* ctx, std::uint32_t style,
                                   std::uint32_t exStyle) {
    if (!m_hWnd || !CellOk(row, col) || GetPane(row, col) || !viewClass) return false;
    // Without a context the new pane shows what the active pane shows.
    CreateContext made;
    // Noted now, because `ctx` is pointed at the local context below and no longer tells the two
    // cases apart.
    const bool ownUpdate = ctx == nullptr;
    if (!ctx) {
        made.m_pNewViewClass = viewClass;
        Window* active = GetActivePane();
        if (active && active->IsKindOf(View::StaticClass())) {
            View* old = static_cast<View*>(active);
            made.m_pLastView = old;
            made.m_pCurrentDoc = old->GetDocument();
            if (made.m_pCurrentDoc) made.m_pNewDocTemplate = made.m_pCurrentDoc->GetDocTemplate();
        }
        ctx = &made;
    }
    std::unique_ptr<base::Object> obj = viewClass->CreateObject();
    // An object that is no window is still owned by `obj` here and is freed on return.
    if (!obj || !obj->IsKindOf(Window::StaticClass())) return false;
    // A column has one width and a row one height, so among panes of the same column the one
    // created last decides.
    m_colInfo[std::size_t(col)].nIdealSize = sizeInit.cx;
    m_rowInfo[std::size_t(row)].nIdealSize = sizeInit.cy;
    // From here on the pane owns itself: a view deletes itself when its window goes, also
    // when its creation fails after the window existed.
    Window* pane = static_cast<Window*>(obj.release());
    const Rect rect(Point(0, 0), sizeInit);
    // This id is what puts the pane in its cell; GetPane finds it by nothing else.
    const UINT id = IdFromRowCol(row, col);
    const bool ok =
        exStyle == 0
            ? pane->Create(nullptr, nullptr, style | WS_CHILD, rect, this, id, ctx)
            : pane->CreateEx(exStyle, nullptr, nullptr, style | WS_CHILD, rect, this, id, ctx);
    if (!ok) return false;
    // A pane made without a context is not part of a frame's first update: it gets its own.
    if (ownUpdate) pane->SendMessage(WM_INITIALUPDATE);
    return true;
}

// Asks the window tree each time, so a pane that was destroyed leaves its cell empty without any
// bookkeeping.
Window* SplitterWnd::GetPane(int row, int col) const {
    if (!m_hWnd || !CellOk(row, col)) return nullptr;
    return GetDlgItem(int(IdFromRowCol(row, col)));
}

// The way back from a window to its cell, for direct children only. `row` and `col` are written on
// success alone, and either may be null.
bool SplitterWnd::IsChildPane(const Window* wnd, int* row, int* col) const {
    if (!wnd || !wnd->m_hWnd || ::ui::GetParent(wnd->m_hWnd) != m_hWnd) return false;
    const int id = wnd->GetDlgCtrlID();
    const int n = id - int(kSplitterPaneFirst);
    if (n < 0 || n > int(kSplitterPaneLast - kSplitterPaneFirst)) return false;
    // Ids count 16 to a row whatever the real number of columns: n = 18 is row 1, column 2. CellOk
    // then rejects cells outside the present grid.
    const int r = n / 16, c = n % 16;
    if (!CellOk(r, c)) return false;
    if (row) *row = r;
    if (col) *col = c;
    return true;
}

// The frame's active view comes first and the focus window is asked when there is none. A view
// inside a nested splitter is not a child of this one and gives null.
Window* SplitterWnd::GetActivePane(int* row, int* col) const {
    Window* pane = nullptr;
    if (FrameWnd* frame = ParentFrameOf(this)) pane = frame->GetActiveView();
    if (!pane) pane = Window::GetFocus();
    if (pane && !IsChildPane(pane, row, col)) pane = nullptr;
    return pane;
}

void SplitterWnd::SetActivePane(int row, int col, Window* wnd) {
    Window* pane = wnd ? wnd : GetPane(row, col);
    if (!pane || !pane->m_hWnd) return;
    FrameWnd* frame = ParentFrameOf(this);
    // A view is activated through the frame, so that the frame's record of the active view
    // follows; other windows just get the focus. `wnd`, when given, overrides the cell.
    if (frame && pane->IsKindOf(View::StaticClass())) {
        frame->SetActiveView(static_cast<View*>(pane));
    } else {
        pane->SetFocus();
    }
}

// Puts an existing window into a cell, turning a top-level window into a child first.
bool SplitterWnd::AttachPane(int row, int col, Window* wnd) {
    if (!m_hWnd || !CellOk(row, col) || !wnd || !wnd->m_hWnd) return false;
    Window* old = GetPane(row, col);
    // Id 0 takes the old pane out of the cell so that GetPane finds the new one. The old window is
    // neither destroyed nor hidden here; that is left to the caller.
    if (old && old->m_hWnd != wnd->m_hWnd) old->SetDlgCtrlID(0);
    if (!(wnd->GetStyle() & WS_CHILD))
        wnd->ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_CHILD);
    if (::ui::GetParent(wnd->m_hWnd) != m_hWnd) wnd->SetParent(this);
    wnd->SetDlgCtrlID(int(IdFromRowCol(row, col)));
    if (m_singleRow >= 0) {
        // While one cell is shown alone, a pane attached to another cell must not appear over it.
        if (row != m_singleRow || col != m_singleCol) wnd->ShowWindow(SW_HIDE);
    }
    RecalcLayout();
    return true;
}

// Stores the wish; the caller runs RecalcLayout to apply it. An ideal below the minimum hides the
// row at that layout.
void SplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nRows) return;
    m_rowInfo[std::size_t(row)].nIdealSize = cyIdeal;
    m_rowInfo[std::size_t(row)].nMinSize = cyMin;
}

void SplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    if (row < 0 || row >= m_nRows) {
        cyCur = cyMin = 0;
        return;
    }
    // The size the last layout gave, which can differ from the ideal one set in SetRowInfo.
    cyCur = m_rowInfo[std::size_t(row)].nCurSize;
    cyMin = m_rowInfo[std::size_t(row)].nMinSize;
}

void SplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= m_nCols) return;
    m_colInfo[std::size_t(col)].nIdealSize = cxIdeal;
    m_colInfo[std::size_t(col)].nMinSize = cxMin;
}

void SplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    if (col < 0 || col >= m_nCols) {
        cxCur = cxMin = 0;
        return;
    }
    cxCur = m_colInfo[std::size_t(col)].nCurSize;
    cxMin = m_colInfo[std::size_t(col)].nMinSize;
}

// Shares `size` pixels among `count` cells with a gap between neighbours. For size 300, gap 7 and
// ideals of 100 and 100, the cells get 100, 100 and the remaining 86, which with two gaps makes
// 300.
void SplitterWnd::LayoutRowCol(std::vector<RowColInfo>& infos, int count, int size, int gap) {
    count = std::min(count, int(infos.size()));
    if (count <= 0) return;
    if (size < 0) size = 0;
    // Everything but the last starts at its ideal size; an ideal below the minimum means
    // "not shown". The last one takes the rest.
    for (int i = 0; i < count - 1; ++i) {
        RowColInfo& info = infos[std::size_t(i)];
        // The ideal itself is overwritten, so the cell stays hidden even in a larger window until
        // a new ideal is set.
        if (info.nIdealSize < info.nMinSize) info.nIdealSize = 0;
        info.nCurSize = info.nIdealSize;
    }
    // Larger than any room, so the loop below cuts it down to exactly what is left.
    infos[std::size_t(count - 1)].nCurSize = INT_MAX;

    for (int i = 0; i < count; ++i) {
        RowColInfo& info = infos[std::size_t(i)];
        if (size == 0) {
            info.nCurSize = 0;  // no room left
            continue;
        }
        // The first cell is exempt, having none before it to take its room. With size 120, gap 7,
        // a first ideal of 100 and a second minimum of 50, 13 pixels remain: the second gets 0 and
        // the first 113.
        if (size < info.nMinSize && i != 0) {
            // Too small to be shown: its room goes to the one before; nothing is left for the
            // ones after it either.
            info.nCurSize = 0;
            infos[std::size_t(i - 1)].nCurSize += size;
            size = 0;
            continue;
        }
        if (size < info.nCurSize) info.nCurSize = size;
        if (info.nCurSize < 0) info.nCurSize = 0;
        size -= info.nCurSize;
        if (i != count - 1) {
            if (size > gap) {
                size -= gap;  // room for the bar
            } else {
                // Not even room for the bar: the pane takes what is left, less the bar
                // without its borders.
                info.nCurSize += size;
                // With a pane of 100, 5 pixels left and a gap of 7, the pane grows to 105 and
                // gives 5 back for the bar. The test keeps a tiny pane from going below zero.
                if (info.nCurSize > gap - kBorder2) info.nCurSize -= gap - kBorder2;
                size = 0;
            }
        }
    }
}

void SplitterWnd::GetInsideRect(Rect& rect) const {
    GetClientRect(&rect);
    rect.DeflateRect(m_cxBorder, m_cyBorder);
}

// The one place where stored sizes become visible; it must follow a change to the ideals, the
// panes or the single-pane state.
void SplitterWnd::RecalcLayout() {
    if (!m_hWnd || m_nRows <= 0 || m_nCols <= 0) return;
    Rect inside;
    GetInsideRect(inside);
    if (m_singleRow >= 0) {
        // One pane over the whole inside rectangle; the sizes of the cells are kept.
        if (Window* pane = GetPane(m_singleRow, m_singleCol)) {
            Rect r = inside;
            // The pane grows by its edge on each side, so that its contents and not its edge fill
            // the inside rectangle.
            if ((pane->GetExStyle() & WS_EX_CLIENTEDGE) ||
                pane->IsKindOf(SplitterWnd::StaticClass()))
                r.InflateRect(kBorder2, kBorder2);
            pane->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Invalidate();
        return;
    }
    // Both directions are computed first, since moving the panes and marking the bars read the
    // current sizes.
    LayoutRowCol(m_colInfo, m_nCols, inside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_rowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    RepositionPanes();
    // Without a DC the bars are just invalidated, and OnPaint draws them later.
    DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

void SplitterWnd::RepositionPanes() {
    Rect client;
    GetClientRect(&client);
    client.DeflateRect(m_cxBorder, m_cyBorder);
    int x = client.left;
    for (int col = 0; col < m_nCols; ++col) {
        // A pane squeezed out gets a cell of size 0 but is not hidden as a window.
        const int cx = std::max(0, m_colInfo[std::size_t(col)].nCurSize);
        int y = client.top;
        for (int row = 0; row < m_nRows; ++row) {
            const int cy = std::max(0, m_rowInfo[std::size_t(row)].nCurSize);
            if (Window* pane = GetPane(row, col)) {
                Rect r(x, y, x + cx, y + cy);
                // A sunken edge (or a nested splitter's own border) lies outside the cell.
                if ((pane->GetExStyle() & WS_EX_CLIENTEDGE) ||
                    pane->IsKindOf(SplitterWnd::StaticClass()))
                    r.InflateRect(kBorder2, kBorder2);
                Rect old;
                pane->GetWindowRect(&old);
                // GetWindowRect answers in screen coordinates and `r` is in client ones; they must
                // match before the comparison that spares unmoved panes a SetWindowPos.
                ScreenToClient(&old);
                if (old != r)
                    pane->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                                       SWP_NOZORDER | SWP_NOACTIVATE);
            }
            // The gap follows a cell of size 0 too, which keeps its bar in reach to drag the pane
            // open again.
            y += cy + m_cySplitterGap;
        }
        x += cx + m_cxSplitterGap;
    }
}

// ---- panes

bool SplitterWnd::SwapPanes(int row1, int col1, int row2, int col2) {
    if (!CellOk(row1, col1) || !CellOk(row2, col2)) return false;
    if (row1 == row2 && col1 == col2) return true;
    // Both panes are looked up before either id changes, as a lookup between the two changes could
    // find two windows with the same id.
    Window* a = GetPane(row1, col1);
    Window* b = GetPane(row2, col2);
    // One empty cell is allowed: the single pane then moves there. Sizes belong to the cells and
    // do not travel with the panes.
    if (!a && !b) return false;
    if (a) a->SetDlgCtrlID(int(IdFromRowCol(row2, col2)));
    if (b) b->SetDlgCtrlID(int(IdFromRowCol(row1, col1)));
    if (m_singleRow >= 0) {
        // The cell shown alone stays the one shown: its new window shows, the other hides.
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nCols; ++c)
                if (Window* p = GetPane(r, c))
                    p->ShowWindow(r == m_singleRow && c == m_singleCol ? SW_SHOWNA : SW_HIDE);
    }
    RecalcLayout();
    Invalidate();
    return true;
}

bool SplitterWnd::ShowSinglePane(int row, int col) {
    // This also refuses cells outside the grid, for which GetPane gives null.
    if (!GetPane(row, col)) return false;
    m_singleRow = row;
    m_singleCol = col;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (Window* p = GetPane(r, c))
                p->ShowWindow(r == row && c == col ? SW_SHOWNA : SW_HIDE);
    // Needs m_singleRow set already, as that chooses between the one-pane layout and the grid.
    RecalcLayout();
    return true;
}

void SplitterWnd::ShowAllPanes() {
    if (m_singleRow < 0) return;
    // Reset before the layout, so that RecalcLayout places the whole grid again from the kept
    // ideal sizes.
    m_singleRow = m_singleCol = -1;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (Window* p = GetPane(r, c)) p->ShowWindow(SW_SHOWNA);
    RecalcLayout();
    Invalidate();
}

bool SplitterWnd::IsSinglePane(int* row, int* col) const {
    if (m_singleRow < 0) return false;
    if (row) *row = m_singleRow;
    if (col) *col = m_singleCol;
    return true;
}

// ---- drawing

void SplitterWnd::OnDrawSplitter(DC* dc, ESplitType type, const Rect& rect) {
    // Children are left out, so the panes are not repainted just because a bar has moved.
    if (!dc) {
        RedrawWindow(&rect, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    Rect r = rect;
    switch (type) {
        case splitBorder:
            dc->Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            r.DeflateRect(1, 1);
            dc->Draw3dRect(r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
            // A border is two rings of one pixel and must not be filled, because its inside
            // belongs to the pane.
            return;
        case splitBox:
            dc->Draw3dRect(r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
            r.DeflateRect(1, 1);
            dc->Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            r.DeflateRect(1, 1);
            break;
        case splitIntersection:
        case splitBar:
            break;
    }
    dc->FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
}

// Places the bars with the same sums as GetHitRect, so what is drawn and what is dragged agree; a
// change to one needs the other. `cxInside` and `cyInside` are the right and bottom edges, not
// sizes.
void SplitterWnd::DrawAllSplitBars(DC* dc, int cxInside, int cyInside) {
    Rect client;
    GetClientRect(&client);
    if (m_singleRow >= 0) {
        OnDrawSplitter(dc, splitBorder, client);
        return;
    }
    // Bars between columns, over the whole height.
    Rect rect = client;
    rect.left += m_cxBorder;
    for (int col = 0; col < m_nCols - 1; ++col) {
        rect.left += std::max(0, m_colInfo[std::size_t(col)].nCurSize) + m_cxBorderShare;
        rect.right = rect.left + m_cxSplitter;
        // Columns squeezed out by a small window can put later bars beyond the edge; the rest lie
        // further right still.
        if (rect.left > cxInside) break;
        OnDrawSplitter(dc, splitBar, rect);
        rect.left = rect.right + m_cxBorderShare;
    }
    // Bars between rows, over the whole width.
    rect = client;
    rect.top += m_cyBorder;
    for (int row = 0; row < m_nRows - 1; ++row) {
        rect.top += std::max(0, m_rowInfo[std::size_t(row)].nCurSize) + m_cyBorderShare;
        rect.bottom = rect.top + m_cySplitter;
        if (rect.top > cyInside) break;
        OnDrawSplitter(dc, splitBar, rect);
        rect.top = rect.bottom + m_cyBorderShare;
    }
    // The border around every pane.
    int x = client.left;
    for (int col = 0; col < m_nCols; ++col) {
        // The frame lies outside the cell, one border width on each side.
        const int cx = std::max(0, m_colInfo[std::size_t(col)].nCurSize) + 2 * m_cxBorder;
        int y = client.top;
        for (int row = 0; row < m_nRows; ++row) {
            const int cy = std::max(0, m_rowInfo[std::size_t(row)].nCurSize) + 2 * m_cyBorder;
            OnDrawSplitter(dc, splitBorder, Rect(x, y, x + cx, y + cy));
            // The borders added to `cy` are taken off again, so the step is cell plus gap. A cell
            // of 100 with border 2 and gap 7 has its frame from 0 to 104, and the next frame
            // starts at 107.
            y += cy + m_cySplitterGap - 2 * m_cyBorder;
        }
        x += cx + m_cxSplitterGap - 2 * m_cxBorder;
    }
}

int SplitterWnd::OnCreate(CREATESTRUCT* cs) { return Window::OnCreate(cs); }

void SplitterWnd::OnPaint() {
    PaintDC dc(m_hWnd);
    Rect inside;
    GetInsideRect(inside);
    DrawAllSplitBars(&dc, inside.right, inside.bottom);
    // A pane shown alone has no crossings, and the border is already drawn.
    if (m_singleRow >= 0) return;
    // The crossings of the bars, inside only.
    dc.SaveDC();
    // Bars of a window that is too small can reach over the outer border, so the clip keeps the
    // crossings off it.
    dc.IntersectClipRect(inside);
    Rect rect;
    rect.top = inside.top;
    for (int row = 0; row < m_nRows - 1; ++row) {
        rect.top += std::max(0, m_rowInfo[std::size_t(row)].nCurSize) + m_cyBorderShare;
        rect.bottom = rect.top + m_cySplitter;
        rect.left = inside.left;
        for (int col = 0; col < m_nCols - 1; ++col) {
            rect.left += std::max(0, m_colInfo[std::size_t(col)].nCurSize) + m_cxBorderShare;
            rect.right = rect.left + m_cxSplitter;
            // Drawn last, covering the places where row bars, column bars and pane borders were
            // painted over each other.
            OnDrawSplitter(&dc, splitIntersection, rect);
            rect.left = rect.right + m_cxBorderShare;
        }
        rect.top = rect.bottom + m_cyBorderShare;
    }
    // Gives up the clip by returning to the state saved above.
    dc.RestoreDC(-1);
}

bool SplitterWnd::OnEraseBkgnd(DC* dc) { return Window::OnEraseBkgnd(dc); }

void SplitterWnd::OnSize(UINT type, int cx, int cy) {
    // A minimized or empty window is not laid out, as that would set the current sizes to 0.
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
    Window::OnSize(type, cx, cy);
}

}  // namespace ui
