/*
 * Hosts the contents of one pane as tabs, each normally a CViewCutPage whose view class is kept
 * beside it in contents_. Commands from the insert menu go to the parent leaf, and a command
 * reaching OnUnitCommand either changes the unit's own state or looks up a content definition,
 * which AddContent turns into a child view. The style word ties the parts together: it decides the
 * caption band, the strip's side and the locks, and LayoutContent refreshes its tab bits from the
 * tab manager. SaveTo and RestoreFrom carry tabs, style and chart regions to and from a PageNode,
 * with the shown content's region travelling in the leaf itself.
 */
#include "pages/analysis_unit.h"

#include <algorithm>
#include <cstdio>

#include "chart/public_data.h"
#include "pages/cut_page.h"
#include "pages/page_file.h"
#include "frame/child_frame.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "pages/right_panel_page.h"
#include "shell/main_frame.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/system.h"

namespace {

// Number for the next unit constructed. Create may raise a unit's own number above it without
// moving this counter, so the counter alone does not tell which numbers are taken.
int16_t g_unitCounter = 1;

// These three are indexes handed to CPublicData::GetColor, not colour values, so the painted
// colours follow the display settings.
constexpr int16_t kBackgroundColour = 4;
constexpr int16_t kTextColour = 49;
constexpr int16_t kCaptionBackColour = 48;
constexpr int kUnitMarkHeight = 2;

// The market's index analysis page.
constexpr int32_t kKindMarketIndex = 17;

// Contents that keep the instrument they name: the quote list and the market's index analysis.
bool KeepsOwnInstrument(int32_t kind) { return kind == kKindOwnBlockList || kind == kKindMarketIndex; }

// The right panel is recognised by its class alone; its request word is not consulted. Other
// contents get their view type from the word.
uint32_t ContentViewType(const TavSplitModule& module) {
    return module.viewClass == kRightViewClass ? kRightManagerViewType : ViewTypeOfKind(module.source.word);
}

// A content's page: it shows the content's request as a cut cell would, a chart or the right
// panel with a region of its own (the given one, else a new one), a list in its table window.
std::unique_ptr<CViewCutPage> MakeContentPage(ui::Window* unit, const TavSplitModule& module,
                                              std::unique_ptr<PageRegion> region) {
    // Returns null only when the page window cannot be created. A null region is allowed: one is
    // then made for the view type and request.
    const StockSourceItem& source = module.source;
    auto page = std::make_unique<CViewCutPage>(&GetPageContent());
    ui::Rect rect;
    unit->GetClientRect(&rect);
    if (!page->CreatePage(unit, rect, 0)) return nullptr;
    page->SetViewStyle(kViewStyleCombined);
    const uint32_t viewType = ContentViewType(module);
    const bool chart = module.viewClass == kRightViewClass || IsChartViewType(viewType);
    if (chart) {
        if (!region) region = GetPageContent().MakeRegion(viewType, source);
        if (region && page->ShowChart(viewType, source, std::move(region))) return page;
    }
    // Reached by lists, and also by a chart that got no region or that ShowChart refused, so the
    // caller still receives a page.
    page->ShowTable(uint32_t(source.word), source, module.viewClass);
    return page;
}

// Tells which saved tab was the shown one: view class, request word and instrument code must all
// agree with what SaveTo wrote into the leaf. The same kind of chart on another instrument does
// not match.
bool SameContent(const UnitTabRecord& tab, const PageNode& leaf) {
    return tab.hasView && tab.viewClass == leaf.hostedClass && tab.source.word == leaf.source.word &&
           tab.source.code.GetCode() == leaf.source.code.GetCode();
}

// The instrument of the active page frame.
std::optional<CodeInfo> ActiveFrameInstrument() {
    // A null frame, a frame of another class and a frame without a current instrument all end as
    // nullopt, which leaves a new content with the instrument of its definition.
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    const StockUserInfo* current = frame ? frame->GetCurrentStock() : nullptr;
    if (!current) return std::nullopt;
    return current->codeInfo;
}

}  // namespace

CQXAnalysisUnit::CQXAnalysisUnit() : unitNumber_(g_unitCounter++) {
    SetTabsOnTop(true);
    currentInstrument = ActiveFrameInstrument;
    // The lambda asks currentInstrument when a content is made, not now, so a replacement set
    // later takes effect. It changes a copy because the definition is const and must keep its own
    // instrument for the next use.
    makeContent = [this](ui::Window* unit, const TavSplitModule& module) -> std::unique_ptr<ui::Window> {
        TavSplitModule shown = module;
        const std::optional<CodeInfo> current = currentInstrument ? currentInstrument() : std::nullopt;
        if (current && !KeepsOwnInstrument(shown.source.word)) shown.source.code = *current;
        return MakeContentPage(unit, shown, nullptr);
    };
}

// The final number is one above the highest among the constructor's number and the others given.
// With 3 from the constructor and others 2 and 7 it becomes 8; with no others it becomes 4. When
// the base window cannot be created the number stays as it was.
bool CQXAnalysisUnit::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id,
                             const std::vector<int>& otherUnitNumbers) {
    if (!CQXTabManagerView::Create(parent, rect, id)) return false;
    int highest = unitNumber_;
    for (int n : otherUnitNumbers) highest = std::max(highest, n);
    unitNumber_ = int16_t(highest + 1);
    return true;
}

// Bits are removed before others are added, so a bit named in both masks ends up set. SetTabsOnTop
// has to run before LayoutContent, which rewrites the side bit from the tab manager and would
// otherwise undo the change. The caption bit causes a new layout only when it really changed.
void CQXAnalysisUnit::ModifyStyle(uint32_t remove, uint32_t add) {
    const uint32_t before = style_;
    style_ = (style_ & ~remove) | add;
    if ((remove | add) & kUnitTabsOnTop) SetTabsOnTop((style_ & kUnitTabsOnTop) != 0);
    // The band takes its room above the strip and the content.
    if (((remove | add) & kUnitTabsOnTop) || ((before ^ style_) & kUnitCaption)) LayoutContent();
    if (m_hWnd) Invalidate(false);
}

bool CQXAnalysisUnit::HasOwnSplitter() const {
    const auto* leaf = dynamic_cast<const CViewCutPage*>(GetParent());
    return leaf && leaf->GetSplitter();
}

// The band needs a content as well as the style bit; an empty unit keeps its whole client area for
// the prompt.
int CQXAnalysisUnit::BandHeight() const {
    return (style_ & kUnitCaption) && GetCurrentView() ? kUnitCaptionHeight : 0;
}

// The top is held at the bottom, so a window lower than the band yields an empty rectangle, not an
// inverted one.
ui::Rect CQXAnalysisUnit::BandedClient() const {
    ui::Rect client;
    GetClientRect(&client);
    client.top = std::min(client.bottom, client.top + BandHeight());
    return client;
}

// With a caption band the whole unit is repainted and the focus argument has no effect. Otherwise
// the mark is drawn straight over the top edge of the content's own window, outside its painting,
// so it lasts only until the content paints that area again.
void CQXAnalysisUnit::PaintUnitMark(bool focused) {
    if (!m_hWnd) return;
    if (style_ & kUnitCaption) {
        Invalidate(false);
        return;
    }
    ui::Window* view = GetCurrentView();
    if (!view || !view->m_hWnd) return;
    ui::Rect rect;
    view->GetClientRect(&rect);
    rect.bottom = std::min(rect.bottom, rect.top + kUnitMarkHeight);
    ui::ClientDC dc(view->m_hWnd);
    dc.FillSolidRect(rect, focused ? ui::GetSysColor(ui::COLOR_HIGHLIGHT)
                                   : GetPublicData()->GetColor(kCaptionBackColour));
}

bool CQXAnalysisUnit::StripsLeftAlone() const {
    return (GetPublicData()->chartOptions & kChartOptionTabStripDisplay) != 0;
}

// Under the display option the base class has already taken off the strip, and only the band
// remains to be subtracted. Otherwise the strip's wanted height comes off the banded client: with
// a client from 0 to 300, no band and a strip of 22, the content runs from 22 to 300 with tabs on
// top and from 0 to 278 with tabs below.
ui::Rect CQXAnalysisUnit::ContentRect() const {
    if (StripsLeftAlone()) {
        ui::Rect content = CQXTabManagerView::ContentRect();
        content.top = std::min(content.bottom, content.top + BandHeight());
        return content;
    }
    ui::Rect client = BandedClient();
    const CTavCoolTab* strip = GetTabStrip();
    if (!strip || !strip->m_hWnd || !(style_ & kUnitTabsShown)) return client;
    ui::Rect wanted;
    strip->GetStripRect(&wanted);
    const int h = wanted.Height();
    if (style_ & kUnitTabsOnTop)
        client.top = std::min(client.bottom, client.top + h);
    else
        client.bottom = std::max(client.top, client.bottom - h);
    return client;
}

void CQXAnalysisUnit::LayoutContent() {
    // The strip's side and whether it shows are the tab manager's; the style word mirrors them.
    style_ = (style_ & ~(kUnitTabsOnTop | kUnitTabsShown)) | (TabsOnTop() ? kUnitTabsOnTop : 0) |
             (StripShown() ? kUnitTabsShown : 0);
    // The style bits above are refreshed even without a window, so they are right when the unit is
    // saved or created later.
    if (!m_hWnd) return;
    CTavCoolTab* strip = GetTabStrip();
    const bool live = strip && strip->m_hWnd;
    const bool shown = (style_ & kUnitTabsShown) != 0;
    if (live && !shown && strip->IsWindowVisible()) strip->ShowWindow(ui::SW_HIDE);
    // With the display option the strips go by the page's general layout.
    if (StripsLeftAlone()) {
        // The base layout must come first: it puts the strip back at its normal place, and the
        // shift below is relative to where the strip stands now.
        CQXTabManagerView::LayoutContent();
        // A strip on top goes below the band.
        if (live && BandHeight() && TabsOnTop() && StripShown()) {
            ui::Rect rect;
            strip->GetWindowRect(&rect);
            ScreenToClient(&rect);
            rect.OffsetRect(0, BandHeight());
            strip->MoveWindow(rect, true);
        }
        return;
    }
    const ui::Rect client = BandedClient();
    const ui::Rect content = ContentRect();
    if (live && shown) {
        // The strip gets exactly the height that ContentRect left free, so the two meet without
        // gap or overlap even where a low window cut the strip's height down.
        const int h = client.Height() - content.Height();
        strip->MoveWindow(client.left, (style_ & kUnitTabsOnTop) ? client.top : content.bottom,
                          client.Width(), h, false);
        strip->Invalidate(false);
        if (!strip->IsWindowVisible()) strip->ShowWindow(ui::SW_SHOW);
    }
    if (ui::Window* view = GetCurrentView(); view && view->m_hWnd) view->MoveWindow(content, true);
}

// Unit 3 with a caption band answers "分析单元：3". Without the band the text is that of the tab whose
// data is the current view, and it is empty when no such tab exists.
std::string CQXAnalysisUnit::GetTitleText() const {
    if (!GetCurrentView()) return std::string();
    if (style_ & kUnitCaption) {
        char text[32];
        std::snprintf(text, sizeof text, "分析单元：%i", int(unitNumber_));
        return text;
    }
    // The hosted view is known by its tab.
    const CTavCoolTab* strip = GetTabStrip();
    const int tab = strip ? strip->FindTabByData(GetCurrentView()) : -1;
    return tab >= 0 ? strip->GetItemPtr(tab)->text : std::string();
}

void CQXAnalysisUnit::CloseUnit() {
    CloseActiveTab();
    if (m_hWnd) Invalidate(false);
}

// Answers 1 for a handled command and 0 otherwise, on which WindowProc passes the message to the
// base class. ctrl matters only for inserting a content: it adds a tab beside those already there.
int CQXAnalysisUnit::OnUnitCommand(ui::UINT command, bool ctrl) {
    switch (command) {
        case kUnitCloseCommand:
            if (splitterLock) {
                // The first argument picks the direction, true for width and false for height; the
                // second is the lock state. Both directions are released before the content
                // closes.
                splitterLock(true, false);
                splitterLock(false, false);
            }
            CloseUnit();
            return 1;
        case kUnitLinksCommand:
            if (editLinks) editLinks(*this);
            return 1;
        case kUnitLockCommand:
            style_ ^= kUnitLocked;
            if (m_hWnd) Invalidate(false);
            return 1;
        case kUnitLockWidthCommand:
            style_ ^= kUnitWidthLocked;
            if (splitterLock) splitterLock(true, IsWidthLocked());
            if (m_hWnd) Invalidate(false);
            return 1;
        case kUnitLockHeightCommand:
            style_ ^= kUnitHeightLocked;
            if (splitterLock) splitterLock(false, IsHeightLocked());
            if (m_hWnd) Invalidate(false);
            return 1;
        default:
            break;
    }
    // Without Ctrl a new choice replaces what the unit shows.
    if (GetCurrentView() && !ctrl) CloseUnit();
    const TavSplitModule* module = FindInsertContentItem(int(command));
    if (!module || module->viewClass.empty() || !makeContent) return 0;
    if (!AddContent(*module, nullptr, false)) return 0;
    UpdateTabStrip(kUpdateShown);
    return 1;
}

// The lock and link commands are accepted as one id range, so their ids must stay between the
// close and lock-height commands. An insert item without a view class is refused here, as in
// OnUnitCommand.
bool CQXAnalysisUnit::IsUnitCommand(ui::UINT command) {
    if (command >= kUnitCloseCommand && command <= kUnitLockHeightCommand) return true;
    const TavSplitModule* module = FindInsertContentItem(int(command));
    return module && !module->viewClass.empty();
}

ui::Window* CQXAnalysisUnit::AddContent(const TavSplitModule& module,
                                        std::unique_ptr<PageRegion> region, bool restoring) {
    const TavSplitModule definition = module;
    ui::Window* view = CreateChildView(
        [&](ui::Window* unit) -> std::unique_ptr<ui::Window> {
            // Restoring goes past makeContent, which would replace the saved instrument with the
            // active frame's. The region is moved out, so this callback can serve one call only; a
            // new content ignores the region altogether.
            if (restoring) return MakeContentPage(unit, definition, std::move(region));
            return makeContent(unit, definition);
        },
        definition.text, !restoring);
    if (!view) return nullptr;
    // A closed tab's view is gone: its entry goes before a new view can take its address.
    std::erase_if(contents_, [this](const Content& c) { return IndexOfView(c.view) < 0; });
    contents_.push_back({view, definition.viewClass});
    return view;
}

std::string CQXAnalysisUnit::ClassOf(const ui::Window* view) const {
    for (const Content& c : contents_)
        if (c.view == view) return c.viewClass;
    return std::string();
}

std::vector<CViewCutPage*> CQXAnalysisUnit::ContentPages() const {
    std::vector<CViewCutPage*> pages;
    const CTavCoolTab* strip = GetTabStrip();
    // The item's data is an untyped pointer to a ui::Window and must be cast back to that type
    // before dynamic_cast can test for a page. Tabs with another kind of view are left out, and
    // the pages come in strip order.
    for (int i = 0; strip && i < strip->GetItemCount(); ++i)
        if (auto* page = dynamic_cast<CViewCutPage*>(static_cast<ui::Window*>(strip->GetItemPtr(i)->data)))
            pages.push_back(page);
    return pages;
}

void CQXAnalysisUnit::SaveTo(PageNode& leaf) const {
    auto record = std::make_unique<AnalysisUnitRecord>();
    record->analysisUnit = analysisUnit_;
    record->viewStyle = style_;
    const CTavCoolTab* strip = GetTabStrip();
    record->hasStrip = strip != nullptr;
    for (int i = 0; strip && i < strip->GetItemCount(); ++i) {
        const CTavCoolTab::TavTCItem* item = strip->GetItemPtr(i);
        auto* view = static_cast<ui::Window*>(item->data);
        UnitTabRecord& tab = record->tabs.emplace_back();
        tab.title = item->text;
        auto* page = dynamic_cast<CViewCutPage*>(view);
        // A tab whose view is not a page is saved with its title alone, and RestoreFrom passes
        // over it.
        if (!page) continue;
        std::unique_ptr<PageNode> content = page->ToNode();
        tab.hasView = true;
        tab.source = content->source;
        tab.viewClass = ClassOf(view);
        tab.unitNumber = leaf.unitNumber;  // the pane's number, renumbered with the tree
        // The shown content's region is the leaf's. Another tab's region is read back as the
        // chart of its request's kind; a right panel's region manager is made afresh.
        if (view != GetCurrentView()) {
            if (tab.viewClass != kRightViewClass) tab.region = std::move(content->region);
            continue;
        }
        // Besides holding the region, these fields are what SameContent compares on loading to
        // find the tab to show again. They stay untouched when the unit shows no content.
        leaf.viewType = content->viewType;
        leaf.source = content->source;
        leaf.hostedClass = tab.viewClass;
        leaf.region = std::move(content->region);
    }
    leaf.unit = std::move(record);
}

// Uses up the leaf: regions are moved out of it and out of its tab records, so it cannot be
// restored from twice with the same charts. A leaf without a unit record changes nothing.
void CQXAnalysisUnit::RestoreFrom(PageNode& leaf) {
    if (!leaf.unit) return;
    AnalysisUnitRecord& record = *leaf.unit;
    style_ = record.viewStyle;
    SetTabsOnTop((style_ & kUnitTabsOnTop) != 0);
    analysisUnit_ = record.analysisUnit;
    // 0xFFFF marks a leaf without a number of its own; the unit then keeps the one it already has.
    if (leaf.unitNumber != 0xFFFF) unitNumber_ = int16_t(leaf.unitNumber);
    ui::Window* shown = nullptr;
    ui::Window* last = nullptr;
    for (UnitTabRecord& tab : record.tabs) {
        if (!tab.hasView || tab.viewClass.empty()) continue;  // nothing this program can show
        TavSplitModule module;
        module.text = tab.title;
        module.source = tab.source;
        module.viewClass = tab.viewClass;
        // Once a shown tab has been found no later tab can match, because the leaf has a single
        // region to give away. A tab whose region is null gets a new one in MakeContentPage.
        const bool current = !shown && SameContent(tab, leaf);
        std::unique_ptr<PageRegion> region = current ? std::move(leaf.region) : std::move(tab.region);
        ui::Window* view = AddContent(module, std::move(region), true);
        if (!view) continue;
        // The saved title, as the strip showed it (numbering was applied when it was saved).
        if (CTavCoolTab* strip = GetTabStrip())
            if (int index = strip->FindTabByData(view); index >= 0) strip->GetItemPtr(index)->text = tab.title;
        if (current) shown = view;
        last = view;
    }
    // If no tab matched the leaf, or the matching one could not be made, the last tab restored is
    // shown instead.
    if (ui::Window* view = shown ? shown : last) {
        if (CTavCoolTab* strip = GetTabStrip()) {
            const int index = strip->FindTabByData(view);
            ActivateTab(index);
            strip->SetActiveTab(index);
        }
    }
    UpdateTabStrip(kUpdateShown);
    // The enclosing splitter keeps the saved locks of the pane.
    if (splitterLock) {
        // Only locks that are set are reported, so splitterLock has to be assigned before
        // RestoreFrom for the saved locks to reach the splitter.
        if (IsWidthLocked()) splitterLock(true, true);
        if (IsHeightLocked()) splitterLock(false, true);
    }
    if (m_hWnd) Invalidate(false);
}

// The lookup of the quote table item tests whether insert definitions are available. False lets
// the context menu message go on to the base class; true means the menu was put up, even if the
// user dismissed it.
bool CQXAnalysisUnit::ShowInsertContentMenu() {
    if (!FindInsertContentItem(kInsertQuoteTableId)) return false;
    ui::Menu menu;
    if (!menu.CreatePopupMenu()) return false;
    BuildInsertContentMenu(&menu);
    ui::Point at;
    ui::GetCursorPos(&at);
    // With TPM_RETURNCMD the chosen id comes back as the result, 0 when nothing was chosen, so the
    // command can be directed below.
    const int choice =
        menu.TrackPopupMenu(ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON | ui::TPM_NONOTIFY, at.x, at.y, this);
    // The choice goes to the page holding this unit (its leaf), so that the unit clicked is
    // the one filled, whichever pane of the frame is active.
    if (choice > 0)
        if (ui::Window* leaf = GetParent()) leaf->SendMessage(ui::WM_COMMAND, ui::WPARAM(choice), 0);
    return true;
}

// WM_ERASEBKGND is answered without erasing, so the prompt area and the band must be filled here.
// A unit with a content and no band paints nothing of its own.
void CQXAnalysisUnit::Paint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    CPublicData* display = GetPublicData();
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(display->GetFont(2008)));
    dc.SetBkMode(ui::TRANSPARENT);
    if (!GetCurrentView()) {
        dc.FillSolidRect(client, display->GetColor(kBackgroundColour));
        dc.SetTextColor(display->GetColor(kTextColour));
        dc.DrawText(kUnitPrompt, &client, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    } else if (style_ & kUnitCaption) {
        ui::Rect band(client.left, client.top, client.right, client.top + kUnitCaptionHeight);
        const bool highlight = (style_ & kUnitCaptionHighlight) != 0;
        dc.FillSolidRect(band, highlight ? ui::GetSysColor(ui::COLOR_INFOBK) : display->GetColor(kCaptionBackColour));
        dc.SetTextColor(highlight ? ui::GetSysColor(ui::COLOR_INFOTEXT) : display->GetColor(kTextColour));
        ui::Rect text = band;
        text.left += 4;
        dc.DrawText(GetTitleText(), &text, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    // The old font goes back before the device context is released at the end of the scope.
    dc.SelectObject(old);
}

ui::LRESULT CQXAnalysisUnit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // A right click on a tab that the tab does not take opens the strip's menu beside it.
    if (message == TabRightUpMessage()) {
        const auto* record = ui::UnpackPtr<TabNotifyRecord>(lParam);
        if (const int taken = OnTabRightClick(wParam, record)) return taken;
        // A click already reported as outside has had its one offer above, so it is not offered
        // again.
        if (!record || int32_t(wParam) == kTabRightClickOutside) return 0;
        TabNotifyRecord outside = *record;
        outside.code = kTabRightClickOutside;
        return OnTabRightClick(ui::WPARAM(intptr_t(kTabRightClickOutside)), &outside);
    }
    switch (message) {
        case ui::WM_PAINT:
            Paint();
            return 0;
        case ui::WM_ERASEBKGND:
            return 1;
        case ui::WM_COMMAND:
            // The command id is in the low word. The 0x8000 bit of the key state means Ctrl is
            // held down, as opposed to the toggle bit.
            if (OnUnitCommand(ui::LOWORD(wParam), (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) != 0)) return 0;
            break;
        case ui::WM_MOUSEWHEEL:
            // The shown content scrolls as if the wheel had been turned over it.
            // A content that passes the wheel back to its parent does not get it again.
            if (ui::Window* view = GetCurrentView(); view && view->m_hWnd && !forwardingWheel_) {
                // Default handling passes an unused wheel message to the parent, so without this
                // flag unit and content would send it to each other endlessly. While it is set, a
                // returning message falls through to the base class; it is cleared afterwards so
                // that the next turn is forwarded again.
                forwardingWheel_ = true;
                const ui::LRESULT r = view->SendMessage(message, wParam, lParam);
                forwardingWheel_ = false;
                return r;
            }
            break;
        case ui::WM_CONTEXTMENU:
            if (ShowInsertContentMenu()) return 0;
            break;
        default:
            break;
    }
    return CQXTabManagerView::WindowProc(message, wParam, lParam);
}
