/*
 * Manages the program's single history window and the replaceable content inside it. Ensure
 * creates the window or returns the living one, and Get only finds it. ShowRecord, reached
 * directly or through the kCmdHistoryReview command, shows the window and hands the record to the
 * content. Escape and closing merely hide it, so the object lives until Destroy.
 */
#include "frame/page_windows.h"

#include <algorithm>

#include "frame/frame_windows.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/keys.h"
#include "ui/message_map.h"
#include "ui/styles.h"

namespace {

constexpr ui::COLORREF kHistoryBackground = ui::RGB(0, 0, 0);
constexpr int kHistoryWidth = 640;
constexpr int kHistoryHeight = 420;
constexpr char kHistoryTitle[] = "历史回忆";


CHisMainWnd* g_history = nullptr;

}  // namespace

// ---- the history-review window

BEGIN_MESSAGE_MAP(CHisMainWnd, ui::Window)
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CHisMainWnd::CHisMainWnd() = default;

CHisMainWnd::~CHisMainWnd() {
    // Cleared first, so that code running during the teardown no longer finds this object through
    // Get. The content goes next, while its parent window still exists.
    if (g_history == this) g_history = nullptr;
    content_.reset();
    if (m_hWnd && ui::IsWindow(m_hWnd)) DestroyWindow();
}

CHisMainWnd* CHisMainWnd::Ensure(ui::Window* owner) {
    if (g_history && g_history->m_hWnd && ui::IsWindow(g_history->m_hWnd)) return g_history;
    // Removes an object whose window is already gone; without one this deletes null, which does
    // nothing.
    Destroy();
    auto window = std::make_unique<CHisMainWnd>();
    ui::Rect at(0, 0, kHistoryWidth, kHistoryHeight);
    if (!window->CreateEx(0, nullptr, kHistoryTitle, ui::WS_OVERLAPPEDWINDOW, at, owner, 0))
        return nullptr;
    window->content_ = GetFrameWindowFactory().MakeHistoryReviewContent();
    // Content that cannot be created is dropped, and the window goes on without it, painted black
    // by OnPaint.
    if (window->content_ && !window->content_->Create(window.get())) window->content_.reset();
    window->CenterWindow();
    // Ownership passes to the global pointer only now, so the early return above frees a window
    // that failed to open.
    g_history = window.release();
    return g_history;
}

CHisMainWnd* CHisMainWnd::Get() {
    return g_history && g_history->m_hWnd && ui::IsWindow(g_history->m_hWnd) ? g_history : nullptr;
}

// The destructor resets the global pointer, so a second call deletes null.
void CHisMainWnd::Destroy() { delete g_history; }

void CHisMainWnd::ShowRecord(const void* record) {
    // Shown first: showing may have the pages ask again, and only the latest request's answers
    // are taken, so the record's own request goes last.
    ShowWindow(ui::SW_SHOW);
    if (!content_) return;
    ui::Rect client;
    GetClientRect(&client);
    content_->Layout(client);
    content_->ShowRecord(record);
}

void CHisMainWnd::StepDay(bool forward) {
    ui::Window* keys = content_ ? content_->KeyWindow() : nullptr;
    if (!keys || !keys->GetSafeHwnd()) return;
    // Both messages are sent, not posted: the arrow key is fully handled before Return follows.
    keys->SendMessage(ui::WM_KEYDOWN, forward ? ui::VK_RIGHT : ui::VK_LEFT, 0);
    keys->SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
}

bool CHisMainWnd::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == kCmdHistoryReview) {
        // The command carries only a pointer, so the record must still exist when the command is
        // handled.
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
    // Size messages during CreateEx arrive before the content is set, hence the check; ShowRecord
    // lays the content out later.
    if (content_) content_->Layout(ui::Rect(0, 0, cx, cy));
}

void CHisMainWnd::OnPaint() {
    // Constructed even when content covers the window, because it validates the update region;
    // otherwise WM_PAINT would keep coming.
    ui::PaintDC dc(m_hWnd);
    if (content_) return;
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kHistoryBackground);
}

// Closing only hides: the window is the program's one and comes back with the next record.
void CHisMainWnd::OnClose() { ShowWindow(ui::SW_HIDE); }

CHisMainWnd* GetHistoryWindow() { return CHisMainWnd::Get(); }

void HideHistoryWindow() {
    if (CHisMainWnd* window = CHisMainWnd::Get(); window && window->IsWindowVisible())
        window->ShowWindow(ui::SW_HIDE);
}
