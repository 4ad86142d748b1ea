// The cut page: a page view that is a leaf cell (a chart region or a hosted table window) or is
// cut into two panes, side by side or one above the other, each again a cut page. What a user
// builds converts to and from the page file's tree (ToNode, BuildFrom), so a page comes back
// identical after a restart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/cut_page_host.h"
#include "pages/page_cells.h"
#include "pages/page_file.h"
#include "pages/page_menus.h"
#include "pages/page_objects.h"
#include "pages/page_splitter.h"
#include "pages/quick_actions.h"
#include "ui/window.h"

class CViewCutPage;
class CQXAnalysisUnit;
struct MultiPageState;
class CTableBaseWnd;
class CCutPageBox;
class CTavCoolTab;
struct TabNotifyRecord;
namespace ui {
class DC;
}
namespace shell {
class CSuperTitle;
}
namespace ui {
class CmdUI;
class Menu;
}  // namespace ui

// View-style bits of a page.
inline constexpr uint32_t kViewStyleCombined = 0x2;
inline constexpr uint32_t kViewStyleSplitPane = 0x4;
inline constexpr uint32_t kViewStyleTabStrip = 0x10;
inline constexpr uint32_t kViewStyleUnlinked = 0x800;
inline constexpr uint32_t kViewStyleNoContextMenu = 0x10000;
inline constexpr uint32_t kViewStyleFundamentals = 0x20000;
inline constexpr uint32_t kViewStyleLinkedCombined = 0x1000000;

// The table windows a page keeps, one of each at most.
enum class TableSlot { kQuote, kList, kRanking, kDetail, kAnalysis, kCount };
// The class a slot's window is made of (kNone: the plain table window).
enum class TableWindowClass { kNone, kBase, kList, kDetail, kAnalysis };
inline constexpr int kInformationPageId = 28491;
inline constexpr const char* kTableWindowFailedText = "创建TabBaseWnd失败！ -%s-";
inline constexpr const char* kNoParentText = "父窗口NULL";

// What kind of page view a cut page is part of.
enum class PageRole { kCutPage, kRightPanel, kReport, kDetail, kReportAnalysis, kFinance, kQuote };

inline constexpr ui::UINT kSplitColumnsCommand = 30013;
inline constexpr ui::UINT kSplitRowsCommand = 30014;
inline constexpr ui::UINT kRemoveCutCommand = 29997;
inline constexpr ui::UINT kMaximizeUpwardsCommand = 30012;

// The page's own messages.
inline constexpr ui::UINT kQuickKindMessage = ui::WM_USER + 100;
inline constexpr ui::UINT kPanModeMessage = ui::WM_USER + 101;
inline constexpr ui::UINT kRegionMessage = ui::WM_USER + 102;
inline constexpr ui::UINT kRemoveSplitterMessage = ui::WM_USER + 103;
inline constexpr ui::UINT kRelayoutMessage = ui::WM_USER + 104;
inline constexpr ui::UINT kIsFrameActiveMessage = ui::WM_USER + 105;
inline constexpr ui::WPARAM kPanModeToggle = 0x8000;
inline constexpr ui::WPARAM kPanModeToRegion = 0x4000000;
inline constexpr std::uintptr_t kAutoSwitchTimer = 29804;
inline constexpr int kAutoSwitchSetting = 26165;
// A wheel message a page forwarded once carries these key-state bits.
inline constexpr ui::UINT kWheelForwarded = 0xF000;
// Marks a wheel that the page's content window (the finance figures) has turned already: the
// page goes on with it but does not turn that window a second time.
inline constexpr ui::UINT kWheelContentTurned = 0x0800;

// The report grids whose page menus carry items of their own.
enum class ReportGridKind { kOther, kIntensity, kPhase, kTechSort, kHistoryOrders };

// A table window hosted by a cell ("CViewReport", "CViewQuote", ...), made for the cell's page
// block; the table family plugs in here.
class PageTable {
  public:
    virtual ~PageTable() = default;
    virtual ui::Window* GetWindow() = 0;
    virtual void AddRequests(int /*kind*/, std::vector<RequestPacket>* /*packets*/,
                             std::vector<int16_t>* /*lengths*/) {}
    virtual void OnAnswer(const CommData& /*answer*/) {}
    // The instruments the table shows now: the page's pushes must cover them.
    virtual void AddInstruments(std::vector<StockUserInfo*>* /*list*/) {}
    // Asks for the table's data again (after the instrument tables were built, or a refresh).
    virtual void RequestData() {}
    // The rows the table lists now, and whether its display fields can be set (the menus).
    virtual int RowCount() const { return 0; }
    virtual bool ShowsDisplayFields() const { return true; }
    // The kind of report grid the table is, and for the history orders whether a later day
    // is kept for its market.
    virtual ReportGridKind GridKind() const { return ReportGridKind::kOther; }
    virtual bool HasLaterDay() const { return false; }
    // Writes the rows into a file of the format; 1 when written.
    virtual int ExportToFile(const std::string& /*path*/, int /*format*/) { return 0; }
};

// Makes what cells hold: their chart regions and their table windows.
class PageContentFactory : public PageRegionFactory {
  public:
    // A table window of the class as a child of parent (its size follows the cell); null when
    // the class has none.
    virtual std::unique_ptr<PageTable> MakeTable(const std::string& viewClass,
                                                 const StockSourceItem& source,
                                                 ui::Window* parent) = 0;
};

// Tab items of a page's strip: the item state bits, and with 0x1000 an item that opens a menu.
inline constexpr uint32_t kPageTabItemFlags = 0x200B;
inline constexpr uint32_t kPageTabItemMenu = 0x1000;
enum PageTabItemKind : int32_t {
    kTabItemCommand = -2,
    kTabItemFormula = -3,
    kTabItemGroups = -4,
    kTabItemGroupsAlt = -5,
};

// The repeat count of the Enter that announces a keyboard-wizard result to a page.
inline constexpr int kWizardResultRepeat = 0x1000;

class CViewCutPage : public ui::Window {
  public:
    explicit CViewCutPage(PageContentFactory* content);
    ~CViewCutPage() override;
    CViewCutPage(const CViewCutPage&) = delete;
    CViewCutPage& operator=(const CViewCutPage&) = delete;

    bool CreatePage(ui::Window* parent, const ui::Rect& rect, ui::UINT id);

    // ---- what a leaf shows
    bool IsEmptyLeaf() const { return !splitter_ && !region_ && !table_; }
    // Puts a chart region or a table window into an empty leaf; false when the page is split
    // or already shows something (clear it first).
    bool ShowChart(uint32_t viewType, const StockSourceItem& source,
                   std::unique_ptr<PageRegion> region);
    bool ShowTable(uint32_t viewType, const StockSourceItem& source, const std::string& viewClass);
    // An empty leaf hosts a table made elsewhere (a report grid) under its class.
    bool HostPageTable(std::unique_ptr<PageTable> table, uint32_t viewType, const StockSourceItem& source,
                       const std::string& viewClass);
    // Empties a leaf.
    void ClearPage();
    PageRegion* GetRegion() const { return region_.get(); }
    PageTable* GetTable() const { return table_.get(); }
    const std::string& GetHostedClass() const { return hostedClass_; }
    const StockSourceItem& GetPageParam() const { return source_; }
    // The instrument of a cell whose content chose it itself (kept with the page).
    void SetPageCode(const CodeInfo& code) { source_.code = code; }
    uint32_t GetViewType() const { return viewType_; }

    // ---- splitting
    SplitKind GetSplitKind() const { return split_; }
    // Cuts an empty leaf into two empty panes of equal size; false when the page already has a
    // splitter, shows something, or the kind is kNone.
    bool SplitPage(SplitKind kind);
    // Replaces this split page by one of its panes (0 first, 1 second) with all it holds.
    bool UnsplitPage(int keep);
    // Removes the cut that holds this pane; its sibling takes the parent's place.
    bool RemovePane();
    // flag true: the pane gets the whole extent and its sibling none; false: the other way.
    bool MaximizePane(CViewCutPage* pane, bool flag);
    // From this page outwards: every enclosing split page gives the branch holding it the
    // whole extent.
    void MaximizePaneUpwards();
    // The page frame's split commands for its active cut page: 30013 columns, 30014 rows,
    // 29997 remove the cut, 30012 maximise upwards. True when the command was the page's.
    bool OnSplitCommand(ui::UINT id);
    // Cuts the page into its chart and a right panel for its instrument (a column split gives
    // the panel 180 pixels); false when the page is split or hosts a table.
    bool SplitWithSidePanel(SplitKind kind);
    // Cuts a leaf in two, its content going into the first pane (toPane 0) or the second; the
    // other pane is the new empty cell. 29998 instead toggles the full size of the pane in every
    // enclosing split, innermost first.
    bool SplitLeftRight(int toPane);
    bool SplitTopBottom(int toPane);
    // The cell of this pane has no room left in its split.
    bool IsPaneCollapsed() const;
    // The combination grid of a multi-combination page: 29867 the rows*columns of setting
    // 26187 ("2*2"), 29868 2 x 4, 26227 and 27331 3 x 3, built of equal cuts; the cells in
    // rows, empty when the command has no grid or the page is not an empty leaf.
    std::vector<CViewCutPage*> BuildMultiPage(ui::UINT command);
    CViewCutPage* GetFirstPane() const { return first_.get(); }
    CViewCutPage* GetSecondPane() const { return second_.get(); }
    CQXSplitterWnd* GetSplitter() const { return splitter_.get(); }
    // The split page whose pane this page is, or null for the top page.
    CViewCutPage* GetParentPage() const { return parentPage_; }
    // The pane sizes of a split page: first and second pane along the cut.
    void GetPaneSizes(int* first, int* second) const;
    void SetPaneSizes(int first, int second);

    // Every pane at every depth in pre-order, numbered 2, 3, 4 ... (the top page keeps its own
    // number). Run after every change of the tree.
    std::vector<CViewCutPage*> RebuildPaneList();
    uint16_t GetUnitNumber() const { return unitNumber_; }
    void SetUnitNumber(uint16_t number) { unitNumber_ = number; }

    // ---- the page among its neighbours
    // The page frame side; panes ask their top page's host, a page without one stands alone.
    void SetHost(CutPageHost* host) { host_ = host; }
    CutPageHost* GetHost() const;
    bool TestViewStyle(uint32_t bits) const { return (viewStyle_ & bits) != 0; }
    void SetViewStyle(uint32_t bits) { viewStyle_ |= bits; }
    void ClearViewStyle(uint32_t bits) { viewStyle_ &= ~bits; }
    uint32_t GetViewStyle() const { return viewStyle_; }
    bool IsCombinedPage() const {
        return TestViewStyle(kViewStyleCombined | kViewStyleLinkedCombined);
    }
    void SetPageRole(PageRole role) { role_ = role; }
    PageRole GetPageRole() const { return role_; }
    // Partners: each names the other; null clears this side only.
    void LinkPartnerView(CViewCutPage* page);
    CViewCutPage* GetPartnerView() const { return partner_; }
    void SetInteractionMode(int mode) { interactionMode_ = mode; }
    int GetInteractionMode() const { return interactionMode_; }
    bool IsInteractionMode(int mode) const { return interactionMode_ == mode; }
    bool IsViewType(uint32_t type) const { return viewType_ == type; }
    bool IsSplitIntoRows() const { return split_ == SplitKind::kRows; }
    bool IsSplitIntoColumns() const { return split_ == SplitKind::kColumns; }
    bool IsNotSplit() const { return split_ == SplitKind::kNone; }

    // ---- keys (the function and navigation keys, the wizard entry, the index pages)
    // 0 when the key was not the page's, else non-zero. repeat and flags are the halves of the
    // key message's second parameter (repeat 0x1000 with flags 0: a keyboard-wizard result).
    int HandleKeyDown(int key, int repeat = 1, int flags = 0);
    // The current region's key handling; 0 without a region.
    int RouteKeyToObjects(int key, int repeat, int flags);
    // Shows a parameter: the page's kind picks the chart region the cell shows.
    void ShowStockPage(const StockSourceItem& source, bool request);
    void ApplyPageParam(const StockSourceItem& source) { ShowStockPage(source, false); }
    // Told after every new parameter (the quote page's strip follows the page kind).
    std::function<void()> onShowStockPage;
    // The quick actions: `page` is the page whose parameter is read (null: this page's own);
    // the parameter they edit is this page's own.
    int ShowTickDetail(CViewCutPage* page);
    int ShowPriceTable(CViewCutPage* page);
    int ShowShanghaiLead(CViewCutPage* page);
    int ShowShenzhenLead(CViewCutPage* page);
    int ToggleTrendKLine(CViewCutPage* page);
    int ShowOwnBlock(CViewCutPage* page);
    // F8 with `extra1` the id of "TAV_PARENT_MSG" takes `extra2` as the period; F7 takes it
    // when both are equal and non-zero.
    int StepPeriodBack(CViewCutPage* page, int extra1 = 0, int extra2 = 0);
    int StepPeriodForward(CViewCutPage* page, int extra1 = 0, int extra2 = 0);
    // A period menu entry (1-10) chosen for the page: the page shows the instrument's chart in
    // that period as F8 steps to it; false when the page has no instrument to show.
    bool ShowPeriodEntry(int entry);
    int RunF10(CViewCutPage* page);
    int RunWizardEntry(CViewCutPage* page);
    int NextIndexPage(CViewCutPage* page);
    int PrevIndexPage(CViewCutPage* page);
    int NextMarketIndexPage(CViewCutPage* page);
    int PrevMarketIndexPage(CViewCutPage* page);
    int OpenOrderWindow();
    int AddToOwnBlock();
    // Commands 28464-28489: 28465-28483 show the index pages of kinds 16-34.
    void OnIndexPageCommand(ui::UINT id);
    // A pane of a split or combined page.
    bool IsSplitPane() const;
    // The content takes the focus: the hosted table window, else the page.
    void FocusContent();
    // A period and the name of an own block for pages without a frame's settings.
    int32_t GetPeriod() const { return int32_t(source_.kind & 0xFFFF); }

    // ---- mouse, chart objects and the page's own messages
    // The drawn objects of the page (drawing lines): selection, drags and drawing tools.
    PageObjects& GetObjects() { return *objects_; }
    // A leaf's chart or empty cell with its drawn objects, in the cell's client coordinates.
    void DrawContent(ui::DC& dc, const ui::Rect& client);
    bool IsPanning() const { return region_ && (region_->GetRegionStyle() & kRegionStylePanMode); }
    // The automatic page switch: every "自动换页时间" seconds the page turns as on PgDn.
    void SetAutoSwitchTimer(bool on);
    bool IsAutoSwitching() const { return autoSwitch_; }
    // The K-line pan mode message (WM_USER+101): 0x8000 toggles the pan mode of the region.
    ui::LRESULT OnPanModeMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    // " name-code kind " of the current instrument, else the base title.
    std::string GetPageTitle() const;
    // The help topic of the page's kind (-1 none).
    int GetHelpCommandId() const;
    // The page can take part in the frame's layout now (trend cells wait for their data).
    bool IsPaneReady() const;
    // The outermost cut page of the tree.
    CViewCutPage* GetTopCutPage();

    // ---- table windows standing for the page
    // Shows this page's parameter in the table window of a slot: in this page when it is a
    // split pane or a split-view page, else in the page of the page id. 1 when a table window
    // shows it, else 0 (or the other page's OpenParamInPage).
    int ShowTableWindow(TableSlot slot, TableWindowClass cls, int pageId);
    int ShowQuoteTableHere(int) { return ShowTableWindow(TableSlot::kQuote, TableWindowClass::kBase, kReportPageId); }
    int ShowBlockTableHere(int) { return ShowTableWindow(TableSlot::kList, TableWindowClass::kBase, kReportPageId); }
    int ShowListTableHere(int) { return ShowTableWindow(TableSlot::kList, TableWindowClass::kList, kReportPageId); }
    int ShowDetailTableHere(int) { return ShowTableWindow(TableSlot::kDetail, TableWindowClass::kDetail, kDetailPageId); }
    int ShowAnalysisTableHere(int) {
        return ShowTableWindow(TableSlot::kAnalysis, TableWindowClass::kAnalysis, kReportAnalysisPageId);
    }
    // Shows a parameter in a report (page id 0: 26201) or detail page; 1 when one took it.
    int OpenParamInPage(StockSourceItem* param, int pageId, bool request);
    // The same for F2 (page id 0: 26023), the page itself only when it is a report or detail pane.
    int OpenParamPage(StockSourceItem* param, int pageId, bool request);
    // The information page (28491) or this page takes the parameter: the page that took it.
    CViewCutPage* ShowInMultiPage(StockSourceItem* param);
    CViewCutPage* ApplyParamToPage(CViewCutPage* page, StockSourceItem* param);
    int OpenMultiPage();
    // The 3 x 3 ranking grids of the multi-instrument page for the parameter.
    int ShowRankingGrid(StockSourceItem* param);
    void DestroyTableWindows();
    // The table window that stands for the page now (a live one), or null.
    CTableBaseWnd* GetHostedTableWindow() const;
    // The table window that stands for the page: the hosted one, else the page's own table
    // window content (a detail or report-analysis page as its template makes it); or null.
    CTableBaseWnd* GetPageTableWindow() const;
    CTableBaseWnd* GetTableSlot(TableSlot slot) const;
    // Makes the windows of a class (tests put failing ones in).
    using TableWindowMaker = std::function<std::unique_ptr<CTableBaseWnd>(TableWindowClass)>;
    static void SetTableWindowMaker(TableWindowMaker maker);

    // The keyboard-wizard numbers of report and detail pages (lParam 0x1000): 1..6 the report
    // grid's F1..F6, 3..5 the detail table's F3..F5, other detail entries instrument codes.
    // kPageKindKeyNotTaken when the page's key handling gets the key.
    static constexpr int kPageKindKeyNotTaken = -1;
    int RunPageKindKey(int key, int repeat, int flags);
    // A detail page's table shows the instrument; the low half of flags asks for its data.
    int SetDetailStock(const CodeInfo& code, uint32_t flags);

    // ---- the page as a chart view
    // The units this pane's instrument changes: the page settings' list under the pane's unit
    // number, else every pane of the page that takes part in linking.
    std::vector<uint16_t> GetLinkedUnits();
    CViewCutPage* FindPaneByUnit(uint16_t unit);
    // Shows an instrument, the page's kind adapted to it; flags >> 16 is the keep-kind mode,
    // the low half asks for data. 0 when a table stands for the page.
    int SetStock(const CodeInfo& code, uint32_t flags);
    // A new instrument for this and the linked panes (code 13, 34 or 41; 41 shows nothing but
    // still asks for data); the requests go out together with `send`. Answers the number of
    // linked units.
    int ChangeStock(int code, const CodeInfo* instrument, bool send);
    // 30023: technical analysis of the instrument (the page's own without one).
    void OpenTechAnalysisPage(const CodeInfo* instrument);
    // 30024: the intraday trend.
    void OnTrendChart();
    // Star chart (30035), tick chart (30049), Gann charts (30087-30092), today's and the
    // multi-day trends (29869, 29948-29958); 30093 edits the Gann region's parameters.
    // `frame`: the page that shows it (a named page); none: the instrument's own page or this.
    void ShowChartForCommand(const CodeInfo* instrument, ui::UINT command, CViewCutPage* frame = nullptr);
    // The composite index's code with no name: nothing a chart command can show.
    bool IsPlaceholderInstrument(const CodeInfo& code) const;
    // Kind 105 with its flags for an instrument (the page frame's technical-analysis road).
    void ShowTechAnalysisForCode(const CodeInfo& code);
    // The current instrument's name, else empty.
    std::string GetTitleText() const;
    // The last instrument given to ChangeStock, process-wide.
    static CodeInfo& LastInstrumentKey();

    // ---- menus
    // The page menu of a split or table page (code 31906: the general menu of a lone page).
    void BuildContextMenu(int code, int x, int y);
    // The chart menu of what the page shows; 0 when nothing was shown.
    int ShowChartMenu(int code, int x, int y, int reserved = 0);
    // The menu the page would show, flattened (the page keeps it until the next call); null
    // when a region showed its own menu or there is none. `point` is in client coordinates.
    const OutMenuInfo* GetMenuItemList(ui::Point point, int* count);
    // The flat menu of the page's view type; false without one.
    bool LoadObjectKindMenu(ui::Menu* bar);
    // "常用指标", "均线组切换" and "指标图选择" filled; the region may rename "返回".
    void AppendIndicatorMenus(ui::Menu* menu);
    // The menus' commands.
    void OnDetailCommand(ui::UINT id);
    void OnRegionCommand(ui::UINT id);
    void OnCommonIndicatorCommand(ui::UINT id);
    void OnTechUnionCommand(ui::UINT id);
    void OnMaGroupCommand(ui::UINT id);
    void OnPanelCommand(ui::UINT id);
    void OnBlockCommand(ui::UINT id);
    void ApplyRankingSort(const int* sortKind);
    void OnUpdateDetailCommand(ui::CmdUI* cmd);
    // The chart commands' states (line types, scale modes, the indicator pane, statistics).
    void OnUpdateChartCommand(ui::CmdUI* cmd);
    // A panel command is enabled when the panel's page has its tab, checked when it shows.
    void OnUpdatePanelCommand(ui::CmdUI* cmd);
    void EnableCommandUI(ui::CmdUI* cmd);
    // Enabled on a technical-analysis or intraday region that allows line commands.
    void UpdateLineCommandUI(ui::CmdUI* cmd);

    // ---- the page's tab strip, title bar, cut box and export
    // kViewStyleTabStrip shows the page's tab strip at its foot (made on first use), else hides
    // it; the content takes the rest of the page.
    void ShowTabStrip(uint32_t flag);
    CTavCoolTab* GetPageTabStrip() const { return tabStrip_.get(); }
    // Inserts an item into the strip (default the page's) at the position; select makes the
    // last item the current one. The item's data is its command id.
    int AddTabItem(const std::string& text, ui::UINT command, int position, bool select,
                   int32_t kind, uint32_t flags = kPageTabItemFlags, CTavCoolTab* strip = nullptr);
    // Runs the strip's item at the index (the strip's change message); hovering, button and
    // double-click notices and index -1 do nothing.
    int RunMenuItem(int index, const TabNotifyRecord* record);
    // The menu's items become tab items (formula, group and command items); false when the
    // menu has none.
    bool FillTabsFromMenu(ui::UINT menuId, int position);
    // A technical-analysis page lists the formulas of the current formula group.
    void FillFormulaTabs(CTavCoolTab* strip);
    // The groups of a name in the profile section "Tab公式分组": "a,b;c,d" gives {a,b},{c,d};
    // the first name of a group is its title.
    static std::vector<std::vector<std::string>> ReadFormulaGroups(const std::string& name);
    // The caption bar of a detail page (template 30844) or a report-analysis page (30846), made
    // on first use; null for the other pages.
    shell::CSuperTitle* GetSuperTitle();
    // The cut box serving the page: its own in a combined page, else the frame's.
    CCutPageBox* GetCutPageBox();
    // flag false hides the frame's box; true shows the page's own box (made on first use).
    void ShowCutPageBox(bool flag);
    // Asks for a file and writes the page into it: the table window's rows, the page's picture
    // (format 2) or the chart region's data. 1 when written.
    int ExportToFile();
    // The page as it shows now, as a bitmap file.
    bool ExportPagePicture(const std::string& path);
    // Redraws what the page shows, its title bar and its cut box.
    void Redraw();

    // ---- the page among its partner and the frame
    // The page takes part in its frame's focus; a partner right panel follows the page's kind
    // and instrument. True when the partner's panel changed for a trend page.
    bool OnActivatePage(uint32_t viewType, const CodeInfo* code);
    // The partner right panel follows what the page shows (its view type and instrument, the
    // given one else the page's); true when the panel changed for a trend page.
    bool UpdatePartnerPanel(uint32_t viewType, const CodeInfo* code);
    // The frame's right panel shows for a trend page (while the display settings keep it for
    // trend pages) and hides for any other page.
    void ShowFrameRightPanel(bool trendPage);
    // A right panel's region manager for the source's instrument; false when none is made.
    bool BuildRightRegion(const StockSourceItem& source);
    // The partner's panel takes the instrument (a trend page in interaction mode 1); the title
    // goes to the frame in every case.
    void SyncPartnerStock(const CodeInfo& code);
    // The title the frame shows: "基本面分析" on a fundamentals page, else the title text.
    std::string GetFrameTitleText() const;
    // The frame takes the page's title (a report page's frame also the market class it lists).
    void UpdateFrameTitle();
    // The Escape key as the page takes it: 1 when handled.
    int OnEscape();
    // The page's own child window that has the keyboard focus: none when the page itself, one
    // of its cells or its hosted table window has it.
    ui::HWND FocusedChildWindow() const;
    // The view commands of dialogs and menus (40003, 28741, 30030, 26006, 26009, 26080, 28716,
    // 28729, 30021, 30022, 30114); `record` as the command defines it.
    int OnViewCommand(ui::UINT command, intptr_t record);
    // The list box of the indicator pop-up (28741 with 256), one in the process: a new one at
    // the cursor replaces the last. 0 while there is none.
    static ui::HWND IndicatorListBoxWindow();
    void ShowIndicatorListBox();
    // Destroys the list box when the page owns it (any owner: null).
    static void DropIndicatorListBox(const CViewCutPage* owner);
    // "Compile Drag Data" for the page's region: a formula chosen (0x1002-0x1004, the record is
    // the formula) or a text chosen (0x1006, the record is the text; a combination's name lays
    // out its panes). 1 when the region took it.
    int OnCompileDragData(uintptr_t kind, const void* record);
    // The next (or previous) instrument: in the page's own list when it has one, else the
    // frame's market order.
    std::optional<CodeInfo> GetNeighbourStock(const CodeInfo& code, bool forward);
    // The page's own instrument list and its position on the page's instrument.
    void SetStockList(const std::vector<CodeInfo>& list, const CodeInfo& current);
    const std::vector<CodeInfo>& GetStockList() const { return stockList_; }
    // The instruments the page hands on: the table window's chosen ones, else its own list.
    std::vector<CodeInfo> GetCreatedObjects() const;

    // ---- data: every cell at every depth
    void CollectRequests(int kind, std::vector<RequestPacket>* packets,
                         std::vector<int16_t>* lengths);
    void DistributeAnswer(const CommData& answer);
    void CollectInstruments(std::vector<StockUserInfo*>* list);
    void RequestData();

    // ---- analysis units: on a split-view page every leaf is a unit, which the user fills
    // with contents; splitting keeps a unit's contents in the first pane.
    // Set on the top page; every leaf of the tree gets its unit.
    void SetUnitLeaves(bool on);
    bool HasUnitLeaves() const;
    CQXAnalysisUnit* GetAnalysisUnit() const { return unit_.get(); }
    // The leaf whose unit holds this page (a content page), this leaf for its own unit, or null.
    CViewCutPage* GetUnitLeaf();
    // Keys typed on the page's bar go to the page the user works in; a right click on it offers
    // that page's unit menu.
    void ConnectSplitter(CQXSplitterWnd& splitter);
    // Esc in a unit's page: the unit's pane fills the page, or comes back to its size. False
    // outside a unit or when the unit is the whole page.
    bool ToggleUnitFullSize();
    // Left out of instrument linking: by its view style, or as a locked unit ("锁定单元").
    bool IsLeftOutOfLinking() const;
    // The focus mark of the leaf's unit (the pane the user works in is marked).
    void PaintUnitMark();
    bool OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) override;

    // ---- a combination page's state (its top page keeps it; null on other pages)
    MultiPageState* GetMultiPageState() const { return multiState_.get(); }
    // The combination of a comprehensive-ranking page (the top page), else null.
    MultiPageState* RankingState() const;
    void SetMultiPageState(std::unique_ptr<MultiPageState> state);

    // ---- the page file's tree
    std::unique_ptr<PageNode> ToNode() const;
    // Replaces everything the page shows by the tree (whose regions move into the page).
    void BuildFrom(PageNode& node);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

  protected:
    void OnPaint();
    bool OnEraseBkgnd(ui::DC* dc);
    void OnSize(ui::UINT type, int cx, int cy);
    void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags);
    void OnSysKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags);
    void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);
    void OnLButtonDown(ui::UINT flags, ui::Point point);
    void OnLButtonUp(ui::UINT flags, ui::Point point);
    void OnLButtonDblClk(ui::UINT flags, ui::Point point);
    void OnRButtonDown(ui::UINT flags, ui::Point point);
    void OnRButtonUp(ui::UINT flags, ui::Point point);
    void OnMouseMove(ui::UINT flags, ui::Point point);
    bool OnMouseWheel(ui::UINT keys, short delta, ui::Point screen);
    void OnTimer(std::uintptr_t id);
    void OnDrawToolCommand(ui::UINT id);
    // A drawing-line command for the cell's region; 0 opens the current line's properties.
    void RunLineCommand(int command);
    // The multi-instrument or multi-period combination of the page's request on the frame's
    // combination page.
    void OnMultiCombinationCommand(ui::UINT id);
    // Copy, paste and select-all of the page's table window (the standard edit ids; File
    // Close and Save stay the document's).
    void OnEditCommand(ui::UINT id);
    void OnTechAnalysisCommand() { OpenTechAnalysisPage(nullptr); }
    void OnChartKindCommand(ui::UINT id) { ShowChartForCommand(nullptr, id); }
    ui::LRESULT OnQuickKindMessage(ui::WPARAM kind, ui::LPARAM);
    ui::LRESULT OnRegionMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnRemoveSplitterMessage(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnRelayoutMessage(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnIsFrameActiveMessage(ui::WPARAM, ui::LPARAM);

  private:
    // Endings of the key dispatch beside the actions' answers.
    static constexpr int kDispatchEnded0 = -0x10000;
    static constexpr int kDispatchEnded1 = -0x10001;
    static constexpr int kDispatchDone = -0x10002;
    int RunLeadKey(CViewCutPage* page, int key);
    int DispatchKey(int key, int repeat, int flags, CViewCutPage* active);
    int ApplyKeyResult(int key, int result, CViewCutPage* active);
    void PassOnLinkedInstrument(int key);
    int RunDetailKey(CViewCutPage* page, int key);
    int StepPeriodKey(CViewCutPage* page, bool forward, int extra1, int extra2);
    int RunInstrumentEntry(CViewCutPage* active, const std::string& text);
    CViewCutPage* ReadPage(CViewCutPage* page) { return page ? page : this; }
    void DestroyPanes();
    void LayoutContent();
    std::unique_ptr<CViewCutPage> MakePane(int row, int col);
    void CollectPanes(std::vector<CViewCutPage*>* list, uint16_t* counter);
    bool SplitMovingContent(SplitKind kind, int toPane);
    void ToggleFullSize(CViewCutPage* pane);
    void BuildGrid(int rows, int cols, std::vector<std::vector<CViewCutPage*>>* cells, int row0,
                   int col0);

    // Makes the leaf's unit when the page has unit leaves (numbered above the page's others).
    void EnsureUnit();
    // The pages whose requests and answers are this leaf's: its unit's contents.
    std::vector<CViewCutPage*> UnitContentPages() const;
    // A unit's leaf shows an instrument in its contents (the tabs behind keep their kinds).
    int SetUnitStock(const CodeInfo& code, uint32_t flags);

    PageContentFactory* content_;
    CViewCutPage* parentPage_ = nullptr;
    bool unitLeaves_ = false;
    // A right press is answered by one release: a chart figure posts its own release while the
    // button is down, and the button's real release must not open the menu a second time.
    bool rightPressOpen_ = false;
    std::unique_ptr<CQXAnalysisUnit> unit_;
    std::unique_ptr<MultiPageState> multiState_;
    uint32_t viewType_ = 0;
    StockSourceItem source_;
    std::unique_ptr<PageRegion> region_;
    std::string pageInfo_;  // the K-line's page-information block while another kind shows
    std::unique_ptr<PageTable> table_;
    std::string hostedClass_;
    int32_t analysisUnit_ = kNoAnalysisUnit;
    uint16_t unitNumber_ = kNoUnitNumber;
    SplitKind split_ = SplitKind::kNone;
    std::unique_ptr<CQXSplitterWnd> splitter_;
    std::unique_ptr<CViewCutPage> first_, second_;
    CutPageHost* host_ = nullptr;
    CViewCutPage* partner_ = nullptr;
    uint32_t viewStyle_ = 0;
    PageRole role_ = PageRole::kCutPage;
    int interactionMode_ = 1;
    std::unique_ptr<PageObjects> objects_;
    bool autoSwitch_ = false;
    ui::Point lastMove_{-1, -1};
    std::vector<OutMenuInfo> flatMenu_;
    // Pane sizes before a pane was shown at full size (first, second; -1 none).
    int fullSizeSaved_[2] = {-1, -1};
    // Sizes a loaded page asked for, given to the splitter at its first layout.
    uint32_t geometry_[4] = {};
    // The slots own their windows, which may live in another page; the hosted one is known by
    // its handle so a window gone with its page is never touched.
    std::unique_ptr<CTableBaseWnd> tableSlots_[int(TableSlot::kCount)];
    CTableBaseWnd* hostedWindow_ = nullptr;
    ui::HWND hostedHandle_ = 0;
    void HostTableWindow(CTableBaseWnd* window);
    // The content's share of the client area (the tab strip keeps the foot).
    ui::Rect ContentRect() const;
    // "加入到自选板块" reads "从自选板块删除" while the own block lists the instrument.
    void RenameReturnItem(ui::Menu* menu);
    void AdjustOwnBlockItem(ui::Menu* menu);
    std::unique_ptr<CTavCoolTab> tabStrip_;
    std::unique_ptr<shell::CSuperTitle> titleBar_;
    std::unique_ptr<CCutPageBox> cutBox_;
    std::vector<CodeInfo> stockList_;
    int stockPos_ = -1;
    // The view type a right panel last built its panels for.
    uint32_t panelsFor_ = 0;
    CViewCutPage* TableTargetPage(int pageId);
    int ShowParamIn(CViewCutPage* target, StockSourceItem* param, bool request);
    ui::Window* ActiveTableGrid() const;
};
