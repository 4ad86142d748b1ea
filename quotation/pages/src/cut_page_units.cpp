// The analysis units of a split-view page: every leaf of the page holds a unit over its content
// area; the unit's contents take part in the page's requests and answers, and the unit's
// commands reach it from wherever the user works in the unit.
#include "pages/analysis_unit.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"
#include "pages/multi_panes.h"
#include "pages/page_document.h"
#include "pages/page_splitter.h"
#include "pages/unit_links.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

constexpr ui::UINT kUnitWindowId = 1;
constexpr int kFullSizeToggle = 29998;
constexpr uint32_t kStripToggleCleared = 0x3000;
constexpr uint32_t kStripToggleRestored = 0x1000;

bool IsExRightsCommand(ui::UINT id) { return id == 29936 || id == 29937 || id == 29939; }

// The numbers of the live units of a page's tree (the panes keep theirs as they are).
void CollectUnitNumbers(const CViewCutPage* page, std::vector<int>* numbers) {
    if (!page) return;
    if (const CQXAnalysisUnit* unit = page->GetAnalysisUnit()) numbers->push_back(unit->GetUnitNumber());
    CollectUnitNumbers(page->GetFirstPane(), numbers);
    CollectUnitNumbers(page->GetSecondPane(), numbers);
}

}  // namespace

bool CViewCutPage::HasUnitLeaves() const {
    const CViewCutPage* top = this;
    while (top->parentPage_) top = top->parentPage_;
    return top->unitLeaves_;
}

void CViewCutPage::SetUnitLeaves(bool on) {
    unitLeaves_ = on;
    if (!on) return;
    for (CViewCutPage* pane : RebuildPaneList())
        if (pane->IsNotSplit()) pane->EnsureUnit();
}

void CViewCutPage::EnsureUnit() {
    if (unit_ || splitter_ || !m_hWnd || !HasUnitLeaves()) return;
    std::vector<int> others;
    CollectUnitNumbers(GetTopCutPage(), &others);
    auto unit = std::make_unique<CQXAnalysisUnit>();
    if (!unit->Create(this, ContentRect(), kUnitWindowId, others)) return;
    unit->splitterLock = [this](bool width, bool locked) {
        if (parentPage_ && parentPage_->splitter_) parentPage_->splitter_->SetPaneLock(this, locked, width);
    };
    unit->editLinks = [this](CQXAnalysisUnit&) { EditUnitLinks(*this); };
    unit_ = std::move(unit);
}

CViewCutPage* CViewCutPage::GetUnitLeaf() {
    if (unit_) return this;
    // A content page lives in its unit, which lives in its leaf.
    ui::Window* parent = GetParent();
    if (!dynamic_cast<CQXAnalysisUnit*>(parent)) return nullptr;
    auto* leaf = dynamic_cast<CViewCutPage*>(parent->GetParent());
    return leaf && leaf->unit_.get() == parent ? leaf : nullptr;
}

bool CViewCutPage::ToggleUnitFullSize() {
    CViewCutPage* leaf = GetUnitLeaf();
    if (!leaf || !leaf->parentPage_) return false;
    // The resize asks nothing of the server: the contents already have their data.
    RequestSendingPause pause;
    // The unit's tab strip goes through the toggle without its bits 0x1000 and 0x2000 and
    // comes out of it with 0x1000.
    CTavCoolTab* strip = leaf->unit_ ? leaf->unit_->GetTabStrip() : nullptr;
    if (strip) strip->ModifyTabStyle(kStripToggleCleared, 0);
    leaf->SplitLeftRight(kFullSizeToggle);
    if (strip) strip->ModifyTabStyle(0, kStripToggleRestored);
    return true;
}

void CViewCutPage::ConnectSplitter(CQXSplitterWnd& splitter) {
    splitter.SetKeyTarget([this]() -> ui::Window* {
        CViewCutPage* active = GetHost()->GetActiveCutPage(this);
        return active && active->m_hWnd ? active : nullptr;
    });
    splitter.SetContextMenuHandler([this](ui::UINT, ui::Point screen) {
        CViewCutPage* active = GetHost()->GetActiveCutPage(this);
        CViewCutPage* leaf = active ? active->GetUnitLeaf() : nullptr;
        CQXAnalysisUnit* unit = leaf ? leaf->GetAnalysisUnit() : nullptr;
        if (!unit || !unit->m_hWnd) return;
        ui::SetCursor(ui::LoadCursor(0, ui::IDC_ARROW));
        unit->SendMessage(ui::WM_CONTEXTMENU, ui::WPARAM(unit->m_hWnd),
                          ui::MAKELPARAM(screen.x, screen.y));
    });
}

bool CViewCutPage::IsLeftOutOfLinking() const {
    return TestViewStyle(kViewStyleUnlinked) || (unit_ && (unit_->GetStyle() & kUnitLocked));
}

void CViewCutPage::PaintUnitMark() {
    if (!unit_) return;
    const ui::Window* shown = unit_->GetCurrentView();
    const CViewCutPage* active = GetHost()->GetActiveCutPage(this);
    unit_->PaintUnitMark(shown && active == shown);
}

int CViewCutPage::SetUnitStock(const CodeInfo& code, uint32_t flags) {
    auto* shown = dynamic_cast<CViewCutPage*>(unit_->GetCurrentView());
    // The tabs behind keep their kinds; an index is shown by the shown content alone.
    if (!GetHost()->IsIndex(code))
        for (CViewCutPage* content : unit_->ContentPages())
            if (content != shown) content->SetStock(code, (flags & 0xFFFF) | 0x10000);
    return shown ? shown->SetStock(code, flags) : 0;
}

std::vector<CViewCutPage*> CViewCutPage::UnitContentPages() const {
    return unit_ ? unit_->ContentPages() : std::vector<CViewCutPage*>();
}

bool CViewCutPage::OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) {
    // A combination page applies the ex-rights commands to all its panes.
    if (code == ui::CN_COMMAND && IsExRightsCommand(id) && GetTopCutPage()->GetMultiPageState()) {
        if (!info) ApplyCombinedExRights(*this, id);
        return true;
    }
    if (CQXAnalysisUnit::IsUnitCommand(id) && (code == ui::CN_COMMAND || code == ui::CN_UPDATE_COMMAND_UI)) {
        if (CViewCutPage* leaf = GetUnitLeaf()) {
            if (info) return true;
            if (code == ui::CN_UPDATE_COMMAND_UI) {
                static_cast<ui::CmdUI*>(extra)->Enable(true);
                return true;
            }
            const bool ctrl = (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) != 0;
            // The unit may close the page this call came through: only the leaf is used after.
            if (leaf->unit_->OnUnitCommand(id, ctrl)) leaf->GetHost()->RequestPageData(leaf);
            return true;
        }
    }
    return ui::Window::OnCmdMsg(id, code, extra, info);
}
