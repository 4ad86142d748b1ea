// The cut page's mouse: the drawn objects first, then the chart region with logical points,
// the page menus on a right click, and the wheel turning chart pages or scrolling tables.
#include "pages/cut_page.h"
#include "pages/multi_panes.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_map.h"
#include "ui/messages.h"
#include "ui/resources.h"

namespace {

// Characters the keyboard wizard takes straight away (lower-case letters and the keys above).
bool IsWizardCharacter(ui::UINT ch) { return ch >= 0x60 && ch <= 0x87; }

bool IsDrawingTool(int tool) { return tool >= int(kDrawToolFirst) && tool <= int(kDrawToolLast); }

}  // namespace

void CViewCutPage::OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags) {
    if (IsWizardCharacter(ch)) {
        GetHost()->SendCharToFrame(ch);
        return;
    }
    if (ch == '+') return;
    if (objects_->RouteKey(int(ch), int(repeat), int(flags))) return;
    if (region_ && region_->OnCharacter(int(ch), int(repeat), int(flags))) return;
    GetHost()->SendCharToFrame(ch);
}

void CViewCutPage::OnLButtonDown(ui::UINT flags, ui::Point point) {
    CutPageHost* host = GetHost();
    if (host->IsContextHelpMode()) return;
    objects_->OnLButtonDown(flags, point);
    // After the click mode's cursor one click only re-arms it.
    if (!objects_->IsClickArmed()) {
        objects_->ArmClick();
        return;
    }
    const ui::Point logical = objects_->ToLogical(point);
    if (role_ == PageRole::kRightPanel || interactionMode_ == 2) {
        if (IsCombinedPage()) host->SetCurrentPage(this);
        if (region_) region_->OnLButtonDown(flags, logical);
        SetFocus();
        return;
    }
    // The page takes its frame's focus, and its partner panel follows it.
    OnActivatePage(viewType_, nullptr);
    // A drawing tool draws on the chart; the other tool modes keep the press from it.
    if (region_ && (objects_->GetDrawTool() == 0 || IsDrawingTool(objects_->GetDrawTool())))
        region_->OnLButtonDown(flags, logical);
    SetFocus();
}

void CViewCutPage::OnLButtonUp(ui::UINT flags, ui::Point point) {
    if (GetHost()->IsContextHelpMode()) return;
    objects_->OnLButtonUp(flags, point);
    if (!region_) return;
    region_->OnLButtonUp(flags, objects_->ToLogical(point));
    region_->SetDrawTool(objects_->GetDrawTool());  // a tool serves one drawing
}

void CViewCutPage::OnDrawToolCommand(ui::UINT id) {
    objects_->OnDrawToolCommand(id);
    if (region_) region_->SetDrawTool(objects_->GetDrawTool());
}

void CViewCutPage::OnLButtonDblClk(ui::UINT flags, ui::Point point) {
    lastMove_.x = -1;  // the move after a double click always counts
    CutPageHost* host = GetHost();
    if (host->IsContextHelpMode()) return;
    // A pane of a combination page: what its chart does not take opens the pane on the quote page.
    CViewCutPage* top = GetTopCutPage();
    if (top != this && top->GetMultiPageState()) {
        objects_->OnLButtonDblClk(flags, point);
        const int taken = region_ ? region_->OnLButtonDblClk(flags, objects_->ToLogical(point)) : 0;
        if (!taken) OpenCombinationPane(*this);
        return;
    }
    if (role_ != PageRole::kQuote) {
        objects_->OnLButtonDblClk(flags, point);
        if (region_) region_->OnLButtonDblClk(flags, objects_->ToLogical(point));
        return;
    }
    // A quote page: a pane the frame can maximise toggles; a panning chart stops panning; what
    // the chart does not take switches between trend and technical analysis.
    if (host->ToggleMaximizedPane(this)) return;
    if (IsPanning()) {
        SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
        return;
    }
    if (region_ && region_->OnLButtonDblClk(flags, objects_->ToLogical(point))) return;
    switch (source_.word) {
        case kKindInformation:
        case kKindStarChart:
        case kKindMultiDayTrend:
        case kKindGann: return;
        default: break;
    }
    if (host->IsBarMaintenanceOpen() || interactionMode_ == 2)
        objects_->OnLButtonDblClk(flags, point);
    else
        SendMessage(ui::WM_KEYDOWN, ui::VK_F5, 0);
}

void CViewCutPage::OnMouseMove(ui::UINT flags, ui::Point point) {
    if (point == lastMove_) return;
    lastMove_ = point;
    if (GetHost()->IsContextHelpMode()) return;
    ui::Rect client;
    GetClientRect(&client);
    objects_->OnMouseMove(flags, point, client.PtInRect(point) != 0);
    if (region_) region_->OnMouseMove(flags, objects_->ToLogical(point));
}

void CViewCutPage::OnRButtonDown(ui::UINT flags, ui::Point point) {
    rightPressOpen_ = true;
    CutPageHost* host = GetHost();
    if (host->IsContextHelpMode() || TestViewStyle(kViewStyleNoContextMenu)) return;
    host->SetCurrentPage(this);
    if (region_ && region_->OnRButtonDown(flags, objects_->ToLogical(point)) && IsPanning()) {
        if (ui::HCURSOR cursor = ui::LoadCursor(ui::GetResourceHandle(), kCursorPan))
            ui::SetCursor(cursor);
    }
}

void CViewCutPage::OnRButtonUp(ui::UINT flags, ui::Point point) {
    if (!rightPressOpen_) return;
    rightPressOpen_ = false;
    if (GetHost()->IsContextHelpMode()) return;
    if (TestViewStyle(kViewStyleNoContextMenu) || role_ == PageRole::kRightPanel) return;
    if (IsEmptyLeaf() && !splitter_) {
        BuildContextMenu(0, point.x, point.y);
        return;
    }
    if (IsPanning()) {
        // The release ends the pan mode together with the second interaction mode.
        if (region_->GetRegionStyle() & kRegionStyleSecondInteraction)
            region_->ModifyRegionStyle(0, kRegionStylePanMode | kRegionStyleSecondInteraction);
        return;
    }
    if (region_ && region_->OnRButtonUp(flags, objects_->ToLogical(point))) return;
    ShowChartMenu(0, point.x, point.y, 0);
}

bool CViewCutPage::OnMouseWheel(ui::UINT keys, short delta, ui::Point screen) {
    const bool contentTurned = (keys & kWheelContentTurned) != 0;
    keys &= ~kWheelContentTurned;
    if ((keys & kWheelForwarded) == kWheelForwarded) {
        keys &= ~kWheelForwarded;
    } else {
        // The wheel belongs to the page under the cursor.
        const ui::HWND under = ui::WindowFromPoint(screen);
        if (under && under != m_hWnd) {
            for (CViewCutPage* pane : GetTopCutPage()->RebuildPaneList()) {
                if (pane == this || pane->m_hWnd != under) continue;
                pane->PostMessage(ui::WM_MOUSEWHEEL,
                                  ui::MAKEWPARAM(uint16_t(keys | kWheelForwarded), uint16_t(delta)),
                                  ui::MAKELPARAM(uint16_t(screen.x), uint16_t(screen.y)));
                return true;
            }
        }
        if (role_ == PageRole::kRightPanel && partner_ && partner_->m_hWnd) {
            partner_->PostMessage(ui::WM_MOUSEWHEEL,
                                  ui::MAKEWPARAM(uint16_t(keys | kWheelForwarded), uint16_t(delta)),
                                  ui::MAKELPARAM(uint16_t(screen.x), uint16_t(screen.y)));
            return true;
        }
    }
    const int notches = delta / ui::WHEEL_DELTA;
    if (notches == 0) return true;
    const int count = notches > 0 ? notches : -notches;
    if (interactionMode_ != 2 && ((viewType_ >= 3 && viewType_ <= 9) || viewType_ == 17)) {
        const int key = notches > 0 ? ui::VK_PRIOR : ui::VK_NEXT;
        for (int i = 0; i < count; ++i) PostMessage(ui::WM_KEYDOWN, ui::WPARAM(key), 1);
    }
    if (!contentTurned && table_ && table_->GetWindow() && table_->GetWindow()->m_hWnd) {
        ui::Window* grid = table_->GetWindow();
        grid->SetFocus();
        const int key = notches > 0 ? ui::VK_UP : ui::VK_DOWN;
        for (int i = 0; i < count; ++i) grid->PostMessage(ui::WM_KEYDOWN, ui::WPARAM(key), 1);
    }
    return true;
}
