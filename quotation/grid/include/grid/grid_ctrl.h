// The owner-drawn grid window on which every table of the quotation client is built: cells and
// rows, geometry and scrolling in pixels, focus and selection, painting through the cell
// painters, printing and text export, sorting, the clipboard, the keyboard, row pages in
// side-by-side bands, and column sizing and dragging. Virtual operations with empty bodies are
// the hooks by which the quote-table engine and the report grids change behaviour; the message
// handlers only forward to the virtual operation of the same name.
//
// Partial repaints (a cell text set with redraw, a focus row moving, a mark) invalidate just the
// rectangles of the cells they touch; WM_PAINT draws only the cells inside the update region.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chart/chart_object.h"
#include "grid/column_dictionary.h"
#include "grid/grid_types.h"
#include "ui/dc.h"
#include "ui/window.h"

class StockUserInfo;
class CInPlaceEdit;
class CQXGridCtrl;
namespace ui {
class PrinterDC;
}

// Rows that SetRowCount cut off, deleted when the row-deletion timer fires.
struct DeferredRowDeletion {
    int first = 0;
    int end = 0;
    std::vector<std::unique_ptr<GRID_ROW>> rows;  // the rows [first, end)
    void Flush() {
        rows.clear();
        first = end = 0;
    }
};

// The keys of the last row-record sort of a quote table (name, code and finance columns).
class SortKeyCache {
  public:
    struct KeyEntry {
        StockUserInfo* record = nullptr;
        double key = 0;
    };
    static constexpr int kTextKeySize = 64;
    struct TextEntry {
        StockUserInfo* record = nullptr;
        char text[kTextKeySize] = {};
    };

    int columnId = -1;
    std::vector<KeyEntry> keys;
    int entryCount = 0;
    CQXGridCtrl* owner = nullptr;
    int lastDirection = -1;
    // The finance value of a record for a column; unset (or answering false) counts as no data.
    std::function<bool(const StockUserInfo*, int columnId, double*)> financeValue;

    // Sorts the record array (leading entries for the owner's fixed rows) by a name (10047),
    // code (10058) or finance column; the array then holds the fixed-row entries and the records
    // in order.
    void SortItems(std::vector<StockUserInfo*>* records, int columnId, int direction);
    double GetKey(int index, const StockUserInfo* record) const;
    void Clear() {
        columnId = -1;
        keys.clear();
        entryCount = 0;
        lastDirection = -1;
    }
};

class CQXGridCtrl : public ui::Window, public CQXHelpID {
    BASE_RUNTIME_CLASS(CQXGridCtrl, ui::Window, 0)
    CQXGridCtrl() : CQXGridCtrl(0, 0, 0, 0) {}
    CQXGridCtrl(int rows, int cols, int fixedRows, int fixedCols);
    ~CQXGridCtrl() override;

    // -----------------------------------------------------------------------------------------
    // Window
    static bool RegisterWindowClass();
    // The id used, 0 when the window could not be made.
    int Create(const ui::Rect& rect, ui::Window* parent, int id = 0,
               std::uint32_t style = ui::WS_CHILD | ui::WS_TABSTOP | ui::WS_VISIBLE);
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override;
    bool m_bAutoDelete = true;

    // Process-wide state.
    static int& IdCounter();
    static uint32_t QuoteTableFontSetting(uint32_t value);
    static void ResetQuoteTableFontSetting();  // forget the cached value (tests, profile change)
    static void RefreshOwnBlockCodes();
    static bool IsOwnBlockCode(const std::string& code);
    static void SetOwnBlockCodes(const std::vector<std::string>& codes);
    static int32_t* StaticIntRef(int32_t value);
    static bool GetDigitTextMetrics(ui::DC* dc, ui::TEXTMETRIC* tm);

    // -----------------------------------------------------------------------------------------
    // Style
    uint32_t GetGridStyle() const { return m_style; }
    void SetGridStyle(uint32_t style) { m_style = style; }
    void AddStyle(uint32_t bits, bool redraw);
    void RemoveStyle(uint32_t bits) { m_style &= ~bits; }
    bool HasStyle(uint32_t bits) const { return (m_style & bits) != 0; }
    bool HorzLinesOn() const { return HasStyle(GRIDSTYLE_HORZLINES | GRIDSTYLE_BOTHLINES); }
    bool VertLinesOn() const { return HasStyle(GRIDSTYLE_VERTLINES | GRIDSTYLE_BOTHLINES); }
    bool CanDraw() const { return HasStyle(GRIDSTYLE_DRAW); }

    // -----------------------------------------------------------------------------------------
    // Structure
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    int SetRowCount(int n);
    int SetColumnCount(int n);
    int SetFixedRowCount(int n);
    int SetFixedColumnCount(int n);
    int InsertRow(const char* text, int position = -1);
    int InsertColumn(int columnId, int position = -1, bool redraw = true);
    int CopyColumn(int source, int position, bool redraw);
    int DeleteColumn(int column, bool redraw);
    int DeleteRow(int row);
    int DeleteNonFixedRows();
    int DeleteAllItems(bool full);
    virtual void ClearNonFixedContents();
    int PendingDeletedRows() const { return m_pendingDeletion.end - m_pendingDeletion.first; }
    void FlushPendingRows() { m_pendingDeletion.Flush(); }

    // Cells
    bool IsValidCell(int row, int col) const {
        return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
    }
    bool IsValidCellId(const GridCellId& c) const { return IsValidCell(c.row, c.col); }
    bool IsValidRange(const CellRange& r) const;
    GRID_ROW* GetRow(int row) const;
    CGridCell* GetCell(int row, int col) const;
    void SetCell(int row, int col, std::unique_ptr<CGridCell> cell);
    int SetItemText(int row, int col, const char* text, uint32_t flags = 0,
                    const GridFlashRecord* flash = nullptr);
    virtual std::string GetItemText(int row, int col);
    virtual std::string GetItemText2(int row, int col);
    int SetItemState(int row, int col, uint32_t state);
    uint32_t GetItemState(int row, int col) const;
    uint32_t* GetItemStateRef(int row, int col);
    virtual void* GetItemData(int row, int col);
    int32_t* GetItemFormat(int row, int col);
    const uint32_t* GetItemFgColour(int row, int col);
    const uint32_t* GetItemBgColour(int row, int col);
    bool SetItem(const GridItem& item);
    bool GetItem(GridItem* item);
    bool GetItemWithColumn(GridItem* item, GridColumn* column, int32_t* format);
    bool SetCellFromItem(int row, int col, const GridItem& item);
    virtual std::unique_ptr<CGridCell> CreateCellFromItem(int row, int col, const GridItem& item);
    virtual std::unique_ptr<CGridCell> CreateCell(int row, int col);
    virtual void OnDeleteCell(CGridCell* cell, int row, int col);
    int SetColumnFormat(int row, int col, int32_t format);
    void SetHeaderTextOverride(int columnId, const std::string& text);
    // The column object of a column: the item data of header row 0.
    GridColumn* ColumnObjectAt(int col);

    // -----------------------------------------------------------------------------------------
    // Geometry and scrolling
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    int SetRowHeight(int row, int height);
    int SetRowHeights(int height, int first, int end);
    int SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualHeight() const;
    int GetVirtualWidth() const;
    void GetGridArea(ui::Rect* rect);
    ui::DC* GetGridDC();
    void ReleaseGridDC(ui::DC* dc);
    void InvalidateGrid();
    void InvalidateGridRect(const ui::Rect& rect, bool erase);
    int GetScrollPos32(int bar, bool track = false);
    void SetScrollPos32(int bar, int pos, bool redraw = true);
    GridCellId GetTopLeftNonFixedCell();
    virtual void GetVisibleCellRange(CellRange* range, ui::Rect* extent = nullptr);
    bool GetCellOrigin(int row, int col, ui::Point* pt);
    bool GetCellRect(int row, int col, ui::Rect* rect);
    GridCellId GetCellFromPt(ui::Point pt, bool allowFixed = true);
    bool IsCellVisible(int row, int col);
    bool RedrawCellIfVisible(const GridCellId& cell);
    void EnsureVisible(int row, int col, int leftSteps = -1, int rightSteps = -1);
    int GetColumnTextWidth(int col, int firstRow, int endRow, ui::DC* dc, bool reset);
    int AutoSizeColumn(int col, bool reset);
    int AutoSizeRow(int row, bool reset);
    void ExpandColumnsToFit();
    virtual void ResetScrollBars();
    virtual bool HasVerticalScrollBar() { return true; }
    virtual bool HasHorizontalScrollBar() { return true; }
    void OnResize(bool notify);
    void StartDeferredResize(bool notify);
    int GetVertScrollLimit() const { return m_nVScrollMax; }
    int GetHorzScrollLimit() const { return m_nHScrollMax; }

    // -----------------------------------------------------------------------------------------
    // Focus, selection, mouse
    GridCellId SetFocusCell(int row, int col);
    GridCellId GetFocusCell() const { return m_focus; }
    void SetSelectedRange(int r0, int c0, int r1, int c1, bool redraw);
    void ResetSelectedRange();
    void SelectAllCells();
    void SelectColumns(const GridCellId& cell);
    void SelectRows(const GridCellId& cell);
    void SelectCells(const GridCellId& cell);
    void OnSelecting(const GridCellId& cell);
    CellRange GetSelectedCellRange() const;
    std::size_t SelectedCount() const { return m_selected.size(); }
    bool IsCellEditable(int row, int col) const;
    bool RedrawCell(int row, int col, ui::DC* dc = nullptr,
                    const GridFlashRecord* flash = nullptr);
    bool RedrawRow(int row);
    ui::LRESULT SendNotifyToParent(int row, int col, int code);
    int GetMouseMode() const { return m_mouseMode; }
    void SetLinkedView(ui::Window* view) { m_linkedView = view; }

    virtual void OnFixedColumnClick(const GridCellId& cell);
    virtual void OnFixedRowClick(const GridCellId& cell, int ascending);
    virtual int OnHeaderClickQuery(const GridCellId&) { return 0; }
    virtual bool CanAdjustColumn(int /*row*/, int /*col*/) { return true; }
    virtual bool CanHideColumn(int row, int col);
    virtual int OnMarkerClick(ui::UINT, ui::Point) { return 0; }
    virtual void OnLButtonDown(ui::UINT flags, ui::Point pt);
    virtual void OnLButtonUp(ui::UINT flags, ui::Point pt);
    virtual void OnRButtonDown(ui::UINT flags, ui::Point pt);
    virtual void OnRButtonUp(ui::UINT flags, ui::Point pt);
    virtual void OnLButtonDblClk(ui::UINT flags, ui::Point pt);
    virtual void OnMouseMove(ui::UINT flags, ui::Point pt);
    virtual void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);
    virtual void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    virtual void OnSize(ui::UINT type, int cx, int cy);
    virtual void OnDestroy();
    ui::LRESULT OnEndInPlaceEdit(const ui::NMHDR* hdr);

    // -----------------------------------------------------------------------------------------
    // Painting
    virtual void Paint(ui::DC* dc);
    virtual void DrawBand(ui::DC* dc, int xOffset, int band);
    virtual void DrawRowRange(ui::DC* dc, int firstRow, int lastRow, bool select, uint32_t flags);
    virtual int SetCellMark(int row, int col, bool clear);
    virtual void RedrawVisibleCells();
    void RedrawFixedRows();
    void AutoSizeColumns(bool resetScrollBars);
    void ToggleBigFont();
    virtual ui::HFONT GetFontOfKind(int kind);
    virtual ui::HFONT GetItemFont(int row, int col);
    virtual ui::HFONT GetCustomFont() { return 0; }
    virtual bool DrawHeaderArea(ui::DC*, int, int, int, int, ui::HFONT) { return false; }
    virtual bool IsHeaderHidden() { return false; }
    virtual ui::Size GetTextExtent(int row, int col, const std::string& text, ui::DC* dc);
    virtual ui::Size GetCellTextExtent(int row, int col, ui::DC* dc, int count);
    virtual ui::Size GetCellExtent(int row, int col, ui::DC* dc);
    ui::HFONT DecimalFontOf(ui::HFONT font);

    // Cell painters.
    virtual int DrawFixedCell(ui::DC* dc, int row, int col, ui::Rect rc, bool erase,
                              uint32_t mode, GridColumn* column = nullptr,
                              int32_t* format = nullptr, ui::HFONT font = 0,
                              ui::HFONT decimalFont = 0);
    virtual int DrawCell(ui::DC* dc, int row, int col, ui::Rect rc, bool erase, uint32_t mode,
                         GridColumn* column = nullptr, int32_t* format = nullptr,
                         ui::HFONT font = 0, ui::HFONT decimalFont = 0,
                         const GridFlashRecord* flash = nullptr);
    virtual int DrawCellContent(ui::DC* dc, int row, int col, ui::Rect rc, bool erase,
                                uint32_t mode, GridColumn* column, int32_t* format,
                                ui::HFONT font, ui::HFONT decimalFont, GridItem& item,
                                const GridFlashRecord* flash);
    virtual int DrawBarCell(ui::DC* dc, int row, int col, ui::Rect rc, bool erase, uint32_t mode,
                            GridColumn* column, int32_t* format, ui::HFONT font,
                            ui::HFONT decimalFont, GridItem& item, float maximum, float minimum);
    virtual bool IsMarkerCell(ui::DC* dc, int row, int col, const ui::Rect& rc,
                              const GridItem& item, GridColumn* column);
    bool IsFlashColumn(const GridFlashRecord* flash, GridColumn* column) const;

    // -----------------------------------------------------------------------------------------
    // Printing and export
    bool PrintGrid();
    // Prints every page as one document on a printer context (the road of PrintGrid after the
    // dialog); the number of pages printed, or -1 when the document failed.
    int PrintDocument(ui::PrinterDC* printer);
    virtual void OnBeginPrinting(ui::DC* dc);
    virtual void OnPrint(ui::DC* dc);
    virtual void OnEndPrinting(ui::DC*) {}
    virtual void PrintHeader(ui::DC* dc, const ui::Rect& rect);
    virtual void PrintColumnHeadings(ui::DC* dc);
    virtual void PrintFooter(ui::DC* dc, const ui::Rect& rect);
    virtual std::string GetTitle() { return "报价表"; }
    virtual std::string GetSubTitle() { return std::string(); }
    virtual int SaveAsText(const std::string& path, int kind);
    int SaveAsCsv(const std::string& path);
    virtual int SaveAsBitmap(const std::string& path);
    // The texts the exports write.
    std::string BuildTabText();
    std::string BuildCsvText();
    int PrintPageCount() const { return m_print.pageCount; }
    int PrintCurrentPage() const { return m_print.currentPage; }
    int PrintBodyHeight() const { return m_print.bodyHeight; }

    // -----------------------------------------------------------------------------------------
    // Editing, clipboard, sorting
    virtual void OnEditCell(int, int, ui::UINT) {}
    virtual void OnEndEditCell(int row, int col, const std::string& text);
    virtual CInPlaceEdit* CreateInPlaceEdit(const ui::Rect& rect, std::uint32_t style, int id,
                                            int row, int col, const std::string& text,
                                            ui::UINT key);
    virtual void ClearSelectedCells();
    // The clipboard record of the focus instrument (8 bytes), empty without a focus record.
    virtual std::string CopySelectionToDataSource();
    virtual int PasteTextAt(int row, int col, const std::string& text);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll() { SelectAllCells(); }
    bool CanCopy() const;
    static ui::UINT GridClipboardFormat();

    int SortByColumn(int col, bool flag, bool keepFocus);
    virtual int SortItems(int col, bool flag, int low, int high);
    virtual int CompareCells(const std::string& a, const std::string& b);
    bool HasValue(int row, int col);
    virtual GridCellId FindFirstEmptyRow(int col);
    virtual int ClearSort();
    virtual bool IsSortStale();
    virtual void OnRowsSorted() {}
    void ScrollRowToOffset(int row, int offset);
    int GetSortColumn() const { return m_sortColumn; }
    bool GetSortFlag() const { return m_sortFlag != 0; }
    void SetSortState(int column, bool flag) {
        m_sortColumn = int16_t(column);
        m_sortFlag = flag ? 1 : 0;
    }
    SortKeyCache& GetSortKeyCache() { return m_sortCache; }

    virtual bool HitTestPriceCell(ui::Point pt, GridCellId* cell);
    virtual int GetGridLineSettingId() { return 0; }
    virtual uint32_t LoadGridLineSetting();
    virtual void SaveGridLineSetting(const std::string& text);
    virtual void ReloadGridLineSetting(bool reload);

    // -----------------------------------------------------------------------------------------
    // Keyboard hooks
    virtual std::string GetTabTitle() { return std::string(); }
    virtual int SetTabTitle(const std::string&) { return 0; }
    virtual bool AcceptsTabSwitch() { return true; }

    // -----------------------------------------------------------------------------------------
    // Row pages and bands
    void SetBandCount(int n);
    int GetBandCount() const { return m_bandCount; }
    int GetRowsPerBand() const { return m_rowsPerBand; }
    void SetPaged(bool paged) { m_paged = paged; }
    bool IsPaged() const { return m_paged; }
    virtual bool UpdatePageArea();
    int GetFixedRowsHeight() const;
    int CountPages(int rowCount, int* rowsPerBand);
    int BuildPages(int totalRows, int rowToShow, uint32_t flags);
    void SetPageCount(int n);
    int AddRowsToPage(int n);
    int ShiftPages(bool up, int row);
    void FindPageOfRow(int row);
    GridPage* ShowPage(int row, bool find);
    void RebuildPages(int page);
    GridPage* GetCurrentPage();
    int GetCurrentPageIndex() const { return m_currentPage; }
    int GetPageCount() const { return m_pageCount; }
    const std::vector<GridPage>& GetPages() const { return m_pages; }
    int GetFocusOffsetInPage() const;
    virtual std::uintptr_t OnPageKey(ui::UINT key);
    int GetTopRowIndex();
    int GetVisibleRowCount();
    void UpdateHorzScrollBar();
    void UpdatePageScrollBar();
    void SetPendingRow(int row) { m_pendingRow = row; }

    // -----------------------------------------------------------------------------------------
    // Column sizing and dragging
    int GetColumnWidthForId(int columnId);
    void ResetColumnWidths();
    void ResetColumnWidthById(int columnId);
    void ResetColumnWidth(int col);
    void SetColumnCharWidth(int col, int pixels);
    int CalcHeaderRowHeight(int row, int width, ui::DC* dc);
    virtual bool TrackMouse(ui::UINT flags, ui::Point pt);
    // The loop of a drag with the mouse captured: every mouse move over the grid goes to onMove;
    // it ends when the capture goes, on Escape, the left button's release or a right press
    // (other keys are dropped).
    void TrackCaptured(const std::function<void(ui::Point)>& onMove);
    int DrawDropMarker(ui::Rect* marker, const ui::Rect& dragRect);
    virtual int MoveColumn(int from, int to);
    virtual int MoveRowRecord(int, int) { return 0; }
    virtual void OnColumnMoved() {}
    virtual ui::Window* FindLinkedView() { return m_linkedView; }
    void EndColumnSizing(ui::Point pt);
    void EndRowSizing(ui::Point pt);

    // -----------------------------------------------------------------------------------------
    // Hooks of the quote-table engine and the report grids
    virtual GridColumn* FindColumnObject(int /*id*/, int* index) {
        if (index) *index = -1;
        return nullptr;
    }
    virtual GridColumn* GetColumnObjectById(int) { return nullptr; }
    virtual int GetColumnIndex(int) { return -1; }
    virtual int OnColumnInserted(int, int) { return 0; }
    virtual int OnColumnCopied(int, int) { return 0; }
    virtual int OnColumnDeleted(int) { return 0; }
    virtual GridColumn* GetColumnObject(int) { return nullptr; }
    virtual void FillCell(int, int, CGridCell*, StockUserInfo*, int, bool, ui::DC*) {}
    virtual int RefreshRow(int, void*, uint32_t) { return 0; }
    virtual void RefreshVisibleRows() {}
    virtual int FindVisibleRowOfCode(const void*, int* row) {
        if (row) *row = -1;
        return 0;
    }
    virtual void ShowRowRange(GridPage*) {}
    virtual void SetDataRowCount(int, bool) {}
    virtual void OnLayoutChanged() {}
    virtual ui::Window* GetOwnerView() { return GetHostView(); }
    virtual StockUserInfo* GetRowRecord(int) { return nullptr; }
    virtual StockUserInfo* GetFocusRecord() { return nullptr; }
    virtual int FindColumnIndex(int) { return -1; }
    virtual ui::Window* GetPageFrame();
    virtual ui::Window* GetHostView();
    virtual void RequestRowData(int, int, bool) {}
    virtual bool CanOpenStock(ui::UINT, int, int) { return true; }
    virtual bool StartsAtLastPage(const void*) { return false; }
    virtual int ActivateView(ui::Window* view);
    // F1, F2 and F10 on a row with an instrument (the page views answer them; tables hand them on).
    virtual void OnFunctionKey(ui::UINT, StockUserInfo*) {}
    virtual void* CreateDragImage(const GridCellId&) { return nullptr; }
    virtual int GetDefaultFixedRowHeight(int) { return m_nHeaderHeight; }
    virtual int GetDefaultColumnWidth(int) { return m_nDefColumnWidth; }
    virtual int GetDefaultRowHeight(int) { return m_nDefRowHeight; }
    int GetHeaderRowHeightSetting() const { return m_nHeaderHeight; }

    // Whether the grid draws into its host view.
    bool m_bDrawIntoHost = false;
    uint8_t m_deferredResizeFlag = 0;

  protected:
    friend class CTAVDragWnd;
    void OnTimer(std::uintptr_t id);
    void OnHScroll(ui::UINT code, ui::UINT pos, ui::Window* bar);
    void OnVScroll(ui::UINT code, ui::UINT pos, ui::Window* bar);
    void OnVScrollPaged(ui::UINT code, ui::UINT pos);
    bool OnMouseWheel(ui::UINT flags, short delta, ui::Point pt);
    int OnCreate();
    void AutoScrollStep();
    void InvertTrackingLine(bool vertical, int at);
    void StartRowDeletionTimer();
    // The part of OnKeyDown after the key table.
    void FinishKeyMove(ui::UINT key, const GridCellId& next, int scrollMark);
    // The rectangle a cell is drawn in, band placement included (right and bottom exclusive).
    bool CellPaintRect(int row, int col, ui::Rect* rect);
    // Whether a cell rectangle lies in the area being painted.
    bool NeedsPaint(const ui::Rect& rc) const;
    ui::HRGN m_paintRegion = 0;  // the update region while WM_PAINT runs; 0: paint everything

    struct PrintMetrics {
        int charWidth = 0;
        int charHeight = 0;
        int logicalWidth = 0;
        int logicalHeight = 0;
        int pageWidth = 0;
        int pageHeight = 0;
        int bodyHeight = 0;
        int pageCount = 0;
        int currentPage = 0;
    };
    PrintMetrics m_print;
    int PageOfRowsEnd(int firstRow) const;
    // Writes an export in one go; the file errors are reported to the user. 1 or 0.
    int WriteExport(const std::string& path, const std::string& text, bool textMode);
    // Starts sizing the column (vertical) or row at the press point: the border within the
    // capture range of a cell's left or top edge belongs to the cell before it.
    void BeginSizing(bool column, const GridCellId& cell, ui::Point pt);
    // The end of sizing: arrow cursor, idle mouse, the owner told.
    void EndSizingNotice();

    uint32_t m_style = kGridDefaultStyle;
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_nHeaderHeight = 27;
    int m_nDefColumnWidth = 49;
    int m_nDefRowHeight = 20;
    int m_nVScrollMax = 0, m_nHScrollMax = 0;
    std::vector<std::unique_ptr<GRID_ROW>> m_rows;
    DeferredRowDeletion m_pendingDeletion;
    int m_mouseMode = 0;
    ui::Point m_leftClickDownPoint;
    ui::Point m_lastMousePoint;
    GridCellId m_leftClickDownCell;
    GridCellId m_selectionStartCell;
    GridCellId m_focus;
    std::uintptr_t m_autoScrollTimer = 0;
    ui::UINT m_autoScrollInterval = 25;
    std::uintptr_t m_rowDeletionTimer = 0;
    int m_resizeCaptureRange = 3;
    int m_rowsPerWheelNotch = 1;
    std::map<uint64_t, GridCellId> m_selected;
    std::map<uint64_t, GridCellId> m_prevSelected;
    uint8_t m_sortFlag = 0;
    int16_t m_sortColumn = -1;
    int32_t m_sortColumnFlags = 0;
    ui::Window* m_linkedView = nullptr;
    int16_t m_bandCount = 1;
    bool m_paged = false;
    std::vector<GridPage> m_pages;
    int m_rowsPerBand = 0;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_pendingRow = -1;
    ui::Rect m_pageArea;
    int m_pagedRowTotal = 0;
    SortKeyCache m_sortCache;
    std::uintptr_t m_bandTimer = 0;
    std::unordered_map<int, std::string> m_headerOverrides;
    // Flash records of cells invalidated by a pushed update, drawn at the next paint.
    std::map<uint64_t, const GridFlashRecord*> m_flashPending;
    ui::Font m_decimalFont;
    ui::HFONT m_decimalSource = 0;

    static uint64_t CellKey(int row, int col) {
        return (uint64_t(uint32_t(row)) << 32) | uint32_t(col);
    }
};
