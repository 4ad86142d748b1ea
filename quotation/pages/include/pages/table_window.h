// The table window of a page: one quote table (the grid of the current tab) above a strip of
// tabs, each tab standing for what the table lists (a market, a block, a report). Three kinds
// specialise it: one detail report of an instrument, the tabs of a report-tab group re-filling
// one grid, and one analysis report over a range of instruments.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/cool_tab.h"
#include "pages/ranking_menus.h"
#include "ui/window.h"

namespace base {
class Archive;
}
class CQXGridTable;
struct CommData;
class CViewCutPage;
namespace shell {
class CSuperTitle;
}

// What an analysis grid tells its page's caption bar: the range of instruments it ranks, and
// its own period caption it brings up to date.
class AnalysisGridCaption {
  public:
    virtual ~AnalysisGridCaption() = default;
    virtual std::string RangeText() const = 0;
    virtual void UpdatePeriodCaption() = 0;
};

// Table kinds (the first int of a page block).
enum TableKind : int32_t {
    kTableTradeDetail = 97,
    kTableSpread = 98,
    kTableMinuteDetail = 99,
    kTableDayDetail = 101,
    kTableIndexMinuteDetail = 102,
    kTableIndexFiveMinuteDetail = 103,
    kTableOrderBookDetail = 104,
    kTableReport = 130,
    kTableTechSort = 134,
    kTableIntensity = 135,
    kTablePhase = 136,
    kTableConditionResult = 137,
    kTableHotBlocks = 144,
};

inline constexpr ui::UINT kTableWindowId = 101;
inline constexpr ui::UINT kAnalysisCommandMessage = 0x0400 + 10;
inline constexpr uint32_t kTableStripStyle = 0x20308000;
inline constexpr const char* kNoGridText = "鼠标单击加载报价...";
inline constexpr const char* kGoldGroup = "黄金市场";
inline constexpr uint16_t kGoldDefaultMarket = 0x6100;
inline constexpr const char* kGoldDefaultName = "上海黄金";

uint16_t GetMarketExchangeCode(uint16_t word);
uint16_t GetExchangeBits(uint16_t word);
// A market list of twelve words for the two multi-market words, zeroes for any other.
void FillSourceMarkets(StockSourceItem* item);
void ClearSourceMarkets(StockSourceItem* item);
// The report command an analysis item carries where other items keep their market word.
int32_t AnalysisReportCommand(const StockSourceItem& item);
// Fits a detail kind to the instrument, or switches it by F1 / F2; 0 for none or kind 144.
int NormalizeDetailKind(StockSourceItem* item, ui::UINT virtualKey);
// The report-tab group key: the frame's page-section name, else the market class in hex.
std::string GetTabGroupKey(const StockSourceItem* item, const std::string& frameSection = {});

// An analysis grid that takes the page's market and block commands for its own range: non-zero
// when it handled the command (the page then shows nothing).
class AnalysisCommandTaker {
  public:
    virtual ~AnalysisCommandTaker() = default;
    virtual int HandleAnalysisCommand(ui::UINT command, CQXGridTable* grid,
                                      const StockSourceItem& param) = 0;
};

// Makes the grids of the detail and analysis kinds (those grid classes plug in here); a kind
// without a maker gets no grid and its window invites a click.
using TableGridMaker = std::function<std::unique_ptr<CQXGridTable>(ui::Window* owner, uint16_t market)>;
void RegisterTableGrid(int32_t tableKind, TableGridMaker maker);
// A source that names a block (kinds 0x200 and 0x300 with a name), and the block's members that
// the instrument tables know, in file order.
bool IsBlockSource(const StockSourceItem& source);
std::vector<StockUserInfo*> BlockInstrumentsOfSource(const StockSourceItem& source);

// The common tab pages dialog of the dialogs ("定义常用TAB页"): the tab strips' settings button
// and market command and the list windows run it when it is set, in place of the tab-set dialog
// here; true on OK, after which the windows read their tabs again.
void SetCommonTabsDialogRunner(std::function<bool()> runner);
std::unique_ptr<CQXGridTable> MakeTableGrid(int32_t tableKind, ui::Window* owner, uint16_t market);

class CTableBaseWnd : public ui::Window {
  public:
    using TabItemData = CTavCoolTab::TabItemData;

    CTableBaseWnd();
    ~CTableBaseWnd() override;

    virtual bool Create(const ui::Rect& rect, ui::Window* parent, ui::UINT controlId);

    CQXGridTable* GetGrid() const { return grid_.get(); }
    CTavCoolTab& GetTabStrip() { return tabStrip_; }
    const StockSourceItem* GetCurrentStock() const;
    bool ShowsTabStrip() const { return showTabStrip_; }
    const std::vector<std::unique_ptr<TabItemData>>& TabNodes() const { return tabNodes_; }
    const TabItemData& RootNode() const { return rootNode_; }

    virtual int OnActiveTabChanged(ui::WPARAM wParam, const TabNotifyRecord* notification);
    virtual ui::Window* SetOwnerWindow(ui::Window* w);
    virtual int ResetTable(bool restoreColumns, bool b);
    // An answer of the page for the grid; 0 without a grid.
    virtual int OnCommData(const CommData& answer);
    virtual void RequestData();
    virtual StockUserInfo* GetSelectedStock();
    virtual int ExportToText();
    virtual int SaveAsText(const std::string& name, int kind);
    virtual bool HasGrid(const ui::Window* w = nullptr) const;
    virtual CQXGridTable* CreateGrid(const std::string& key, const StockSourceItem& item,
                                     TabItemData* node, ui::UINT controlId);
    virtual void GetTabTitle(std::string* title, const StockSourceItem& item, std::string* key);
    virtual int OpenTabItem(StockSourceItem* item, int loadArg, bool flag);
    virtual bool IsInCombinedPage() const;
    virtual int GetTabItem(StockSourceItem* record, int index);
    virtual TabItemData* FindOrAddTabNode(const std::string& text, const StockSourceItem& item,
                                          int* index);
    virtual std::string GetTitle() const;
    // A command of the user's ranking items sorts the grid by the item's column; false for a
    // command no ranking item has, or without a grid.
    virtual bool RunRankingCommand(ui::UINT commandId);
    // The user's ranking items (the profile's unless a test gives its own).
    std::vector<RankingMenuItem> RankingItems() const;
    std::function<std::vector<RankingMenuItem>()> rankingItems;
    virtual int OpenTabItemEx(StockSourceItem* item, bool flag);
    virtual void OnTabItemOpened(const StockSourceItem& item, bool flag);
    virtual int OnTabRightClick(ui::WPARAM, const TabNotifyRecord*) { return 0; }

    // Printing the page the window stands for is the grid's; false without a grid.
    bool PreparePrinting(ui::DC* dc);
    bool PrintPage(ui::DC* dc);
    void EndPrinting(ui::DC* dc);

    int CollectRequestStocks(std::vector<StockUserInfo*>* list, int flag);
    bool SaveActiveTabAsBlock();
    void ClearTabs(bool destroyGrid);
    CViewCutPage* GetOwnerCutPage() const;
    // The page (the owner page by default) becomes its frame's current page; 0 without one.
    int ActivateOwnerPage(CViewCutPage* view = nullptr, int = 1);
    void Relayout();
    int SideWidth() const { return 0; }
    // The page-file record: the tab texts and their page blocks.
    void Serialize(base::Archive& ar);
    // Lays out and fills the grid with the rows of its page block (market lists come from the
    // instrument tables). False while the tables hold none of them.
    bool LoadGridRows();
    // A grid that lists a block reads the block again (its members or the blocks changed) and
    // asks for the quotes of its rows; false for a grid of another source.
    bool ReloadBlockRows();

    // The view style of a combined page, asked of the owner page (no view styles yet: none).
    std::function<bool()> combinedPage;
    // The strip's tab-set dialog: the settings button edits the window's tabs; the market
    // command edits those of the current instrument's market group (the window's own tabs in a
    // combined page). True when the dialog ended with OK.
    bool OnTabSetCommand(ui::UINT command);
    struct TabSetRequest {
        std::vector<std::string> texts;  // edit mode 1: the window's tabs
        int editMode = 0;
        std::string group;  // else: the market group and its market word
        uint16_t market = 0;
    };
    // Runs the dialog (CZorTabManageSet unless a test answers).
    std::function<bool(const TabSetRequest&)> runTabSet;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    virtual void OnLeftButtonDown(ui::UINT flags, ui::Point point);
    void Layout();
    void Paint();
    int OpenTabItemBase(StockSourceItem* item, int loadArg);
    // Creates, sets up and takes a grid for the item (shared by every kind).
    CQXGridTable* SetUpGrid(std::unique_ptr<CQXGridTable> grid, const std::string& key,
                            const StockSourceItem& item, TabItemData* node, ui::UINT controlId);
    void DestroyGrid();
    // The owner page's caption bar (a detail page's), null without one.
    shell::CSuperTitle* OwnerCaptionBar() const;
    // The owner page that hosts this window shows it again and has it load its rows.
    void RestoreInOwnerPage();

    std::unique_ptr<CQXGridTable> grid_;
    ui::Window* owner_ = nullptr;
    std::vector<std::string> tabSetTexts_;
    CTavCoolTab tabStrip_;
    bool showTabStrip_ = false;
    std::vector<std::unique_ptr<TabItemData>> tabNodes_;
    uint32_t marketButtons_ = 0;
    TabItemData rootNode_;
};

class CTableBaseWndDetail : public CTableBaseWnd {
  public:
    bool Create(const ui::Rect& rect, ui::Window* parent, ui::UINT controlId) override;
    void GetTabTitle(std::string* title, const StockSourceItem& item, std::string* key) override;
    TabItemData* FindOrAddTabNode(const std::string& text, const StockSourceItem& item,
                                  int* index) override;
    CQXGridTable* CreateGrid(const std::string& key, const StockSourceItem& item,
                             TabItemData* node, ui::UINT controlId) override;
    int OpenTabItemEx(StockSourceItem* item, bool flag) override;
};

class CTableBaseWndReportAnalysis : public CTableBaseWnd {
  public:
    CTableBaseWndReportAnalysis();
    void GetTabTitle(std::string* title, const StockSourceItem& item, std::string* key) override;
    TabItemData* FindOrAddTabNode(const std::string& text, const StockSourceItem& item,
                                  int* index) override;
    CQXGridTable* CreateGrid(const std::string& key, const StockSourceItem& item,
                             TabItemData* node, ui::UINT controlId) override;
    int ResetTable(bool restoreColumns, bool b) override;
    void OnTabItemOpened(const StockSourceItem& item, bool flag) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The notice before a long calculation (once per kind unless the user keeps it).
    std::function<void(const char* key)> historyNotice;
};

// The report-tab entries a list window shows, in the group's order.
struct ListTabEntry {
    std::string text;
    int32_t tableKind = 0;
    int32_t sourceKind = 0;
    int32_t market = 0;
};

class CTableBaseWndList : public CTableBaseWnd {
  public:
    CTableBaseWndList();
    bool Create(const ui::Rect& rect, ui::Window* parent, ui::UINT controlId) override;
    bool RecreateTabStrip();
    int OnActiveTabChanged(ui::WPARAM wParam, const TabNotifyRecord* notification) override;
    int GetTabItem(StockSourceItem* record, int index) override;
    TabItemData* FindOrAddTabNode(const std::string& text, const StockSourceItem& item,
                                  int* index) override;
    int OpenTabItem(StockSourceItem* item, int loadArg, bool selectFirst) override;
    int ResetTable(bool restoreColumns, bool b) override;
    // 0 all added, -1 no entries, -2 some refused (a text already a tab, by case).
    int AddTabsFromSection(const std::string& section);
    bool AddTab(const ListTabEntry& entry);
    int LoadPageSection(StockSourceItem* item, std::string* title);

    // Where a list's entries come from (the report-tab configuration by default).
    std::function<std::vector<ListTabEntry>(const std::string& section)> sectionEntries;
    // Whether the configuration knows a tab title.
    std::function<bool(const std::string& title)> knowsTitle;
    // The tab-set dialog of a click on an empty window; true on OK.
    std::function<bool(const std::vector<std::string>& texts)> tabSetDialog;
    // The page parameter the window's page takes after a tab change (the owner page's setter).
    std::function<void(const StockSourceItem&)> setPageParam;

  protected:
    void OnLeftButtonDown(ui::UINT flags, ui::Point point) override;
};
