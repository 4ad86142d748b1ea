// The table windows a cut page keeps and the pages that show a page parameter: a report or
// detail table in this page (a split pane or a split-view page) or in the page of its page id.
#include <cstdio>
#include <cstring>

#include "common/run_log.h"
#include "pages/cut_page.h"
#include "pages/ranking_grids.h"
#include "pages/table_window.h"

namespace {

// The comprehensive-ranking mode of a combination page and its 3 x 3 grid command.
constexpr int kRankingMode = 256;
constexpr ui::UINT kRankingGridCommand = 27331;

// One maker is shared by all pages. As a function's static it is constructed on first use, so it
// can be set at any point of the program's start.
CViewCutPage::TableWindowMaker& WindowMaker() {
    static CViewCutPage::TableWindowMaker maker;
    return maker;
}

// An installed maker decides for every class, and its result is returned as it is, null included;
// ShowTableWindow checks for that.
std::unique_ptr<CTableBaseWnd> MakeTableWindow(TableWindowClass cls) {
    if (WindowMaker()) return WindowMaker()(cls);
    switch (cls) {
        case TableWindowClass::kList:
            return std::make_unique<CTableBaseWndList>();
        case TableWindowClass::kDetail:
            return std::make_unique<CTableBaseWndDetail>();
        case TableWindowClass::kAnalysis:
            return std::make_unique<CTableBaseWndReportAnalysis>();
        case TableWindowClass::kBase:
        case TableWindowClass::kNone:
            break;
    }
    return std::make_unique<CTableBaseWnd>();
}

// An object can outlive its window, so the handle is also checked with the system.
bool IsLive(const ui::Window* w) { return w && w->m_hWnd && ui::IsWindow(w->m_hWnd); }

// Searching bytes does no harm to GBK text, because the second byte of a character is 0x40 or
// above and cannot match a blank. A text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Copies a GBK text into a name field, never cutting a two-byte character in half.
void SetName(StockSourceItem* item, const std::string& text) {
    size_t n = 0;
    while (n < text.size()) {
        // A lead byte of 0x81 or above takes its second byte along. If only one byte of room is
        // left, or the text ends after the lead byte, the whole character is left out.
        const size_t step = static_cast<unsigned char>(text[n]) >= 0x81 ? 2 : 1;
        if (n + step > sizeof item->name - 1 || n + step > text.size()) break;
        n += step;
    }
    // Clearing the whole field first supplies the terminator, since at most size - 1 bytes are
    // copied.
    std::memset(item->name, 0, sizeof item->name);
    std::memcpy(item->name, text.data(), n);
}

}  // namespace

// An empty maker brings the built-in classes back.
void CViewCutPage::SetTableWindowMaker(TableWindowMaker maker) { WindowMaker() = std::move(maker); }

CTableBaseWnd* CViewCutPage::GetHostedTableWindow() const {
    // The window may have gone with the page that held it: its handle tells before the object
    // is touched.
    return hostedHandle_ && ui::IsWindow(hostedHandle_) ? hostedWindow_ : nullptr;
}

// A hosted window comes before the page's own table, and the own one counts only if it has a
// handle and is a CTableBaseWnd. Callers must expect null.
CTableBaseWnd* CViewCutPage::GetPageTableWindow() const {
    if (CTableBaseWnd* hosted = GetHostedTableWindow()) return hosted;
    ui::Window* own = table_ ? table_->GetWindow() : nullptr;
    return own && own->m_hWnd ? dynamic_cast<CTableBaseWnd*>(own) : nullptr;
}

// The slot may be empty or hold an object whose window is gone; nothing is checked here.
CTableBaseWnd* CViewCutPage::GetTableSlot(TableSlot slot) const {
    return tableSlots_[int(slot)].get();
}

// The page only refers to the window; a table slot, perhaps another page's, owns it. The handle is
// copied now, so the window must already be created, or GetHostedTableWindow will answer null.
void CViewCutPage::HostTableWindow(CTableBaseWnd* window) {
    hostedWindow_ = window;
    hostedHandle_ = window ? window->m_hWnd : 0;
}

// Picks the page that will show the table, fills in a missing name, then reuses the slot's window
// or makes a new one. The slot belongs to this page even when another page hosts the window, which
// is why DestroyTableWindows has to tell that host. Returns 1 when shown and 0 on failure, or the
// answer of OpenParamInPage when the request is handed on.
int CViewCutPage::ShowTableWindow(TableSlot slot, TableWindowClass cls, int pageId) {
    CutPageHost* host = GetHost();
    const bool splitView = host->FramePageId(this) == kSplitViewPageId;
    CViewCutPage* target = nullptr;
    if (splitView || TestViewStyle(kViewStyleSplitPane | kViewStyleLinkedCombined)) {
        target = this;
    } else {
        bool otherFrame = false;
        target = host->OpenPage(pageId, 0, &otherFrame);
        if (!target) return 0;
        if (target != this && target->role_ != PageRole::kReport && otherFrame)
            return target->OpenParamInPage(&source_, pageId, true);
    }
    // A parameter without a name borrows one from the frame's title, taking what follows the first
    // dash: "Report - ABC" gives "ABC". A title without a dash is used whole, and a blank one
    // changes nothing.
    if (!splitView && source_.name[0] == 0) {
        std::string title = host->FrameTitle(this);
        const size_t dash = title.find('-');
        if (dash != std::string::npos) title = title.substr(dash + 1);
        title = Trimmed(title);
        if (!title.empty()) SetName(&source_, title);
    }

    std::unique_ptr<CTableBaseWnd>& window = tableSlots_[int(slot)];
    if (IsLive(window.get())) {
        // Hosted before the item opens, so that a lookup of the target's table during the opening
        // finds this window, and again afterwards, so that it is the hosted one whatever the
        // opening did.
        target->HostTableWindow(window.get());
        if (!window->IsWindowEnabled()) window->EnableWindow(true);
        window->SetOwnerWindow(target);
        if (window->GetParent() != target) window->SetParent(target);
        // OpenTabItem takes a pointer it may write through, so it gets a copy and source_ stays as
        // it was.
        StockSourceItem param = source_;
        window->OpenTabItem(&param, 0, true);
        target->HostTableWindow(window.get());
        target->LayoutContent();
        window->Invalidate(false);
        window->ShowWindow(ui::SW_SHOW);
        return 1;
    }
    window.reset();

    window = MakeTableWindow(cls);
    // Created with an empty rectangle; the LayoutContent call below comes once the window is
    // hosted.
    if (window && window->Create(ui::Rect(0, 0, 0, 0), target, kTableWindowId)) {
        target->HostTableWindow(window.get());
        StockSourceItem param = source_;
        window->OpenTabItem(&param, 0, true);
        target->HostTableWindow(window.get());
        target->LayoutContent();
        return 1;
    }
    // An object whose window could not be created stays in the slot. The next call finds it not
    // live, frees it and tries again.
    char description[160];
    std::snprintf(description, sizeof description, kTableWindowFailedText,
                  target ? target->GetTitleText().c_str() : kNoParentText);
    AppendErrorReport("Pellum", "ViewCutPageReport", 320, description);
    return 0;
}

int CViewCutPage::ShowParamIn(CViewCutPage* target, StockSourceItem* param, bool request) {
    if (!target || !param) return 0;
    // Shown once: a second pass would only send the same request again.
    target->ShowStockPage(*param, request);
    target->LayoutContent();
    return 1;
}

// Page id 0 means the report page. A split pane serves the request itself when its role matches
// the report or detail id; a page that is no pane does so only for the report. Everything else
// goes to a page the host opens, so an unsplit detail page asked for the detail id still goes
// through the host.
int CViewCutPage::OpenParamInPage(StockSourceItem* param, int pageId, bool request) {
    if (pageId == 0) pageId = kReportPageId;
    CViewCutPage* target = nullptr;
    if (IsSplitPane()) {
        if ((pageId == kReportPageId && role_ == PageRole::kReport) ||
            (pageId == kDetailPageId && role_ == PageRole::kDetail))
            target = this;
    } else if (pageId == kReportPageId && role_ == PageRole::kReport) {
        target = this;
    }
    if (!target) target = GetHost()->OpenPage(pageId, 0, nullptr);
    return ShowParamIn(target, param, request);
}

// Differs from OpenParamInPage in two ways: id 0 means the detail page, and a page that is not a
// split pane goes to the host even when it is itself the report.
int CViewCutPage::OpenParamPage(StockSourceItem* param, int pageId, bool request) {
    if (pageId == 0) pageId = kDetailPageId;
    CViewCutPage* target = nullptr;
    if (IsSplitPane() && ((pageId == kReportPageId && role_ == PageRole::kReport) ||
                          (pageId == kDetailPageId && role_ == PageRole::kDetail)))
        target = this;
    if (!target) target = GetHost()->OpenPage(pageId, 0, nullptr);
    return ShowParamIn(target, param, request);
}

// A fundamentals page, or one that is not a split pane, does not take the parameter; the
// information page takes it instead. Returns the page that got it, or null if none could be
// opened.
CViewCutPage* CViewCutPage::ApplyParamToPage(CViewCutPage* page, StockSourceItem* param) {
    if (!page || !param) return nullptr;
    if (page->TestViewStyle(kViewStyleFundamentals) || !page->IsSplitPane()) {
        page = page->GetHost()->OpenPage(kInformationPageId, 0, nullptr);
        if (!page) return nullptr;
    }
    page->ApplyPageParam(*param);
    return page;
}

CViewCutPage* CViewCutPage::ShowInMultiPage(StockSourceItem* param) {
    if (TestViewStyle(kViewStyleFundamentals) || !IsSplitPane()) {
        bool otherFrame = false;
        CViewCutPage* info = GetHost()->OpenPage(kInformationPageId, 0, &otherFrame);
        if (info && otherFrame) return ApplyParamToPage(info, param);
    }
    // Also reached when the information page did not open or otherFrame stayed false.
    // ApplyParamToPage then repeats the same test on this page and asks the host again.
    return ApplyParamToPage(this, param);
}

int CViewCutPage::OpenMultiPage() {
    if (CViewCutPage* page = GetHost()->OpenPage(kMultiPageId, 0, nullptr)) page->GetTopCutPage();
    return 0;
}

// Uses this page if it is already in ranking mode, otherwise the top page of the multi page the
// host opens. Returns the number of cells built, or 0 without a page.
int CViewCutPage::ShowRankingGrid(StockSourceItem* param) {
    CViewCutPage* page = nullptr;
    if ((GetHost()->PageMode(this) & kRankingMode) != 0) {
        page = this;
    } else if (CViewCutPage* opened = GetHost()->OpenPage(kMultiPageId, 0, nullptr)) {
        page = opened->GetTopCutPage();
    }
    if (!page) return 0;
    const std::vector<CViewCutPage*> cells = page->BuildMultiPage(kRankingGridCommand);
    // The cells become the market's ranking grids; without grids they show the parameter.
    const StockSourceItem request = param ? *param : page->GetPageParam();
    // With neither grids nor a parameter the cells stay as they were built.
    if (!FillRankingPanes(*page, cells, request) && param)
        for (CViewCutPage* cell : cells) cell->ApplyPageParam(*param);
    return int(cells.size());
}

void CViewCutPage::DestroyTableWindows() {
    for (std::unique_ptr<CTableBaseWnd>& window : tableSlots_) {
        if (!window) continue;
        if (IsLive(window.get())) {
            // The hosting page can be another one. It must drop its pointer while the window still
            // exists, since the object is freed below.
            if (CViewCutPage* owner = window->GetOwnerCutPage();
                owner && owner->hostedWindow_ == window.get())
                owner->HostTableWindow(nullptr);
            window->DestroyWindow();
        }
        // Covers a window that had already gone, which the branch above skips, when this page
        // still refers to it.
        if (hostedWindow_ == window.get()) HostTableWindow(nullptr);
        window.reset();
    }
}
