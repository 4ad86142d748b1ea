/*
 * Runs a page as one node of a binary tree: a leaf shows a chart region, a hosted table or an
 * analysis unit, and a cut page holds a splitter with two child pages of the same class. Requests,
 * answers and instruments travel down the tree through the panes and a unit's content pages, while
 * the host is looked up by climbing parents. ToNode and BuildFrom turn a subtree into a record and
 * back, and cutting a unit or removing a cut uses that pair to move content between windows. A
 * leaf must be emptied before it takes new content, and the splitter must be in place before its
 * panes, which are created as its children.
 */
#include "pages/cut_page.h"

#include "pages/analysis_unit.h"
#include "pages/ranking_grids.h"
#include "pages/multi_panes.h"
#include "pages/cool_tab.h"
#include "pages/cut_page_box.h"
#include "pages/right_panel_page.h"
#include "pages/table_window.h"
#include "shell/super_title.h"

#include <algorithm>
#include <cstring>

#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace {

using ui::RGB;

// An empty cell: the chart background with a faint frame, so that the user sees where it is.
constexpr ui::COLORREF kEmptyCellColour = RGB(0, 0, 0);
constexpr ui::COLORREF kEmptyCellFrame = RGB(64, 64, 64);

// Mapped below as ranges of a single id, so that one handler receives the id and can pass it on to
// the table unchanged.
constexpr ui::UINT kEditCopyCommand = 57634;
constexpr ui::UINT kEditPasteCommand = 57637;
constexpr ui::UINT kEditSelectAllCommand = 57642;

// A cut divides one direction: kRows gives a grid of 2 rows and 1 column, kColumns 1 row and 2
// columns. kNone would give 1 by 1, which SplitPage refuses before it asks.
int Rows(SplitKind kind) { return kind == SplitKind::kRows ? 2 : 1; }
int Columns(SplitKind kind) { return kind == SplitKind::kColumns ? 2 : 1; }

}  // namespace

// Several ranges may lead to one handler, which tells the commands apart by the id. The three
// OnBlockCommand ranges leave out 26257-26263 and 26565-26575, so an id added in those gaps does
// not reach it.
BEGIN_MESSAGE_MAP(CViewCutPage, ui::Window)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_TIMER()
ON_COMMAND_RANGE(28402, 28412, OnDetailCommand)
ON_UPDATE_COMMAND_UI_RANGE(28402, 28412, OnUpdateDetailCommand)
ON_COMMAND_RANGE(28413, 28463, OnRegionCommand)
ON_COMMAND_RANGE(28464, 28489, OnIndexPageCommand)
ON_COMMAND_RANGE(28713, 28751, OnRegionCommand)
ON_UPDATE_COMMAND_UI_RANGE(28713, 28751, OnUpdateChartCommand)
ON_UPDATE_COMMAND_UI(29937, OnUpdateChartCommand)
ON_UPDATE_COMMAND_UI_RANGE(40000, 40040, OnUpdatePanelCommand)
ON_COMMAND_RANGE(30053, 30054, OnRegionCommand)
ON_COMMAND_RANGE(28826, 28856, OnCommonIndicatorCommand)
ON_COMMAND_RANGE(28857, 28877, OnTechUnionCommand)
ON_COMMAND_RANGE(29233, 29244, OnMaGroupCommand)
ON_COMMAND_RANGE(40000, 40040, OnPanelCommand)
// The frame keeps "加入到板块" (26258-26262) and its own commands 26565-26575.
ON_COMMAND_RANGE(26202, 26256, OnBlockCommand)
ON_COMMAND_RANGE(26264, 26564, OnBlockCommand)
ON_COMMAND_RANGE(26576, 27868, OnBlockCommand)
ON_COMMAND(30023, OnTechAnalysisCommand)
ON_COMMAND(30024, OnTrendChart)
ON_COMMAND_RANGE(30035, 30035, OnChartKindCommand)
ON_COMMAND_RANGE(30049, 30049, OnChartKindCommand)
ON_COMMAND_RANGE(30087, 30093, OnChartKindCommand)
ON_COMMAND_RANGE(29869, 29869, OnChartKindCommand)
ON_COMMAND_RANGE(29948, 29958, OnChartKindCommand)
ON_COMMAND_RANGE(kEditCopyCommand, kEditCopyCommand, OnEditCommand)
ON_COMMAND_RANGE(kEditPasteCommand, kEditPasteCommand, OnEditCommand)
ON_COMMAND_RANGE(kEditSelectAllCommand, kEditSelectAllCommand, OnEditCommand)
ON_COMMAND_RANGE(kDrawToolFirst, kDrawCommandLast, OnDrawToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kLineCommandFirst, kLineCommandLast, UpdateLineCommandUI)
ON_COMMAND_RANGE(29867, 29868, OnMultiCombinationCommand)
ON_MESSAGE(kQuickKindMessage, OnQuickKindMessage)
ON_MESSAGE(kPanModeMessage, OnPanModeMessage)
ON_MESSAGE(kRegionMessage, OnRegionMessage)
ON_MESSAGE(kRemoveSplitterMessage, OnRemoveSplitterMessage)
ON_MESSAGE(kRelayoutMessage, OnRelayoutMessage)
ON_MESSAGE(kIsFrameActiveMessage, OnIsFrameActiveMessage)
END_MESSAGE_MAP()

CViewCutPage::CViewCutPage(PageContentFactory* content) : content_(content) {
    // The hooks capture this page, which owns objects_, so they must not be handed to anything
    // that outlives it.
    PageObjectHooks hooks;
    hooks.isPanning = [this] { return IsPanning(); };
    // The sign chooses the source: a positive number is a cursor in the program's resources, 0 is
    // the arrow, and a negative one is a system cursor, so -32513 loads system cursor 32513. If
    // loading fails, the present cursor stays.
    hooks.setCursor = [](int cursor) {
        ui::HCURSOR c = cursor > 0    ? ui::LoadCursor(ui::GetResourceHandle(), ui::UINT(cursor))
                        : cursor == 0 ? ui::LoadCursor(0, ui::IDC_ARROW)
                                      : ui::LoadCursor(0, ui::UINT(-cursor));
        if (c) ui::SetCursor(c);
    };
    // Returned by reference, so that the objects work on the page's own style bits and not on a
    // copy.
    hooks.viewStyle = [this]() -> uint32_t& { return viewStyle_; };
    hooks.showMessage = [this](const std::string& text) {
        ui::MessageBox(m_hWnd, text, std::string(), ui::MB_OK);
    };
    hooks.lineCommand = [this](int command) { RunLineCommand(command); };
    // region_ is looked up when the hook runs, so a region swapped in later by ShowStockPage is
    // the one that saves. Without a region nothing is done.
    hooks.saveDrawings = [this] {
        if (region_) region_->SaveUserDrawings();
    };
    objects_ = std::make_unique<PageObjects>(this, nullptr, std::move(hooks));
}

// Takes the page apart from the inside out: the unit, the panes and the tables go while this
// window, their parent, still exists, and the window itself goes last.
CViewCutPage::~CViewCutPage() {
    unit_.reset();
    if (m_hWnd) KillTimer(kAutoSwitchTimer);
    // The link runs both ways, so the partner must forget this page or it would keep a pointer to
    // a destroyed one.
    if (partner_ && partner_->partner_ == this) partner_->partner_ = nullptr;
    DropIndicatorListBox(this);
    DestroyPanes();
    DestroyTableWindows();
    table_.reset();
    // The current title bar is kept outside the page, so it is cleared before the object it points
    // to is released.
    if (shell::CSuperTitle::Current() == titleBar_.get()) shell::CSuperTitle::MakeCurrent(nullptr);
    titleBar_.reset();
    cutBox_.reset();
    tabStrip_.reset();
    if (m_hWnd) DestroyWindow();
}

bool CViewCutPage::CreatePage(ui::Window* parent, const ui::Rect& rect, ui::UINT id) {
    return Create(nullptr, "CutPage", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, rect,
                  parent, id);
}

// Takes ownership of the region. Because it is passed by value, a refused region is destroyed on
// return. The source is set before the window is attached, so the region knows its instrument when
// it first meets the window.
bool CViewCutPage::ShowChart(uint32_t viewType, const StockSourceItem& source,
                             std::unique_ptr<PageRegion> region) {
    if (!IsEmptyLeaf() || !region) return false;
    viewType_ = viewType;
    source_ = source;
    region_ = std::move(region);
    region_->SetSource(source_);
    region_->AttachWindow(this);
    if (m_hWnd) Invalidate(false);
    return true;
}

// Tests the leaf and the class name before the factory is asked, so that no table window is made
// for a page that cannot take it.
bool CViewCutPage::ShowTable(uint32_t viewType, const StockSourceItem& source,
                             const std::string& viewClass) {
    if (!IsEmptyLeaf() || !IsAcceptedViewClass(viewClass) || !content_) return false;
    return HostPageTable(content_->MakeTable(viewClass, source, this), viewType, source, viewClass);
}

// Takes a table that is already made. The leaf is tested again here because callers other than
// ShowTable may come straight to this method. hostedClass_ is kept so that ToNode can write it and
// BuildFrom can make the same table again.
bool CViewCutPage::HostPageTable(std::unique_ptr<PageTable> table, uint32_t viewType,
                                 const StockSourceItem& source, const std::string& viewClass) {
    if (!table || !IsEmptyLeaf()) return false;
    viewType_ = viewType;
    source_ = source;
    hostedClass_ = viewClass;
    table_ = std::move(table);
    LayoutContent();
    return true;
}

// A cut page is left alone, since its content lies in the panes. The source and the unit number
// stay as they were.
void CViewCutPage::ClearPage() {
    if (splitter_) return;
    region_.reset();
    table_.reset();
    hostedClass_.clear();
    viewType_ = 0;
    analysisUnit_ = kNoAnalysisUnit;
    if (m_hWnd) Invalidate(false);
}

// Needs splitter_ to be set already: it is the pane's parent window and supplies the child id by
// which it finds the pane at that row and column. The empty rectangle is replaced at the next
// layout. Returns null if the window cannot be created, and SplitPage then undoes the cut.
std::unique_ptr<CViewCutPage> CViewCutPage::MakePane(int row, int col) {
    auto pane = std::make_unique<CViewCutPage>(content_);
    pane->parentPage_ = this;
    if (!pane->CreatePage(splitter_.get(), ui::Rect(0, 0, 0, 0), splitter_->IdFromRowCol(row, col)))
        return nullptr;
    pane->EnsureUnit();
    return pane;
}

// Turns an empty leaf into a page with two panes, and returns false with the page still uncut if
// it cannot. A unit does not survive the cut as a window: its content is recorded, the unit
// dropped and the record built again in the first pane.
bool CViewCutPage::SplitPage(SplitKind kind) {
    if (splitter_ || !IsEmptyLeaf() || kind == SplitKind::kNone || !m_hWnd) return false;
    // The page file reads panes that deep and no deeper: a page is never cut beyond it.
    int depth = 0;
    // Counts the ancestors: 0 for a top page, 1 for its panes, 2 for theirs. A page whose count
    // has reached kMaxPaneDepth is refused.
    for (const CViewCutPage* p = parentPage_; p; p = p->parentPage_) ++depth;
    if (depth >= kMaxPaneDepth) return false;
    // Held in a local until it is created, so that a failure here leaves the page untouched.
    auto splitter = std::make_unique<CQXSplitterWnd>();
    if (!splitter->CreateStatic(this, Rows(kind), Columns(kind))) return false;
    // A unit goes on in the first pane with its contents; the second pane gets a new one.
    std::unique_ptr<PageNode> unitContent;
    // The record is taken while splitter_ is still empty, so ToNode writes this page as a leaf,
    // and before the unit that holds the content is released.
    if (unit_) {
        unitContent = ToNode();
        unit_.reset();
        // A split pane is no longer a unit: its locks go to the unit of its first pane.
        if (parentPage_ && parentPage_->splitter_) parentPage_->splitter_->ClearPaneLocks(this);
    }
    splitter->SetSplitterKind(SplitterKind::kCutPage, kChartFrameColourId);
    ConnectSplitter(*splitter);
    split_ = kind;
    // Must come before MakePane, which creates the panes as children of splitter_.
    splitter_ = std::move(splitter);
    first_ = MakePane(0, 0);
    second_ = kind == SplitKind::kRows ? MakePane(1, 0) : MakePane(0, 1);
    // One missing pane undoes the whole cut. DestroyPanes makes the page a leaf again, and only
    // then can BuildFrom put the unit's content back.
    if (!first_ || !second_) {
        DestroyPanes();
        if (unitContent) BuildFrom(*unitContent);
        return false;
    }
    ui::Rect client;
    GetClientRect(&client);
    const int along = kind == SplitKind::kRows ? client.Height() : client.Width();
    // Integer halves: a length of 601 gives 300 and 300.
    SetPaneSizes(along / 2, along / 2);
    // Geometry from an earlier record does not belong to this cut. BuildFrom copies its own values
    // in after SplitPage has returned, so they are not wiped here.
    geometry_[0] = geometry_[1] = geometry_[2] = geometry_[3] = 0;
    LayoutContent();
    // The panes have been laid out by now, so the content is built into a window that has its
    // size. The new panes then need their numbers, which RebuildPaneList gives out from the top
    // page.
    if (unitContent) {
        first_->BuildFrom(*unitContent);
        GetTopCutPage()->RebuildPaneList();
    }
    return true;
}

// Panes go before the splitter because they are its child windows. Resetting split_ as well makes
// the page count as uncut; callers may use this on a page that has no cut.
void CViewCutPage::DestroyPanes() {
    first_.reset();
    second_.reset();
    if (splitter_ && splitter_->m_hWnd) splitter_->DestroyWindow();
    splitter_.reset();
    split_ = SplitKind::kNone;
}

// Lifts one pane's content into this page: 0 keeps the first pane, any other value the second. If
// the kept pane is itself cut, its whole subtree moves up one level.
bool CViewCutPage::UnsplitPage(int keep) {
    if (!splitter_) return false;
    CViewCutPage* kept = keep ? second_.get() : first_.get();
    if (!kept) return false;
    // The record must be complete before DestroyPanes, which deletes the pane that kept points to.
    std::unique_ptr<PageNode> node = kept->ToNode();
    DestroyPanes();
    // BuildFrom takes over the pane's number from the record, so this page's own number is saved
    // and put back.
    const uint16_t number = unitNumber_;
    BuildFrom(*node);
    unitNumber_ = number;
    return true;
}

// Removes this pane and lets its sibling take the parent's place. A top page has no parent and
// returns false. After a successful call this object no longer exists, so a caller must not use
// it.
bool CViewCutPage::RemovePane() {
    CViewCutPage* parent = parentPage_;
    if (!parent) return false;
    const int keep = parent->first_.get() == this ? 1 : 0;
    // This pane goes with the cut: nothing of it is touched afterwards.
    return parent->UnsplitPage(keep);
}

// Gives the sizes along the cut: heights for rows, widths for columns. Both are 0 on an uncut
// page.
void CViewCutPage::GetPaneSizes(int* first, int* second) const {
    *first = *second = 0;
    if (!splitter_) return;
    int cur = 0, min = 0;
    if (split_ == SplitKind::kRows) {
        splitter_->GetRowInfo(0, cur, min);
        *first = cur;
        splitter_->GetRowInfo(1, cur, min);
        *second = cur;
    } else {
        splitter_->GetColumnInfo(0, cur, min);
        *first = cur;
        splitter_->GetColumnInfo(1, cur, min);
        *second = cur;
    }
}

// Sets the two sizes along the cut and gives the single row or column across it the full client
// size. The minimum of 0 lets a pane shrink to nothing, which MaximizePane relies on.
// KeepSizesOnNextLayout has to be called before RecalcLayout, as it applies to that next layout.
void CViewCutPage::SetPaneSizes(int first, int second) {
    if (!splitter_) return;
    ui::Rect client;
    GetClientRect(&client);
    if (split_ == SplitKind::kRows) {
        splitter_->SetRowInfo(0, first, 0);
        splitter_->SetRowInfo(1, second, 0);
        splitter_->SetColumnInfo(0, client.Width(), 0);
    } else {
        splitter_->SetColumnInfo(0, first, 0);
        splitter_->SetColumnInfo(1, second, 0);
        splitter_->SetRowInfo(0, client.Height(), 0);
    }
    splitter_->KeepSizesOnNextLayout();
    if (splitter_->m_hWnd) splitter_->RecalcLayout();
}

// Gives all the room to one pane and none to the other. With flag false the pane given is the one
// that shrinks. Returns false for a page that is not a direct pane of this cut.
bool CViewCutPage::MaximizePane(CViewCutPage* pane, bool flag) {
    if (!splitter_ || (pane != first_.get() && pane != second_.get())) return false;
    ui::Rect client;
    GetClientRect(&client);
    const int along = split_ == SplitKind::kRows ? client.Height() : client.Width();
    // True when the first pane gets the room: either it was passed with flag true, or the second
    // was passed with flag false.
    const bool firstLarge = (pane == first_.get()) == flag;
    SetPaneSizes(firstLarge ? along : 0, firstLarge ? 0 : along);
    return true;
}

void CViewCutPage::MaximizePaneUpwards() {
    // Collected from the inside out. For a page C in B in a top page A the chain is (B, C), (A,
    // B); walked backwards, A first enlarges B, and B then reads its new client size to enlarge C.
    // On a top page the chain is empty and nothing happens.
    std::vector<std::pair<CViewCutPage*, CViewCutPage*>> chain;  // (split page, its pane)
    for (CViewCutPage* page = this; page->parentPage_; page = page->parentPage_)
        chain.emplace_back(page->parentPage_, page);
    // Outermost first: an inner split resized afterwards would scale its new sizes away.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        it->first->MaximizePane(it->second, true);
}

// True means that the id is one of the cut commands, not that the command succeeded: a refused cut
// returns true as well.
bool CViewCutPage::OnSplitCommand(ui::UINT id) {
    switch (id) {
        case kSplitColumnsCommand:
            SplitPage(SplitKind::kColumns);
            return true;
        case kSplitRowsCommand:
            SplitPage(SplitKind::kRows);
            return true;
        case kRemoveCutCommand:
            RemovePane();  // this page may be gone now
            return true;
        case kMaximizeUpwardsCommand:
            MaximizePaneUpwards();
            return true;
        default:
            return false;
    }
}

// Numbers the panes depth first, a pane before its own panes. With the counter at 1, the first
// pane gets 2, its two panes 3 and 4, and the second pane 5. The shared counter carries the
// numbering across branches, and a unit is told its pane's number.
void CViewCutPage::CollectPanes(std::vector<CViewCutPage*>* list, uint16_t* counter) {
    for (CViewCutPage* pane : {first_.get(), second_.get()}) {
        if (!pane) continue;
        pane->unitNumber_ = ++*counter;
        if (pane->unit_) pane->unit_->SetUnitNumber(pane->unitNumber_);
        list->push_back(pane);
        pane->CollectPanes(list, counter);
    }
}

// Lists cut panes as well as uncut ones, but the starting page only when it is uncut. The starting
// page's own number is not changed, and its panes count from 2.
std::vector<CViewCutPage*> CViewCutPage::RebuildPaneList() {
    std::vector<CViewCutPage*> list;
    uint16_t counter = 1;
    if (!splitter_) list.push_back(this);
    CollectPanes(&list, &counter);
    return list;
}

// The nearest page upwards that has a host decides. If the climb ends without one, the search goes
// on from the page around the unit, and at last falls back to the standalone host. Callers use the
// result without testing for null.
CutPageHost* CViewCutPage::GetHost() const {
    const CViewCutPage* top = this;
    for (const CViewCutPage* p = this; p; p = p->parentPage_) {
        if (p->host_) return p->host_;
        top = p;
    }
    // A unit's content works for the page its unit lies in.
    if (const auto* unit = dynamic_cast<const CQXAnalysisUnit*>(top->GetParent()))
        if (const auto* leaf = dynamic_cast<const CViewCutPage*>(unit->GetParent())) return leaf->GetHost();
    return StandaloneCutPageHost();
}

// Joins two pages both ways. The old partner's back pointer is cleared first, but only if it still
// points here. Passing null just unlinks.
void CViewCutPage::LinkPartnerView(CViewCutPage* page) {
    if (partner_ && partner_ != page && partner_->partner_ == this) partner_->partner_ = nullptr;
    partner_ = page;
    if (page) page->partner_ = this;
}

// Sets the page's source and swaps the chart region if the new kind needs another view type. With
// request set, the data is asked for after the region has the new source, so the order of the
// steps matters.
void CViewCutPage::ShowStockPage(const StockSourceItem& source, bool request) {
    source_ = source;
    // A chart cell follows its kind: trend and K-line (and the index pages) are regions of
    // their own, made for the view type the kind shows. A right panel keeps its panels.
    if (!splitter_ && !table_ && content_ && role_ != PageRole::kRightPanel) {
        const uint32_t viewType = ViewTypeOfKind(source_.word);
        // Swaps only between chart view types. A cell with neither a region nor a chart view type
        // stays as it is, and an unchanged view type keeps its region.
        if (IsChartViewType(viewType) && viewType != viewType_ &&
            (region_ || IsChartViewType(viewType_))) {
            // The K-line leaves its period and indicators for its return.
            if (region_) region_->WritePageInfo(&pageInfo_);
            // The old region is replaced only once the new one exists. If the factory returns
            // null, the old region stays with its view type and is simply given the new source
            // below.
            if (std::unique_ptr<PageRegion> region = content_->MakeRegion(viewType, source_)) {
                if (!pageInfo_.empty()) region->InitFromPageInfo(pageInfo_);
                region_ = std::move(region);
                viewType_ = viewType;
                // The new region draws into this cell and repaints it when its data arrives.
                region_->AttachWindow(this);
            }
        }
    }
    // Serves both cases, a region that was kept and one just made.
    if (region_) region_->SetSource(source_);
    if (m_hWnd) Invalidate(false);
    if (request) GetHost()->RequestPageData(this);
    // A partner panel goes with the page's new kind and instrument.
    if (partner_ && role_ != PageRole::kRightPanel) UpdatePartnerPanel(viewType_, nullptr);
    if (onShowStockPage) onShowStockPage();
}

// Walks the tree depth first, and every visited page appends to the same two lists.
void CViewCutPage::CollectRequests(int kind, std::vector<RequestPacket>* packets,
                                   std::vector<int16_t>* lengths) {
    if (region_) region_->AddRequests(kind, packets, lengths);
    if (table_) table_->AddRequests(kind, packets, lengths);
    if (first_) first_->CollectRequests(kind, packets, lengths);
    if (second_) second_->CollectRequests(kind, packets, lengths);
    for (CViewCutPage* content : UnitContentPages()) content->CollectRequests(kind, packets, lengths);
}

// Does not match an answer to the page that asked. Unless a ranking page takes it, every region
// and table below gets the answer and has to tell for itself whether it concerns it.
void CViewCutPage::DistributeAnswer(const CommData& answer) {
    if (MultiPageState* kept = RankingState(); kept && TakeRankingAnswer(*this, *kept, answer)) return;
    if (region_) region_->OnAnswer(answer);
    if (table_) table_->OnAnswer(answer);
    if (first_) first_->DistributeAnswer(answer);
    if (second_) second_->DistributeAnswer(answer);
    for (CViewCutPage* content : UnitContentPages()) content->DistributeAnswer(answer);
}

// Regions add nothing here; the instruments come from the hosted tables of this page, its panes
// and its unit content.
void CViewCutPage::CollectInstruments(std::vector<StockUserInfo*>* list) {
    if (!list) return;
    if (table_) table_->AddInstruments(list);
    if (first_) first_->CollectInstruments(list);
    if (second_) second_->CollectInstruments(list);
    for (CViewCutPage* content : UnitContentPages()) content->CollectInstruments(list);
}

void CViewCutPage::RequestData() {
    // A ranking page asks for all its rankings in one request.
    if (MultiPageState* kept = RankingState()) {
        // Returns before the panes are reached, otherwise they would ask again for what this
        // request covers.
        RequestRankings(*this, *kept);
        return;
    }
    if (region_) region_->RequestData();
    if (table_) table_->RequestData();
    if (first_) first_->RequestData();
    if (second_) second_->RequestData();
    for (CViewCutPage* content : UnitContentPages()) content->RequestData();
}

// Records the subtree without changing it. Regions are cloned, so the record stays usable after
// the page is destroyed, which UnsplitPage depends on.
std::unique_ptr<PageNode> CViewCutPage::ToNode() const {
    auto node = std::make_unique<PageNode>();
    node->viewType = viewType_;
    node->split = split_;
    node->source = source_;
    node->unitNumber = unitNumber_;
    // A combination belongs to the whole page, so only a top page writes it; BuildFrom has the
    // same condition.
    if (multiState_ && !parentPage_) node->combination = CombinationRecordOf(*multiState_);
    if (!splitter_) {
        node->hostedClass = hostedClass_;
        if (auto* panel = table_ ? dynamic_cast<CViewRightPanel*>(table_->GetWindow()) : nullptr)
            node->rightPanel = uint32_t(panel->CurrentPanel());
        if (region_) node->region = region_->Clone();
        node->analysisUnit = analysisUnit_;
        // The unit adds its content to the leaf's record. A leaf that should carry a unit but has
        // none now still gets an empty unit record.
        if (unit_)
            unit_->SaveTo(*node);
        else if (HasUnitLeaves())
            node->unit = std::make_unique<AnalysisUnitRecord>();
        return node;
    }
    PaneGeometry g = GetPaneGeometry(*node);
    int cur = 0, min = 0;
    const bool rows = split_ == SplitKind::kRows;
    // Packs a pane's current and minimum size along the cut into one value; a negative current
    // size is stored as 0.
    auto along = [&](int index) {
        if (rows)
            splitter_->GetRowInfo(index, cur, min);
        else
            splitter_->GetColumnInfo(index, cur, min);
        return PackPaneSize(std::max(cur, 0), min);
    };
    g.ratio = splitter_->GetPaneRatio();
    g.firstSize = along(0);
    g.secondSize = along(1);
    // The size across the cut is that of the other direction: the single column of a rows cut, the
    // single row of a columns cut.
    if (rows)
        splitter_->GetColumnInfo(0, cur, min);
    else
        splitter_->GetRowInfo(0, cur, min);
    g.crossSize = PackPaneSize(std::max(cur, 0), min);
    SetPaneGeometry(*node, g);
    if (first_) node->first = first_->ToNode();
    if (second_) node->second = second_->ToNode();
    return node;
}

// Replaces everything the page holds with the record's content. It uses the record up: a region is
// moved out of the node, so the same node cannot supply it twice. All old content is dropped
// first, since SplitPage below accepts nothing but an empty leaf.
void CViewCutPage::BuildFrom(PageNode& node) {
    multiState_.reset();
    unit_.reset();
    DestroyPanes();
    region_.reset();
    table_.reset();
    hostedClass_.clear();
    viewType_ = node.viewType;
    source_ = node.source;
    unitNumber_ = node.unitNumber;
    analysisUnit_ = node.analysisUnit;
    if (node.IsLeaf() && HasUnitLeaves()) {
        // The leaf's own fields are its unit's shown content, made again by the unit.
        viewType_ = 0;
        EnsureUnit();
        if (unit_) unit_->RestoreFrom(node);
        LayoutContent();
        if (m_hWnd) Invalidate(false);
        return;
    }
    if (node.IsLeaf()) {
        if (node.region) {
            region_ = std::move(node.region);
            region_->SetSource(source_);
            region_->AttachWindow(this);
        } else if (!node.hostedClass.empty() && content_ && m_hWnd) {
            // The table is made as a child of this page, so the window must exist. hostedClass_ is
            // set only on success, so a failed table leaves no class name behind for ToNode to
            // write.
            table_ = content_->MakeTable(node.hostedClass, source_, this);
            if (table_) hostedClass_ = node.hostedClass;
            // A right-panel page shows the panel it showed.
            if (auto* panel = table_ ? dynamic_cast<CViewRightPanel*>(table_->GetWindow()) : nullptr)
                panel->RestorePanel(int(node.rightPanel));
        }
        LayoutContent();
        if (m_hWnd) Invalidate(false);
        return;
    }
    const SplitKind kind = node.split;
    const uint32_t viewType = viewType_;
    const StockSourceItem source = source_;
    // Cleared while the page is cut and put back afterwards together with the source. If the cut
    // fails, the page stays a leaf with view type 0.
    viewType_ = 0;
    if (!SplitPage(kind)) return;
    viewType_ = viewType;
    source_ = source;
    // Has to follow SplitPage, which sets these values to zero.
    std::memcpy(geometry_, node.geometry, sizeof geometry_);
    const PaneGeometry g = GetPaneGeometry(node);
    int first = PaneSizeCurrent(g.firstSize), second = PaneSizeCurrent(g.secondSize);
    const bool rows = kind == SplitKind::kRows;
    // A page built while its window is not yet at its final size (the main frame is maximised
    // after the last pages are opened) shares what it has in the file's proportion, so that
    // growing to the final size gives the stored sizes back.
    ui::Rect client;
    GetClientRect(&client);
    // The length the two panes can share: the client size along the cut less the splitter's gap.
    const int room = (rows ? client.Height() - splitter_->m_cySplitterGap
                           : client.Width() - splitter_->m_cxSplitterGap);
    if (first > 0 && second > 0 && room > 0 && first + second != room) {
        // Rounds the first size to the nearest pixel and gives the rest to the second, so that the
        // sum is exactly room. Stored sizes 200 and 100 with room 605 give 242300 / 600 = 403, and
        // 202 for the second. The 64-bit type keeps the product from overflowing.
        const int64_t total = first + second;
        const int scaled = int((2 * int64_t(first) * room + total) / (2 * total));
        first = scaled;
        second = room - scaled;
    }
    if (rows) {
        splitter_->SetRowInfo(0, first, PaneSizeMinimum(g.firstSize));
        splitter_->SetRowInfo(1, second, PaneSizeMinimum(g.secondSize));
        splitter_->SetColumnInfo(0, PaneSizeCurrent(g.crossSize), PaneSizeMinimum(g.crossSize));
    } else {
        splitter_->SetColumnInfo(0, first, PaneSizeMinimum(g.firstSize));
        splitter_->SetColumnInfo(1, second, PaneSizeMinimum(g.secondSize));
        splitter_->SetRowInfo(0, PaneSizeCurrent(g.crossSize), PaneSizeMinimum(g.crossSize));
    }
    splitter_->SetPaneRatio(g.ratio);
    splitter_->KeepSizesOnNextLayout();
    splitter_->RecalcLayout();
    // Panes are built after the layout because a nested cut scales its stored sizes to its own
    // client rectangle, which the layout above has just set.
    if (node.first) first_->BuildFrom(*node.first);
    if (node.second) second_->BuildFrom(*node.second);
    if (node.combination && !parentPage_) RestoreCombination(*this, *node.combination);
}

// Stacks the parts: the title bar at the top in its own height, the tab strip in the band below
// the content rectangle, and the unit, splitter or table in between. Does nothing before the
// window exists, so it may be called at any stage of building.
void CViewCutPage::LayoutContent() {
    if (!m_hWnd) return;
    ui::Rect whole;
    GetClientRect(&whole);
    const ui::Rect client = ContentRect();
    if (titleBar_ && titleBar_->m_hWnd) {
        ui::Rect bar;
        titleBar_->GetWindowRect(&bar);
        titleBar_->MoveWindow(ui::Rect(whole.left, whole.top, whole.right, whole.top + bar.Height()));
    }
    if (tabStrip_ && tabStrip_->m_hWnd && TestViewStyle(kViewStyleTabStrip))
        tabStrip_->MoveWindow(ui::Rect(whole.left, client.bottom, whole.right, whole.bottom));
    if (unit_ && unit_->m_hWnd) unit_->MoveWindow(client);
    if (splitter_ && splitter_->m_hWnd) {
        splitter_->MoveWindow(client);
        splitter_->RecalcLayout();
    } else if (table_ && table_->GetWindow() && table_->GetWindow()->m_hWnd) {
        table_->GetWindow()->MoveWindow(client);
    }
    if (CTableBaseWnd* window = GetHostedTableWindow()) window->MoveWindow(client);
}

// A table hosted by the top page takes precedence over this page's own. The command is dropped
// when neither has a window.
void CViewCutPage::OnEditCommand(ui::UINT id) {
    CViewCutPage* top = GetTopCutPage();
    PageTable* table = top->table_ ? top->table_.get() : table_.get();
    if (table && table->GetWindow() && table->GetWindow()->m_hWnd)
        table->GetWindow()->SendMessage(ui::WM_COMMAND, id, 0);
}

// The ranking page adjusts its panes last, after the general layout has resized the splitter.
void CViewCutPage::OnSize(ui::UINT type, int cx, int cy) {
    ui::Window::OnSize(type, cx, cy);
    LayoutContent();
    if (MultiPageState* kept = RankingState(); kept && splitter_) OnRankingPageSize(*this, *kept);
}

// Reports the background as erased, because OnPaint fills the area itself and an erase before it
// would flicker.
bool CViewCutPage::OnEraseBkgnd(ui::DC*) { return true; }

void CViewCutPage::OnPaint() {
    // Created before any early return: it marks the update area as painted, without which Windows
    // would keep sending WM_PAINT.
    ui::PaintDC paint(m_hWnd);
    // The title band lies directly above the content rectangle: with content starting at 40 and a
    // band of 20 it covers 20 to 40. It is drawn before the return below because a cut page may
    // have one too.
    if (const int band = CombinationTitleBand(*this)) {
        ui::Rect title = ContentRect();
        title.bottom = title.top;
        title.top -= band;
        DrawMultiDayTitle(*this, paint, title);
    }
    // A split page paints nothing itself (its panes do), nor one its table window covers.
    if (splitter_ || table_ || unit_) return;
    const ui::Rect client = ContentRect();
    // Off-screen over the update area widened a little, copied in one block.
    ui::Rect update;
    paint.GetClipBox(&update);
    // Cut back to the content after widening, so that the copy does not run over the title bar or
    // the tab strip.
    update.InflateRect(5, 5);
    update.IntersectRect(update, client);
    if (update.IsRectEmpty()) return;
    ui::CMemDC dc(&paint, &update);
    DrawContent(dc, client);
}

void CViewCutPage::DrawContent(ui::DC& dc, const ui::Rect& client) {
    if (region_) {
        region_->Draw(dc, client);
    } else {
        dc.FillSolidRect(client, kEmptyCellColour);
        dc.Draw3dRect(client, kEmptyCellFrame, kEmptyCellFrame);
    }
    if (!objects_->Objects().empty()) {
        // Drawn objects live in hundredths of an inch.
        const int oldMode = dc.SetMapMode(ui::MM_ANISOTROPIC);
        // 100 logical units match one inch of device pixels, so at 96 pixels per inch a length of
        // 50 becomes 48 pixels. Windows accepts these extents only after the mapping mode has been
        // set, and the old mode is restored for later drawing.
        dc.SetWindowExt(100, 100);
        dc.SetViewportExt(dc.GetDeviceCaps(ui::LOGPIXELSX), dc.GetDeviceCaps(ui::LOGPIXELSY));
        objects_->Draw(dc, objects_->ToLogical(client), false);
        dc.SetMapMode(oldMode);
    }
}
