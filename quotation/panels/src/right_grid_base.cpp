/*
 * Gives the grids of the right side panels their shared behaviour: style bits, columns stretched
 * to the client width, one font, and input and broadcasts routed onward. A resize runs the table's
 * own handling and then rescales the columns from their current widths. Double-clicks and the plus
 * and minus keys go to the parent window, while broadcast data records are unpacked in WindowProc
 * and handed to HandleCommData.
 */
#include <algorithm>

#include "chart/public_data.h"
#include "common/comm_binding.h"
#include "panels/right_grids.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

constexpr ui::UINT kPlusKey = 107;
constexpr ui::UINT kMinusKey = 109;
constexpr uint32_t kLineAndFitBits = 0x400F | GRIDSTYLE_FITCOLUMNS;

}  // namespace

CGridRightBase::CGridRightBase() = default;

void CGridRightBase::ApplyRightStyle(uint32_t bits) {
    // Line, fit and selection bits are cleared before the new ones go in, so a repeated call
    // replaces them while the other style bits stay.
    SetGridStyle((GetGridStyle() & ~kLineAndFitBits & ~GRIDSTYLE_SELECTION) | bits);
}

void CGridRightBase::StretchColumns() {
    const int n = GetColumnCount();
    if (n < 1 || !m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    const int width = client.Width() - 1;
    if (width <= n) return;
    int64_t total = 0;
    for (int c = 0; c < n; ++c) total += std::max(1, GetColumnWidth(c));
    int used = 0;
    for (int c = 0; c < n; ++c) {
        // Rounding down leaves pixels over, and the last column takes them: widths 30, 30, 30 in
        // 100 pixels become 33, 33 and 34.
        const int w = c == n - 1 ? width - used : int(int64_t(width) * std::max(1, GetColumnWidth(c)) / total);
        SetColumnWidth(c, std::max(1, w));
        used += w;
    }
    InvalidateGrid();
}

void CGridRightBase::OnSize(ui::UINT type, int cx, int cy) {
    CQXGridTable::OnSize(type, cx, cy);
    StretchColumns();
}

ui::HFONT CGridRightBase::GetItemFont(int, int) { return GetPublicData()->GetFont(kRightGridFontId); }

void CGridRightBase::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    // The click stays in the grid: the docked trading window keeps its instrument.
    CQXGridCtrl::OnLButtonDown(flags, pt);
    ResetSelectedRange();
}

void CGridRightBase::OnLButtonDblClk(ui::UINT flags, ui::Point pt) {
    if (ui::Window* parent = GetParent()) parent->SendMessage(ui::WM_LBUTTONDBLCLK, flags, ui::MAKELPARAM(pt.x, pt.y));
}

void CGridRightBase::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    if (key == kPlusKey || key == kMinusKey) {
        if (ui::Window* parent = GetParent()) parent->SendMessage(ui::WM_KEYDOWN, key, 0);
        return;
    }
    CQXGridTable::OnKeyDown(key, repeat, flags);
}

ui::LRESULT CGridRightBase::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The answers and pushes of the program-wide broadcast, as the quote service received them.
    if (message == shell::SuiteMessageId(shell::SuiteMessage::kCommData)) {
        // The broadcast ends here even when it carries no data; the table does not see it.
        if (const auto* record = ui::UnpackPtr<CommNotifyData>(lParam); record && record->data)
            HandleCommData(CommData{record->data, int32_t(record->total), false});
        return 0;
    }
    return CQXGridTable::WindowProc(message, wParam, lParam);
}
