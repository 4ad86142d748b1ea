// Property sheets and pages: the sheet dialog with its tab control and buttons, pages made when
// first shown, the page notifications and the wizard mode.
#include <algorithm>

#include "dlg_internal.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/property_sheet.h"

namespace ui {

// ---- pages

PropertyPage::PropertyPage() : m_module(GetResourceHandle()) {}

// A caption id of 0, or one whose string fails to load, leaves PSP_USETITLE unset, and TabText
// then falls back to the template's own caption.
PropertyPage::PropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : Dialog(nIDTemplate), m_module(GetResourceHandle()) {
    m_psp.pszTemplate = nIDTemplate;
    if (nIDCaption) {
        std::string title;
        if (LoadString(nIDCaption, &title)) {
            m_psp.pszTitle = title;
            m_psp.dwFlags |= PSP_USETITLE;
        }
    }
}

// The page keeps its own copy of the template, so the caller's may go away once the constructor
// returns. PageTemplate prefers this copy to a lookup by id.
PropertyPage::PropertyPage(const DialogTemplate& tmpl, const std::string& caption)
    : m_ownTemplate(std::make_shared<DialogTemplate>(tmpl)), m_module(GetResourceHandle()) {
    // The id is kept although no lookup needs it: WizardStep and PSM_SETCURSELID find a page by
    // comparing m_nIDTemplate.
    m_nIDTemplate = m_nIDHelp = tmpl.id;
    m_psp.pszTemplate = tmpl.id;
    if (!caption.empty()) {
        m_psp.pszTitle = caption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

// The sheet holds plain pointers to its pages, so a page that dies first must take itself off the
// list. The sheet's destructor clears m_pSheet for the opposite order.
PropertyPage::~PropertyPage() {
    if (m_pSheet) m_pSheet->ForgetPage(this);
}

// Null when the page has no template of its own and the lookup fails. DoModal checks for this
// before it builds anything, and MakePageWindow refuses such a page.
const DialogTemplate* PropertyPage::PageTemplate() const {
    if (m_ownTemplate) return m_ownTemplate.get();
    return FindDialogTemplate(m_nIDTemplate, m_module);
}

std::string PropertyPage::TabText() const {
    if (m_psp.dwFlags & PSP_USETITLE) return m_psp.pszTitle;
    const DialogTemplate* t = PageTemplate();
    return t ? t->caption : std::string();
}

// False refuses the activation: OnNotify turns it into -1, and TryShow then leaves the current
// page in place. From the second activation on, the controls are filled again from the members.
bool PropertyPage::OnSetActive() {
    if (m_bFirstSetActive) {
        m_bFirstSetActive = false;  // OnInitDialog has just filled the controls
        return true;
    }
    return UpdateData(false);
}

// Reads the controls back into the members. A failure becomes a nonzero PSN_KILLACTIVE result,
// which stops a page change, OK and Apply alike, since they all go through KillActive.
bool PropertyPage::OnKillActive() { return UpdateData(true); }

bool PropertyPage::OnApply() {
    OnOK();
    return true;
}

void PropertyPage::OnReset() { OnCancel(); }
bool PropertyPage::OnQueryCancel() { return true; }
LRESULT PropertyPage::OnWizardBack() { return 0; }
LRESULT PropertyPage::OnWizardNext() { return 0; }
bool PropertyPage::OnWizardFinish() { return true; }

// The flag is stored even with no window. The message goes out only once the page has one, because
// PageChanged compares handles and a 0 would match all the pages not yet created.
void PropertyPage::SetModified(bool bChanged) {
    m_bChanged = bChanged;
    if (m_pSheet && m_pSheet->m_hWnd && m_hWnd) {
        m_pSheet->SendMessage(bChanged ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(m_hWnd));
    }
}

void PropertyPage::CancelToClose() {
    if (m_pSheet && m_pSheet->m_hWnd) m_pSheet->SendMessage(PSM_CANCELTOCLOSE);
}

// The sheet passes the query to its created pages in order, the asking page included, and returns
// the first nonzero answer. The result is 0 with no sheet window or no answer.
LRESULT PropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
    return (m_pSheet && m_pSheet->m_hWnd) ? m_pSheet->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam)
                                          : 0;
}

bool PropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* nm = UnpackPtr<NMHDR>(lParam);
    // Only notifications whose sender is the sheet's own window are page notifications. Those from
    // the page's controls take the normal dialog path, even if their codes happen to coincide.
    if (nm && m_pSheet && nm->hwndFrom == m_pSheet->m_hWnd) {
        auto* psn = UnpackPtr<PSHNOTIFY>(lParam);
        LRESULT r = 0;
        switch (nm->code) {
            case PSN_SETACTIVE:
                // The virtual methods answer true for consent, but the notification protocol has a
                // different value for each code: -1 refuses PSN_SETACTIVE, while a nonzero result
                // refuses PSN_KILLACTIVE, PSN_QUERYCANCEL and PSN_WIZFINISH.
                r = OnSetActive() ? 0 : -1;
                break;
            case PSN_KILLACTIVE:
                r = OnKillActive() ? 0 : 1;
                break;
            case PSN_APPLY:
                // The NOCHANGEPAGE form makes ApplyAll stay on the active page. A handler that
                // returns PSNRET_INVALID instead has the sheet switch to the page that failed.
                r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
                (void)psn;
                break;
            case PSN_RESET:
                OnReset();
                break;
            case PSN_QUERYCANCEL:
                r = OnQueryCancel() ? 0 : 1;
                break;
            case PSN_WIZBACK:
                r = OnWizardBack();
                break;
            case PSN_WIZNEXT:
                r = OnWizardNext();
                break;
            case PSN_WIZFINISH:
                r = OnWizardFinish() ? 0 : 1;
                break;
            case PSN_HELP:
                // Help comes back to the page as an ordinary IDHELP command, so a page handles it
                // in its message map.
                SendMessage(WM_COMMAND, IDHELP, 0);
                break;
            default:
                return Dialog::OnNotify(wParam, lParam, pResult);
        }
        *pResult = r;
        return true;
    }
    return Dialog::OnNotify(wParam, lParam, pResult);
}

LRESULT PropertyPage::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A page closed by someone closes its sheet (as Cancel).
    if (message == WM_CLOSE && m_pSheet && m_pSheet->m_hWnd) {
        m_pSheet->SendMessage(WM_CLOSE);
        return 0;
    }
    return Dialog::DefWindowProc(message, wParam, lParam);
}

// ---- the sheet

BEGIN_MESSAGE_MAP(PropertySheet, Dialog)
ON_COMMAND(IDOK, DoOK)
ON_COMMAND(IDCANCEL, DoCancel)
ON_COMMAND(ID_APPLY_NOW, DoApplyNow)
ON_COMMAND(IDHELP, DoHelp)
ON_COMMAND(ID_WIZBACK, DoWizardBack)
ON_COMMAND(ID_WIZNEXT, DoWizardNext)
ON_COMMAND(ID_WIZFINISH, DoWizardFinish)
END_MESSAGE_MAP()

PropertySheet::PropertySheet() = default;

PropertySheet::PropertySheet(UINT nIDCaption, Window* pParentWnd, UINT iSelectPage) {
    LoadString(nIDCaption, &m_psh.pszCaption);
    // The start page is not checked here, as no pages exist yet; OnItemsCreated clamps it to the
    // last page.
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

PropertySheet::PropertySheet(const std::string& caption, Window* pParentWnd, UINT iSelectPage) {
    m_psh.pszCaption = caption;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

// The window goes first, while the page list is still whole. The pages are not deleted, only
// unlinked, so that a page outliving the sheet does not call ForgetPage on a dead object.
PropertySheet::~PropertySheet() {
    if (m_hWnd && IsWindow()) DestroyWindow();
    for (PropertyPage* p : m_pages) {
        if (p->m_pSheet == this) p->m_pSheet = nullptr;
    }
}

void PropertySheet::AddPage(PropertyPage* page) {
    // Null and a page already in this sheet are ignored, so each page is listed once and
    // GetPageIndex is unambiguous.
    if (!page || GetPageIndex(page) >= 0) return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    // On a live sheet the tab is appended at the same index as the page. Tab index and page index
    // must stay equal, as OnNotify uses the selected tab directly as a page index. The page's
    // window waits for TryShow.
    if (m_hWnd) {
        if (Window* tab = GetTabControl()) {
            std::string text = page->TabText();
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            tab->SendMessage(TCM_INSERTITEM, WPARAM(m_pages.size() - 1), PackPtr(&item));
        }
    }
}

void PropertySheet::RemovePage(PropertyPage* page) { RemovePage(GetPageIndex(page)); }

// An index out of range does nothing, which also covers an unknown page, for which GetPageIndex
// gives -1.
void PropertySheet::RemovePage(int index) {
    if (index < 0 || index >= int(m_pages.size())) return;
    PropertyPage* page = m_pages[index];
    if (m_hWnd && index == m_active) {
        // The sheet shows a neighbour first.
        const int next = index + 1 < int(m_pages.size()) ? index + 1 : index - 1;
        // The following page is preferred, then the one before: of three pages, removing 2 shows
        // 1. A lone page gives -1 and nothing is shown. The leaving page gets no PSN_KILLACTIVE,
        // so it cannot veto its removal.
        if (next >= 0) TryShow(next);
    }
    if (page->m_hWnd) page->DestroyWindow();
    // The page object survives and belongs to the caller; with no sheet and the first-activation
    // flag set again, it can be added to a sheet as if new.
    page->m_pSheet = nullptr;
    page->m_bFirstSetActive = true;
    m_pages.erase(m_pages.begin() + index);
    if (m_active > index) --m_active;
    if (m_active == index) m_active = -1;
    if (m_hWnd) {
        if (Window* tab = GetTabControl()) {
            tab->SendMessage(TCM_DELETEITEM, WPARAM(index));
            if (m_active >= 0) tab->SendMessage(TCM_SETCURSEL, WPARAM(m_active));
        }
    }
}

// Called from the page's destructor, so it drops the pointer without asking the page anything and
// shows no neighbour. If the active page goes, the sheet has no active page until another is
// shown.
void PropertySheet::ForgetPage(PropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0) return;
    if (page->m_hWnd && ui::IsWindow(page->m_hWnd)) page->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    // Equality is tested before the shift. With page 2 active and page 1 going, m_active becomes
    // 1; testing after the shift would take that 1 for the removed page.
    if (m_active == index) m_active = -1;
    if (m_active > index) --m_active;
    if (m_hWnd) {
        if (Window* tab = GetTabControl()) tab->SendMessage(TCM_DELETEITEM, WPARAM(index));
    }
}

// Null for an index out of range. GetActivePage relies on this, since m_active is -1 while no page
// is shown, and its callers must allow for null.
PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < int(m_pages.size()) ? m_pages[index] : nullptr;
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(m_active); }

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
    for (int i = 0; i < int(m_pages.size()); ++i) {
        if (m_pages[i] == page) return i;
    }
    return -1;
}

// Before the window exists this only records the start page. Afterwards it goes through Activate,
// so the current page can refuse to be left and the new one can refuse to show.
bool PropertySheet::SetActivePage(int index) {
    if (!m_hWnd) {
        if (index < 0 || index >= int(m_pages.size())) return false;
        m_psh.nStartPage = UINT(index);
        return true;
    }
    return Activate(index, true);
}

bool PropertySheet::SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void PropertySheet::SetTitle(const std::string& text, UINT style) {
    // The caption is stored without the suffix, because MakeSheetTemplate adds it again from the
    // flag. PSH_PROPTITLE is only ever switched on here, so later titles keep the suffix.
    m_psh.pszCaption = text;
    if (style & PSH_PROPTITLE) m_psh.dwFlags |= PSH_PROPTITLE;
    if (m_hWnd) {
        SetWindowText((m_psh.dwFlags & PSH_PROPTITLE) ? text + " 属性" : text);
    }
}

Window* PropertySheet::GetTabControl() const { return GetDlgItem(AFX_IDC_TAB_CONTROL); }

// The message is sent, not posted, so the structure on the stack outlives its use and the answer
// is there on return. A missing page or window gives 0, which callers read as consent.
LRESULT PropertySheet::Notify(PropertyPage* page, int code, LPARAM lParam) {
    if (!page || !page->m_hWnd) return 0;
    PSHNOTIFY n;
    // PropertyPage::OnNotify recognises a sheet notification by this handle.
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return page->SendMessage(WM_NOTIFY, 0, PackPtr(&n));
}

DialogTemplate PropertySheet::MakeSheetTemplate(std::uint32_t style, std::uint32_t exStyle) {
    DialogTemplate t;
    t.caption = (m_psh.dwFlags & PSH_PROPTITLE) ? m_psh.pszCaption + " 属性" : m_psh.pszCaption;
    t.style = style | DS_CENTER | DS_SETFONT | DS_3DLOOK;
    t.exStyle = exStyle;
    if ((m_psh.dwFlags & PSH_HASHELP) && !(m_psh.dwFlags & PSH_NOCONTEXTHELP))
        t.exStyle |= WS_EX_CONTEXTHELP;
    t.fontFace = "宋体";
    t.pointSize = 9;
    // The first page that names a font decides the sheet's font, so the buttons and tabs match the
    // pages. The values set above stand only when no page names one.
    for (PropertyPage* p : m_pages) {
        if (const DialogTemplate* pt = p->PageTemplate(); pt && !pt->fontFace.empty()) {
            t.fontFace = pt->fontFace;
            t.pointSize = pt->pointSize;
            break;
        }
    }
    t.cx = 100;
    t.cy = 60;  // laid out in pixels once the items exist
    const bool wizard = IsWizard();
    const bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
    // Yields the style bits to withhold: WS_VISIBLE for an item that starts hidden, 0 for one that
    // shows. Optional items are created either way, so later code can find and show them.
    auto hidden = [](bool show) { return show ? 0u : WS_VISIBLE; };
    // A wizard has the tab control too, only hidden.
    t.items.push_back(Control("", AFX_IDC_TAB_CONTROL, dlg::kTabClass,
                              WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, 0, 0, 10, 10, 0,
                              hidden(!wizard)));
    if (!wizard) {
        t.items.push_back(DefPushButton("确定", IDOK, 0, 0, 10, 10, WS_GROUP));
        t.items.push_back(PushButton("取消", IDCANCEL, 0, 0, 10, 10));
        // Apply starts disabled; UpdateApply enables it once some page reports a change.
        t.items.push_back(PushButton("应用(&A)", ID_APPLY_NOW, 0, 0, 10, 10, WS_DISABLED,
                                     hidden(!(m_psh.dwFlags & PSH_NOAPPLYNOW))));
        t.items.push_back(PushButton("帮助", IDHELP, 0, 0, 10, 10, 0, hidden(help)));
    } else {
        const bool hasFinish = (m_psh.dwFlags & PSH_WIZARDHASFINISH) != 0;
        t.items.push_back(PushButton("< 上一步(&B)", ID_WIZBACK, 0, 0, 10, 10, WS_GROUP));
        t.items.push_back(DefPushButton("下一步(&N) >", ID_WIZNEXT, 0, 0, 10, 10));
        t.items.push_back(PushButton("完成", ID_WIZFINISH, 0, 0, 10, 10, 0, hidden(hasFinish)));
        t.items.push_back(PushButton("取消", IDCANCEL, 0, 0, 10, 10));
        t.items.push_back(PushButton("帮助", IDHELP, 0, 0, 10, 10, 0, hidden(help)));
    }
    return t;
}

// Lays out the sheet in pixels from the inside out: page area, tab control around it, button row,
// then the window. The first page is shown last, as MakePageWindow needs m_pageRect.
void PropertySheet::OnItemsCreated() {
    const Size u = GetBaseUnits();
    // Dialog units to pixels: 4 horizontal units make one base width and 8 vertical units one base
    // height. With base units of 6 by 12, px(7) is 42 / 4 = 10 and py(14) is 168 / 8 = 21.
    auto px = [&](int v) { return v * u.cx / 4; };
    auto py = [&](int v) { return v * u.cy / 8; };
    // The page area fits the largest page.
    int pageW = 0, pageH = 0;
    for (PropertyPage* p : m_pages) {
        const DialogTemplate* pt = p->PageTemplate();
        if (!pt) continue;
        // Each page is measured in its own font, which may differ from the sheet's. A page 200
        // units wide is 300 pixels at a base width of 6 but 350 at 7.
        const Size pu = pt->fontFace.empty()
                            ? dlg::SystemBaseUnits()
                            : GetFontBaseUnits(dlg::CachedFont(pt->fontFace, pt->pointSize,
                                                               pt->weight, pt->italic));
        pageW = std::max(pageW, pt->cx * pu.cx / 4);
        pageH = std::max(pageH, pt->cy * pu.cy / 8);
    }
    const int mx = px(7), my = py(7);
    const bool wizard = IsWizard();
    Window* tab = GetTabControl();
    // The tabs go in before the layout: the height of their row is known only with them.
    if (tab) {
        for (int i = 0; i < int(m_pages.size()); ++i) {
            std::string text = m_pages[i]->TabText();
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            tab->SendMessage(TCM_INSERTITEM, WPARAM(i), PackPtr(&item));
        }
    }
    Rect page(0, 0, pageW, pageH);
    Rect tabRect = page;
    if (tab && !wizard) {
        Rect r = page;
        // With wParam 1 the control turns the wanted display area into the window rectangle around
        // it, tab row included. A rectangle that comes back unchanged means no answer, and an
        // estimated tab row and border are used.
        tab->SendMessage(TCM_ADJUSTRECT, 1, PackPtr(&r));
        if (r == page) r = Rect(-2, -(py(12) + 4), pageW + 2, pageH + 2);
        tabRect = r;
    }
    // Both rectangles move together so that the outer one starts at the margin. With a margin of
    // 10 and a tab rectangle from -2, dx is 12: the tab control starts at 10 and the page at 12.
    const int dx = mx - tabRect.left, dy = my - tabRect.top;
    tabRect.OffsetRect(dx, dy);
    page.OffsetRect(dx, dy);
    m_pageRect = page;
    m_tabRect = tabRect;
    if (tab) tab->MoveWindow(tabRect, false);
    // Buttons in a row under the pages, to the right.
    const int bw = px(50), bh = py(14), gap = px(4);
    // A wizard has no visible tab frame, so its buttons hang from the page area itself.
    const int top = (wizard ? page.bottom : tabRect.bottom) + my;
    std::vector<std::pair<int, int>> row;  // id, gap before it
    std::vector<int> hiddenIds;
    // Reads the control's own style bit, whatever the state of the sheet window around it.
    auto shown = [&](int id) {
        const HWND h = ui::GetDlgItem(m_hWnd, id);
        return h && (GetWindowStyle(h) & WS_VISIBLE);
    };
    if (!wizard) {
        for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
            if (shown(id)) {
                row.push_back({id, row.empty() ? 0 : gap});
            } else {
                hiddenIds.push_back(id);
            }
        }
    } else {
        // Back, Next and Finish touch each other; only Cancel and Help are set apart by a gap.
        row.push_back({ID_WIZBACK, 0});
        row.push_back({ID_WIZNEXT, 0});
        if (shown(ID_WIZFINISH)) {
            row.push_back({ID_WIZFINISH, 0});
        } else {
            hiddenIds.push_back(ID_WIZFINISH);  // takes Next's place when it shows
        }
        row.push_back({IDCANCEL, gap});
        if (shown(IDHELP)) {
            row.push_back({IDHELP, gap});
        } else {
            hiddenIds.push_back(IDHELP);
        }
    }
    int rowW = 0;
    for (auto& [id, g] : row) rowW += g + bw;
    const int right = wizard ? page.right : tabRect.right;
    // Wide enough for the pages or for the buttons, whichever needs more. Three buttons of 75 with
    // two gaps of 6 take 237, so with margins of 10 the client area is at least 257 wide. The row
    // is then aligned to the right margin.
    const int clientW = std::max(right + mx, rowW + 2 * mx);
    int x = clientW - mx - rowW;
    Rect nextRect;
    for (auto& [id, g] : row) {
        x += g;
        const Rect r(x, top, x + bw, top + bh);
        if (Window* b = GetDlgItem(id)) b->MoveWindow(r, false);
        if (id == ID_WIZNEXT) nextRect = r;
        x += bw;
    }
    // Hidden buttons get a place too, as they may be shown later without a new layout. Finish lies
    // exactly over Next, which SetWizardButtons and SetFinishText hide when they show Finish.
    for (int id : hiddenIds) {
        Rect r = (id == ID_WIZFINISH) ? nextRect : Rect(mx, top, mx + bw, top + bh);
        if (Window* b = GetDlgItem(id)) b->MoveWindow(r, false);
    }
    Rect w(0, 0, clientW, top + bh + my);
    // The layout gives a client size; the frame and caption are added for SetWindowPos.
    AdjustWindowRectEx(&w, GetStyle(), false, GetExStyle());
    SetWindowPos(nullptr, 0, 0, w.Width(), w.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The first page.
    if (wizard) SetWizardButtons(m_wizButtons);
    // With no active page, TryShow has nothing to hide and MakePageWindow places the page at
    // m_pageRect. The wizard buttons are set before this, so the first page's OnSetActive has the
    // last word on them.
    m_active = -1;
    // A start page past the end becomes the last one: 9 with three pages gives 2. DoModal and
    // Create refuse an empty list, so size() - 1 does not wrap.
    int start = int(std::min<std::size_t>(m_psh.nStartPage, m_pages.size() - 1));
    bool shownOne = false;
    for (int i = start; i < int(m_pages.size()) && !shownOne; ++i) {
        shownOne = TryShow(i);
        if (!wizard) break;  // a wizard skips the pages that refuse
    }
    // No page agreed to show, so the dialog ends with -1.
    if (!shownOne) EndDialog(-1);
}

bool PropertySheet::MakePageWindow(PropertyPage* page) {
    const DialogTemplate* pt = page->PageTemplate();
    if (!pt) return false;
    // Works on a copy, as the template may be shared. Popup and frame bits go and WS_CHILD comes
    // in, so that a template drawn as a standalone dialog fits inside the sheet. Without
    // WS_VISIBLE the page stays hidden until TryShow has its consent.
    DialogTemplate t = *pt;
    t.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME |
                 DS_CENTER | DS_SYSMODAL | DS_ABSALIGN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    t.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    t.exStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
    t.menuId = 0;
    t.x = t.y = 0;
    page->m_pSheet = this;
    // Set before creation, so that the first PSN_SETACTIVE does not load the controls a second
    // time.
    page->m_bFirstSetActive = true;
    if (!page->CreateIndirect(t, this)) return false;
    // A new page takes the place of the pages before it (a sheet may have moved them).
    Rect at = m_pageRect;
    if (PropertyPage* cur = GetActivePage(); cur && cur != page && cur->m_hWnd) {
        cur->GetWindowRect(&at);
        ScreenToClient(&at);
    }
    page->SetWindowPos(nullptr, at.left, at.top, at.Width(), at.Height(),
                       SWP_NOACTIVATE | SWP_NOZORDER);
    // Pages come first in the tab order.
    ui::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

// Creates the page if needed, asks it, then swaps it with the old one. The old page is not asked:
// callers that need its consent run KillActive first.
bool PropertySheet::TryShow(int index) {
    PropertyPage* page = GetPage(index);
    if (!page) return false;
    if (!page->m_hWnd && !MakePageWindow(page)) return false;
    // Asked while m_active still names the old page, so a refusal changes nothing on screen. The
    // refusing page's window is kept for the next try.
    if (Notify(page, PSN_SETACTIVE) == -1) return false;
    PropertyPage* old = GetActivePage();
    // Read before the old page is hidden, because hiding a window can take the focus away from its
    // controls.
    const HWND focus = ui::GetFocus();
    const bool focusInOld = old && old->m_hWnd && focus && ui::IsChild(old->m_hWnd, focus);
    m_active = index;
    if (old && old != page && old->m_hWnd) old->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    if (Window* tab = GetTabControl()) tab->SendMessage(TCM_SETCURSEL, WPARAM(index));
    const bool focusInSheet = focus && (focus == m_hWnd || ui::IsChild(m_hWnd, focus));
    // The focus moves only if it was in the old page or outside the sheet. If it is on the tab
    // control or a sheet button it stays, so a user can walk along the tabs with the arrow keys.
    if (focusInOld || !focusInSheet) {
        HWND first = GetNextDlgTabItem(page->m_hWnd, 0, false);
        if (first && !ui::IsChild(page->m_hWnd, first)) first = 0;
        // A page without a usable tab stop gives the focus to the tab control.
        if (!first && GetTabControl()) first = GetTabControl()->m_hWnd;
        // The nonzero lParam tells the dialog that wParam is a control's handle and not a
        // direction.
        if (first) SendMessage(WM_NEXTDLGCTL, WPARAM(first), 1);
    }
    return true;
}

// True when the active page lets go, or when there is none. A page that agreed counts as left, so
// a caller that then stays on it must send PSN_SETACTIVE again.
bool PropertySheet::KillActive() {
    PropertyPage* page = GetActivePage();
    return !page || Notify(page, PSN_KILLACTIVE) == 0;
}

bool PropertySheet::Activate(int index, bool killCurrent) {
    if (index < 0 || index >= int(m_pages.size())) return false;
    // The page already shown counts as success and gets no notifications.
    if (index == m_active) return true;
    if (killCurrent && !KillActive()) return false;
    if (TryShow(index)) return true;
    // The new page refused: the old one is active again.
    Notify(GetActivePage(), PSN_SETACTIVE);
    // The tab control may already show the refused tab, so its selection is put back.
    if (Window* tab = GetTabControl()) tab->SendMessage(TCM_SETCURSEL, WPARAM(m_active));
    return false;
}

// Checks the active page, then applies all created pages in order and stops at the first refusal.
// Pages before that one have already applied and are not rolled back. The parameter tells OK (1 in
// lParam) from Apply (0).
bool PropertySheet::ApplyAll(bool ok) {
    if (!KillActive()) return false;
    for (int i = 0; i < int(m_pages.size()); ++i) {
        PropertyPage* p = m_pages[i];
        if (!p->m_hWnd) continue;  // never shown: nothing to apply
        const LRESULT r = Notify(p, PSN_APPLY, ok ? 1 : 0);
        if (r == PSNRET_NOERROR) continue;
        // Moves to the failing page if it asked for that and is not already shown; TryShow sends
        // its PSN_SETACTIVE. In the other cases the active page is reactivated, since KillActive
        // has already told it to let go.
        if (r == PSNRET_INVALID && i != m_active) {
            if (!TryShow(i)) Notify(GetActivePage(), PSN_SETACTIVE);
        } else {
            Notify(GetActivePage(), PSN_SETACTIVE);
        }
        return false;
    }
    // Reached only when no page refused; a failure leaves all the changed flags, and with them the
    // Apply button, as they were.
    for (PropertyPage* p : m_pages) p->m_bChanged = false;
    UpdateApply();
    // After Apply the sheet stays open and the active page must be live again. After OK the dialog
    // is about to end.
    if (!ok) Notify(GetActivePage(), PSN_SETACTIVE);
    return true;
}

void PropertySheet::DoOK() {
    if (ApplyAll(true)) EndDialog(IDOK);
}

void PropertySheet::DoCancel() { Cancel(); }

void PropertySheet::DoApplyNow() {
    Window* apply = GetDlgItem(ID_APPLY_NOW);
    // PressButton posts the command without looking at the button's state, so it is checked here.
    // WizardStep and Finish do the same.
    if (apply && !apply->IsWindowEnabled()) return;
    ApplyAll(false);
}

void PropertySheet::DoHelp() {
    if (PropertyPage* p = GetActivePage()) Notify(p, PSN_HELP);
}

// Only the active page can veto. Once it agrees, the created pages all get PSN_RESET before the
// dialog ends.
void PropertySheet::Cancel() {
    if (PropertyPage* p = GetActivePage(); p && Notify(p, PSN_QUERYCANCEL) != 0) return;
    for (PropertyPage* p : m_pages) {
        if (p->m_hWnd) Notify(p, PSN_RESET);
    }
    EndDialog(IDCANCEL);
}

// Only the active page is asked, and neither PSN_KILLACTIVE nor PSN_APPLY is sent, so a page with
// input to store must do so in OnWizardFinish. A finished wizard returns ID_WIZFINISH, not IDOK.
void PropertySheet::Finish() {
    Window* fin = GetDlgItem(ID_WIZFINISH);
    if (fin && !fin->IsWindowEnabled()) return;
    if (PropertyPage* p = GetActivePage(); p && Notify(p, PSN_WIZFINISH) != 0) return;
    EndDialog(ID_WIZFINISH);
}

void PropertySheet::WizardStep(bool forward) {
    Window* button = GetDlgItem(forward ? ID_WIZNEXT : ID_WIZBACK);
    if (button && !button->IsWindowEnabled()) return;
    PropertyPage* cur = GetActivePage();
    if (!cur) return;
    const LRESULT r = Notify(cur, forward ? PSN_WIZNEXT : PSN_WIZBACK);
    // The page's answer steers the step: -1 stays, 0 goes to the neighbour, and another value is
    // the template id of the page to go to. An unknown id stays as well.
    if (r == -1) return;
    int target = m_active + (forward ? 1 : -1);
    if (r != 0) {
        target = -1;
        for (int i = 0; i < int(m_pages.size()); ++i) {
            if (LRESULT(m_pages[i]->m_nIDTemplate) == r) target = i;
        }
        if (target < 0) return;
    }
    // Next on the last page and Back on the first end here, before the page is told to let go.
    if (target < 0 || target >= int(m_pages.size())) return;
    if (!KillActive()) return;
    // Pages that refuse to show are skipped in the direction of travel.
    for (int i = target; i >= 0 && i < int(m_pages.size()); i += forward ? 1 : -1) {
        // Going forward from page 1, if page 2 refuses, page 3 is tried, and so on to the end.
        if (i != m_active && TryShow(i)) return;
        if (r != 0) break;  // a page asked for by id is not skipped past
    }
    // Nobody took over, so the current page, already told to let go, is activated again.
    Notify(GetActivePage(), PSN_SETACTIVE);
}

void PropertySheet::SetWizardButtons(std::uint32_t flags) {
    // Kept even with no window yet; OnItemsCreated applies the stored flags once the buttons
    // exist.
    m_wizButtons = flags;
    if (!m_hWnd || !IsWizard()) return;
    Window* back = GetDlgItem(ID_WIZBACK);
    Window* next = GetDlgItem(ID_WIZNEXT);
    Window* fin = GetDlgItem(ID_WIZFINISH);
    if (back) back->EnableWindow((flags & PSWIZB_BACK) != 0);
    const bool finishWanted = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    // With this style Next and Finish stand side by side, so they are only enabled or disabled.
    // Otherwise they share one place and exactly one of them is shown.
    if (m_psh.dwFlags & PSH_WIZARDHASFINISH) {
        if (next) next->EnableWindow((flags & PSWIZB_NEXT) != 0);
        if (fin) fin->EnableWindow((flags & PSWIZB_FINISH) != 0);
        SetDefID(UINT((flags & PSWIZB_NEXT) ? ID_WIZNEXT : ID_WIZFINISH));
        return;
    }
    if (next) {
        next->ShowWindow(finishWanted ? SW_HIDE : SW_SHOW);
        next->EnableWindow((flags & PSWIZB_NEXT) != 0);
    }
    if (fin) {
        fin->ShowWindow(finishWanted ? SW_SHOW : SW_HIDE);
        // PSWIZB_DISABLEDFINISH alone shows Finish but leaves it grey, since only PSWIZB_FINISH
        // enables it.
        fin->EnableWindow((flags & PSWIZB_FINISH) != 0);
    }
    // Enter must press the button that is showing, so the default moves along with the swap.
    SetDefID(UINT(finishWanted ? ID_WIZFINISH : ID_WIZNEXT));
}

// Leaves Finish as the only way forward: Back and Next are hidden. Without a window the text is
// dropped, not remembered.
void PropertySheet::SetFinishText(const std::string& text) {
    if (!m_hWnd) return;
    if (Window* fin = GetDlgItem(ID_WIZFINISH)) {
        fin->SetWindowText(text);
        fin->ShowWindow(SW_SHOW);
        fin->EnableWindow(true);
    }
    if (Window* b = GetDlgItem(ID_WIZBACK)) b->ShowWindow(SW_HIDE);
    if (Window* n = GetDlgItem(ID_WIZNEXT)) n->ShowWindow(SW_HIDE);
    SetDefID(UINT(ID_WIZFINISH));
}

bool PropertySheet::PressButton(int nButton) {
    // Indexed by the PSBTN_ codes, so the order of this table must match their values.
    static const int ids[] = {ID_WIZBACK,   ID_WIZNEXT, ID_WIZFINISH, IDOK,
                              ID_APPLY_NOW, IDCANCEL,   IDHELP};
    if (nButton < 0 || nButton > PSBTN_HELP || !m_hWnd) return false;
    const int id = ids[nButton];
    // Posted, so the command runs after the caller has returned, and a page may press a button
    // from inside its own notification handler.
    return PostMessage(WM_COMMAND, MAKEWPARAM(std::uint16_t(id), dlg::kBnClicked),
                       LPARAM(ui::GetDlgItem(m_hWnd, id)));
}

// Apply is enabled while at least one page is marked changed, so one page withdrawing its change
// does not grey it for the others.
void PropertySheet::UpdateApply() {
    Window* apply = GetDlgItem(ID_APPLY_NOW);
    if (!apply) return;
    bool any = false;
    for (PropertyPage* p : m_pages) any |= p->m_bChanged;
    apply->EnableWindow(any);
}

void PropertySheet::PageChanged(HWND page, bool changed) {
    for (PropertyPage* p : m_pages) {
        if (p->m_hWnd == page) p->m_bChanged = changed;
    }
    UpdateApply();
}

int PropertySheet::DoModal() {
    // Returns -1 for an empty sheet, one already open, or a page without a template, before any
    // window is made.
    if (m_pages.empty() || m_hWnd) return -1;
    for (PropertyPage* p : m_pages) {
        if (!p->PageTemplate()) return -1;
    }
    InitModalIndirect(MakeSheetTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0));
    const int r = Dialog::DoModal();
    // The run is over; without an active page the sheet can be opened again.
    m_active = -1;
    return r;
}

bool PropertySheet::Create(Window* pParentWnd, std::uint32_t dwStyle, std::uint32_t dwExStyle) {
    if (m_pages.empty() || m_hWnd) return false;
    // All bits set asks for the usual frame styles; other values, 0 included, are taken as given.
    if (dwStyle == 0xFFFFFFFF)
        dwStyle = WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    // A null parent keeps the one given to the constructor.
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_psh.dwFlags |= PSH_MODELESS;
    return CreateIndirect(MakeSheetTemplate(dwStyle, dwExStyle), m_pParentWnd);
}

bool PropertySheet::OnInitDialog() {
    // The focus is where the first page put it.
    return false;
}

bool PropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && !IsWizard() && GetKeyState(VK_CONTROL) < 0 &&
        (pMsg->hwnd == m_hWnd || ui::IsChild(m_hWnd, pMsg->hwnd))) {
        const int vk = int(pMsg->wParam);
        int step = 0;
        if (vk == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        if (vk == VK_NEXT) step = 1;
        if (vk == VK_PRIOR) step = -1;
        if (step && !m_pages.empty()) {
            const int n = int(m_pages.size());
            // Adding n before the remainder wraps both ways: with 4 pages, 3 + 1 gives 0 and 0 - 1
            // gives 3. The key is consumed even if a page refuses the change.
            SetActivePage((m_active + step + n) % n);
            return true;
        }
    }
    return Dialog::PreTranslateMessage(pMsg);
}

bool PropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* nm = UnpackPtr<NMHDR>(lParam);
    Window* tab = GetTabControl();
    if (nm && tab && nm->hwndFrom == tab->m_hWnd &&
        (nm->code == TCN_SELCHANGING || nm->code == TCN_SELCHANGE)) {
        LRESULT r = 0;
        // The tab control's own object sees the notification first; if it handles it, its result
        // stands and the sheet does nothing.
        if (ReflectChildNotify(tab->m_hWnd, WM_NOTIFY, wParam, lParam, &r)) {
            *pResult = r;
            return true;
        }
        // The control asks before it changes tabs and reports afterwards. The old page consents in
        // the first step, so the second calls TryShow and not Activate, which would send
        // PSN_KILLACTIVE twice.
        if (nm->code == TCN_SELCHANGING) {
            *pResult = KillActive() ? 0 : 1;  // nonzero keeps the tab
        } else {
            const int index = int(tab->SendMessage(TCM_GETCURSEL));
            if (index != m_active && !TryShow(index)) {
                // The new page refused after the tab had moved: the old page is reactivated and
                // the tab goes back to it.
                Notify(GetActivePage(), PSN_SETACTIVE);
                tab->SendMessage(TCM_SETCURSEL, WPARAM(m_active));
            }
            *pResult = 0;
        }
        return true;
    }
    return Dialog::OnNotify(wParam, lParam, pResult);
}

LRESULT PropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PSM_SETCURSEL:
            // A page handle in lParam takes precedence; if it is 0 or matches no page, wParam is
            // used as an index.
            if (lParam) {
                for (int i = 0; i < int(m_pages.size()); ++i) {
                    if (m_pages[i]->m_hWnd == HWND(lParam)) return SetActivePage(i);
                }
            }
            return SetActivePage(int(wParam));
        case PSM_SETCURSELID:
            for (int i = 0; i < int(m_pages.size()); ++i) {
                if (LPARAM(m_pages[i]->m_nIDTemplate) == lParam) return SetActivePage(i);
            }
            return 0;
        case PSM_CHANGED:
            PageChanged(HWND(wParam), true);
            return 0;
        case PSM_UNCHANGED:
            PageChanged(HWND(wParam), false);
            return 0;
        case PSM_CANCELTOCLOSE:
            // For changes that can no longer be undone: OK now reads as Close, and Cancel is
            // disabled.
            if (Window* ok = GetDlgItem(IDOK)) ok->SetWindowText("关闭");
            if (Window* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(false);
            return 0;
        case PSM_QUERYSIBLINGS:
            for (PropertyPage* p : m_pages) {
                if (!p->m_hWnd) continue;
                if (LRESULT r = p->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam)) return r;
            }
            return 0;
        case PSM_APPLY:
            // Applies directly, even while the Apply button is disabled, unlike DoApplyNow. The
            // result is nonzero when no page refused.
            return ApplyAll(false);
        case PSM_SETTITLE:
            SetTitle(lParam ? UnpackPtr<const char>(lParam) : "", UINT(wParam));
            return 0;
        case PSM_SETWIZBUTTONS:
            SetWizardButtons(std::uint32_t(lParam));
            return 0;
        case PSM_PRESSBUTTON:
            return PressButton(int(wParam));
        case PSM_SETFINISHTEXT:
            SetFinishText(lParam ? UnpackPtr<const char>(lParam) : "");
            return 0;
        case PSM_GETTABCONTROL:
            return GetTabControl() ? LRESULT(GetTabControl()->m_hWnd) : 0;
        case PSM_ISDIALOGMESSAGE: {
            auto* msg = UnpackPtr<MSG>(lParam);
            // Nonzero when the sheet used the message, in which case the caller's message loop
            // must not dispatch it again.
            return msg && PreTranslateMessage(msg);
        }
        case PSM_GETCURRENTPAGEHWND:
            return GetActivePage() ? LRESULT(GetActivePage()->m_hWnd) : 0;
        default:
            return Dialog::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace ui
