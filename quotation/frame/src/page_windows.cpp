#include "frame/page_windows.h"

#include <algorithm>

#include "frame/frame_windows.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/keys.h"
#include "ui/message_map.h"
#include "ui/styles.h"

namespace {

constexpr int kBoxLineHeight = 18;
constexpr int kBoxWidth = 150;
constexpr int kBoxPadding = 4;
constexpr ui::COLORREF kBoxBackground = ui::RGB(0, 0, 0);
constexpr ui::COLORREF kBoxFrame = ui::RGB(128, 0, 0);
constexpr ui::COLORREF kBoxName = ui::RGB(192, 192, 192);
constexpr ui::COLORREF kBoxValue = ui::RGB(255, 255, 0);
constexpr int kHistoryWidth = 640;
constexpr int kHistoryHeight = 420;
constexpr char kHistoryTitle[] = "历史回忆";

void RegisterBoxClass() {
    if (ui::FindClass(kCutPageBoxClass)) return;
    ui::WindowClass wc;
    wc.name = kCutPageBoxClass;
    ui::RegisterClass(wc);
}

CHisMainWnd* g_history = nullptr;

}  // namespace

// ---- the quote box

BEGIN_MESSAGE_MAP(CCutPageBox, ui::Window)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCutPageBox::CCutPageBox(ui::Window* ownerPage, int) : owner_(ownerPage) {}

CCutPageBox::~CCutPageBox() {
    if (m_hWnd && ui::IsWindow(m_hWnd)) DestroyWindow();
}

bool CCutPageBox::ShowBox(bool show) {
    if (!show) {
        if (m_hWnd) ShowWindow(ui::SW_HIDE);
        return true;
    }
    if (!m_hWnd) {
        RegisterBoxClass();
        ui::Rect at(0, 0, kBoxWidth, kBoxPadding * 2 + kBoxLineHeight);
        if (owner_ && owner_->GetSafeHwnd()) {
            ui::Rect page;
            owner_->GetWindowRect(&page);
            at.OffsetRect(page.left + kBoxPadding, page.top + kBoxPadding);
        }
        if (!CreateEx(ui::WS_EX_TOOLWINDOW, kCutPageBoxClass, "", ui::WS_POPUP | ui::WS_BORDER, at,
                      owner_, 0))
            return false;
        SetQuoteValues(values_);
    }
    ShowWindow(ui::SW_SHOWNOACTIVATE);
    return true;
}

void CCutPageBox::SetQuoteValues(std::vector<std::pair<std::string, std::string>> values) {
    values_ = std::move(values);
    if (!m_hWnd) return;
    ui::Rect r;
    GetWindowRect(&r);
    const int lines = std::max<int>(1, int(values_.size()));
    SetWindowPos(nullptr, 0, 0, kBoxWidth, kBoxPadding * 2 + lines * kBoxLineHeight,
                 ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    Invalidate();
}

void CCutPageBox::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kBoxBackground);
    dc.Draw3dRect(client, kBoxFrame, kBoxFrame);
    dc.SelectStockObject(ui::DEFAULT_GUI_FONT);
    dc.SetBkMode(ui::TRANSPARENT);
    int y = kBoxPadding;
    for (const auto& [name, value] : values_) {
        ui::Rect line(client.left + kBoxPadding, y, client.right - kBoxPadding, y + kBoxLineHeight);
        dc.SetTextColor(kBoxName);
        dc.DrawText(name, &line, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        dc.SetTextColor(kBoxValue);
        dc.DrawText(value, &line, ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        y += kBoxLineHeight;
    }
}

// ---- the history-review window

BEGIN_MESSAGE_MAP(CHisMainWnd, ui::Window)
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CHisMainWnd::CHisMainWnd() = default;

CHisMainWnd::~CHisMainWnd() {
    if (g_history == this) g_history = nullptr;
    content_.reset();
    if (m_hWnd && ui::IsWindow(m_hWnd)) DestroyWindow();
}

CHisMainWnd* CHisMainWnd::Ensure(ui::Window* owner) {
    if (g_history && g_history->m_hWnd && ui::IsWindow(g_history->m_hWnd)) return g_history;
    Destroy();
    auto window = std::make_unique<CHisMainWnd>();
    ui::Rect at(0, 0, kHistoryWidth, kHistoryHeight);
    if (!window->CreateEx(0, nullptr, kHistoryTitle, ui::WS_OVERLAPPEDWINDOW, at, owner, 0))
        return nullptr;
    window->content_ = GetFrameWindowFactory().MakeHistoryReviewContent();
    if (window->content_ && !window->content_->Create(window.get())) window->content_.reset();
    window->CenterWindow();
    g_history = window.release();
    return g_history;
}

CHisMainWnd* CHisMainWnd::Get() {
    return g_history && g_history->m_hWnd && ui::IsWindow(g_history->m_hWnd) ? g_history : nullptr;
}

void CHisMainWnd::Destroy() { delete g_history; }

void CHisMainWnd::ShowRecord(const void* record) {
    if (content_) {
        ui::Rect client;
        GetClientRect(&client);
        content_->Layout(client);
        content_->ShowRecord(record);
    }
    ShowWindow(ui::SW_SHOW);
}

void CHisMainWnd::StepDay(bool forward) {
    ui::Window* keys = content_ ? content_->KeyWindow() : nullptr;
    if (!keys || !keys->GetSafeHwnd()) return;
    keys->SendMessage(ui::WM_KEYDOWN, forward ? ui::VK_RIGHT : ui::VK_LEFT, 0);
    keys->SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
}

bool CHisMainWnd::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == kCmdHistoryReview) {
        ShowRecord(ui::UnpackPtr<const void>(lParam));
        return true;
    }
    return ui::Window::OnCommand(wParam, lParam);
}

void CHisMainWnd::OnKeyDown(ui::UINT vk, ui::UINT, ui::UINT) {
    if (vk == ui::VK_ESCAPE) {
        ShowWindow(ui::SW_HIDE);
        return;
    }
    Default();
}

void CHisMainWnd::OnSize(ui::UINT, int cx, int cy) {
    if (content_) content_->Layout(ui::Rect(0, 0, cx, cy));
}

void CHisMainWnd::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    if (content_) return;
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kBoxBackground);
}

// Closing only hides: the window is the program's one and comes back with the next record.
void CHisMainWnd::OnClose() { ShowWindow(ui::SW_HIDE); }

CHisMainWnd* GetHistoryWindow() { return CHisMainWnd::Get(); }

void HideHistoryWindow() {
    if (CHisMainWnd* window = CHisMainWnd::Get(); window && window->IsWindowVisible())
        window->ShowWindow(ui::SW_HIDE);
}
