/*
 * Draws a small box of label and value rows over its owner's window. CreateBox makes it hidden and
 * must succeed before ShowBox has any effect. SetValues may come earlier, since the rows are kept
 * and the box is fitted to them when it is shown.
 */
#include "pages/cut_page_box.h"

#include <algorithm>

#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

constexpr int kRowHeight = 18;
constexpr int kBoxWidth = 150;
constexpr int kMargin = 4;
constexpr ui::COLORREF kBoxBack = ui::RGB(0, 0, 0);
constexpr ui::COLORREF kBoxFrame = ui::RGB(128, 128, 128);
constexpr ui::COLORREF kLabelColour = ui::RGB(192, 192, 192);
constexpr ui::COLORREF kValueColour = ui::RGB(255, 255, 0);

bool RegisterBoxClass() {
    if (ui::FindClass(kCutPageBoxClass)) return true;
    ui::WindowClass wc;
    wc.name = kCutPageBoxClass;
    wc.style = ui::CS_HREDRAW | ui::CS_VREDRAW;
    return ui::RegisterClass(wc);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCutPageBox, ui::Window)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

bool CCutPageBox::CreateBox() {
    if (m_hWnd) return true;
    // The owner's window must exist first, as it becomes the parent.
    if (!owner_ || !owner_->m_hWnd || !RegisterBoxClass()) return false;
    const ui::Rect rect(kMargin, kMargin, kMargin + kBoxWidth, kMargin + kRowHeight + 2 * kMargin);
    return Create(kCutPageBoxClass, "", ui::WS_CHILD | ui::WS_CLIPSIBLINGS, rect, owner_, 0);
}

void CCutPageBox::ShowBox(bool show) {
    if (!m_hWnd) return;
    if (show) {
        FitToRows();
        // Shown without activation, so that the keyboard focus stays where it was.
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_SHOWWINDOW | ui::SWP_NOACTIVATE);
    } else {
        ShowWindow(ui::SW_HIDE);
    }
}

bool CCutPageBox::IsShown() const { return m_hWnd && IsWindowVisible(); }

void CCutPageBox::SetValues(std::vector<std::pair<std::string, std::string>> rows) {
    rows_ = std::move(rows);
    if (!m_hWnd) return;
    FitToRows();
    Invalidate(false);
}

void CCutPageBox::FitToRows() {
    // An empty list still gets the height of one row. Three rows give 3 * 18 + 2 * 4 = 62 pixels,
    // none gives 26.
    const int rows = std::max<int>(1, int(rows_.size()));
    SetWindowPos(nullptr, 0, 0, kBoxWidth, rows * kRowHeight + 2 * kMargin,
                 ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void CCutPageBox::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kBoxBack);
    dc.Draw3dRect(client, kBoxFrame, kBoxFrame);
    dc.SetBkMode(ui::TRANSPARENT);
    int y = kMargin;
    // Label and value share one rectangle, aligned to opposite sides, so long texts can meet in
    // the middle.
    for (const auto& [label, value] : rows_) {
        ui::Rect row(client.left + kMargin, y, client.right - kMargin, y + kRowHeight);
        dc.SetTextColor(kLabelColour);
        dc.DrawText(label, &row, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        dc.SetTextColor(kValueColour);
        dc.DrawText(value, &row, ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        y += kRowHeight;
    }
}
