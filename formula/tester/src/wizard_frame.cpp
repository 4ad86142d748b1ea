// The wizard frame and its pages.
#include "formula_tester/wizard_frame.h"

#include <algorithm>

#include "formula_manager/formula_manager_dialog.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Runs a wizard: a frame owns an ordered list of pages and shows one at a time in its placeholder,
// creating each page window when it is first needed. Button clicks reach OnCommand, the Back and
// Next handlers pick a target, and ShowPage creates it, takes leave of the old page and calls the
// hooks of the new one. Pages can refuse to be left, finished or cancelled. The created_ and
// active_ flags on the pages hold the state, and at most one page is active.
constexpr int kTitleFontHeight = -16;

}  // namespace

// ---- CTavNewWizPage

CTavNewWizPage::CTavNewWizPage(UINT templateId) : CTavBaseDialog(templateId), pageId_(templateId), templateId_(templateId) {}

CTavNewWizPage::~CTavNewWizPage() = default;

bool CTavNewWizPage::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    LOGFONT lf;
    // A negative height asks for characters 16 units high, without the internal leading that a
    // positive value would include.
    lf.lfHeight = kTitleFontHeight;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(&lf, "MS Sans Serif");
    titleFont_.CreateFontIndirect(lf);
    return true;
}

// ---- CTavNewWizDialog

CTavNewWizDialog::CTavNewWizDialog(UINT templateId, Window* parent)
    : CTavBaseDialog(templateId, parent) {}

// Only windows are closed here, before pages_ frees the objects behind them; the page hooks are
// not called, unlike in DestroyPage.
CTavNewWizDialog::~CTavNewWizDialog() {
    // Pages whose windows outlive the frame's (a frame never shown) go with their objects.
    for (auto& page : pages_)
        if (page->m_hWnd) page->DestroyWindow();
}

// The order of the calls is the order of Back and Next. The id given here replaces the template id
// as the key for FindPage, while templateId_ still selects the template. With duplicate ids
// FindPage returns the page added first.
void CTavNewWizDialog::AddPage(std::unique_ptr<CTavNewWizPage> page, UINT id) {
    if (!page) return;
    page->pageId_ = id;
    page->wizard_ = this;
    pages_.push_back(std::move(page));
}

// Hands ownership back to the caller, or null for a page that is not in the list. Only the list
// changes: the page keeps its window and flags, and later pages move up by one.
std::unique_ptr<CTavNewWizPage> CTavNewWizDialog::TakePage(CTavNewWizPage* page) {
    const int index = IndexOf(page);
    if (index < 0) return nullptr;
    std::unique_ptr<CTavNewWizPage> taken = std::move(pages_[size_t(index)]);
    pages_.erase(pages_.begin() + index);
    return taken;
}

// A null page also gives -1, because AddPage keeps null out of the list. GetActiveIndex relies on
// this when no page is active.
int CTavNewWizDialog::IndexOf(const CTavNewWizPage* page) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) return int(i);
    return -1;
}

CTavNewWizPage* CTavNewWizDialog::FindPage(UINT id) const {
    for (const auto& page : pages_)
        if (page->pageId_ == id) return page.get();
    return nullptr;
}

CTavNewWizPage* CTavNewWizDialog::GetFirstPage() const {
    return pages_.empty() ? nullptr : pages_.front().get();
}

CTavNewWizPage* CTavNewWizDialog::GetLastPage() const {
    return pages_.empty() ? nullptr : pages_.back().get();
}

CTavNewWizPage* CTavNewWizDialog::GetActivePage() const {
    for (const auto& page : pages_)
        if (page->active_) return page.get();
    return nullptr;
}

int CTavNewWizDialog::GetActiveIndex() const { return IndexOf(GetActivePage()); }

// The null for an index out of range is what stops Back on the first page (index -1) and Next on
// the last.
CTavNewWizPage* CTavNewWizDialog::GetPage(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

// Succeeds when no page is active, so a second call in a row does nothing. If the page refuses, it
// stays visible and active.
bool CTavNewWizDialog::LeaveActivePage(WizardDirection direction) {
    CTavNewWizPage* active = GetActivePage();
    if (active == nullptr) return true;
    if (!active->OnLeavePage(direction)) return false;
    if (active->m_hWnd) active->ShowWindow(SW_HIDE);
    active->active_ = false;
    return true;
}

// The new page is created before the old one is asked to leave, so a failed creation leaves the
// old page on screen.
bool CTavNewWizDialog::ShowPage(CTavNewWizPage* page, WizardDirection direction) {
    if (page == nullptr || !m_hWnd) return false;
    if (!page->created_) {
        // The page templates are registered in the library's resources, so these must be current
        // while Create looks up the id.
        ResourceScope resources(LibraryResources());
        if (!page->Create(page->templateId_, this)) return false;
        page->created_ = true;
        page->wizard_ = this;
        if (!page->OnPageCreated()) return false;
    }
    CTavNewWizPage* previous = GetActivePage();
    // Showing the active page again still sends it through leave and enter, but it is not reported
    // as its own predecessor.
    if (previous == page) previous = nullptr;
    if (!LeaveActivePage(direction)) return false;

    Rect where;
    if (Window* placeholder = placeholderId_ != 0 ? GetDlgItem(placeholderId_) : nullptr) {
        placeholder->GetWindowRect(&where);
        // GetWindowRect gives screen coordinates, while a child window is moved in those of its
        // parent.
        ScreenToClient(&where);
    } else {
        GetClientRect(&where);
    }
    page->MoveWindow(where);
    page->EnableWindow(true);
    page->ShowWindow(SW_SHOW);
    page->Invalidate(true);
    page->UpdateWindow();

    // Both hooks run before active_ is set, so GetActivePage returns null inside them.
    page->OnShowPage();
    page->OnEnterPage(previous, direction);
    page->active_ = true;
    return true;
}

// The id is looked up before the current page is left, so an unknown id changes nothing. Back,
// Next and Execute keep their state after such a jump.
bool CTavNewWizDialog::ShowPageById(UINT id) {
    CTavNewWizPage* page = FindPage(id);
    if (page == nullptr) return false;
    if (!LeaveActivePage(WizardDirection::kJump)) return false;
    return ShowPage(page, WizardDirection::kJump);
}

// With a single page Execute is enabled at once and Next is off; with more it is the other way
// round.
bool CTavNewWizDialog::ShowFirstPage() {
    if (!LeaveActivePage(WizardDirection::kJump)) return false;
    EnableBack(false);
    const bool single = pages_.size() < 2;
    EnableExecute(single);
    EnableNext(!single);
    return ShowPage(GetFirstPage(), WizardDirection::kJump);
}

bool CTavNewWizDialog::ShowLastPage() {
    if (!LeaveActivePage(WizardDirection::kJump)) return false;
    EnableExecute(true);
    EnableNext(false);
    EnableBack(pages_.size() > 1);
    return ShowPage(GetLastPage(), WizardDirection::kJump);
}

// A page never created counts as destroyed. OnPageDestroy runs while the window still exists, so
// the page can still read its controls. Clearing created_ makes a later ShowPage build the window
// anew.
bool CTavNewWizDialog::DestroyPage(CTavNewWizPage* page) {
    if (page == nullptr) return false;
    if (!page->created_) return true;
    if (!page->OnLeavePage(WizardDirection::kJump)) return false;
    page->OnPageDestroy();
    page->active_ = false;
    if (page->m_hWnd) page->DestroyWindow();
    page->created_ = false;
    return true;
}

void CTavNewWizDialog::DestroyAllPages() {
    for (auto& page : pages_) DestroyPage(page.get());
}

void CTavNewWizDialog::EnableButton(int id, bool on) {
    if (Window* button = m_hWnd ? GetDlgItem(id) : nullptr) button->EnableWindow(on);
}

void CTavNewWizDialog::SetExecuteText(const std::string& text) {
    if (Window* button = m_hWnd ? GetDlgItem(kIdWizardExecute) : nullptr) button->SetWindowText(text);
}

// The page decides where Back leads: nowhere, to its neighbour in the list, or to a page id.
// Buttons change only after the move succeeded. Of three pages, going from the third to the second
// leaves Execute enabled; only reaching the first disables it.
void CTavNewWizDialog::OnWizardBack() {
    CTavNewWizPage* active = GetActivePage();
    if (active == nullptr) return;
    const int id = active->GetBackPageId();
    if (id == kWizardStay) return;
    CTavNewWizPage* target =
        id != kWizardNeighbourPage ? FindPage(UINT(id)) : GetPage(IndexOf(active) - 1);
    if (target == nullptr) return;
    if (!ShowPage(target, WizardDirection::kBack)) return;
    if (target == GetFirstPage()) {
        EnableBack(false);
        EnableExecute(false);
    }
    EnableNext(true);
}

void CTavNewWizDialog::OnWizardNext() {
    CTavNewWizPage* active = GetActivePage();
    if (active == nullptr) return;
    const int id = active->GetNextPageId();
    if (id == kWizardStay) return;
    CTavNewWizPage* target =
        id != kWizardNeighbourPage ? FindPage(UINT(id)) : GetPage(IndexOf(active) + 1);
    if (target == nullptr) return;
    if (!ShowPage(target, WizardDirection::kNext)) return;
    if (target == GetLastPage()) {
        EnableNext(false);
        EnableExecute(true);
    }
    EnableBack(true);
}

// A refusal does not end the loop: every created page gets its OnFinishPage call, and the dialog
// stays open if one of them or the active page refuses. Pages never visited are not asked.
void CTavNewWizDialog::OnWizardFinish() {
    bool consent = true;
    if (CTavNewWizPage* active = GetActivePage()) consent = active->OnLeavePage(WizardDirection::kJump);
    for (auto& page : pages_)
        if (page->created_ && !page->OnFinishPage()) consent = false;
    if (!consent) return;
    UpdateData(true);
    EndDialog(kWizardFinished);
}

// Here the first refusal ends the questions and keeps the dialog open.
void CTavNewWizDialog::OnCancel() {
    for (auto& page : pages_)
        if (page->created_ && !page->OnQueryCancel()) return;
    CTavBaseDialog::OnCancel();
}

bool CTavNewWizDialog::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // Lets Tab and the other dialog keys move into the controls of the child page.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ShowFirstPage();
    return true;
}

bool CTavNewWizDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED) return CTavBaseDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
        case kIdWizardExecute: OnWizardFinish(); return true;
        case kIdWizardBack: OnWizardBack(); return true;
        case kIdWizardNext: OnWizardNext(); return true;
        case IDCANCEL: OnCancel(); return true;
        default: break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

// On WM_DESTROY the child windows still exist, so the pages get their leave and destroy hooks with
// working controls. After the base class call it would be too late to rely on that.
LRESULT CTavNewWizDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) DestroyAllPages();
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}
