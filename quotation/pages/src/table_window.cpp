/*
 * Implements the child window that shows a quote grid above a strip of tabs, with variants for
 * trade details, analysis reports and the tabbed report list. Opening an item derives a title and
 * key, finds or adds a tab node, builds or reuses the grid through SetUpGrid, and then loads the
 * instruments that the item names. The variants override the title, node and grid steps of that
 * path. The window owns one grid at a time in grid_; tab nodes and strip entries hold plain
 * pointers, so grid, nodes and tabs have to be cleared in step.
 */
#include "pages/table_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "base/app_profile.h"
#include "base/archive.h"
#include "base/text.h"
#include "chart/display_names.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/code_info.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_title_bars.h"
#include "pages/quick_actions.h"
#include "pages/ranking_menus.h"
#include "pages/report_tabs.h"
#include "pages/tab_set_dialog.h"
#include "qdata/init_packet_worker.h"
#include "common/ui/message_box.h"
#include "ui/message_box.h"
#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "shell/page_services.h"
#include "shell/super_title.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

constexpr uint32_t kGridStyle = 0x50810000 | ui::WS_HSCROLL | ui::WS_VSCROLL;
constexpr int16_t kBackgroundColour = 4;
constexpr const char* kDefaultColumnSet = "缺省";
constexpr const char* kPagesModule = "Pellum";
constexpr int kCaptionKey = 10058;
constexpr const char* kHistoryNotice =
    "为保证计算结果的正确，请确保历史数据的完整。\n如无完整历史数据，则先用数据下载功能下载历史数据!";

// Built on first use, so a maker can be registered during static initialisation whatever the order
// of the source files.
std::map<int32_t, TableGridMaker>& GridMakers() {
    static std::map<int32_t, TableGridMaker> makers;
    return makers;
}

// These kinds are served by a plain CQXGridTable; another kind needs a maker added through
// RegisterTableGrid.
bool IsReportKind(int32_t kind) { return kind == 130 || kind == 132 || kind == 133 || kind == 272; }

void SetItemName(StockSourceItem* item, const std::string& text) {
    // Clearing the whole field and copying at most one byte less than its size leaves a
    // terminating zero behind a name of full length.
    std::memset(item->name, 0, sizeof item->name);
    const std::string cut = base::TruncateText(text, sizeof item->name - 1);
    std::memcpy(item->name, cut.data(), cut.size());
}

std::string ItemName(const StockSourceItem& item) {
    // The bounded length keeps the read inside the field even if the name fills it without a
    // terminator, as one read back from an archive may.
    return std::string(item.name, strnlen(item.name, sizeof item.name));
}

uint16_t MarketWord(const StockSourceItem& item) { return item.code.marketType; }

// The instruments of one market word: a whole bourse for a bourse word, else the sub-type's.
void AppendMarketInstruments(uint16_t market, std::vector<StockUserInfo*>* out) {
    // The high byte picks the bourse and the low byte narrows it: 0x5210 looks in bourse 0x5200
    // and takes the instruments whose marketType is 0x5210, while 0x5200 takes them all.
    CQXBourseInfo* bourse = GetBourseInfo(uint16_t(market & 0xFF00));
    if (!bourse) return;
    for (int i = 0; i < bourse->GetStockCount(); ++i) {
        StockUserInfo* s = bourse->GetStockAt(i);
        if (s && ((market & 0xFF) == 0 || s->codeInfo.marketType == market)) out->push_back(s);
    }
}

std::vector<StockUserInfo*> InstrumentsOfItem(const StockSourceItem& item) {
    std::vector<StockUserInfo*> out;
    // Block sources leave before the lock below, because BlockInstrumentsOfSource takes the same
    // mutex itself and a std::mutex must not be locked twice by one thread.
    if (IsBlockSource(item)) return BlockInstrumentsOfSource(item);
    if ((item.kind & 0xF00) != StockSourceItem::kKindMarket) return out;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    // A zero in the first slot means that no market list was filled in, so the item's own market
    // word is used.
    if (item.markets[0] == 0) {
        AppendMarketInstruments(MarketWord(item), &out);
        return out;
    }
    for (uint16_t market : item.markets) {
        // The first zero word ends the list; slots behind it are not looked at.
        if (market == 0) break;
        AppendMarketInstruments(market, &out);
    }
    return out;
}

struct KindTitle {
    int32_t kind;
    const char* title;
};
constexpr KindTitle kDetailTitles[] = {
    {97, "成交明细"},         {98, "分价表"},
    {99, "一分钟成交明细"},   {101, "日线成交明细"},
    {102, "大盘一分钟成交明细"}, {103, "大盘五分钟成交明细"},
    {104, "买卖盘明细"},
};
constexpr KindTitle kAnalysisTitles[] = {
    {134, "指标排列分析"}, {135, "强弱报表分析"}, {137, "条件选股结果"}, {144, "热门板块分析"}};
constexpr KindTitle kPhaseTitles[] = {{29924, "区间分析-涨跌幅度"},
                                      {29925, "区间分析-换手率排名"},
                                      {29926, "区间分析-量比幅度"},
                                      {29927, "区间分析-震荡幅度"}};

// An unknown kind gives an empty string, which FindOrAddTabNode refuses, so no tab is opened for
// it.
template <size_t N>
std::string TitleOf(const KindTitle (&table)[N], int32_t kind) {
    for (const KindTitle& t : table)
        if (t.kind == kind) return t.title;
    return std::string();
}

// A tab's page block in full (the page file's own block record keeps only the market class).
void WriteTabItem(base::Archive& ar, const StockSourceItem& item) {
    // ReadTabItem reads the fields back in this same order and width. A change here has to be made
    // there too, and data already stored in the old layout would then be misread.
    ar << item.word << item.kind << item.code.marketType;
    ar.WriteString(item.code.GetCode());
    ar.Write(item.name, sizeof item.name);
    for (uint16_t market : item.markets) ar << market;
}

StockSourceItem ReadTabItem(base::Archive& ar) {
    StockSourceItem item;
    ar >> item.word >> item.kind >> item.code.marketType;
    const std::string code = ar.ReadString();
    // A code longer than the field is cut to its size rather than written past the end.
    std::memcpy(item.code.code, code.data(), std::min(code.size(), sizeof item.code.code));
    if (ar.Read(item.name, sizeof item.name) != sizeof item.name)
        throw base::ArchiveException(base::kArchiveEndOfFile);
    for (uint16_t& market : item.markets) ar >> market;
    return item;
}

}  // namespace

// Keeps the high byte: 0x5210 gives 0x5200. The function below keeps its lower half alone and
// gives 0x0200.
uint16_t GetMarketExchangeCode(uint16_t word) { return uint16_t(word & 0xFF00); }
uint16_t GetExchangeBits(uint16_t word) { return uint16_t(word & 0x0F00); }

// Expands two market words into twelve neighbours spaced 16 apart: 0x5009 gives 0x5009, 0x5019 up
// to 0x50B9, and 0x5210 gives 0x5210, 0x5220 up to 0x52C0. With another word the list is zeroed,
// which makes InstrumentsOfItem fall back on the word itself.
void FillSourceMarkets(StockSourceItem* item) {
    if (!item) return;
    const uint16_t word = MarketWord(*item);
    for (int i = 0; i < 12; ++i) {
        if (word == 0x5009)
            item->markets[i] = uint16_t(0x5009 + 16 * i);
        else if (word == 0x5210)
            item->markets[i] = uint16_t((0x210 + 16 * i) | 0x5000);
        else
            item->markets[i] = 0;
    }
}

void ClearSourceMarkets(StockSourceItem* item) {
    if (!item) return;
    const uint16_t word = MarketWord(*item);
    // These two words keep their expanded list, since without it the table would shrink to the
    // single market.
    if (word == 0x5009 || word == 0x5210) return;
    std::memset(item->markets, 0, sizeof item->markets);
}

// Analysis items carry a command number in the first four bytes of their code field in place of an
// instrument. It is copied out bytewise, which avoids an unaligned or wrongly typed read.
int32_t AnalysisReportCommand(const StockSourceItem& item) {
    int32_t command = 0;
    std::memcpy(&command, &item.code, sizeof command);
    return command;
}

// Fits the table kind to the instrument, since indexes and ordinary instruments have separate
// detail reports. For an index 97 and 99 become 102 and 98 becomes 103; for another instrument 102
// becomes 97 and 103 becomes 98. A kind that fits neither set falls back on 102 or 97. Returns 0,
// with nothing changed, for a null item or the hot-block table.
int NormalizeDetailKind(StockSourceItem* item, ui::UINT virtualKey) {
    if (!item || item->word == kTableHotBlocks) return 0;
    const bool index = IsIndexMarket(MarketWord(*item));
    // The reference is to word, not to the item's kind field, so the assignments below change the
    // table kind in place.
    int32_t& kind = item->word;
    if (virtualKey == ui::VK_F1 || virtualKey == ui::VK_F2) {
        // value_or keeps the present kind when the key leads to no other report.
        kind = DetailKindForKey(kind, index, int(virtualKey)).value_or(kind);
        return 1;
    }
    if (!index) {
        if (kind == 102) kind = 97;
        else if (kind == 103) kind = 98;
        else if (kind != 97 && kind != 98 && kind != 99 && kind != 101 && kind != 104) kind = 97;
    } else {
        if (kind == 97 || kind == 99) kind = 102;
        else if (kind == 98) kind = 103;
        else if (kind != 101 && kind != 102 && kind != 103) kind = 102;
    }
    return 1;
}

// A named frame section wins over the market. Without one the key is the top hex digit of the
// market word with three zeros, so 0x5210 gives "5000".
std::string GetTabGroupKey(const StockSourceItem* item, const std::string& frameSection) {
    if (!item) return std::string();
    if (!frameSection.empty()) return frameSection;
    char text[16];
    std::snprintf(text, sizeof text, "%hx", static_cast<unsigned short>(MarketWord(*item) & 0xF000));
    return text;
}

// An empty maker removes the registration, so callers can undo their own.
void RegisterTableGrid(int32_t tableKind, TableGridMaker maker) {
    if (maker)
        GridMakers()[tableKind] = std::move(maker);
    else
        GridMakers().erase(tableKind);
}

// Report kinds are decided before the registry, so a maker registered for one of them is not
// consulted. The result is null for a kind without a maker; SetUpGrid accepts that and returns
// null in turn.
std::unique_ptr<CQXGridTable> MakeTableGrid(int32_t tableKind, ui::Window* owner, uint16_t market) {
    if (IsReportKind(tableKind)) return std::make_unique<CQXGridTable>();
    auto it = GridMakers().find(tableKind);
    return it == GridMakers().end() ? nullptr : it->second(owner, market);
}

bool IsBlockSource(const StockSourceItem& source) {
    const int kind = source.kind & 0xF00;
    // The class sits in the bits of 0xF00 and the rest of kind is ignored. A block is found by its
    // name, so a source without one does not count.
    return (kind == StockSourceItem::kKindBlock || kind == StockSourceItem::kKindBlockByName) && source.name[0];
}

std::vector<StockUserInfo*> BlockInstrumentsOfSource(const StockSourceItem& source) {
    std::vector<StockUserInfo*> out;
    if (!IsBlockSource(source)) return out;
    const std::string name = ItemName(source);
    // The lock is held while the list is filled, so callers must not already hold this mutex.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    GetPublicData()->FillListFromBlockFile(&out, name.c_str(), false, CodeInfo(), nullptr, nullptr);
    return out;
}

// ---------------------------------------------------------------- CTableBaseWnd

namespace {

std::function<bool()>& CommonTabsRunner() {
    static std::function<bool()> runner;
    return runner;
}

}  // namespace

// The runner is looked up each time the dialog is wanted, so it also applies to windows that exist
// already. An empty function brings back the built-in dialog.
void SetCommonTabsDialogRunner(std::function<bool()> runner) { CommonTabsRunner() = std::move(runner); }

CTableBaseWnd::CTableBaseWnd() : tabStrip_(kTabAtBottom) {
    tabStrip_.ModifyTabStyle(0, kTableStripStyle);
    // The handler captures this, so the window must stay at its address; the strip is a member and
    // goes together with it.
    tabStrip_.tabSetDialog = [this](CTavCoolTab&, ui::UINT command) { return OnTabSetCommand(command); };
    runTabSet = [](const TabSetRequest& request) {
        if (CommonTabsRunner()) return CommonTabsRunner()();
        CZorTabManageSet dialog;
        if (request.editMode == 1)
            dialog.SetTabNames(request.texts, 1);
        else
            dialog.SetGroup(request.group, request.market);
        return dialog.DoModal() == ui::IDOK;
    };
}

// Lets the user choose tabs and rebuilds the table afterwards. The market command outside a
// combined page offers the group of the current item; other commands offer the window's own tab
// texts in edit mode 1. Returns false if the dialog is cancelled or there is no item to derive a
// group from.
bool CTableBaseWnd::OnTabSetCommand(ui::UINT command) {
    if (!runTabSet) return false;
    const bool marketGroup = command == kTabMarketCommandLast && !IsInCombinedPage();
    TabSetRequest request;
    const StockSourceItem* current = GetCurrentStock();
    if (marketGroup) {
        if (!current) return false;
        request.group = GroupNameOfCode(GetTabGroupKey(current));
        request.market = current->code.marketType;
    } else {
        request.texts = tabSetTexts_;
        request.editMode = 1;
    }
    if (!runTabSet(request)) return false;
    if (!current) return true;
    // A copy is needed: current points into the grid, which OpenTabItem may refill or destroy, and
    // opening can rewrite the item it is given.
    StockSourceItem item = *current;
    if (marketGroup) {
        // The market choice goes back to the tab of the current item, whereas the settings button
        // below selects the first tab of the new set.
        OpenTabItem(&item, 0, false);
        RequestData();
    } else if (command == kTabSettingsButton && dynamic_cast<CTableBaseWndList*>(this)) {
        OpenTabItem(&item, 0, true);
    }
    return true;
}

CTableBaseWnd::~CTableBaseWnd() {
    // Destroying the window sends WM_DESTROY, whose handler already clears the tabs. The call
    // after it serves a window that was never created and otherwise finds nothing left to do.
    if (m_hWnd) DestroyWindow();
    ClearTabs(true);
}

bool CTableBaseWnd::Create(const ui::Rect& rect, ui::Window* parent, ui::UINT controlId) {
    owner_ = parent;
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, controlId))
        return false;
    SendMessage(ui::WM_SETFONT, ui::WPARAM(GetPublicData()->GetFont(kTabFont)), 1);
    // A strip that cannot be created does not fail the window: Layout skips a strip without a
    // handle and the grid still works.
    if (tabStrip_.Create(this, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN,
                         ui::UINT(-1)))
        tabStrip_.AddMarketButtons(marketButtons_);
    Layout();
    return true;
}

// The pointer refers to the grid's own source and is good until the grid is replaced or given
// another item; copy the item before opening a tab.
const StockSourceItem* CTableBaseWnd::GetCurrentStock() const {
    return grid_ ? &grid_->GetCurrentSource() : nullptr;
}

int CTableBaseWnd::OnActiveTabChanged(ui::WPARAM, const TabNotifyRecord*) { return 0; }

// Returns the former parent, or null when nothing was moved, which includes the case that w is the
// parent already.
ui::Window* CTableBaseWnd::SetOwnerWindow(ui::Window* w) {
    if (!grid_ || !w) return nullptr;
    ui::Window* previous = GetParent();
    if (previous && previous->m_hWnd == w->m_hWnd) return nullptr;
    SetParent(w);
    return previous;
}

int CTableBaseWnd::ResetTable(bool restoreColumns, bool) {
    if (!grid_) return 0;
    tabStrip_.RefreshFont();
    Layout();
    if (restoreColumns) {
        // The column set is taken by the title that SetUpGrid last stored in the root node.
        GridInitData init;
        init.columnSetName = rootNode_.title;
        grid_->InitTable(&init);
    }
    grid_->Invalidate(false);
    return 1;
}

int CTableBaseWnd::OnCommData(const CommData& answer) {
    if (!grid_ || !grid_->m_hWnd) return 0;
    grid_->HandleCommData(answer);
    return 0;
}

void CTableBaseWnd::RequestData() {
    // LoadGridRows fills an empty grid as a side effect and returns false when the item has no
    // instruments, so a request goes out only if there are rows to ask for.
    if (grid_ && grid_->m_hWnd && LoadGridRows()) grid_->RequestRowData(0, kFirstFillRows, false);
    // The frame's title follows what the table now lists.
    if (CViewCutPage* owner = GetOwnerCutPage()) owner->UpdateFrameTitle();
}

StockUserInfo* CTableBaseWnd::GetSelectedStock() { return grid_ ? grid_->GetFocusRecord() : nullptr; }

bool CTableBaseWnd::PreparePrinting(ui::DC* dc) {
    if (!grid_ || !dc) return false;
    grid_->OnBeginPrinting(dc);
    return true;
}

bool CTableBaseWnd::PrintPage(ui::DC* dc) {
    if (!grid_ || !dc) return false;
    grid_->OnPrint(dc);
    return true;
}

void CTableBaseWnd::EndPrinting(ui::DC* dc) {
    if (grid_ && dc) grid_->OnEndPrinting(dc);
}

int CTableBaseWnd::ExportToText() { return grid_ ? grid_->ExportToText() : 0; }

int CTableBaseWnd::SaveAsText(const std::string& name, int kind) {
    return grid_ ? grid_->SaveAsText(name, kind) : 0;
}

// Without an argument the window's own grid is tested. The IsWindow call catches a stored handle
// whose window has already gone.
bool CTableBaseWnd::HasGrid(const ui::Window* w) const {
    if (!w) w = grid_.get();
    return w && w->m_hWnd && ui::IsWindow(w->m_hWnd);
}

void CTableBaseWnd::DestroyGrid() {
    if (!grid_) return;
    // The window goes before the object that handles its messages. If it cannot be closed the
    // error is logged and the object is released all the same.
    if (grid_->m_hWnd && !grid_->DestroyWindow())
        AppendErrorReport(kPagesModule, "TableBaseWnd", 904, "删除表格错误");
    grid_.reset();
    // The nodes hold plain pointers to the grid just freed, so they are cleared here before a tab
    // can use them.
    rootNode_.tabGrid = nullptr;
    for (auto& node : tabNodes_) node->tabGrid = nullptr;
}

// Takes ownership of the grid, gives it a window if it has none, and sets its item, key and column
// set. A null grid or a failed window creation returns null. The returned pointer does not own the
// grid; grid_ does.
CQXGridTable* CTableBaseWnd::SetUpGrid(std::unique_ptr<CQXGridTable> grid, const std::string& key,
                                       const StockSourceItem& item, TabItemData* node,
                                       ui::UINT controlId) {
    if (!grid) return nullptr;
    if (!grid->m_hWnd) {
        // The unique_ptr owns the object, so it must not delete itself when its window is
        // destroyed.
        grid->m_bAutoDelete = false;
        if (!grid->Create(ui::Rect(), this, controlId, kGridStyle)) return nullptr;
        grid->AddStyle(GRIDSTYLE_LISTMODE | GRIDSTYLE_SORTONCLICK, false);
    }
    // Item and key come before LoadTabTitle, which is passed neither of them and has just the
    // grid's own state to go by.
    grid->SetCurrentStock(item);
    grid->SetTabKey(key);
    std::string title;
    // Without a stored title the default column set is used, and the node remembers whichever name
    // was chosen.
    if (!grid->LoadTabTitle(&title)) title = kDefaultColumnSet;
    if (node) {
        node->title = title;
        node->item = item;
    }
    GridInitData init;
    init.columnSetName = title;
    grid->InitTable(&init);
    grid_ = std::move(grid);
    Layout();
    return grid_.get();
}

CQXGridTable* CTableBaseWnd::CreateGrid(const std::string& key, const StockSourceItem& item,
                                        TabItemData* node, ui::UINT controlId) {
    // A grid of the same table kind is kept. Its rows are removed so that LoadGridRows fills it
    // again, and because it still has a window SetUpGrid does not create a second one.
    if (grid_ && grid_->GetCurrentSource().word == item.word) {
        grid_->RemoveAllStocks();
        return SetUpGrid(std::move(grid_), key, item, node, controlId);
    }
    // An unsupported kind is refused before the old grid is destroyed, so the present table stays
    // on screen.
    if (!IsReportKind(item.word)) return nullptr;
    // A grid of another kind goes before its successor takes the window.
    DestroyGrid();
    return SetUpGrid(MakeTableGrid(item.word, this, MarketWord(item)), key, item, node, controlId);
}

// Gives the tab text in title and the name that the grid and window go by in key. The class is
// masked out of kind, so 0x8100 counts as 0x100 and takes the market's name for both. Classes
// 0x200 and 0x300 use the item's own name. An unlisted class clears the title, and then no tab is
// opened.
void CTableBaseWnd::GetTabTitle(std::string* title, const StockSourceItem& item, std::string* key) {
    *key = GetMarketBlockName(MarketWord(item));
    switch (item.kind & 0xF00) {
        case 0x100: *title = *key; break;
        case 0x200:
        case 0x300: *title = *key = ItemName(item); break;
        case 0x700: *title = "条件选股"; break;
        case 0xA00: *title = "股本权息"; break;
        case 0xB00: *title = "财务数据"; break;
        case 0xC00: *title = "财务指标"; break;
        case 0xD00: *title = "基金周报"; break;
        default: title->clear(); break;
    }
}

// Runs the whole opening path through the virtual steps, so a variant changes the outcome by
// overriding them. The caller's item is modified: its name becomes the title. With an empty title
// no node is found and an existing grid keeps its item; the result then says no more than that a
// grid exists.
int CTableBaseWnd::OpenTabItemBase(StockSourceItem* item, int) {
    if (!item) return 0;
    std::string title, key;
    GetTabTitle(&title, *item, &key);
    if (!title.empty()) SetItemName(item, title);
    int index = -1;
    if (TabItemData* node = FindOrAddTabNode(title, *item, &index)) {
        node->tabGrid = CreateGrid(key, *item, node, ui::UINT(-1));
        // The node was looked up by title, but from here on it carries the key.
        node->text = key;
        SetWindowText(node->text);
        OnTabItemOpened(*item, true);
        SetOwnerWindow(GetParent());
    }
    if (!grid_) return 0;
    LoadGridRows();
    return 1;
}

int CTableBaseWnd::OpenTabItem(StockSourceItem* item, int loadArg, bool) {
    return OpenTabItemBase(item, loadArg);
}

// Fills the grid from its current item, but returns at once if it already has rows. Whoever gives
// the grid another item has to remove the old rows first, or they would stay. Returns true when
// the grid has rows.
bool CTableBaseWnd::LoadGridRows() {
    if (!grid_ || !grid_->m_hWnd) return false;
    if (!grid_->RowStocks().empty()) return true;
    const std::vector<StockUserInfo*> instruments = InstrumentsOfItem(grid_->GetCurrentSource());
    grid_->LoadTabItem();
    if (instruments.empty()) return false;
    grid_->AddStocks(instruments, int(instruments.size()));
    GridInitData init;
    // The grid is initialised a second time because SetUpGrid did so before there were any rows.
    init.flags = kInitFirstPage;
    grid_->InitTable(&init);
    grid_->ResetScrollBars();
    grid_->Invalidate(false);
    return true;
}

// Reads the block again even though the grid has rows, which LoadGridRows would not do. A block
// that has become empty resets the row list instead of leaving its former members on show.
bool CTableBaseWnd::ReloadBlockRows() {
    if (!grid_ || !grid_->m_hWnd || !IsBlockSource(grid_->GetCurrentSource())) return false;
    const std::vector<StockUserInfo*> instruments = InstrumentsOfItem(grid_->GetCurrentSource());
    if (instruments.empty())
        grid_->ResetRowList();
    else
        grid_->AddStocks(instruments, int(instruments.size()));
    GridInitData init;
    init.flags = kInitFirstPage;
    grid_->InitTable(&init);
    grid_->ResetScrollBars();
    grid_->Invalidate(false);
    // With rows in place this goes straight on to ask for their data; for an empty block it sends
    // no request.
    RequestData();
    return true;
}

// An unset callback counts as not being in a combined page.
bool CTableBaseWnd::IsInCombinedPage() const { return combinedPage && combinedPage(); }

int CTableBaseWnd::GetTabItem(StockSourceItem*, int) { return 0; }

// The plain window has no strip tab per item, so the root node serves each one and index is set to
// -1. The node belongs to the window and is overwritten by the next call.
CTableBaseWnd::TabItemData* CTableBaseWnd::FindOrAddTabNode(const std::string& text,
                                                            const StockSourceItem& item, int* index) {
    if (text.empty()) return nullptr;
    rootNode_.item = item;
    rootNode_.text = text;
    if (index) *index = -1;
    return &rootNode_;
}

// Falls from the grid's key to the window text and then to a single space, so the title is never
// an empty string.
std::string CTableBaseWnd::GetTitle() const {
    if (grid_ && !grid_->GetTabKey().empty()) return grid_->GetTabKey();
    std::string text = m_hWnd ? GetWindowText() : std::string();
    return text.empty() ? " " : text;
}

bool CTableBaseWnd::RunRankingCommand(ui::UINT commandId) {
    // The leading :: reaches the free function; without it the name would resolve to this method.
    return grid_ && ::RunRankingCommand(grid_.get(), int(commandId), RankingItems());
}

// A caller may supply the items through the callback; otherwise they are read afresh at each call.
std::vector<RankingMenuItem> CTableBaseWnd::RankingItems() const {
    return rankingItems ? rankingItems() : ReadRankingItems();
}

int CTableBaseWnd::OpenTabItemEx(StockSourceItem*, bool) { return 0; }

void CTableBaseWnd::OnTabItemOpened(const StockSourceItem&, bool) {}

int CTableBaseWnd::CollectRequestStocks(std::vector<StockUserInfo*>* list, int flag) {
    return grid_ && grid_->m_hWnd ? grid_->CollectRequestStocks(list, flag & 0xFF) : 0;
}

// The active tab's text names the block whose members are replaced, so a missing tab or an empty
// text is refused.
bool CTableBaseWnd::SaveActiveTabAsBlock() {
    const int current = tabStrip_.GetActiveTab();
    CTavCoolTab::TavTCItem* tab = tabStrip_.GetItemPtr(current);
    if (!tab || !grid_ || tab->text.empty()) return false;
    return grid_->ReplaceBlockMembers(tab->text);
}

// Strip entries point to the nodes, so both are cleared in one go. Passing false keeps the grid
// alive for a caller that is about to put another item into the window.
void CTableBaseWnd::ClearTabs(bool destroyGrid) {
    tabNodes_.clear();
    if (tabStrip_.m_hWnd) tabStrip_.DeleteAllItems();
    if (destroyGrid) DestroyGrid();
    tabSetTexts_.clear();
}

// The cast gives null when the parent is not a page, for instance in a window placed elsewhere;
// callers have to allow for that.
CViewCutPage* CTableBaseWnd::GetOwnerCutPage() const {
    return dynamic_cast<CViewCutPage*>(GetParent());
}

int CTableBaseWnd::ActivateOwnerPage(CViewCutPage* view, int) {
    if (!view) view = GetOwnerCutPage();
    if (!view) return 0;
    view->GetHost()->SetCurrentPage(view);
    return 1;
}

void CTableBaseWnd::Relayout() { Layout(); }

shell::CSuperTitle* CTableBaseWnd::OwnerCaptionBar() const {
    CViewCutPage* page = GetOwnerCutPage();
    return page ? page->GetSuperTitle() : nullptr;
}

void CTableBaseWnd::RestoreInOwnerPage() {
    CViewCutPage* page = GetOwnerCutPage();
    // Nothing is shown if the page hosts another table at the moment, since this window would
    // otherwise appear on top of it.
    if (!page || page->GetHostedTableWindow() != this || !m_hWnd) return;
    EnableWindow(true);
    ShowWindow(ui::SW_SHOW);
    RequestData();
}

void CTableBaseWnd::Layout() {
    if (!m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    // A window without an area is left alone; the next WM_SIZE brings the layout up to date.
    if (client.Width() + client.Height() <= 0) return;
    // A height of 0 stands for a strip that is switched off or has no size yet. With a client area
    // 400 high and a strip of 20, the grid gets the upper 380 and the strip starts at 380.
    int h = 0;
    if (showTabStrip_) {
        ui::Rect strip;
        if (tabStrip_.GetStripRect(&strip)) h = strip.Height();
    }
    // The grid scrolls through its own bars, so no side area takes room beside the strip.
    const int gridBottom = client.bottom - h;
    // The maximum keeps the height from going negative when the window is lower than its strip.
    if (grid_ && grid_->m_hWnd)
        grid_->MoveWindow(client.left, client.top, client.Width(), std::max(gridBottom - client.top, 0), true);
    if (tabStrip_.m_hWnd) {
        tabStrip_.MoveWindow(client.left, gridBottom, client.Width(), h, true);
        tabStrip_.ShowWindow(h > 0 ? ui::SW_SHOW : ui::SW_HIDE);
    }
    Invalidate(false);
}

void CTableBaseWnd::Paint() {
    // The paint context is opened before the test for a grid, because it validates the update
    // region; returning without it would make Windows send WM_PAINT again and again.
    ui::PaintDC dc(m_hWnd);
    if (grid_) return;
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetPublicData()->GetColor(kBackgroundColour));
    ui::Rect text = client;
    text.top += 18;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::RGB(255, 0, 0));
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(GetPublicData()->GetFont(kTabFont)));
    dc.DrawText(kNoGridText, &text, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    // The former font is selected back before the context closes, as the shared tab font must not
    // stay selected in it.
    dc.SelectObject(old);
}

void CTableBaseWnd::OnLeftButtonDown(ui::UINT, ui::Point) {}

// Archive errors propagate: a short record fails the page's load rather than reading on.
void CTableBaseWnd::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        const int count = tabStrip_.GetItemCount();
        ar << int32_t(count);
        for (int i = 0; i < count; ++i) {
            CTavCoolTab::TavTCItem* tab = tabStrip_.GetItemPtr(i);
            ar.WriteString(base::TruncateText(tab->text, 127));
            const auto* node = static_cast<const TabItemData*>(tab->data);
            // A tab without a node still writes a default item, so that the number of records
            // matches the count written in front.
            WriteTabItem(ar, node ? node->item : StockSourceItem());
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    ar.CheckCount(uint64_t(count), 4);
    // Records are matched to existing tabs by position; loading adds no tabs.
    for (int32_t i = 0; i < count; ++i) {
        std::string text = ar.ReadString();
        const StockSourceItem item = ReadTabItem(ar);
        CTavCoolTab::TavTCItem* tab = tabStrip_.GetItemPtr(i);
        // A record without a tab has been read by now, which keeps the archive at the right place
        // for what follows.
        if (!tab) continue;
        ui::TCITEM record;
        record.mask = ui::TCIF_TEXT;
        record.pszText = text.data();
        record.cchTextMax = int(text.size()) + 1;
        tabStrip_.SetItem(i, &record);
        if (auto* node = static_cast<TabItemData*>(tab->data)) {
            node->item = item;
            // The grid is updated only if this node is the one it is attached to; other nodes just
            // keep the item for later.
            if (node->tabGrid && node->tabGrid == grid_.get()) grid_->SetCurrentStock(item);
        }
    }
}

ui::LRESULT CTableBaseWnd::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The two strip messages come from function calls and so cannot be case labels; they are
    // tested ahead of the switch.
    if (message == TabChangeMessage())
        return OnActiveTabChanged(wParam, ui::UnpackPtr<TabNotifyRecord>(lParam));
    if (message == TabRightUpMessage())
        return OnTabRightClick(wParam, ui::UnpackPtr<TabNotifyRecord>(lParam));
    switch (message) {
        case ui::WM_SIZE: {
            // The base class handles the size first, so that Layout works with the new client
            // area.
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            Layout();
            return r;
        }
        case ui::WM_KEYDOWN:
            if (HasGrid()) return grid_->SendMessage(message, wParam, lParam);
            return 0;
        case ui::WM_DESTROY:
            // The parent gets WM_DESTROY before its children are destroyed, so the grid window can
            // still be closed in the regular way here.
            ClearTabs(true);
            break;
        case ui::WM_PAINT:
            Paint();
            return 0;
        case ui::WM_ERASEBKGND:
            // Reporting the background as erased avoids flicker; the grid covers the area, and
            // Paint fills it when there is no grid.
            return 1;
        // A zero lParam marks a command from a menu or accelerator; control notifications go on to
        // the base class.
        case ui::WM_COMMAND:
            // The ranking pop-up of the window's strip names the window as its target.
            if (ui::LPARAM(lParam) == 0 && RunRankingCommand(ui::LOWORD(wParam))) return 0;
            break;
        case ui::WM_LBUTTONDOWN:
            // The casts to int16_t keep the sign of coordinates left of or above the client area,
            // which occur while the mouse is captured.
            OnLeftButtonDown(ui::UINT(wParam),
                             ui::Point(int16_t(ui::LOWORD(lParam)), int16_t(ui::HIWORD(lParam))));
            break;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- detail window

bool CTableBaseWndDetail::Create(const ui::Rect& rect, ui::Window* parent, ui::UINT controlId) {
    const bool made = CTableBaseWnd::Create(rect, parent, controlId);
    marketButtons_ = 0;
    return made;
}

// Names the report after the kind has been fitted to the instrument, so an index item of kind 97
// gets the title of 102. The work is done on a copy and the caller's item keeps its kind.
void CTableBaseWndDetail::GetTabTitle(std::string* title, const StockSourceItem& item,
                                      std::string* key) {
    key->clear();
    StockSourceItem fitted = item;
    NormalizeDetailKind(&fitted, 0);
    *title = TitleOf(kDetailTitles, fitted.word);
}

CTableBaseWnd::TabItemData* CTableBaseWndDetail::FindOrAddTabNode(const std::string& text,
                                                                  const StockSourceItem& item,
                                                                  int* index) {
    // This window shows a single report, so the former tabs go; CreateGrid deals with the grid.
    ClearTabs(false);
    return CTableBaseWnd::FindOrAddTabNode(text, item, index);
}

CQXGridTable* CTableBaseWndDetail::CreateGrid(const std::string& key, const StockSourceItem& item,
                                              TabItemData* node, ui::UINT controlId) {
    // The old grid is never reused here. The item is read after this call, so it must not be a
    // reference into that grid. If no maker exists for the fitted kind, the window stays without a
    // grid and Paint shows its notice.
    DestroyGrid();
    StockSourceItem fitted = item;
    NormalizeDetailKind(&fitted, 0);
    std::unique_ptr<CQXGridTable> made = MakeTableGrid(fitted.word, this, MarketWord(fitted));
    if (made && fitted.word == kTableIndexMinuteDetail) made->SetHelpKey("[大盘-一分钟成交明细]");
    if (made && fitted.word == kTableIndexFiveMinuteDetail) made->SetHelpKey("[大盘-五分钟成交明细]");
    // The page's caption bar names the report once the table asks for its rows.
    return SetUpGrid(std::move(made), key, fitted, node, controlId);
}

int CTableBaseWndDetail::OpenTabItemEx(StockSourceItem* item, bool flag) {
    if (!item) return 0;
    // Without the flag nothing is opened, and the result just tells whether a grid is present.
    if (flag) OpenTabItem(item, 0, true);
    return grid_ ? 1 : 0;
}

// ---------------------------------------------------------------- analysis window

CTableBaseWndReportAnalysis::CTableBaseWndReportAnalysis() {
    marketButtons_ = 0xC1;
    // The notice is a replaceable callback. The key reaches the message box along with its
    // remind-again flag, and CreateGrid passes a separate key for each of the three reports.
    historyNotice = [this](const char* key) {
        TavMessageBox(m_hWnd, kHistoryNotice, "提示", ui::MB_OK | ui::MB_ICONWARNING | kMbRemindAgain, 0,
                      false, key);
    };
}

void CTableBaseWndReportAnalysis::GetTabTitle(std::string* title, const StockSourceItem& item,
                                              std::string* key) {
    key->clear();
    if (item.word == kTablePhase) {
        *title = TitleOf(kPhaseTitles, AnalysisReportCommand(item));
        // A phase report with an unlisted command still gets a title, without which
        // FindOrAddTabNode would refuse to open it.
        if (title->empty()) *title = "阶段排序";
        return;
    }
    *title = TitleOf(kAnalysisTitles, item.word);
}

CTableBaseWnd::TabItemData* CTableBaseWndReportAnalysis::FindOrAddTabNode(
    const std::string& text, const StockSourceItem& item, int* index) {
    ClearTabs(false);
    return CTableBaseWnd::FindOrAddTabNode(text, item, index);
}

CQXGridTable* CTableBaseWndReportAnalysis::CreateGrid(const std::string& key,
                                                      const StockSourceItem& item,
                                                      TabItemData* node, ui::UINT controlId) {
    // The window is closed here first because a failure has to stop the switch; DestroyGrid would
    // log it and carry on.
    if (grid_ && grid_->m_hWnd && !grid_->DestroyWindow()) {
        AppendErrorReport(kPagesModule, "TableBaseWndReportAnalysis", 147, "关闭报表错误");
        return nullptr;
    }
    DestroyGrid();
    // The old grid has gone by this point, so an unsupported kind leaves the window empty.
    if (item.word != kTableTechSort && item.word != kTableIntensity && item.word != kTablePhase)
        return nullptr;
    CQXGridTable* grid =
        SetUpGrid(MakeTableGrid(item.word, this, MarketWord(item)), key, item, node, controlId);
    if (!grid) return nullptr;
    // The caption interface is optional: a grid that does not implement it gives null, and the
    // range and period texts are skipped.
    auto* caption = dynamic_cast<AnalysisGridCaption*>(grid);
    if (shell::CSuperTitle* bar = OwnerCaptionBar()) {
        // Period and status texts of the previous report are blanked, since the bar belongs to the
        // page and outlives the grid.
        bar->SetItemText(kAnalysisPeriodText, "");
        bar->SetItemText(kAnalysisStatusText, "");
        bar->SetItemText(kCaptionKey, key);
        if (caption) bar->SetItemText(kAnalysisRangeText, caption->RangeText());
    }
    if (caption) caption->UpdatePeriodCaption();
    ResetTable(false, false);
    RestoreInOwnerPage();
    static const char* const kNoticeKeys[] = {"指标排序报价分析", "强弱排序报价分析", "阶段排序报价分析"};
    // The index is valid because the check above admits just these three kinds, and because their
    // values run on from kTableTechSort in the order of the table. A new kind needs an entry here.
    if (historyNotice) historyNotice(kNoticeKeys[item.word - kTableTechSort]);
    // The notice may run a modal message loop in which the window can change, so the grid is
    // tested again. The message goes to this window, whose WindowProc hands it on to the grid.
    if (item.word == kTableTechSort && grid_ && grid_->m_hWnd)
        SendMessage(kAnalysisCommandMessage, ui::WPARAM(AnalysisReportCommand(item)), 0);
    shell::UpdateActivePageTitle("", false);
    return grid;
}

int CTableBaseWndReportAnalysis::ResetTable(bool restoreColumns, bool b) {
    // The button setting is adjusted to the report before the base class lays the window out
    // again.
    if (grid_) OnTabItemOpened(grid_->GetCurrentSource(), false);
    return CTableBaseWnd::ResetTable(restoreColumns, b);
}

// The listed report kinds do without market buttons; with another kind the value 0xC1 from the
// constructor stays.
void CTableBaseWndReportAnalysis::OnTabItemOpened(const StockSourceItem& item, bool) {
    switch (item.word) {
        case kTableTechSort:
        case kTableIntensity:
        case kTablePhase:
        case kTableConditionResult:
        case kTableHotBlocks: marketButtons_ = 0; break;
        default: break;
    }
}

ui::LRESULT CTableBaseWndReportAnalysis::WindowProc(ui::UINT message, ui::WPARAM wParam,
                                                    ui::LPARAM lParam) {
    if (message == kAnalysisCommandMessage)
        return grid_ && grid_->m_hWnd ? grid_->SendMessage(message, wParam, lParam) : 0;
    return CTableBaseWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- list window

CTableBaseWndList::CTableBaseWndList() {
    showTabStrip_ = true;
    tabStrip_.ModifyTabStyle(0, kTableStripStyle);
    GetReportTabConfig().Load();
    // The callbacks below can be replaced by the owner. This one turns a group name into tab
    // entries, in the order in which they are to be shown.
    sectionEntries = [](const std::string& section) {
        const ReportTabConfig& config = GetReportTabConfig();
        // The user's choice of tabs; until there is one, every tab the group ships with.
        std::vector<ReportTabEntry> entries = config.Query(true, section);
        if (entries.empty()) entries = config.Query(false, section);
        // A stable sort keeps entries of equal sequence in the order of the configuration:
        // sequences 2, 1, 1 put the two entries of 1 first, in their former order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const ReportTabEntry& a, const ReportTabEntry& b) { return a.sequence < b.sequence; });
        std::vector<ListTabEntry> out;
        for (const ReportTabEntry& e : entries)
            out.push_back({e.title, e.tableKind, e.sourceKind, e.market});
        return out;
    };
    knowsTitle = [this](const std::string& title) {
        // The lookup goes through the sectionEntries member, so a replaced source of entries also
        // decides which titles are known.
        for (const ListTabEntry& e : sectionEntries(kGoldGroup))
            if (e.text == title) return true;
        return false;
    };
    tabSetDialog = [](const std::vector<std::string>& texts) {
        if (CommonTabsRunner()) return CommonTabsRunner()();
        CZorTabManageSet dialog;
        dialog.SetTabNames(texts, 1);
        return dialog.DoModal() == ui::IDOK;
    };
}

bool CTableBaseWndList::Create(const ui::Rect& rect, ui::Window* parent, ui::UINT controlId) {
    return CTableBaseWnd::Create(rect, parent, controlId);
}

// Does nothing if the strip has its window, so it can be called repeatedly; it makes up for a
// strip that could not be created earlier.
bool CTableBaseWndList::RecreateTabStrip() {
    if (tabStrip_.m_hWnd) return true;
    if (!tabStrip_.Create(this, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN,
                          ui::UINT(-1)))
        return false;
    tabStrip_.AddMarketButtons(marketButtons_);
    return true;
}

// Adds a tab unless a node already carries the same text, ignoring case and, on the node's side,
// surrounding blanks. Returns false for such a duplicate.
bool CTableBaseWndList::AddTab(const ListTabEntry& entry) {
    for (const auto& node : tabNodes_)
        if (base::CompareNoCase(base::TrimText(node->text), entry.text) == 0) return false;
    auto node = std::make_unique<TabItemData>();
    node->ownerWnd = this;
    node->text = entry.text;
    node->item.word = entry.tableKind;
    node->item.kind = entry.sourceKind;
    node->item.code.marketType = uint16_t(entry.market);
    SetItemName(&node->item, entry.text);
    tabStrip_.InsertItem(ui::TCIF_TEXT | ui::TCIF_PARAM, tabStrip_.GetItemCount(), entry.text, 0,
                         node.get());
    // The strip already holds the node's address. Moving the unique_ptr, or the vector growing
    // later, leaves the node itself where it is.
    tabNodes_.push_back(std::move(node));
    return true;
}

// Returns -1 if the section has no entries, -2 if at least one was refused as a duplicate, and 0
// if each was added. After -2 the other tabs are in place, so callers may go on.
int CTableBaseWndList::AddTabsFromSection(const std::string& section) {
    const std::vector<ListTabEntry> entries = sectionEntries ? sectionEntries(section)
                                                             : std::vector<ListTabEntry>();
    if (entries.empty()) return -1;
    bool refused = false;
    // The compound assignment does not short-circuit, so the entries after a refused one are still
    // added.
    for (const ListTabEntry& e : entries) refused |= !AddTab(e);
    return refused ? -2 : 0;
}

// Adds the tabs of the section named in the profile and, for a plain report item, replaces the
// item by the gold default. Returns 1 if the item is null or of another kind and was left as it
// was. A 0 stands for the replacement, but also for a missing profile, when title stays untouched.
int CTableBaseWndList::LoadPageSection(StockSourceItem* item, std::string* title) {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return 0;
    AddTabsFromSection(profile->GetProfileString("页面", "页面Section"));
    if (!item || item->word != kTableReport) return 1;
    item->word = kTableReport;
    item->kind = 0x8100;
    item->code.marketType = kGoldDefaultMarket;
    SetItemName(item, kGoldDefaultName);
    *title = kGoldDefaultName;
    return 0;
}

int CTableBaseWndList::GetTabItem(StockSourceItem* record, int index) {
    if (!record) return 0;
    // An index of -1 asks for the active tab.
    if (index == -1) index = tabStrip_.GetActiveTab();
    CTavCoolTab::TavTCItem* tab = tabStrip_.GetItemPtr(index);
    if (!tab || !tab->data) return 0;
    *record = static_cast<TabItemData*>(tab->data)->item;
    return 1;
}

// Looks for a tab with this text, ignoring case and surrounding blanks, and gives its node the new
// item. If there is none, the root node is put on the strip as an extra tab. Either way the tab
// becomes the active one.
CTableBaseWnd::TabItemData* CTableBaseWndList::FindOrAddTabNode(const std::string& text,
                                                                const StockSourceItem& item,
                                                                int* index) {
    if (text.empty()) return nullptr;
    for (int i = 0; i < tabStrip_.GetItemCount(); ++i) {
        CTavCoolTab::TavTCItem* tab = tabStrip_.GetItemPtr(i);
        if (base::CompareNoCase(base::TrimText(tab->text), text) != 0 || !tab->data) continue;
        if (index) *index = i;
        tabStrip_.SetActiveTab(i);
        auto* node = static_cast<TabItemData*>(tab->data);
        node->item = item;
        return node;
    }
    tabStrip_.SetActiveTab(-1);
    rootNode_.item = item;
    rootNode_.text = text;
    // The strip's own search may still find a tab that the loop passed over, for example one
    // without a node; that tab is then selected rather than doubled.
    int at = tabStrip_.FindTabByText(text);
    if (at < 0) at = tabStrip_.InsertItem(ui::TCIF_TEXT | ui::TCIF_PARAM, tabStrip_.GetItemCount(),
                                          rootNode_.text, 49, &rootNode_);
    if (index) *index = at;
    tabStrip_.SetActiveTab(at);
    return &rootNode_;
}

// Rebuilds the tabs from the gold group, then either acts as if the first tab had been clicked or
// opens the tab that belongs to the item. The item must not be one held by a tab node, as the
// nodes are freed first.
int CTableBaseWndList::OpenTabItem(StockSourceItem* item, int, bool selectFirst) {
    if (!item) return 0;
    // The tabs go, and with them the nodes they pointed to.
    tabStrip_.DeleteAllItems();
    tabNodes_.clear();
    // Only -1, an empty group, stops here; duplicates are no reason to give up.
    if (AddTabsFromSection(kGoldGroup) == -1) return 0;
    if (selectFirst) {
        tabStrip_.SetActiveTab(0);
        // A made-up click sends the first tab through the same path as a real one, including the
        // creation of the grid.
        TabNotifyRecord record;
        record.code = kTabClicked;
        record.strip = &tabStrip_;
        OnActiveTabChanged(0, &record);
        if (setPageParam && grid_) setPageParam(grid_->GetCurrentSource());
        return 1;
    }
    std::string title, key;
    CTableBaseWnd::GetTabTitle(&title, *item, &key);
    // A title outside the gold group is dropped, so that the fallback below can supply the default
    // item instead of opening a foreign tab.
    if (!knowsTitle || !knowsTitle(title)) title.clear();
    // LoadPageSection runs only for an empty title. If it returns 1 the title stays empty and no
    // tab is opened, though an existing grid is still loaded.
    if (title.empty() && LoadPageSection(item, &title) == 0) key = kGoldGroupCode;
    int index = -1;
    if (TabItemData* node = FindOrAddTabNode(title, *item, &index)) {
        node->tabGrid = CTableBaseWnd::CreateGrid(key, *item, node, ui::UINT(-1));
        node->text = key;
        SetWindowText(node->text);
        OnTabItemOpened(*item, true);
        SetOwnerWindow(GetParent());
    }
    if (!grid_) return 0;
    LoadGridRows();
    return 1;
}

int CTableBaseWndList::OnActiveTabChanged(ui::WPARAM, const TabNotifyRecord* notification) {
    // A null notification is treated as a plain change of tab. Hovering, button clicks and double
    // clicks do not change the table and are ignored.
    if (notification) {
        const int32_t code = notification->code;
        if (code == kTabHovered || code == kTabButtonRightClicked || code == kTabButtonClicked ||
            code == kTabDoubleClicked)
            return 0;
    }
    // While a frame that shows no page is active (a print preview, say) the table stays.
    if (ui::FrameWnd* frame = shell::GetActiveChildFrame(); frame && !dynamic_cast<CQXChildFrame*>(frame))
        return 0;
    if (grid_ && grid_->m_hWnd) grid_->SetFocus();
    CTavCoolTab::TavTCItem* tab = tabStrip_.GetItemPtr(tabStrip_.GetActiveTab());
    if (!tab || !tab->data) return 0;
    auto* node = static_cast<TabItemData*>(tab->data);
    // The strip's text is taken over, as it may have been changed by Serialize. For the classes
    // that are titled by their item's name, the name has to follow.
    node->text = tab->text;
    if ((node->item.kind & 0xF00) == 0x200 || (node->item.kind & 0xF00) == 0x300)
        SetItemName(&node->item, tab->text);
    if (!grid_) {
        // A copy is opened because OpenTabItemBase writes the title into the item it is given. The
        // qualified call skips no overrides inside, so the list's own FindOrAddTabNode still picks
        // the node.
        StockSourceItem item = node->item;
        CTableBaseWnd::OpenTabItemBase(&item, 0);
        Relayout();
        return 0;
    }
    // One grid serves every tab.
    FillSourceMarkets(&node->item);
    // The market list is filled in before the item is handed over, because LoadGridRows later
    // reads the markets from the grid's source.
    grid_->SetCurrentStock(node->item);
    grid_->SetTabKey(node->text);
    std::string title;
    // The order is the stored title, the one the node had last, and then the default column set.
    if (!grid_->LoadTabTitle(&title)) title = node->title.empty() ? kDefaultColumnSet : node->title;
    GridInitData init;
    init.columnSetName = title;
    grid_->InitTable(&init);
    // Without this LoadGridRows would find the previous tab's rows and leave them in place.
    grid_->RemoveAllStocks();
    LoadGridRows();
    CTableBaseWnd::RequestData();
    return 0;
}

int CTableBaseWndList::ResetTable(bool restoreColumns, bool b) {
    if (grid_ && m_hWnd) {
        tabStrip_.RefreshFont();
        Layout();
    }
    return CTableBaseWnd::ResetTable(restoreColumns, b);
}

void CTableBaseWndList::OnLeftButtonDown(ui::UINT, ui::Point) {
    // With no grid the window shows just its notice, and a click on it offers the choice of tabs.
    // Once a grid exists the click does nothing here.
    if (grid_ || !tabSetDialog) return;
    if (!tabSetDialog(tabSetTexts_)) return;
    if (CViewCutPage* page = GetOwnerCutPage()) {
        // The page's parameter is copied, since OpenTabItem may rewrite the item.
        StockSourceItem item = page->GetPageParam();
        OpenTabItem(&item, 0, true);
    }
    Relayout();
}
