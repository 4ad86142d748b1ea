// The cut page's keys: the dispatch of a key over the page frame's active page, the key
// manager, the key table and the regions, and the quick actions the keys run.
#include <algorithm>
#include <cstring>

#include "chart/public_data.h"
#include "pages/chart_page_names.h"
#include "pages/cut_page.h"
#include "pages/multi_panes.h"
#include "pages/table_window.h"
#include "grid/quote_table.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace {

constexpr int kRankingPageMode = 256;
constexpr uint16_t kBlockExchange = 0x1400;
constexpr int32_t kUserBlockFlags = 0x8300;
constexpr int32_t kSystemBlockFlags = 0x8200;
constexpr int32_t kTrendFlags = 0x30;
constexpr ui::UINT kIndexCommandFirst = 28465;
constexpr ui::UINT kIndexCommandLast = 28483;
constexpr ui::UINT kShanghaiLeadCommand = 28467;  // 上证领先指标
constexpr ui::UINT kShenzhenLeadCommand = 28476;  // 深证领先指标
constexpr ui::UINT kTechAnalysisCommand = 30023;
constexpr ui::UINT kTrendCommand = 30024;
// The splitter's record of a key pressed in a pane: seven words, the second the kind.
constexpr int32_t kParentMsgKey = 256;
// The key-message word of a key that the dispatch hands to a table grid.
constexpr int kRegionKeyNotLinked = 40003;
constexpr int kRegionKeyKeepActive = 2;

// Both ends are inclusive, so the first and the last index kind count as index kinds themselves.
bool IsIndexKind(int32_t k) { return k >= kKindIndexFirst && k <= kKindIndexLast; }

// The static local registers the message on the first call and keeps its id, so sending it to the
// splitter and comparing it in StepPeriodKey use the same number.
ui::UINT ParentMessage() {
    static const ui::UINT id = ui::RegisterWindowMessage("TAV_PARENT_MSG");
    return id;
}

// The whole field is zeroed first so that a shorter name leaves no tail of the previous one. A
// name longer than the field is cut to the field's size.
void SetName(StockSourceItem* p, const std::string& name) {
    std::memset(p->name, 0, sizeof p->name);
    std::memcpy(p->name, name.data(), std::min(name.size(), sizeof p->name));
}

// The keys after which a combined page passes its instrument on to its neighbours.
bool IsLinkingKey(int key) {
    switch (key) {
        case ui::VK_RETURN:
        case ui::VK_PRIOR:
        case ui::VK_NEXT:
        case ui::VK_END:
        case ui::VK_HOME:
        case ui::VK_MULTIPLY:
        case ui::VK_DIVIDE:
        case ui::VK_F3:
        case ui::VK_F4:
        case ui::VK_F5:
        case ui::VK_F7:
        case ui::VK_F8:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The first nonzero answer wins and stops the routing. Zero means that neither the drawn objects
// nor the region took the key, or that there is no region.
int CViewCutPage::RouteKeyToObjects(int key, int repeat, int flags) {
    // The drawn objects (the selected ones first) before the chart region.
    if (const int taken = objects_->RouteKey(key, repeat, flags)) return taken;
    if (!region_) return 0;
    return region_->OnKeyDown(key, repeat, flags);
}

// A key passes a chain of takers, and the first one that accepts it ends the call: history review,
// multi-page keys, drawn objects or the served page, the list grid, the frame, the host's mapping,
// and last the key table. What the mapping or the table answers goes through ApplyKeyResult. The
// order matters because the later stages act on keys that the earlier ones let through.
int CViewCutPage::HandleKeyDown(int key, int repeat, int flags) {
    CutPageHost* host = GetHost();
    // While the history review runs only Enter and the page and arrow keys reach the page.
    if (region_ && (region_->GetRegionStyle() & kRegionStyleHistoryReview)) {
        // The range runs from 0x21 to 0x28 in the virtual key codes, so End and Home pass too,
        // lying between the page keys and the arrows.
        const bool passes = key == ui::VK_RETURN || (key >= ui::VK_PRIOR && key <= ui::VK_DOWN);
        if (!passes) {
            // Escape closes the review here and goes no further, so it does not also trigger the
            // page's normal escape handling in ApplyKeyResult.
            if (key == ui::VK_ESCAPE) host->HideHistoryReview();
            return 0;
        }
    }
    // The active page can be another page than this one. Later steps read the instrument from it
    // but edit this page's source_, so the two must not be mixed up.
    CViewCutPage* active = host->GetActiveCutPage(this);
    if (!active || !active->m_hWnd) return 0;
    if (int taken = RunMultiPageKey(*active, key, repeat, flags)) return taken;

    if (interactionMode_ == 2) {
        // Page Up and Page Down are held back from the objects in this mode, so they still reach
        // the index stepping in DispatchKey. Other keys that the objects or the region decline
        // also go on down the chain.
        if (key != ui::VK_PRIOR && key != ui::VK_NEXT && RouteKeyToObjects(key, repeat, flags))
            return 1;
    } else if (role_ == PageRole::kRightPanel && !IsCombinedPage()) {
        // A right panel serves the active page: the key is that page's.
        if (active == this) return 0;
        return active->HandleKeyDown(key, repeat, flags);
    }

    // A list page's keys are its grid's (a keyboard-wizard result is the page's own).
    const bool wizardResult = repeat == kWizardResultRepeat && flags == 0;
    // A keyboard-wizard result must skip the grid, otherwise the grid would swallow it and
    // RunWizardEntry would not run.
    if ((active->viewType_ == 1 || active->viewType_ == 2) && active->table_ && !wizardResult) {
        if (ui::Window* grid = active->table_->GetWindow(); grid && grid->m_hWnd) {
            // Focus moves to the grid before the key is sent. The repeat goes into the low word
            // and the flags into the high word, each cut to 16 bits, so the pair 0 and 0xFFFF from
            // OnSysKeyDown arrives as 0xFFFF0000.
            grid->SetFocus();
            grid->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key),
                              ui::MAKELPARAM(uint16_t(repeat), uint16_t(flags)));
            return 1;
        }
    }

    const bool ctrl = host->IsKeyDown(ui::VK_CONTROL);
    // F1 with Ctrl or Shift and F2 with Ctrl belong to the frame. Shift+F2 is not in the test and
    // goes on like a plain F2.
    if ((key == ui::VK_F1 && (ctrl || host->IsKeyDown(ui::VK_SHIFT))) ||
        (key == ui::VK_F2 && ctrl)) {
        host->SendKeyToFrame(key, this);
        return 1;
    }

    int result = 0;
    KeyOffer offer;
    offer.key = key;
    offer.repeat = repeat;
    offer.flags = flags;
    offer.page = this;
    offer.active = active;
    // The host's mapping comes before the built-in table. A mapped answer other than kQuickDone
    // replaces the table's answer and is applied in the same way, while kKeyNotMapped leaves the
    // key to DispatchKey.
    const int mapped = host->OfferKey(offer);
    if (mapped == kQuickDone) return 1;
    if (mapped != kKeyNotMapped) {
        result = mapped;
    } else {
        result = DispatchKey(key, repeat, flags, active);
        // The three endings mean that the action has finished its own display work. They return
        // before ApplyKeyResult and PassOnLinkedInstrument, so nothing is shown twice or passed on
        // to neighbours.
        if (result == kDispatchEnded1) return 1;
        if (result == kDispatchEnded0) return 0;
        if (result == kDispatchDone) return kQuickDone;
    }
    result = ApplyKeyResult(key, result, active);
    if (result == kDispatchEnded1) return 1;
    // This runs for a zero result as well, so a key such as Home that nobody took can still pass
    // the instrument on.
    PassOnLinkedInstrument(key);
    return result;
}

// The key table: an action's answer for step 8, or one of the kDispatch... endings.
int CViewCutPage::DispatchKey(int key, int repeat, int flags, CViewCutPage* active) {
    CutPageHost* host = GetHost();
    // Actions mostly edit source_ and return a nonzero answer, which ApplyKeyResult then shows on
    // the active page. Zero means the table did nothing, and ApplyKeyResult offers the key to the
    // active page's drawn objects and region.
    switch (key) {
        case ui::VK_RETURN: {
            const int r = RunWizardEntry(active);
            switch (r) {
                case kQuickRunF1:
                    // A typed F1 or F2 runs through the whole key chain again as if pressed, so
                    // the frame and host stages see it too. The outer call must then end, which is
                    // why the inner result is turned into an ending.
                    return HandleKeyDown(ui::VK_F1, repeat, flags) ? kDispatchEnded1
                                                                   : kDispatchEnded0;
                case kQuickRunF2:
                    return HandleKeyDown(ui::VK_F2, repeat, flags) ? kDispatchEnded1
                                                                   : kDispatchEnded0;
                case kQuickDone:
                case kQuickAskedSplitter:
                case kQuickBrowserPage:
                case kQuickMainMenu:
                case kQuickShownInformation:
                case kQuickShownMultiPage:
                case kQuickHandledElsewhere:
                    return kDispatchEnded1;
                case kQuickShownReport:
                case kQuickShownQuickReport:
                case kQuickShownRanking: {
                    // The wizard has already shown its parameter. A report in a split pane stops
                    // there, as does any page when style flag 1 is off; otherwise the matching
                    // page is opened as well and given the focus.
                    const bool reportPane = role_ == PageRole::kReport && IsSplitPane();
                    if (reportPane || !GetPublicData()->TestStyleFlag(1)) return kDispatchEnded1;
                    bool other = false;
                    const int pageId = r == kQuickShownRanking ? kMultiPageId : kReportPageId;
                    CViewCutPage* opened = host->OpenPage(pageId, 0, &other);
                    if (!opened) return kDispatchEnded0;
                    opened->UpdateFrameTitle();
                    opened->FocusContent();
                    return kDispatchEnded1;
                }
                default:
                    // Answers such as kQuickApply and kQuickNotConsumed fall through to here and
                    // are left for ApplyKeyResult to act on.
                    return r;
            }
        }
        case ui::VK_ESCAPE:
            // Zero sends Escape to its own branch in ApplyKeyResult, which chooses between panning
            // and the host's escape action.
            return 0;
        case ui::VK_PRIOR:
            return PrevIndexPage(active);
        case ui::VK_NEXT:
            return NextIndexPage(active);
        case ui::VK_END:
        case ui::VK_HOME:
            // A nonzero answer makes ApplyKeyResult show the parameter again. Zero leaves Home and
            // End to the chart.
            return ::IsRankingParam(active->source_);
        case ui::VK_UP:
        case ui::VK_DOWN:
        case ui::VK_ADD:
        case ui::VK_SUBTRACT:
        case ui::VK_OEM_PLUS:
        case ui::VK_OEM_MINUS: {
            // The main-block plus and minus are turned into their keypad codes for the partner. If
            // the partner does not get the key, ApplyKeyResult still works with the original code.
            const int k = key == ui::VK_OEM_PLUS    ? ui::VK_ADD
                          : key == ui::VK_OEM_MINUS ? ui::VK_SUBTRACT
                                                    : key;
            // Plus and minus go to the partner without a modifier, but Up and Down need Ctrl, so
            // the plain arrows stay with the chart. The partner's own result is dropped and the
            // key counts as taken.
            if ((k == ui::VK_ADD || k == ui::VK_SUBTRACT || host->IsKeyDown(ui::VK_CONTROL)) &&
                host->IsQuoteToolBarShown() && partner_ && partner_->m_hWnd) {
                partner_->HandleKeyDown(k, repeat, flags);
                return kDispatchEnded1;
            }
            return 0;
        }
        case ui::VK_INSERT:
            AddToOwnBlock();
            return kDispatchEnded1;
        case ui::VK_DELETE:
        case ui::VK_MULTIPLY:
        case ui::VK_OEM_PERIOD:
            // Of these three keys only VK_MULTIPLY is in IsLinkingKey, so the other two step the
            // page without passing the instrument on.
            return PrevMarketIndexPage(active);
        case ui::VK_DIVIDE:
        case ui::VK_OEM_2:
            return NextMarketIndexPage(active);
        case ui::VK_F1:
            ShowTickDetail(active);
            return kDispatchEnded1;
        case ui::VK_F2:
            ShowPriceTable(active);
            return kDispatchEnded1;
        case ui::VK_F5: {
            const int r = ToggleTrendKLine(nullptr);
            // kQuickDone here means that a page was opened by name and source_ was not edited. It
            // becomes an ending so that ApplyKeyResult does not show the old parameter over the
            // new page.
            return r == kQuickDone ? kDispatchDone : r;
        }
        case ui::VK_F6:
            ShowOwnBlock(nullptr);
            return kDispatchEnded1;
        case ui::VK_F7:
            // The key's repeat and flags travel on as extra1 and extra2, which StepPeriodKey can
            // read as an explicitly chosen period.
            return StepPeriodBack(nullptr, repeat, flags);
        case ui::VK_F8:
            return StepPeriodForward(nullptr, repeat, flags);
        case ui::VK_F10:
            RunF10(nullptr);
            return kDispatchEnded1;
        case ui::VK_F12:
            OpenOrderWindow();
            return kDispatchEnded1;
        default:
            return 0;
    }
}

// A nonzero result is shown as an edited parameter, and a zero result is offered to Escape
// handling or to the active page's objects. kDispatchEnded1 tells HandleKeyDown to stop before
// passing the instrument on.
int CViewCutPage::ApplyKeyResult(int key, int result, CViewCutPage* active) {
    CutPageHost* host = GetHost();
    if (result != 0) {
        // The edited parameter goes to the active page (right panels and reports keep theirs);
        // the page's instruments stay its list, placed on the instrument it shows now.
        if (active->role_ != PageRole::kRightPanel && active->role_ != PageRole::kReport) {
            // The list is copied before ShowStockPage and put back afterwards, so showing one
            // instrument does not cost the page its list. An empty list is not restored.
            const std::vector<CodeInfo> instruments = GetCreatedObjects();
            active->ShowStockPage(source_, !IsCombinedPage());
            active->LayoutContent();
            if (!instruments.empty()) SetStockList(instruments, source_.code);
        }
        return result;
    }
    if (key == ui::VK_ESCAPE) {
        // In pan mode Escape falls through to the region, so it can act on the panning instead of
        // leaving the page.
        const bool panning = region_ && (region_->GetRegionStyle() & kRegionStylePanMode);
        if (!panning) return host->RunEscape(this);
    }
    // The objects get a plain single press, repeat 1 and flags 0, whatever the original key
    // carried.
    const int r = active->RouteKeyToObjects(key, 1, 0);
    if (r == 0) return 0;
    // The answers differ in what follows. An answer of 1 reactivates the active page and lets the
    // instrument be passed on; 2 does neither, and nor does 40003 or a double-click being
    // delivered.
    if (host->IsDeliveringDoubleClick() || r == kRegionKeyNotLinked) return kDispatchEnded1;
    if (r != kRegionKeyKeepActive) host->ReactivateActivePage();
    if (r == kRegionKeyKeepActive) return kDispatchEnded1;
    return 1;
}

// Two kinds of page link: a combined page without a partner, and a page with the linked-combined
// style. The host is told which through frameHook. A key outside the linking set or an empty code
// passes nothing on.
void CViewCutPage::PassOnLinkedInstrument(int key) {
    const bool frameHook = TestViewStyle(kViewStyleLinkedCombined);
    if (!((IsCombinedPage() && !partner_) || frameHook) || !IsLinkingKey(key)) return;
    if (source_.code.IsEmpty()) return;
    GetHost()->PassOnInstrument(this, source_.code, frameHook);
}

bool CViewCutPage::IsSplitPane() const {
    // A parent page is enough by itself to make this a split pane, whatever the style bits say.
    return TestViewStyle(kViewStyleSplitPane | kViewStyleLinkedCombined) || parentPage_ != nullptr;
}

// Focus goes to the innermost window available: the hosted table's grid, then the page's own
// table, then the page. Without a window handle on the last two, nothing happens.
void CViewCutPage::FocusContent() {
    if (CTableBaseWnd* window = GetHostedTableWindow(); window && window->GetGrid())
        window->GetGrid()->SetFocus();
    else if (table_ && table_->GetWindow() && table_->GetWindow()->m_hWnd)
        table_->GetWindow()->SetFocus();
    else if (m_hWnd)
        SetFocus();
}

void CViewCutPage::OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) {
    // Keys of the page's kind come first. The base class sees a key only if both handlers decline
    // it, so a taken key gets no default processing.
    if (RunPageKindKey(int(vk), int(repeat), int(flags)) != kPageKindKeyNotTaken) return;
    if (HandleKeyDown(int(vk), int(repeat), int(flags)) == kQuickNotConsumed)
        ui::Window::OnKeyDown(vk, repeat, flags);
}

void CViewCutPage::OnSysKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) {
    // The page's keys pressed with Alt or as system keys (F10) are the page's own keys, with
    // the second parameter 0xFFFF0000; a key the page does not take stays the system's (Alt+F4
    // and the menu keys).
    constexpr int kSysRepeat = 0;
    // The replacement values go to the page's handlers only, and the base call still gets the real
    // ones. For F7 they become extras 0 and 65535, which are unequal, so StepPeriodKey asks the
    // host for the next period.
    constexpr int kSysFlags = 0xFFFF;
    if (RunPageKindKey(int(vk), kSysRepeat, kSysFlags) != kPageKindKeyNotTaken) return;
    if (HandleKeyDown(int(vk), kSysRepeat, kSysFlags) == kQuickNotConsumed)
        ui::Window::OnSysKeyDown(vk, repeat, flags);
}

// ---- the quick actions

int CViewCutPage::RunDetailKey(CViewCutPage* page, int key) {
    CutPageHost* host = GetHost();
    CViewCutPage* from = page ? page : host->GetActiveCutPage(this);
    if (!from) return kQuickDone;
    // The change of kind is made on a copy, so opening the detail leaves the source page's
    // parameter as it was. The answer is kQuickDone even when no page or no detail kind is found.
    StockSourceItem p = from->source_;
    const std::optional<int32_t> kind = DetailKindForKey(p.word, host->IsIndex(p.code), key);
    if (!kind) return kQuickDone;
    p.word = *kind;
    host->ShowParam(p, kDetailPageId, key == ui::VK_F1 ? ParamTarget::kInPage : ParamTarget::kPage,
                    true);
    return kQuickDone;
}

int CViewCutPage::ShowTickDetail(CViewCutPage* page) { return RunDetailKey(page, ui::VK_F1); }
int CViewCutPage::ShowPriceTable(CViewCutPage* page) { return RunDetailKey(page, ui::VK_F2); }

int CViewCutPage::RunLeadKey(CViewCutPage* page, int key) {
    CutPageHost* host = GetHost();
    if (IsCombinedPage()) {
        bool other = false;
        CViewCutPage* quote = host->OpenPage(kQuotePageId, 0, &other);
        if (!quote) return kQuickNotConsumed;
        // The key is handed to the quote page unless that is this page, since a combined page
        // calling itself would come straight back here.
        if (quote != this) quote->HandleKeyDown(key);
        return kQuickDone;
    }
    if (ReadPage(page)->source_.word == 1) return kQuickNotConsumed;
    OnIndexPageCommand(key == ui::VK_F3 ? kShanghaiLeadCommand : kShenzhenLeadCommand);
    return kQuickDone;
}

int CViewCutPage::ShowShanghaiLead(CViewCutPage* page) { return RunLeadKey(page, ui::VK_F3); }
int CViewCutPage::ShowShenzhenLead(CViewCutPage* page) { return RunLeadKey(page, ui::VK_F4); }

int CViewCutPage::ToggleTrendKLine(CViewCutPage*) {
    CutPageHost* host = GetHost();
    const CodeInfo current = source_.code;
    const int style = host->PageNamingStyle();
    // Named pages are tried first, and an empty name falls through to the toggle below.
    if (style >= 1 && style <= 20) {
        // The condition groups as "trend page or style 1". Those cases go to technical analysis
        // and the others go to the trend page, which makes the key a toggle.
        const ui::UINT command =
            source_.word == kKindTrend || style == 1 ? kTechAnalysisCommand : kTrendCommand;
        const std::string name =
            PageNameForCommand(current.IsEmpty() ? nullptr : &current, command,
                               GetPublicData()->TestStyleFlag(0x7), host->IsIndex(current));
        if (!name.empty()) {
            host->OpenPageByName(name, current);
            return kQuickDone;
        }
    }
    TrendToggleContext c;
    c.current = current;
    c.combined = IsCombinedPage();
    c.comprehensiveRanking = host->PageMode(this) == kRankingPageMode;
    c.indexKindOf = [host](const CodeInfo& code) { return host->IndexKindOf(code); };
    // The global function edits source_ in place, and its answer tells ApplyKeyResult to show it.
    // When it reports the toggle as handled elsewhere, the frame command does the switch.
    const int r = ::ToggleTrendKLine(&source_, c);
    if (r == kQuickHandledElsewhere) host->RunFrameCommand(this, kTrendCommand);
    return r;
}

int CViewCutPage::ShowOwnBlock(CViewCutPage*) {
    // A page whose word is 1 keeps its display, and the key still counts as done.
    if (source_.word == 1) return kQuickDone;
    CutPageHost* host = GetHost();
    host->ShowParam(OwnBlockParam(source_, host->OwnBlockName()), kReportPageId,
                    ParamTarget::kInPage, true);
    return kQuickDone;
}

int CViewCutPage::StepPeriodKey(CViewCutPage* page, bool forward, int extra1, int extra2) {
    // Stepping forward from a trend page means going to its K-line chart, so no period is worked
    // out here.
    if (forward && source_.word == kKindTrend) return ToggleTrendKLine(page);
    CutPageHost* host = GetHost();
    // The cell's region knows the period it shows better than the page block.
    int32_t shown = GetPeriod();
    // The low byte of the period is its kind and the higher bits are kept. With a period of 0x1205
    // and a region kind of 3, the step starts from 0x1203. A kind of 0 or a missing region leaves
    // the page's own value.
    if (const int kind = region_ ? region_->GetPeriodKind() : 0; kind > 0)
        shown = (shown & ~0xFF) | kind;
    int32_t period;
    if (forward) {
        // When extra1 is the registered splitter message, extra2 is already the wanted period and
        // is used as given. Otherwise the host picks the next one.
        period = extra1 == int(ParentMessage()) ? extra2 : host->NextPeriod(true, shown);
    } else if (extra1 == extra2 && extra1 != 0) {
        // Going back, an explicit period is marked by two equal nonzero extras. The zero test
        // keeps a call with 0 and 0 from being taken as period 0.
        period = extra2;
    } else {
        period = host->NextPeriod(false, shown);
        // Going back from a trend page sets the period kind to 1 and keeps the higher bits, for
        // example 0x1205 to 0x1201.
        if (source_.word == kKindTrend) period = (period & ~0xFF) | 1;
    }
    // StepPeriod edits source_ while reading the current instrument, so it gets a separate copy,
    // or null if there is none.
    const CodeInfo current = source_.code;
    return StepPeriod(&source_, period, forward, IsCombinedPage(),
                      current.IsEmpty() ? nullptr : &current);
}

int CViewCutPage::StepPeriodBack(CViewCutPage* page, int extra1, int extra2) {
    return StepPeriodKey(page, false, extra1, extra2);
}
int CViewCutPage::StepPeriodForward(CViewCutPage* page, int extra1, int extra2) {
    return StepPeriodKey(page, true, extra1, extra2);
}

bool CViewCutPage::ShowPeriodEntry(int entry) {
    if (entry < 1 || entry > 10) return false;
    // The kind is read before the step, because the comparison below needs to know what the region
    // showed earlier.
    const int before = region_ ? region_->GetPeriodKind() : 0;
    const CodeInfo current = source_.code;
    if (current.IsEmpty()) return false;
    // A trend page turns into the chart of the period (F8 there would only toggle to K-lines).
    const int r = StepPeriod(&source_, (GetPeriod() & ~0xFF) | entry, true, IsCombinedPage(), &current);
    if (r == kQuickNotConsumed) return false;
    // F8 stands in as the key, and this page is passed as the active one, so the edited parameter
    // is shown here and not on the frame's active page.
    ApplyKeyResult(ui::VK_F8, r, this);
    // The multi-period chosen again keeps its kind while its count may be new; the block's
    // period reaches the chart for the day-to-multi kinds only (not the 180-minute one).
    if (region_ && (region_->GetPeriodKind() != entry || (entry == 9 && before == 9))) {
        // This is reached when the region still has another kind than the entry, or when 9 is
        // chosen over 9. Choosing 4 on a region that already shows 4 skips it. Data is requested
        // after the reload so that it is for the new period.
        region_->ReloadPeriod(entry);
        GetHost()->RequestPageData(this);
    }
    return true;
}

// The answer matters for a typed F10, where DispatchKey hands it on and ApplyKeyResult shows
// source_. For the pressed key it is ignored.
int CViewCutPage::RunF10(CViewCutPage*) { return kQuickApply; }

// The starting point is read from the page that ReadPage gives, but the result is written to this
// page's source_, which ApplyKeyResult then shows. The lambda lets the stepping find the
// instrument of an index kind.
int CViewCutPage::NextIndexPage(CViewCutPage* page) {
    CutPageHost* host = GetHost();
    return StepIndexPage(ReadPage(page)->source_, &source_, true,
                         [host](int32_t kind) { return host->IndexInstrument(kind); });
}

int CViewCutPage::PrevIndexPage(CViewCutPage* page) {
    CutPageHost* host = GetHost();
    return StepIndexPage(ReadPage(page)->source_, &source_, false,
                         [host](int32_t kind) { return host->IndexInstrument(kind); });
}

int CViewCutPage::NextMarketIndexPage(CViewCutPage* page) {
    return StepMarketIndexPage(ReadPage(page)->source_, &source_, true);
}

int CViewCutPage::PrevMarketIndexPage(CViewCutPage* page) {
    CViewCutPage* given = ReadPage(page);
    // Stepping back is refused on a page with this style; stepping forward has no such test.
    if (given->TestViewStyle(kViewStyleNoContextMenu)) return kQuickNotConsumed;
    return StepMarketIndexPage(given->source_, &source_, false);
}

int CViewCutPage::OpenOrderWindow() {
    GetHost()->SendFrameCommand(kOrderWindowCommand);
    return kQuickDone;
}

int CViewCutPage::AddToOwnBlock() {
    GetHost()->SendFrameCommand(kAddToOwnBlockCommand);
    return kQuickDone;
}

void CViewCutPage::OnIndexPageCommand(ui::UINT id) {
    // Ids outside the index range are ignored, which keeps the kind computed below within 19
    // consecutive values.
    if (id < kIndexCommandFirst || id > kIndexCommandLast) return;
    CutPageHost* host = GetHost();
    // Commands and index kinds run in parallel: 28467 gives kKindIndexFirst + 2 and 28476 gives
    // kKindIndexFirst + 11. Adding a command in the middle of the range would shift the kinds
    // after it.
    const int32_t kind = kKindIndexFirst + int32_t(id - kIndexCommandFirst);
    if (!IsSplitPane() || role_ == PageRole::kReport || GetPublicData()->TestStyleFlag(4)) {
        bool other = false;
        CViewCutPage* quote = host->OpenPage(kQuotePageId, id, &other);
        if (other) {
            // When the host reports another page, the command is repeated there and this page
            // stays unchanged. The test against this prevents endless recursion.
            if (quote && quote != this) quote->OnIndexPageCommand(id);
            return;
        }
    }
    // A right panel needs a partner to request data for, so it leaves before source_ is changed.
    if (role_ == PageRole::kRightPanel && !partner_) return;
    source_.word = kind;
    // If the host knows no instrument for the kind, the word changes but the previous code stays.
    if (std::optional<CodeInfo> index = host->IndexInstrument(kind)) source_.code = *index;
    if (role_ == PageRole::kRightPanel) {
        host->ShowIndexInPanel(this, source_.code);
        host->RequestPageData(partner_);
        return;
    }
    ShowStockPage(source_, true);
}

// ---- Enter: the keyboard-wizard entry

int CViewCutPage::RunWizardEntry(CViewCutPage*) {
    CutPageHost* host = GetHost();
    if (host->IsKeyDown(ui::VK_CONTROL)) return kQuickNotConsumed;
    CViewCutPage* active = host->GetActiveCutPage(this);
    if (!active) return kQuickNotConsumed;
    const std::string text = host->WizardText();
    // A name typed on a chart is first the chart's (an indicator of that name).
    if (!text.empty() && active->region_ && active->region_->OnTypedEntry(text) == 1) {
        host->ClearWizardEntry();
        return kQuickDone;
    }
    const WizardEntry entry = ReadWizardEntry(text);
    const int n = entry.number;
    int answer = kQuickNotConsumed;
    // Shared by the entries that show a quick-code parameter and differ in target and answer. If
    // the number has no parameter, nothing is shown and kQuickApply is returned.
    auto quickParam = [&](ParamTarget target, int shown) -> int {
        std::optional<StockSourceItem> p = host->QuickCodeParam(n);
        if (!p) return kQuickApply;
        host->ShowParam(*p, kReportPageId, target, true);
        return shown;
    };
    switch (entry.kind) {
        case WizardEntryKind::kMainMenu:
            // The entry stays for the main menu.
            return host->OpenMainMenuPage() ? kQuickMainMenu : kQuickApply;
        case WizardEntryKind::kQuickCode: {
            std::optional<StockSourceItem> p = host->QuickCodeParam(n);
            if (p) {
                host->ShowParam(*p, kReportPageId, ParamTarget::kInPage, true);
                answer = kQuickShownReport;
            }
            break;
        }
        case WizardEntryKind::kSystemBlock: {
            const std::vector<std::string> blocks = host->SystemBlocks();
            // The number is a zero-based index. The cast turns a negative number into a very large
            // one, so the same comparison rejects it.
            if (blocks.empty() || size_t(n) >= blocks.size() || blocks[size_t(n)].empty())
                return kQuickNotConsumed;
            const std::string& name = blocks[size_t(n)];
            source_.word = kKindOwnBlockList;
            source_.kind = host->IsUserBlock(name) ? kUserBlockFlags : kSystemBlockFlags;
            SetName(&source_, name);
            source_.code.marketType = uint16_t(source_.code.marketType + 1);
            return kQuickApply;
        }
        case WizardEntryKind::kFunctionKey:
            switch (n) {
                case 1:
                    // F1 and F2 are only named here. DispatchKey runs them afterwards through
                    // HandleKeyDown, once the entry has been cleared.
                    answer = kQuickRunF1;
                    break;
                case 2:
                    answer = kQuickRunF2;
                    break;
                case 3:
                    answer = ShowShanghaiLead(active);
                    break;
                case 4:
                    answer = ShowShenzhenLead(active);
                    break;
                case 6:
                    answer = ShowOwnBlock(active);
                    break;
                case 7:
                    answer = StepPeriodBack(active);
                    break;
                case 10:
                    answer = RunF10(active);
                    break;
                case 5:
                case 8: {
                    // In a combined pane the parent's splitter is asked first. SendMessage waits
                    // for the reply, so the local record stays valid during the call. A zero reply
                    // means the pane runs the key itself.
                    if (IsCombinedPage() && parentPage_ && parentPage_->splitter_ &&
                        parentPage_->splitter_->m_hWnd) {
                        int32_t record[7] = {0, kParentMsgKey, n == 5 ? ui::VK_F5 : ui::VK_F8};
                        if (parentPage_->splitter_->SendMessage(ParentMessage(), ui::PackPtr(this),
                                                                ui::PackPtr(record))) {
                            answer = kQuickAskedSplitter;
                            break;
                        }
                    }
                    answer = n == 5 ? ToggleTrendKLine(active) : StepPeriodForward(active);
                    break;
                }
                default:
                    break;
            }
            break;
        case WizardEntryKind::kQuickReport:
            answer = quickParam(ParamTarget::kInPage, kQuickShownQuickReport);
            break;
        case WizardEntryKind::kMultiPage:
            answer = quickParam(ParamTarget::kMultiPage, kQuickShownMultiPage);
            break;
        case WizardEntryKind::kRankingGrid:
            answer = quickParam(ParamTarget::kRanking, kQuickShownRanking);
            break;
        case WizardEntryKind::kNothing:
            // Both outcomes give kQuickApply, so Enter on an empty entry leads to ApplyKeyResult
            // whether or not a parameter was shown.
            answer = quickParam(ParamTarget::kInPage, kQuickApply);
            break;
        case WizardEntryKind::kInstrument:
            answer = RunInstrumentEntry(active, text);
            if (answer == kDispatchEnded0) return kQuickNotConsumed;  // the entry stays
            break;
    }
    host->ClearWizardEntry();
    return answer;
}

int CViewCutPage::RunInstrumentEntry(CViewCutPage* active, const std::string& text) {
    CutPageHost* host = GetHost();
    const std::optional<KeyInstrument> found = host->FindInstrument(host->WizardChosen(), text);
    const int32_t activeKind = active->source_.word;
    // With no match, the active page decides: a trend page opens its own stock, an index page
    // keeps the typed text through kDispatchEnded0, and another page may escape to the report.
    if (!found) {
        if (activeKind == kKindTrend) {
            if (host->HasMainWindow()) host->OpenStockPage(source_.code);
            return kQuickApply;
        }
        if (activeKind >= kKindIndexFirst && activeKind <= kKindIndexKLine) return kDispatchEnded0;
        if (host->HasMainWindow() && !host->KeepsPageOnEmptyEntry()) host->EscapeToReport(this);
        return kQuickNotConsumed;
    }
    const CodeInfo& code = found->code;
    const bool index = found->isIndex;
    // Only the high byte decides, so 0x1402 matches as well as 0x1400. A block becomes a list page
    // named after its code.
    if ((code.marketType & 0xFF00) == kBlockExchange) {
        const std::string name = code.GetCode();
        source_.word = kKindOwnBlockList;
        source_.kind = host->IsUserBlock(name) ? kUserBlockFlags : kSystemBlockFlags;
        SetName(&source_, name);
        // The code is copied first and the market type raised on the copy, for example 0x1402 to
        // 0x1403, which leaves the found instrument as it was.
        source_.code = code;
        source_.code.marketType = uint16_t(source_.code.marketType + 1);
        return kQuickApply;
    }
    // A list takes the instrument as its report's.
    if (activeKind == kKindOwnBlockList) {
        source_.code = code;
        host->ShowParam(source_, kReportPageId, ParamTarget::kInPage, true);
        return kQuickShownReport;
    }
    const int32_t indexKind = host->IndexKindOf(code);
    // The host's index kind is used first. If it names an index although the instrument is not
    // flagged as one, the parameter falls back to a trend. Real index kinds keep the flags already
    // in p.
    auto trendOf = [&](StockSourceItem* p) {
        p->word = indexKind;
        if ((IsIndexKind(p->word) || p->word == kKindIndexOther) && !index) {
            p->word = kKindTrend;
            p->kind = kTrendFlags;
        } else if (p->word == kKindTrend) {
            p->kind = kTrendFlags;
        }
    };
    if (activeKind == kKindInformation) {
        // The work is done on a copy of the active page's parameter, so this page's source_ keeps
        // its instrument.
        StockSourceItem p = active->source_;
        p.code = code;
        if (p.kind == kQuickBrowserPage) {
            // The page itself may take the instrument; the quote page is opened only if it does
            // not. The answer is the same in both cases and ends the key.
            if (!host->TakeInstrument(active, code)) {
                trendOf(&p);
                host->ShowParam(p, kQuotePageId, ParamTarget::kInPage, true);
            }
            return kQuickBrowserPage;
        }
        p.word = kKindTrend;
        host->ShowParam(p, 0, ParamTarget::kMultiPage, true);
        return kQuickShownInformation;
    }
    // The new instrument keeps the sort of chart that is active. An index typed on a technical
    // chart gives the index K-line, and a stock typed on an index K-line gives the technical
    // chart. Cases without an assignment leave source_'s word and flags alone.
    switch (activeKind) {
        case kKindIndexKLine:
            source_.word = index ? kKindIndexKLine : kKindTechnical;
            source_.kind = active->source_.kind;
            break;
        case kKindTechnical:
            if (index) {
                source_.word = kKindIndexKLine;
                source_.kind = active->source_.kind;
            }
            break;
        case kKindTrend:
            if (index) source_.word = indexKind;
            break;
        case kKindIndexOther:
            if (!index) {
                source_.word = kKindTrend;
                source_.kind = kTrendFlags;
            }
            break;
        default:
            trendOf(&source_);
            break;
    }
    // The code is set after the kind has been chosen, and kQuickApply makes ApplyKeyResult show
    // the finished parameter.
    source_.code = code;
    return kQuickApply;
}
