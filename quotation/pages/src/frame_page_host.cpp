/*
 * Answers what a chart or quote page asks of the window around it. Requests become messages to the
 * frame, calls on the frame or its tool bars, or page windows opened or found through the page
 * managers. The host keeps the last chosen pane as a window handle, set by SetCurrentPage and
 * resolved again in GetActiveCutPage, and a cut box that it builds on demand. Instrument lookups
 * take the init packet mutex; where a page opens afterwards, the lock is released first.
 */
#include "pages/frame_page_host.h"

#include <cstring>

#include <mutex>

#include "chart/public_data.h"
#include "common/code_info.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "common/text_helpers.h"
#include "common/ui/message_box.h"
#include "ui/message_box.h"
#include "frame/frame_windows.h"
#include "frame/child_frame.h"
#include "frame/frame_toolbars.h"
#include "frame/page_windows.h"
#include "pages/chart_cell_messages.h"
#include "pages/cut_page.h"
#include "pages/ex_rights_opener.h"
#include "pages/export_file_chooser.h"
#include "pages/indicator_lists.h"
#include "pages/page_cells.h"
#include "pages/cut_page_box.h"
#include "pages/history_review_page.h"
#include "pages/html_page.h"
#include "pages/page_document.h"
#include "pages/page_key_manager.h"
#include "pages/page_commands.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "pages/quick_actions.h"
#include "pages/quick_codes.h"
#include "qdata/init_packet_worker.h"
#include "ui/common_dialogs.h"
#include "ui/input.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window.h"

namespace {

// Keys and characters the frame takes from its pages carry this second parameter.
constexpr ui::LPARAM kFromPage = ui::LPARAM(int32_t(0xFFFF0000));
constexpr const char* kPanModeNoticeText = "将切换到K线平移状态。\n可用Esc键返回到非平移状态!";
constexpr const char* kPanModeNoticeSection = "K线平移状态";
// Blocks are listed among the instruments under this exchange.
constexpr uint16_t kBlockExchange = 0x1400;

// Lets a call that may have opened no frame be passed straight in; a missing frame gives a null
// pane.
CViewCutPage* PaneOf(CChildFrame* frame) { return frame ? frame->GetPagePane() : nullptr; }

}  // namespace

FramePageHost::FramePageHost(CQXChildFrame* frame) : frame_(frame) {}
FramePageHost::~FramePageHost() = default;
bool FramePageHost::IsQuoteToolBarShown() {
    return frame_ && IsFrameToolBarShown(FindFrameToolBar(frame_->ToolBars(), kRightToolBarType));
}

void FramePageHost::HideHistoryReview() { HideHistoryWindow(); }

// The page the review comes from: the pane last clicked, else the page holding the focus.
CViewCutPage* FramePageHost::AskingPage() {
    // Passing null leaves out the default pane, so this answers only with a pane that was really
    // chosen. Failing that, the walk climbs from the focused window through its parents, which
    // finds the page even when one of its child controls has the focus.
    if (CViewCutPage* page = GetActiveCutPage(nullptr)) return page;
    for (ui::HWND w = ui::GetFocus(); w; w = ui::GetParent(w))
        if (auto* page = dynamic_cast<CViewCutPage*>(ui::Window::FromHandlePermanent(w))) return page;
    return nullptr;
}

void FramePageHost::ShowHistoryReview(intptr_t record) {
    // Page Up and Page Down of the history trend step the asking K-line's day; it is found
    // before the window, whose making may take the focus.
    CViewCutPage* asking = AskingPage();
    // The window is made on first need and may fail to come up, in which case nothing is shown.
    CHisMainWnd* window = CHisMainWnd::Ensure(frame_);
    if (!window) return;
    // The asking page is handed over before the record, and again on each call, so the keys follow
    // the page that asked last.
    if (auto* content = dynamic_cast<HistoryReviewPage*>(window->Content()))
        content->SetAskingPage(asking, frame_);
    // The integer carries a pointer to the record, which must therefore stay valid until this call
    // returns.
    window->ShowRecord(reinterpret_cast<const void*>(record));
}

namespace {

// Until the user picks a pane, the page's active one is its chart or quote table: the last
// cell in pane order that shows a trend, a K-line or a quote list.
CViewCutPage* DefaultActivePane(CViewCutPage* page) {
    if (!page) return nullptr;
    // An unsplit page is a single cell and answers for itself. Its kind is the low byte of the
    // parameter word, so 0x0305 would be kind 5; a cell of another kind gives null and lets the
    // search go on.
    if (page->IsNotSplit()) {
        const int32_t kind = page->GetPageParam().word & 0xFF;
        return kind == kKindTrend || kind == kKindTechnical || kind == kKindOwnBlockList ? page : nullptr;
    }
    // Searching the second half first is what makes the last match win. With a trend in the first
    // half and a K-line beside a web cell in the second, the K-line is returned and the trend is
    // never looked at.
    CViewCutPage* second = DefaultActivePane(page->GetSecondPane());
    return second ? second : DefaultActivePane(page->GetFirstPane());
}

}  // namespace

CViewCutPage* FramePageHost::GetActiveCutPage(CViewCutPage* asking) {
    // The stored handle may outlive its pane, so it counts only while the window exists and still
    // maps to a page object. Otherwise the choice falls through to the default pane.
    if (current_ && ui::IsWindow(current_))
        if (auto* page = dynamic_cast<CViewCutPage*>(ui::Window::FromHandlePermanent(current_)))
            return page;
    // The default is searched from the top page, so every pane of one split page gets the same
    // answer. An unsplit page, or a split one with no chart or quote list, gives back the asking
    // page, which may be null.
    CViewCutPage* top = asking ? asking->GetTopCutPage() : nullptr;
    if (top && !top->IsNotSplit())
        if (CViewCutPage* pane = DefaultActivePane(top)) return pane;
    return asking;
}

void FramePageHost::OpenSystemSettings(int page) { ShowSystemSettings(frame_, page); }

void FramePageHost::ShowExRightsDialog(const CodeInfo& code) { OpenExRightsDialog(code, frame_); }

// A handle is kept instead of a pointer so that GetActiveCutPage can tell when the pane is gone.
// Passing null clears the choice.
void FramePageHost::SetCurrentPage(CViewCutPage* page) { current_ = page ? page->m_hWnd : 0; }

void FramePageHost::SendKeyToFrame(int key, CViewCutPage* page) {
    // The page pointer travels in the second parameter. SendMessage returns only after the frame
    // has handled the key, so the pointer has to hold no longer than this call.
    if (frame_ && frame_->m_hWnd)
        frame_->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key), ui::PackPtr(page));
}

void FramePageHost::SendFrameCommand(ui::UINT id) {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(ui::WM_COMMAND, id, 0);
}

void FramePageHost::RequestPageData(CViewCutPage* page) {
    // The page asks for its own data first, then the frame refreshes; the frame does so even when
    // no page is given.
    if (page) page->RequestData();
    if (frame_ && frame_->m_hWnd) frame_->RefreshPage();
}

void FramePageHost::SendCharToFrame(ui::UINT ch) {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(ui::WM_CHAR, ch, kFromPage);
}

ui::Window* FramePageHost::MenuOwner(CViewCutPage* page) {
    // The frame owns the menu while it has a window; otherwise the base host's choice applies.
    if (frame_ && frame_->m_hWnd) return frame_;
    return CutPageHost::MenuOwner(page);
}

bool FramePageHost::HasMainWindow() { return ui::GetMainWindow() != 0; }

CViewCutPage* FramePageHost::OpenPage(int pageId, ui::UINT command, bool* otherFrame) {
    // Command 0 means no command, passed on as a null pointer. Otherwise the pointer refers to
    // this method's own parameter and is valid only during the open call.
    const ui::UINT* run = command ? &command : nullptr;
    CChildFrame* frame = OpenPageFrame(pageId, true, 0, run, 0);
    // The flag is written even on failure, as false, so a caller that passes it always gets a
    // defined value.
    if (otherFrame) *otherFrame = frame && static_cast<CQXChildFrame*>(frame) != frame_;
    return PaneOf(frame);
}

bool FramePageHost::ShowParam(const StockSourceItem& param, int pageId, ParamTarget target,
                              bool request) {
    int id = pageId;
    // The target outranks the page id: kRanking with any id opens kMultiPageId. Only the remaining
    // targets keep the given id, with 0 standing for the report page.
    if (target == ParamTarget::kMultiPage || target == ParamTarget::kRanking) id = kMultiPageId;
    if (id == 0) id = kReportPageId;
    // A page of the asked kind in this frame takes the block itself.
    auto* own = dynamic_cast<CChildFrame*>(frame_);
    // Reuse in place needs all three: the in-page target, a page frame, and a matching id. If that
    // frame has no pane, control falls through and the manager is asked as for any other page.
    if (target == ParamTarget::kInPage && own && own->GetPageId() == id) {
        if (CViewCutPage* pane = own->GetPagePane()) {
            pane->ShowStockPage(param, request);
            return true;
        }
    }
    CQXDocManager* manager = GetPageDocManager();
    CChildFrame* frame = manager ? manager->OpenPage(id, true, &param, nullptr) : nullptr;
    // Success means that a frame was opened; a frame without a pane still returns true although
    // nothing was shown in it.
    if (!frame) return false;
    if (CViewCutPage* pane = frame->GetPagePane()) pane->ShowStockPage(param, request);
    return true;
}

CViewCutPage* FramePageHost::OpenPageByName(const std::string& name, const CodeInfo& code) {
    StockUserInfo* record = nullptr;
    if (!code.IsEmpty()) {
        // The lock covers the lookup alone, so that no page window is opened while the tables are
        // held.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        record = FindStock(&code, false);
    }
    // The page reports a page it could neither open nor make itself.
    CViewCutPage* pane = PaneOf(OpenOrMakeCommandPage(name, record));
    // The code is set on the pane even when the tables had no record for it, so an unknown
    // instrument still reaches the page.
    if (pane && !code.IsEmpty()) pane->SetStock(code, 0);
    return pane;
}

bool FramePageHost::OpenMainMenuPage() {
    CChildFrame* frame = OpenPageFrame(kHtmlPageId, true, 0, nullptr, 0);
    // Without an active view the page counts as not opened, and neither title nor focus is
    // touched.
    if (!frame || !frame->GetActiveView()) return false;
    // The page is the main menu: titled so, with the keys in its browser.
    if (CQXDoc* doc = frame->GetPageDocument()) doc->SetTitle(kMainMenuTitle);
    // Each link from pane to table to browser page may be missing. Then only the focus step is
    // skipped, and the call still reports success.
    CViewCutPage* pane = frame->GetPagePane();
    PageTable* table = pane ? pane->GetTable() : nullptr;
    if (auto* html = table ? dynamic_cast<CQXHtmlPage*>(table->GetWindow()) : nullptr) html->FocusBrowser();
    return true;
}

void FramePageHost::OpenStockPage(const CodeInfo& code) {
    if (code.IsEmpty()) return;
    StockUserInfo* record = nullptr;
    {
        // The braces end the lock before the page is opened.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        record = FindStock(&code, false);
    }
    // An instrument missing from the tables opens nothing, unlike OpenPageByName, which opens its
    // page regardless.
    if (record) OpenStockPageFrame(record, kQuotePageId, true, nullptr, nullptr, 0);
}

void FramePageHost::EscapeToReport(CViewCutPage*) {
    OpenPageFrame(kReportPageId, true, 0, nullptr, 0);
}

std::string FramePageHost::PageName() {
    auto* frame = dynamic_cast<CChildFrame*>(frame_);
    // A frame of another class, or one without page information, has an empty name.
    const PageInfoItem* info = frame ? frame->GetPageInfo() : nullptr;
    return info ? info->name : std::string();
}

std::string FramePageHost::WizardText() {
    // The record's text need not be terminated.
    return std::string(entry_.text, strnlen(entry_.text, sizeof(entry_.text)));
}

std::optional<StockSourceItem> FramePageHost::QuickCodeParam(int number) {
    // The leading :: reaches the free function; without it the method would call itself.
    return ::QuickCodeParam(number);
}

std::vector<std::string> FramePageHost::SystemBlocks() {
    std::vector<std::string> names;
    CPublicData* data = GetPublicData();
    // With no public data the list is empty, not an error.
    if (!data) return names;
    const int count = data->GetBlockNameCount();
    for (int i = 0; i < count; ++i) names.push_back(data->GetBlockNameAt(i));
    return names;
}

bool FramePageHost::IsUserBlock(const std::string& name) {
    CPublicData* data = GetPublicData();
    return data && data->IsUserBlock(name) != 0;
}

std::optional<KeyInstrument> FramePageHost::FindInstrument(const CodeInfo& chosen,
                                                           const std::string& text) {
    CodeInfo code;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        StockUserInfo* found = nullptr;
        // A chosen instrument outranks the typed text, which is looked up only when the choice is
        // empty. A choice that fails is not retried by text.
        if (!chosen.IsEmpty())
            found = FindStock(&chosen, false);
        else if (!text.empty())
            found = ::FindStockByCode(text.c_str(), 0, kFindByCode, false);
        if (found) {
            // The code is copied while the lock is held, so the result does not lean on a table
            // record after the release.
            code = found->codeInfo;
        } else if ((chosen.marketType & 0xFF00) == kBlockExchange) {
            code = chosen;  // a block the wizard listed is no instrument of the tables
        } else {
            return std::nullopt;
        }
    }
    KeyInstrument out;
    out.code = code;
    out.isIndex = IsIndex(code);
    // The block test comes first, so an instrument whose code happens to equal a user block's name
    // is not taken for one. The high byte decides: 0x1401 masked with 0xFF00 gives 0x1400 and
    // passes.
    out.isUserBlock = (code.marketType & 0xFF00) == kBlockExchange && IsUserBlock(code.GetCode());
    return out;
}

// ---- page naming, the indicator lists of the menus, the right panel's index

int FramePageHost::PageNamingStyle() {
    auto* frame = dynamic_cast<CChildFrame*>(frame_);
    const PageInfoItem* info = frame ? frame->GetPageInfo() : nullptr;
    // Only groups 1 to 20 name a style. Group 20 returns 20, while 21, a negative group or missing
    // page information returns 0.
    return info && info->group >= 1 && info->group <= 20 ? info->group : 0;
}

void FramePageHost::ShowIndexInPanel(CViewCutPage* panel, const CodeInfo& code) {
    PageRegion* region = panel ? panel->GetRegion() : nullptr;
    if (!region) return;
    StockUserInfo* index = nullptr;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        index = FindStock(&code, false);
    }
    // The panel is repainted only if the index was found and its region accepted it.
    if (index && region->ShowIndexInPanel(index)) panel->Invalidate(false);
}

std::vector<std::pair<std::string, std::string>> FramePageHost::CommonIndicators() {
    return CommonIndicatorList();
}

bool FramePageHost::HasMaGroup(const std::string& name) { return IsMaGroupDefined(name); }

std::vector<std::string> FramePageHost::TechUnionNames() { return ReadTechUnionNames(); }

void FramePageHost::WriteTechUnion(const std::string& name, const std::string& value) {
    ::WriteTechUnion(name, value);
}

// ---- the page's export, cut box, keys, Esc, title and linked instrument

bool FramePageHost::ChooseExportFile(CViewCutPage* page, std::string* path, int* format) {
    // An installed chooser replaces the dialog entirely, and its answer is returned unchanged.
    if (HasExportFileChooser()) return ChooseExportFileWith(page, path, format);
    ui::FileDialog dialog(false, "txt", nullptr, ui::OFN_HIDEREADONLY,
                          "文本文件(*.txt)|*.txt|Excel文件(*.xls)|*.xls|位图文件(*.bmp)|*.bmp||", page);
    // Cancelling leaves path and format untouched. After OK the format follows the extension of
    // the chosen name, so one ending in .xls gives 1 and an unlisted extension gives 0.
    if (dialog.DoModal() != ui::IDOK) return false;
    *path = dialog.GetPathName();
    // The filter's place names the format: 0 text, 1 spreadsheet, 2 picture.
    const std::string ext = dialog.GetFileExt();
    *format = (ext == "bmp" || ext == "BMP") ? 2 : (ext == "xls" || ext == "XLS") ? 1 : 0;
    return true;
}

CCutPageBox* FramePageHost::FrameCutBox(CViewCutPage* page) {
    // The box goes with the page it stands over; a new top page gets a new one.
    if (cutBox_ && cutBox_->m_hWnd) return cutBox_.get();
    // A box whose window is gone is dropped before a new one is made.
    cutBox_.reset();
    // The frame's own pane is preferred; the asking page's top page serves only when the frame has
    // none. Without a live window to stand over there is no box.
    CViewCutPage* top = PaneOf(dynamic_cast<CChildFrame*>(frame_));
    if (!top) top = page ? page->GetTopCutPage() : nullptr;
    if (!top || !top->m_hWnd) return nullptr;
    cutBox_ = std::make_unique<CCutPageBox>(top, 1);
    // A box that could not be created is dropped at once, so the caller gets null and the next
    // call tries again.
    if (!cutBox_->CreateBox()) cutBox_.reset();
    return cutBox_.get();
}

int FramePageHost::OfferKey(const KeyOffer& offer) {
    // The key manager is built for this one key and discarded, so it carries nothing over to the
    // next offer.
    PageKeyManager keys(offer.page);
    return keys.Offer(offer.key, offer.repeat, offer.flags, offer.active);
}

int FramePageHost::RunEscape(CViewCutPage* page) { return page ? page->OnEscape() : 0; }

bool FramePageHost::HasOtherPageWindow() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main) return false;
    int live = 0;
    // Entries that are null or have lost their window do not count. A single live window leaves
    // nowhere to switch to, hence the test for more than one.
    for (ui::FrameWnd* frame : main->m_pageList)
        if (frame && frame->GetSafeHwnd()) ++live;
    return live > 1;
}

void FramePageHost::ActivateNextPageWindow() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !main->GetSafeHwnd()) return;
    // The switch must come before the query below, which then yields the newly active window; its
    // page is told to lay itself out again.
    main->MDINext();
    if (auto* frame = dynamic_cast<CChildFrame*>(main->MDIGetActive()))
        if (CViewCutPage* page = frame->GetPagePane()) page->SendMessage(kRelayoutMessage, 0, 0);
}

void FramePageHost::PassOnInstrument(CViewCutPage* page, const CodeInfo& code, bool frameHook) {
    // The frame's own hook answers without taking the instrument.
    if (frameHook || !page) return;
    page->ChangeStock(34, &code, true);
}

void FramePageHost::PublishTitle(CViewCutPage* page) {
    if (frame_ && frame_->GetSafeHwnd() && page) frame_->UpdatePageTitle(page->GetFrameTitleText());
}

bool FramePageHost::ToggleMaximizedPane(CViewCutPage* page) {
    // The panes are laid out again only when the frame really toggled; a refusal leaves the layout
    // alone.
    if (!frame_ || !frame_->ToggleMaximizedPane(page)) return false;
    frame_->RelayoutMaximizedPanes();
    return true;
}

bool FramePageHost::IsBarMaintenanceOpen() { return IsBarMaintenanceWindowOpen(); }

void FramePageHost::SetReportTabGroup(CViewCutPage*, const std::string& group) {
    if (frame_) frame_->SetReportTabGroup(group);
}

std::string FramePageHost::ReportTabGroup(CViewCutPage*) {
    // The block attributes follow the frame the user works in.
    auto* active = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    // Reading falls back to the host's own frame when no frame of this class is active.
    // SetReportTabGroup, by contrast, writes to the host's own frame.
    if (!active) active = frame_;
    return active ? active->GetReportTabGroup() : std::string();
}

std::optional<CodeInfo> FramePageHost::NeighbourStock(const CodeInfo& code, bool forward) {
    if (!frame_ || code.IsEmpty()) return std::nullopt;
    // The lock spans both the step to the neighbour and the copy of its code, since the step
    // yields a pointer to a record.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    // The text is held in a variable so that the pointer passed to the frame stays valid through
    // the call.
    const std::string text = code.GetCode();
    StockUserInfo* next = forward ? frame_->GetNextStock(text.c_str(), code.marketType, 0)
                                  : frame_->GetPrevStock(text.c_str(), code.marketType, 0);
    if (!next) return std::nullopt;
    return next->codeInfo;
}

CViewCutPage* FramePageHost::OtherFramePage(const CodeInfo& code) {
    StockUserInfo* record = nullptr;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        record = FindStock(&code, false);
    }
    if (!record) return nullptr;
    CChildFrame* frame = FindOrOpenStockPageFrame(record, kQuotePageId, true, 0, 0, 0);
    // Null also means that the instrument's page turned out to be in this very frame, so a
    // non-null pane is always in another one.
    if (!frame || static_cast<CQXChildFrame*>(frame) == frame_) return nullptr;
    return frame->GetPagePane();
}

CViewCutPage* FramePageHost::InstrumentFramePage(CViewCutPage*) {
    auto* frame = dynamic_cast<CChildFrame*>(frame_->GetStockPageFrame(nullptr));
    return frame ? frame->GetPagePane() : nullptr;
}

bool FramePageHost::ShowFrameMenu(CViewCutPage*) { return frame_->ShowFrameMenu(); }

void FramePageHost::ActivatePageFrame(CViewCutPage* page) {
    shell::CMainFrame* main = shell::GetMainFrame();
    // The walk starts at the page's parent and climbs, so a pane nested in several splits still
    // reaches its frame. The first frame met is activated and refreshed, and the search ends
    // there.
    for (ui::Window* w = page ? page->GetParent() : nullptr; w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<CQXChildFrame*>(w)) {
            if (main && main->GetSafeHwnd()) main->MDIActivate(frame);
            frame->RefreshPage();
            return;
        }
    }
}

// ---- display flags and the information tree

bool FramePageHost::ToggleDisplayFlag(uint32_t bit) {
    uint64_t& options = GetPublicData()->chartOptions;
    // The flag is flipped in the shared options, and the new state is returned: options 5 with bit
    // 4 become 1 and give false. Widening the bit to 64 bits leaves the upper half untouched.
    options ^= bit;
    return (options & bit) != 0;
}

bool FramePageHost::ShowsRightPanelForTrend() {
    constexpr uint64_t kRightPanelForTrend = 0x20000000;
    return (GetPublicData()->chartOptions & kRightPanelForTrend) != 0;
}

void FramePageHost::ShowFrameRightPanel(bool show) {
    if (!frame_) return;
    if (FrameToolBar* bar = FindFrameToolBar(frame_->ToolBars(), kRightToolBarType))
        bar->ShowRightPanel(show);
}

bool FramePageHost::TellRightToolBar(const RightToolBarNotice& notice) {
    if (!frame_) return false;
    FrameToolBar* bar = FindFrameToolBar(frame_->ToolBars(), kRightToolBarType);
    if (!bar) return false;
    // The view type is set first and unconditionally. Instrument and market are optional, and a
    // missing one leaves the bar as it was; true says only that the bar exists.
    bar->SetViewType(notice.viewType);
    if (notice.instrument) bar->SetInstrument(*notice.instrument);
    if (notice.market) bar->SetMarket(*notice.market);
    return true;
}

void FramePageHost::ShowPanModeNotice() {
    TavMessageBox(frame_ ? frame_->m_hWnd : 0, kPanModeNoticeText, "提示",
                  ui::MB_OK | ui::MB_ICONWARNING | kMbRemindAgain, 0, false, kPanModeNoticeSection);
}

bool FramePageHost::HasOnlineInstrumentInfo() { return HasOnlineStockInfo(); }

// ---- the formulas and combinations the menus choose

std::string FramePageHost::TechUnionValue(const std::string& name) { return ReadTechUnion(name); }

void FramePageHost::SendCompileDragData(uintptr_t kind, const std::string& name) {
    constexpr uintptr_t kFormulaChosen = 0x1002;
    constexpr uintptr_t kTextChosen = 0x1006;
    constexpr int kIndicatorFormula = 1;
    // An empty name or a frame without a window sends nothing, and a kind other than the two below
    // is ignored.
    if (!frame_ || !frame_->m_hWnd || name.empty()) return;
    const ui::UINT message = shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData);
    if (kind == kFormulaChosen) {
        // The frame hands formulas on as their entries, never as names.
        CExpression* formula = GetPublicData()->FindExpValue(name, kIndicatorFormula);
        // A name with no matching formula is dropped silently, so the receiver never gets a null
        // entry.
        if (formula) frame_->SendMessage(message, kind, ui::PackPtr(formula));
    } else if (kind == kTextChosen) {
        // The text pointer belongs to the caller's string and is good only while the message is
        // being handled; a receiver that needs it later has to copy it.
        frame_->SendMessage(message, kind, ui::PackPtr(name.c_str()));
    }
}
