// The framework's static splitter: a child window cut into rows x columns of pane windows with
// bars between them that the user drags with the mouse or moves with the keys.
//
// Sizes. Every row and column keeps an ideal size (what the program or a drag asked for), a
// minimum size and the current size (what the last layout gave; -1 before the first layout).
// RecalcLayout lays the inside rectangle out in order: each row or column but the last gets its
// ideal size (0 when the ideal is below the minimum), the last takes what is left; one that finds
// less room than its minimum collapses to 0 and the room goes to its neighbour before it; one
// that leaves no room for the bar after it takes that room, less the bar without its two border
// pixels (with one-pixel bars that is one pixel more than the room). Page
// files store current and minimum sizes (MakeSplitterSizeWord) and set them back as ideal and
// minimum sizes: with the same client size, a layout gives back exactly the stored sizes.
//
// Panes have the ids kSplitterPaneFirst + 16 * row + col (at most 16 x 16 panes). A pane made by
// CreateView deletes itself when its window goes (views do, in PostNcDestroy), as for the frame's
// CreateView.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/window.h"

namespace base {
struct RuntimeClass;
}

namespace ui {

struct CreateContext;
class DC;

// The pane ids (AFX_IDW_PANE_FIRST and AFX_IDW_PANE_LAST of ui/frame.h, same values; kept here so
// that this header does not pull the frame classes in).
constexpr UINT kSplitterPaneFirst = 0xE900;
constexpr UINT kSplitterPaneLast = 0xE9FF;

// A size word of a page file: the current size in the low 16 bits, the minimum in the high 16.
constexpr std::uint32_t MakeSplitterSizeWord(int cur, int min) {
    return std::uint32_t(std::uint16_t(cur)) | (std::uint32_t(std::uint16_t(min)) << 16);
}
// The (ideal, minimum) pair a size word gives back; both read as unsigned 16-bit values.
constexpr int SplitterSizeWordSize(std::uint32_t word) { return int(word & 0xFFFF); }
constexpr int SplitterSizeWordMin(std::uint32_t word) { return int(word >> 16); }

class SplitterWnd : public Window {
    BASE_RUNTIME_CLASS(SplitterWnd, Window, base::kNoSchema)
    DECLARE_MESSAGE_MAP()

  public:
    // What OnDrawSplitter draws.
    enum ESplitType { splitBox = 0, splitBar = 1, splitIntersection = 2, splitBorder = 3 };
    // Hit codes: bars between rows (dragged up and down), between columns (left and right), and
    // the crossings of both, each numbered from the first.
    enum HitCode {
        noHit = 0,
        vSplitterBar1 = 101,          // ... vSplitterBar1 + 14: below row 0, 1, ...
        hSplitterBar1 = 201,          // right of column 0, 1, ...
        splitterIntersection1 = 301,  // 301 + 15 * row + col
    };

    struct RowColInfo {
        int nMinSize = 0;    // below this the row or column is not shown
        int nIdealSize = 0;  // what the user or the program asked for
        int nCurSize = -1;   // what the last layout gave; -1 before it
    };

    SplitterWnd();
    ~SplitterWnd() override;

    // A static splitter of rows x cols (1..16 each) as a child of parent. Sizes start at 0.
    virtual bool CreateStatic(Window* parent, int rows, int cols,
                              std::uint32_t style = WS_CHILD | WS_VISIBLE,
                              UINT nID = kSplitterPaneFirst);
    // Makes the pane of (row, col): an object of viewClass (a Window kind, created by
    // CreateObject), created as a child with the pane's id and lpCreateParams = ctx, of the
    // initial size, which also becomes the ideal size of its row and column. Without a context
    // one is made from the active pane (its document and template, the pane as the last view)
    // and the new pane gets WM_INITIALUPDATE at once. False (and no pane) when the cell is out
    // of range or taken, the class cannot be created or is no window, or the creation fails.
    virtual bool CreateView(int row, int col, const base::RuntimeClass* viewClass, Size sizeInit,
                            CreateContext* ctx);
    // The same with the pane's window style (the default adds no border).
    bool CreateViewStyled(int row, int col, const base::RuntimeClass* viewClass, Size sizeInit,
                          CreateContext* ctx, std::uint32_t style, std::uint32_t exStyle = 0);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }

    // The pane window of a cell (the child with that cell's id), or null.
    Window* GetPane(int row, int col) const;
    bool IsChildPane(const Window* wnd, int* row, int* col) const;
    UINT IdFromRowCol(int row, int col) const {
        return kSplitterPaneFirst + UINT(row) * 16u + UINT(col);
    }
    // The active pane: the frame's active view, else the focus window, when it is one of our
    // panes; null otherwise.
    Window* GetActivePane(int* row = nullptr, int* col = nullptr) const;
    // Makes a pane active: a view becomes its frame's active view, another window takes the
    // focus. wnd, when given, is the pane (else the pane of the cell).
    void SetActivePane(int row, int col, Window* wnd = nullptr);
    // Makes an existing window the pane of a cell: it becomes our child with the cell's id. A
    // window already in the cell keeps its place in the window tree but loses the id.
    bool AttachPane(int row, int col, Window* wnd);

    // Sizes: ideal and minimum in, current and minimum out.
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    const RowColInfo& RowInfo(int row) const { return m_rowInfo[std::size_t(row)]; }
    const RowColInfo& ColumnInfo(int col) const { return m_colInfo[std::size_t(col)]; }

    // Lays rows and columns out in the inside rectangle and moves the panes (all at once), then
    // has the bars redrawn.
    virtual void RecalcLayout();
    // The client area less the client border (m_cxBorder, m_cyBorder).
    virtual void GetInsideRect(Rect& rect) const;

    // Panes. Swap exchanges the windows of two cells (their ids); the sizes stay with the cells.
    bool SwapPanes(int row1, int col1, int row2, int col2);
    // Shows one pane alone over the inside rectangle (the others hidden, no bars) until
    // ShowAllPanes; the sizes are kept meanwhile. False for a cell without a pane.
    bool ShowSinglePane(int row, int col);
    void ShowAllPanes();
    bool IsSinglePane(int* row = nullptr, int* col = nullptr) const;

    // Keyboard tracking of the first bar (rows first): arrows move it, Enter takes it, Esc
    // leaves the sizes as they were.
    virtual bool DoKeyboardSplit();
    bool IsTracking() const { return m_bTracking; }

    // Drawing hooks. A null DC asks for the part to be invalidated (children untouched).
    virtual void OnDrawSplitter(DC* dc, ESplitType type, const Rect& rect);
    // Inverts the tracker (XOR: a second call takes it away) on the backing images of the
    // splitter and of the panes it crosses.
    virtual void OnInvertTracker(const Rect& rect);

    // Layout of one axis (exposed for derived splitters that scale sizes before laying out):
    // sets nCurSize of infos[0..count) for `size` pixels with `gap` pixels between them.
    static void LayoutRowCol(std::vector<RowColInfo>& infos, int count, int size, int gap);

    // Bar width and height, the part of a pane's border a bar takes, the gap between panes and
    // the border around the client area. The framework's look is 7/0/7/2; the pages set
    // 1/0/1/0.
    int m_cxSplitter = 7;
    int m_cySplitter = 7;
    int m_cxBorderShare = 0;
    int m_cyBorderShare = 0;
    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;
    int m_cxBorder = 2;
    int m_cyBorder = 2;

  protected:
    // A drag ends here: the row's or column's new ideal size from the tracker's position
    // (client coordinates of the splitter), measured from the pane's client origin.
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    virtual int HitTest(Point pt) const;
    // The rectangle of a bar or crossing, client coordinates.
    virtual void GetHitRect(int ht, Rect& rect) const;
    virtual void StartTracking(int ht);
    virtual void StopTracking(bool accept);
    virtual void SetSplitCursor(int ht);
    // Moves the pane windows to the current sizes (after LayoutRowCol of both axes).
    void RepositionPanes();
    // Bars and pane borders; with a null DC the parts are invalidated.
    void DrawAllSplitBars(DC* dc, int cxInside, int cyInside);

    // Handlers; derived splitters call them for the framework's behaviour.
    int OnCreate(CREATESTRUCT* cs);
    void OnPaint();
    bool OnEraseBkgnd(DC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, Point pt);
    void OnLButtonDown(UINT flags, Point pt);
    void OnLButtonDblClk(UINT flags, Point pt);
    void OnLButtonUp(UINT flags, Point pt);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    bool OnSetCursor(Window* wnd, int hitTest, UINT message);
    void OnCaptureChanged(Window* wnd);
    void OnCancelMode();

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    std::vector<RowColInfo> m_rowInfo;
    std::vector<RowColInfo> m_colInfo;

    // Tracking state.
    bool m_bTracking = false;
    bool m_bTracking2 = false;  // a crossing moves both bars
    int m_htTrack = noHit;
    Point m_ptTrackOffset;
    Rect m_rectTracker;
    Rect m_rectTracker2;
    Rect m_rectLimit;
    HWND m_hWndFocusBefore = 0;

    // The pane shown alone, or -1.
    int m_singleRow = -1;
    int m_singleCol = -1;

  private:
    bool CellOk(int row, int col) const {
        return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
    }
    void MoveTracker(int dx, int dy);
};

}  // namespace ui
