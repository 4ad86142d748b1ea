// The quote-table engine: a grid whose rows are instruments and whose columns come from the
// column dictionary. It keeps the row list, the column objects and the source it shows, asks the
// quote servers for the visible rows (0x0201) or for a ranking (0x0203) through the page frame,
// fills the rows from the answers and pushes through setters that touch only changed cells, and
// opens the chart page of an instrument on Enter or a double click.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/code_info.h"
#include "formula/shared_records.h"
#include "grid/formula_columns.h"
#include "grid/grid_ctrl.h"

namespace ui {
class Menu;
}

// Wire constants of the tables' requests and answers.
inline constexpr uint16_t kQuoteRequestType = 0x0201;
inline constexpr uint16_t kRankingRequestType = 0x0203;
inline constexpr uint16_t kBigOrderAnswerType = 0x0901;
inline constexpr uint16_t kTablePushType = 0x0A01;
inline constexpr uint16_t kTableCustomPushType = 0x0AAA;
inline constexpr uint16_t kUsdRmbMarket = 0x8100;
inline constexpr const char* kUsdRmbCode = "USDRMB";
inline constexpr uint16_t kRangeBlock = 0x800;
inline constexpr uint16_t kRangeNamedBlock = 0x400;
inline constexpr size_t kQuoteItemHead = 32;  // code and the extra block

// Timers and messages of the table.
inline constexpr std::uintptr_t kCycleTimer = 30041;
inline constexpr std::uintptr_t kFillTimer = 4096;
inline constexpr ui::UINT kFillDelayMs = 1000;
inline constexpr ui::UINT kPushRedrawMs = 2000;
inline constexpr ui::UINT kMsgTableRefresh = 0x0400 + 100;
inline constexpr int kFirstFillRows = 30;

// Commands of the table (WM_COMMAND 27432 to 27474).
inline constexpr ui::UINT kCmdTableFirst = 27432;
inline constexpr ui::UINT kCmdTableLast = 27474;
inline constexpr ui::UINT kCmdSortAscending = 27433;
inline constexpr ui::UINT kCmdSortDescending = 27434;
inline constexpr ui::UINT kCmdHorzLines = 27435;
inline constexpr ui::UINT kCmdVertLines = 27436;
inline constexpr ui::UINT kCmdBothLines = 27437;
inline constexpr ui::UINT kCmdNoLines = 27438;
inline constexpr ui::UINT kCmdLeftAlign = 27439;
inline constexpr ui::UINT kCmdRightAlign = 27440;
inline constexpr ui::UINT kCmdCentre = 27441;
inline constexpr ui::UINT kCmdTableSettings = 27442;
inline constexpr ui::UINT kCmdColumnSettings = 27443;
inline constexpr ui::UINT kCmdColumnSetFirst = 27448;
inline constexpr ui::UINT kCmdColumnSetLast = 27467;
inline constexpr ui::UINT kCmdColumnSetRadioLast = 27468;
inline constexpr ui::UINT kCmdPrintTable = 27470;

// Menus of the table and the message that drops a dragged instrument on the linked view.
inline constexpr ui::UINT kCellMenuId = 26016;
inline constexpr ui::UINT kHeaderMenuId = 26017;
inline constexpr ui::UINT kMsgDropStock = 0x0400 + 101;
// The cursors of a row drag: inside the grid and outside it.
inline constexpr ui::UINT kTableCursorDragInside = 28542;
inline constexpr ui::UINT kTableCursorDragOutside = 28543;

// What a dragged row hands the linked view (lParam of kMsgDropStock, wParam the grid's handle).
struct StockDragRecord {
    int32_t kind = 1;
    class CQXGridTable* table = nullptr;
    StockUserInfo* stock = nullptr;
};

// Set-up flags of InitTable.
inline constexpr uint32_t kInitColumns = 0x10000;
inline constexpr uint32_t kInitFirstPage = 0x20000;
inline constexpr uint32_t kInitAppend = 0x40000;
inline constexpr uint32_t kInitEmptyRows = 0x80000 | 0x100000 | 0x200000 | 0x400000;

// Setter flags.
inline constexpr uint32_t kSetById = 0x1;
inline constexpr uint32_t kSetRedraw = 0x4;
inline constexpr uint32_t kSetByIndex = 0x8;
inline constexpr uint32_t kSetGrowWidth = 0x10;
inline constexpr uint32_t kAnswerSetFlags = 0x18;
inline constexpr uint32_t kPushSetFlags = 0x3C;

// The 24-byte forex record (open, high, low, last, bid, ask).
struct ForexQuoteRecord {
    int32_t open = 0, high = 0, low = 0, last = 0, bid = 0, ask = 0;
};
static_assert(sizeof(ForexQuoteRecord) == 24);

// A finance figure of an instrument (a finance column id, or the share base), 0 when missing.
inline constexpr int kShareBaseFigure = -1;
double FinanceFigure(const CodeInfo& code, int column);

// A price offer: 24 signed fields (field 5, the volume, unsigned), in the row's units.
struct PriceOfferRecord {
    int32_t fields[24] = {};
};
static_assert(sizeof(PriceOfferRecord) == 96);

// The price information of a cell.
struct CellPriceInfo {
    int32_t zero = 0;
    CodeInfo code;
    char name[16] = {};
    char text2[16] = {};
    int32_t prevClose = 0;
    int32_t avgVolume = 0;
    double price = 0;
};

// The set-up record of InitTable.
struct GridInitData {
    uint32_t flags = kInitColumns;
    int32_t rowCount = 1;
    int32_t columnCount = 1;
    int32_t fixedRowCount = 1;
    int32_t fourthCount = 3;
    void* columns = nullptr;
    std::string columnSetName;
};

// The size of a market's real-time record in a quote item: 112 stocks and spot metals, 80
// indexes, 108 Hong Kong, 164 other forward and futures contracts, 24 forex; 0 unknown.
int QuoteRecordSize(const CodeInfo& code);
// Whether the instrument is filled as a stock row although its market is a futures class (the
// spot metal contracts and the sub-markets 0x6300 and 0x5100).
bool IsSpotMetalRow(const CodeInfo& code);

// Opening the chart page of an instrument chosen in a table (key 13 for Enter, 116 for F5, 0
// for a double click). A block record goes to the active page frame as a block choice ("Compile
// Drag Data" 0x1005); the other records open through the page side that the pages install.
inline constexpr ui::UINT kKeyF5 = 116;
inline constexpr ui::UINT kKeyEnterOpen = 13;
inline constexpr ui::WPARAM kDragDataBlockChoice = 0x1005;
inline constexpr ui::UINT kCmdIntradayTrend = 30024;
inline constexpr uint32_t kMultiPageStyle = 0x1000000;
inline constexpr int32_t kStyleFlagOwnStockFrames = 1;
class StockPageHost {
  public:
    virtual ~StockPageHost() = default;
    // The host view's page: whether it has the page style, and whether its finance figure's
    // instrument source names no market or has its flag set.
    virtual bool HasPageStyle(ui::Window* /*hostView*/, uint32_t /*style*/) { return false; }
    virtual bool FinanceFigureFollowsTrend(ui::Window* /*hostView*/) { return false; }
    // The instruments the host page's frame holds.
    virtual int FrameStockCount(ui::Window* /*hostView*/) { return 0; }
    // The page frame of the instrument, opened or activated; null when it cannot be opened.
    virtual ui::Window* OpenStockFrame(StockUserInfo* record) = 0;
    // The active page frame, or null.
    virtual ui::Window* ActiveFrame() = 0;
    // The frame's active page shows the instrument and keeps the list for stepping through it;
    // false when the frame has no page or the page refuses.
    virtual bool ShowStock(ui::Window* frame, StockUserInfo* record, int flags,
                           const std::vector<StockUserInfo*>& list) = 0;
    // The frame's active page runs its technical-analysis command for the instrument, or opens
    // the technical-analysis page of it.
    virtual void RunTechAnalysis(ui::Window* /*frame*/, StockUserInfo* /*record*/) {}
    virtual void OpenTechAnalysisPage(ui::Window* /*frame*/, StockUserInfo* /*record*/) {}
    // Whether a saved page is named for the command and the record's market, and opening it in
    // the frame (its page frame, null when it cannot be opened).
    virtual bool HasNamedPage(StockUserInfo* /*record*/, ui::UINT /*command*/) { return false; }
    virtual ui::Window* OpenNamedPage(ui::Window* /*frame*/, StockUserInfo* /*record*/,
                                      ui::UINT /*command*/) {
        return nullptr;
    }
    // The frame's active page refreshes.
    virtual void RefreshPage(ui::Window* /*frame*/) {}
    // Whether the record is an index instrument.
    virtual bool IsIndexRecord(StockUserInfo* /*record*/) { return false; }
    // F6 of a table: the report page, opened or activated, refreshes its source.
    virtual void OpenReportPage() {}
    // F1, F2 and F10 of a table: the active page's key for the instrument.
    virtual void RunFunctionKey(ui::UINT /*key*/, StockUserInfo* /*record*/) {}
    // The page view that holds the window becomes the focus view of the page frame; false when
    // the frame has no such view.
    virtual bool ActivateView(ui::Window* /*frame*/, ui::Window* /*window*/) { return false; }
};
// The host (not owned; null: no page opens).
void SetStockPageHost(StockPageHost* host);
StockPageHost* GetStockPageHost();
// The page frame that was opened, or null. hostView is the page view the table draws into (null
// for a table window of its own).
ui::Window* OpenStockPageFromTable(StockUserInfo* record, class CQXGridTable* table,
                                   ui::Window* hostView, ui::UINT key);
// Hands the display code of the table's current instrument to the docked trading window (the
// shell installs it; unset, nothing is sent).
using TradingCodeSink = std::function<void(const std::string& displayCode)>;
void SetTradingCodeSink(TradingCodeSink sink);
// Whether the column-set templates hold a set of the name (the settings dialogs install it).
using ColumnSetLookup = std::function<bool(const std::string& name)>;
void SetColumnSetLookup(ColumnSetLookup lookup);
// The column-set template file as the menus read it: the set names in file order, and the
// entries of a named set (each a list of value texts, the first a column id in decimal; empty
// when the set is missing). The settings dialogs install it; unset, no sets are offered.
struct ColumnSetTemplates {
    std::function<std::vector<std::string>()> names;
    std::function<std::vector<std::vector<std::string>>(const std::string& name)> load;
};
void SetColumnSetTemplates(ColumnSetTemplates templates);
// The column ids of a set in the templates that the dictionary knows, in order (empty: none).
std::vector<int> ColumnSetIds(const std::string& name);

// A plain 0x0201 request of the instruments (null elements give zero codes); every non-null one
// is appended to `collect` when given. Null with *length 0 for no instruments.
RequestPacket BuildQuoteRequest(const std::vector<StockUserInfo*>& instruments, int sequence,
                                int* length, uint32_t key, std::vector<StockUserInfo*>* collect);

// Commands the table sends to the active page frame.
inline constexpr ui::UINT kCmdStockInformation = 30025;  // F10
inline constexpr ui::UINT kCmdFrameF12 = 28912;

class CQXGridTable : public CQXGridCtrl, public CFinancialCalc {
    BASE_RUNTIME_CLASS(CQXGridTable, CQXGridCtrl, 0)
    CQXGridTable();
    ~CQXGridTable() override;

    // The requester key that the table's requests carry (a live-object key of kind
    // "CQXGridTable").
    uint32_t RequesterKey() const { return key_; }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // ---- source, modes, cycle
    void SetCurrentSource(const StockSourceItem& source) { currentSource_ = source; }
    const StockSourceItem& GetCurrentSource() const { return currentSource_; }
    void StartCycle(int mode);
    int GetCycleMode() const { return cycleMode_; }
    const ForexQuoteRecord& UsdRmbQuote() const { return usdRmbQuote_; }

    // ---- loading (no worker thread: Reload loads at once)
    virtual int StartLoadThread() { return 0; }
    virtual int CancelCalculation() { return 1; }
    virtual int LoadData() { return 0; }
    int Reload() { return StartLoadThread() ? 1 : LoadData(); }
    virtual int LoadTabItem() {
        ReloadGridLineSetting(false);
        return 1;
    }
    // The nearest window from `window` up whose class is the main frame's, or null.
    static ui::Window* FindMainFrameAncestor(ui::Window* window);
    int PendingFillRows() const { return pendingFillRows_; }
    bool FillTimerArmed() const { return fillTimer_ != 0; }
    int FocusRowAfterLoading() const { return m_pendingRow; }

    // ---- row list
    void AddStockRecords(StockUserInfo* records, int count);
    void AddStocks(const std::vector<StockUserInfo*>& array, int count);
    void AddStock(StockUserInfo* record) { rowStocks_.push_back(record); }
    void RemoveAllStocks() { rowStocks_.clear(); }
    void ResetRowList();
    const std::vector<StockUserInfo*>& RowStocks() const { return rowStocks_; }
    int MoveRowRecord(int from, int to) override;
    StockUserInfo* GetFocusRecord() override;
    StockUserInfo* GetRowRecord(int position) override;
    virtual StockUserInfo* GetRowStock(int row);
    int GetRowStocks(std::vector<StockUserInfo*>* array);
    int CollectRequestStocks(std::vector<StockUserInfo*>* array, int kind);
    // Places the table in the view's rectangle less the margins (and one pixel of its frame),
    // without repainting.
    virtual void MoveInView(class CQXView* view, int left, int top, int right, int bottom);
    int ActivateView(ui::Window* view) override;
    // ---- formula columns
    // The lines' columns (ids from the user-defined group's first on) replace the table's formula
    // columns; null: they go, with the rows.
    void SetFormulaColumns(std::vector<std::unique_ptr<CLineProperty>>* lines) override;
    int ApplyLine(int ordinal, CLineProperty* line, CalcParamBlock* block, int* startRow,
                  uint32_t flags) override;
    // Writes one line's values into its column (rows from *startRow, or appended / from the
    // fixed rows by the flags); 0 when nothing was written.
    virtual int ApplyCalcResult(int ordinal, CLineProperty* line, CalcParamBlock* block,
                                int* startRow, int pageLayout, uint32_t flags);
    void OnFunctionKey(ui::UINT key, StockUserInfo* record) override;
    bool GetRequestRange(StockSourceItem* source, int columnId, int* count, int* kind);

    // ---- columns and set-up
    virtual void InitColumns(const std::string& name);
    void DeleteColumns(int first, int end);
    void AddColumn(int id);
    int InitTable(GridInitData* data);
    void RebuildColumnMap();
    int FindColumnIndex(int id) override;
    int GetColumnIndex(int id) override;
    GridColumn* GetColumnObject(int col) override;
    GridColumn* GetColumnObjectById(int id) override;
    int FindColumnByObject(const GridColumn* column) const;
    int OnColumnDeleted(int index) override;
    int OnColumnInserted(int id, int position) override;
    int OnColumnCopied(int source, int position) override;
    // A column of the id at the position (-1: the end); with replace it takes the place of the
    // column there. The position, or -1.
    int InsertColumnById(int id, int position, bool replace);
    int ReplaceColumn(int id, int position) { return InsertColumnById(id, position, true); }
    int GetColumnIndices(int id, std::vector<int>* indices);
    // Pixel widths of `chars` characters plus `extraPixels`, for the columns of the id (or the
    // index when byIndex): 1, 0 without columns, -2 when no column has the id.
    int SetColumnWidthById(int idOrIndex, int chars, int extraPixels, bool byIndex);
    // Applies the named column set ("缺省" or one the column-set templates know): 1, or 0 when
    // the set is unknown and the columns stay.
    int SetTabTitle(const std::string& name) override;
    virtual void OnColumnSetChosen(const std::string&) {}
    const std::vector<std::unique_ptr<GridColumn>>& Columns() const { return columns_; }
    void ClearNonFixedContents() override;

    // ---- cell setters
    virtual int SetCellDouble(int row, int column, double value, int32_t reference, int32_t divisor,
                              int decimals, uint32_t flags, const GridFlashRecord* redraw);
    virtual int SetCellText(int row, int column, const std::string& text, uint32_t flags,
                            const GridFlashRecord* redraw);
    virtual int SetCellFloat(int row, int column, const float* value, int32_t reference,
                             int32_t divisor, int decimals, uint32_t flags,
                             const GridFlashRecord* redraw);
    void NoteTextWidth(int column, int length);
    void ApplyPendingWidths();

    // ---- requests, answers, pushes
    // The table's packet: a 0x0201 for the visible rows, or a 0x0203 when a column that the
    // server ranks is sorted; null with *length 0 when there is none.
    virtual RequestPacket BuildRequest(int* result, int sequence, int* length, int flag,
                                       std::vector<StockUserInfo*>* collect);
    void RequestRowData(int, int, bool) override;
    // An answer or a push of the page, as the quote service received it: a push updates the rows
    // it concerns; an answer of the current request sequence carrying the table's own key fills
    // them (a ranking also decides which instrument each row shows).
    virtual void HandleCommData(const CommData& answer);
    virtual void UpdateFromAnswer(const uint8_t* packet, const uint8_t* items, int count, int length);
    virtual void UpdateFromRankingAnswer(const uint8_t* packet, int length);
    virtual void UpdateFromPush(const uint8_t* packet, const uint8_t* items, int count, int length);
    bool IsOwnPacket(const uint8_t* packet) const;
    // The answer item of the record (null: the focus record), or with `collect` every one.
    int FindAnswerItem(const uint8_t* packet, int length, const uint8_t** item,
                       StockUserInfo* record, std::vector<const uint8_t*>* collect);
    bool IsAnswerForStock(const uint8_t* item, StockUserInfo* record);
    // False only for a 0x0A01 whose sequence is not the current one.
    bool AcceptsPacket(int16_t sequence, uint16_t type) const;
    bool IsRequestId(int16_t id) const { return id == -1; }
    // Builds the request without the ticker and hands it to the page frame; without a packet
    // and with fallBack, RequestRowData.
    int SendRequest(bool fallBack);
    void SetCurrentStock(const StockSourceItem& source) { currentSource_ = source; }
    bool IsCurrentStock(const StockSourceItem& source) const;
    bool CanHideColumn(int row, int col) override;
    // The cell's price and its row's instrument (a column that is no price column reads 现价).
    int GetCellInfoAt(ui::Point pt, struct CellPriceInfo* info);
    void SendCodeToTradingWindow();
    int FindStockInPacket(const uint8_t* packet, int length, StockUserInfo* record);

    // ---- cell filling
    virtual void FillRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                              int32_t reference, const uint8_t* data, const uint8_t* extra,
                              const GridFlashRecord* redraw, uint32_t flags);
    virtual void FillStockRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                   int32_t reference, const uint8_t* data, const uint8_t* extra,
                                   const GridFlashRecord* redraw, uint32_t flags);
    virtual void FillIndexRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                   int32_t reference, const uint8_t* data, const uint8_t* extra,
                                   const GridFlashRecord* redraw, uint32_t flags);
    virtual void FillFuturesRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                     int32_t reference, const uint8_t* data, const uint8_t* extra,
                                     const GridFlashRecord* redraw, uint32_t flags);
    virtual void FillForexRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                   int32_t reference, const uint8_t* data, const uint8_t* extra,
                                   const GridFlashRecord* redraw, uint32_t flags);
    virtual void FillHKRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                int32_t reference, const uint8_t* data, const uint8_t* extra,
                                const GridFlashRecord* redraw, uint32_t flags);
    // Rows of price-offer tables; the last cell's result, -1 without a 昨收 column.
    virtual int FillPriceOfferCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                    int32_t reference, const PriceOfferRecord* offer,
                                    const void* second, const GridFlashRecord* data, uint32_t flags);
    virtual int FillPlaceOfferCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                    int32_t reference, const PriceOfferRecord* offer,
                                    const void* second, const GridFlashRecord* data, uint32_t flags);
    void FillCell(int row, int col, CGridCell* cell, StockUserInfo* record, int rowNumber,
                  bool redraw, ui::DC* dc) override;
    int RefreshRow(int row, void* record, uint32_t flags) override;
    int FindVisibleRowOfCode(const void* code, int* row) override;
    void ShowRowRange(GridPage* range) override;
    void SetDataRowCount(int count, bool reset) override;
    void OnRowsSorted() override;
    // The trading-time facts of the record's market for a time column: 1, or 0 without them.
    static int GetTradeTimeBounds(StockUserInfo* record, int* firstLength, int* firstStart,
                                  int* secondStart, int64_t* dayStart, int64_t* secondTime);
    // "hh:mm" of a minute index of the trading day.
    static std::string FormatTradeMinute(int minute, int firstLength, int secondStart, int firstStart);

    // ---- keyboard, mouse, sorting
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) override;
    void OnLButtonDblClk(ui::UINT flags, ui::Point pt) override;
    void OnLButtonDown(ui::UINT flags, ui::Point pt) override;
    virtual void OnSysKeyDown(ui::UINT key);
    // A right click on a header cell makes its column the menu column and opens the cell menu;
    // elsewhere the header menu. The plain table has neither (report and detail grids do).
    void OnRButtonUp(ui::UINT flags, ui::Point pt) override;
    virtual void ShowCellMenu(ui::Point pt, const std::string& headerText);
    virtual void ShowHeaderMenu(ui::Point pt, const GridCellId& cell);
    // Appends the column sets (at most 20) to the popup, the current one radio-checked: the count.
    virtual int BuildContextMenu(ui::Menu* popup);
    // The names of the first three columns of a set, "..." after them when it has more.
    virtual std::string DescribeColumns(const std::string& name);
    // Drags the instrument of a row's fixed cell to the linked view: 1 when the mouse moved
    // sideways, else 0.
    virtual int TrackRowDrag(ui::UINT flags, ui::Point pt);
    // Removes the selected rows and rewrites the block from the rows that remain: 0.
    virtual int RemoveSelectedFromBlock(const std::string& blockName);
    int GetMenuColumn() const { return menuColumn_; }
    void OnFixedRowClick(const GridCellId& cell, int ascending) override;
    void OnDestroy() override;

    // ---- commands and exports
    virtual void OnGridCommand(ui::UINT id);
    void SetMenuColumn(int col) { menuColumn_ = col; }
    virtual std::string GetExportFolder();
    // The table as comma-separated text in the export folder, named after its title.
    virtual int ExportToText();
    // "market code name" lines of the row list's instruments.
    std::string BuildBlockText() const;
    // The lines written to `path`; -1 (with a message) when the file cannot be written.
    int ExportRowsToBlockText(const std::string& path);
    // The same to a text file the user chooses (named after the active page): -1 on Cancel.
    int ExportRowsToBlockText();
    // Rewrites the block's member file from the row list in one replacement.
    bool ReplaceBlockMembers(const std::string& name);
    int RemoveRowStock(bool save, StockUserInfo* record);
    virtual void OnSysChar(ui::UINT ch);

    // ---- report tabs and modes
    void SetTabKey(const std::string& key) { tabKey_ = key; }
    const std::string& GetTabKey() const { return tabKey_; }
    std::string GetTabSection() const;
    void SaveTabTitle(const std::string& title);
    int LoadTabTitle(std::string* out) const;
    std::string DefaultColumnSetName() const;
    std::string GetTabTitle() override;
    int GetTableMode() const { return tableMode_; }
    virtual int SetTableMode(int id);
    void InitTableMode(int id, bool ascending);
    int ClearSort() override;

    // Ids sorted by the table itself rather than ranked by the server.
    static bool IsLocalSortColumn(int id);

  protected:
    void OnTableTimer(std::uintptr_t id);
    // Applies the column set at the position of the template file, when it has a name there.
    void ApplyColumnSetAt(int position);
    // The column settings dialog for the menu column; the columns follow what it stored.
    void EditMenuColumn();
    const uint8_t* NextItem(const uint8_t* item, const uint8_t* end) const;
    std::string SourceBlockName() const;
    int menuColumn_ = -1;

    int requestedCount_ = 0;
    std::vector<StockUserInfo*> rowStocks_;
    int requestFirstRow_ = 0;
    int requestEndRow_ = 0;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    std::unordered_map<int, int> columnIndexById_;
    std::unordered_map<int, int> formulaWidths_;  // column id -> width in characters
    std::uintptr_t redrawTimer_ = 0;
    // What a pushed update's changed cells flash with until the next full repaint.
    GridFlashRecord pushFlash_;
    std::uintptr_t fillTimer_ = 0;
    int pendingFillRows_ = 0;
    StockSourceItem currentSource_{};
    int cycleMode_ = -1;
    std::string tabKey_;
    std::string columnSetName_;
    int tableMode_ = -1;
    ForexQuoteRecord usdRmbQuote_;
    uint32_t key_ = 0;
};
