// The cut page's Escape key, the view commands that dialogs and menus send to a page, and the
// page's own list of instruments with its neighbours.
#include <cstring>
#include <memory>

#include "common/stock_manager.h"
#include "common/ui/owner_list_box.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/cut_page_box.h"
#include "pages/page_menus.h"
#include "pages/table_window.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_queue.h"

namespace {

constexpr int32_t kInformationKind = 80;
constexpr int32_t kInformationFlags = 96;
constexpr int32_t kQuoteListKind = 130;
constexpr int32_t kQuoteListFlags = 0x8100;
// The region hears that the base handling took the Escape key as this key.
constexpr int kEscapeTakenKey = 122;
constexpr ui::LRESULT kGridStopsEscape = 0x8000;

constexpr ui::UINT kHistoryReviewCommand = 40003;
constexpr ui::UINT kIndicatorPopupCommand = 28741;
constexpr ui::UINT kExRightsCommand = 30030;
constexpr ui::UINT kTipCommand = 30021;
constexpr ui::UINT kOtherIndicatorCommand = 29873;
constexpr ui::UINT kChartStyleFirst = 28724;
constexpr ui::UINT kChartStyleLast = 28728;
constexpr intptr_t kIndicatorPopup = 32;
constexpr intptr_t kRightPanelToggle = 128;
constexpr uint32_t kDisplayRightPanel = 0x80;
constexpr intptr_t kIndicatorListBox = 256;
constexpr int kListBoxWidth = 60;
constexpr int kListBoxHeight = 100;
// A visible list with a vertical scroll bar; it tells its owner of choices, sorts and takes
// tabs. The settings list makes it a pop-up of its own.
constexpr uint32_t kListBoxStyle =
    ui::WS_VISIBLE | ui::WS_VSCROLL | ui::LBS_NOTIFY | ui::LBS_SORT | ui::LBS_USETABSTOPS;

// The one list box of the indicator pop-up in the process; a new one replaces it, and it goes
// with the page that owns it. The box frees itself when its window goes (it clears `box`).
struct IndicatorBox {
    CQXListBox* box = nullptr;
    const CViewCutPage* owner = nullptr;
};
IndicatorBox& IndicatorListBox() {
    static IndicatorBox held;
    return held;
}

ui::UINT OpenDetailReportMessage() {
    static const ui::UINT id = ui::RegisterWindowMessage("TAV_OPEN_DETAIL_REPORT");
    return id;
}

bool ShowsPopupAt(ui::UINT id, const ui::Point& at, ui::Window* owner, ui::UINT checked) {
    ui::Menu bar;
    if (!bar.LoadMenu(id)) return false;
    ui::Menu* popup = bar.GetSubMenu(0) ? bar.GetSubMenu(0) : &bar;
    if (checked) popup->CheckMenuRadioItem(kChartStyleFirst, kChartStyleLast, checked, ui::MF_BYCOMMAND);
    popup->TrackPopupMenu(ui::TPM_RIGHTBUTTON, at.x, at.y, owner);
    return true;
}

}  // namespace

int CViewCutPage::OnEscape() {
    CutPageHost* host = GetHost();
    // The page's drawn objects first (a drawing under way, a selected line).
    if (objects_->RouteKey(ui::VK_ESCAPE, 1, 0)) {
        if (region_) region_->OnKeyDown(kEscapeTakenKey, 1, 0);
        return 1;
    }
    if (CCutPageBox* box = GetCutPageBox(); box && box->IsShown()) {
        box->ShowBox(false);
        return 1;
    }
    // A window of the page that has the focus (an edit, a list the page placed) closes what it
    // shows first; the cells and the hosted table window take the key their own way.
    if (const ui::HWND focus = FocusedChildWindow()) {
        ui::SendMessage(focus, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
        return 1;
    }
    if (CTableBaseWnd* window = GetHostedTableWindow()) {
        if (CQXGridTable* grid = window->GetGrid(); grid && grid->m_hWnd) {
            const ui::LRESULT r = grid->SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
            if (r & kGridStopsEscape) return 1;
        }
    }
    if (ToggleUnitFullSize()) return 1;
    const bool informationPage =
        source_.word == kInformationKind && source_.kind == kInformationFlags;
    if (host->HasOtherPageWindow() || !informationPage) {
        host->ActivateNextPageWindow();
        return 1;
    }
    // The one information page goes back to the quote list of its instrument's market.
    StockSourceItem list;
    list.word = kQuoteListKind;
    list.kind = kQuoteListFlags;
    list.code.marketType = source_.code.marketType;
    OpenParamInPage(&list, 0, true);
    return 1;
}

ui::HWND CViewCutPage::FocusedChildWindow() const {
    const ui::HWND focus = ui::GetFocus();
    if (!m_hWnd || !focus || focus == m_hWnd || !ui::IsChild(m_hWnd, focus)) return 0;
    if (CTableBaseWnd* window = GetHostedTableWindow();
        window && window->m_hWnd && (window->m_hWnd == focus || ui::IsChild(window->m_hWnd, focus)))
        return 0;
    for (ui::HWND w = focus; w && w != m_hWnd; w = ui::GetParent(w))
        if (dynamic_cast<CViewCutPage*>(ui::Window::FromHandlePermanent(w))) return 0;
    return focus;
}

ui::HWND CViewCutPage::IndicatorListBoxWindow() {
    CQXListBox* box = IndicatorListBox().box;
    return box && ui::IsWindow(box->m_hWnd) ? box->m_hWnd : 0;
}

void CViewCutPage::DropIndicatorListBox(const CViewCutPage* owner) {
    IndicatorBox& held = IndicatorListBox();
    if (!held.box || (owner && held.owner != owner)) return;
    held.box->DestroyWindow();  // the box frees itself and clears the slot
    held = IndicatorBox();
}

void CViewCutPage::ShowIndicatorListBox() {
    DropIndicatorListBox(nullptr);
    ui::Point at;
    ui::GetCursorPos(&at);
    auto made = std::make_unique<CQXListBox>();
    IndicatorBox& held = IndicatorListBox();
    if (!made->CreatePopupList(&held.box, kListBoxStyle,
                               ui::Rect(at.x, at.y, at.x + kListBoxWidth, at.y + kListBoxHeight),
                               this))
        return;
    held = {made.release(), this};
    // The box's first paint goes out before the command returns.
    ui::MSG msg;
    if (ui::PeekMessage(&msg, 0, 0, 0, ui::PM_REMOVE)) {
        if (msg.message == ui::WM_QUIT) {
            ui::PostQuitMessage(int(msg.wParam));  // the loop that ends the program needs it
            return;
        }
        ui::TranslateMessage(&msg);
        ui::DispatchMessage(&msg);
    }
}

int CViewCutPage::OnViewCommand(ui::UINT command, intptr_t record) {
    CutPageHost* host = GetHost();
    if (command == OpenDetailReportMessage()) return record ? 1 : 0;
    switch (command) {
        case kHistoryReviewCommand:
            if (record && *reinterpret_cast<const int32_t*>(record) == int32_t(kHistoryReviewCommand))
                host->ShowHistoryReview(record);
            return 0;
        case kIndicatorPopupCommand:
            if (record == kIndicatorPopup) {
                ui::Menu popup;
                if (popup.CreatePopupMenu()) {
                    FillCommonIndicatorMenu(&popup, host->CommonIndicators());
                    popup.AppendMenu(ui::MF_STRING, kOtherIndicatorCommand, "选择其他指标...");
                    ui::Point at;
                    ui::GetCursorPos(&at);
                    popup.TrackPopupMenu(ui::TPM_RIGHTBUTTON, at.x, at.y, host->MenuOwner(this));
                }
            } else if (record == kRightPanelToggle) {
                host->ShowFrameRightPanel(host->ToggleDisplayFlag(kDisplayRightPanel));
            } else if (record == kIndicatorListBox) {
                ShowIndicatorListBox();
            }
            return 2;
        case kExRightsCommand:
            if (!source_.code.IsEmpty()) host->ShowExRightsDialog(source_.code);
            return 1;
        case 26006:
        case 26009:
        case 26080: {
            if (!record) return 0;
            const ui::Point at = *reinterpret_cast<const ui::Point*>(record);
            // The K-line menu marks the main chart's line type the region draws.
            const ui::UINT checked = command == 26009 && region_ ? ui::UINT(region_->GetChartLineType()) : 0;
            return ShowsPopupAt(command, at, host->MenuOwner(this), checked) ? 1 : 0;
        }
        case kTipCommand: {
            if (!record) return 1;
            const auto* texts = reinterpret_cast<const std::pair<std::string, std::string>*>(record);
            host->ShowTip(texts->first, texts->second);
            return 1;
        }
        default:
            return 0;
    }
}

void CViewCutPage::SetStockList(const std::vector<CodeInfo>& list, const CodeInfo& current) {
    stockList_ = list;
    stockPos_ = -1;
    for (size_t i = 0; i < stockList_.size(); ++i)
        if (stockList_[i] == current) {
            stockPos_ = int(i);
            break;
        }
}

std::optional<CodeInfo> CViewCutPage::GetNeighbourStock(const CodeInfo& code, bool forward) {
    if (stockPos_ >= 0 && stockPos_ < int(stockList_.size())) {
        const int n = int(stockList_.size());
        stockPos_ = (stockPos_ + (forward ? 1 : n - 1)) % n;
        return stockList_[size_t(stockPos_)];
    }
    return GetHost()->NeighbourStock(code, forward);
}

std::vector<CodeInfo> CViewCutPage::GetCreatedObjects() const {
    if (CTableBaseWnd* window = GetHostedTableWindow()) {
        std::vector<CodeInfo> chosen;
        if (StockUserInfo* stock = window->GetSelectedStock()) chosen.push_back(stock->codeInfo);
        return chosen;
    }
    return stockList_;
}
