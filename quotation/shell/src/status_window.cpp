/*
 * Runs the status bar with its ready text, connection state, blinking alert and index strip. The
 * connection text comes from the communication manager and is refreshed at creation and after a
 * menu command. A click on the connection pane opens the manager's menu, and the chosen command
 * goes back to the manager or to the parent frame. A registered message starts and stops the
 * alert, which a timer toggles.
 */
#include "shell/status_window.h"

#include "common/comm_manager.h"
#include "shell/command_ids.h"
#include "shell/messages.h"
#include "ui/menu.h"
#include "ui/message_map.h"

namespace shell {

namespace {
constexpr std::uintptr_t kBlinkTimer = 1;
constexpr ui::UINT kBlinkMs = 500;
constexpr int kConnectionPane = 1;
constexpr int kAlertPane = 2;
constexpr int kIndexStripPane = 3;
constexpr int kIndexStripWidth = 420;
const ui::UINT kPanes[] = {ui::ID_SEPARATOR, ui::ID_SEPARATOR, ui::ID_SEPARATOR, ui::ID_SEPARATOR};
}  // namespace


BEGIN_MESSAGE_MAP(CQXStatusWnd, ui::StatusBar)
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kCompileData), OnCompileData)
END_MESSAGE_MAP()

CQXStatusWnd::CQXStatusWnd() = default;
CQXStatusWnd::~CQXStatusWnd() = default;

bool CQXStatusWnd::Create(ui::Window* parent) {
    if (!ui::StatusBar::Create(parent)) return false;
    SetIndicators(kPanes, 4);
    SetPaneInfo(kConnectionPane, ui::ID_SEPARATOR, 0, 220);
    SetPaneInfo(kAlertPane, ui::ID_SEPARATOR, 0, 40);
    SetPaneInfo(kIndexStripPane, ui::ID_SEPARATOR, 0, kIndexStripWidth);
    SetPaneText(0, "就绪");
    RefreshConnectionText();
    return true;
}

void CQXStatusWnd::SetIndexStripText(const std::string& text) {
    // Unchanged text is not set again, which spares the pane needless updates.
    if (GetPaneText(kIndexStripPane) != text) SetPaneText(kIndexStripPane, text);
}

std::string CQXStatusWnd::GetIndexStripText() const { return GetPaneText(kIndexStripPane); }

std::string CQXStatusWnd::GetStatusText() const { return GetCommDataManager().GetStatusText(); }

void CQXStatusWnd::RefreshConnectionText() {
    // The first keeper (the quote server) stands for the connection; the tip lists them all.
    std::string text = GetStatusText();
    // The status text has lines separated by CR LF; without a separator the whole text is shown.
    const auto eol = text.find("\r\n");
    if (eol != std::string::npos) text.resize(eol);
    SetPaneText(kConnectionPane, text.empty() ? "未连接" : text);
}

void CQXStatusWnd::ShowConnectionMenu(ui::Point screen) {
    std::uintptr_t menu = 0;
    if (!GetCommDataManager().BuildConnectionMenu(&menu, true) || menu == 0) return;
    const ui::HMENU popup = static_cast<ui::HMENU>(menu);
    // With TPM_RETURNCMD the choice comes back as the result instead of as a WM_COMMAND; 0 means
    // that the menu was dismissed.
    const int command = ui::TrackPopupMenu(popup, ui::TPM_RETURNCMD, screen.x, screen.y, m_hWnd);
    std::string entry;
    // The entry's text has to be read before the menu is destroyed, as the default case of
    // OnConnectionCommand passes it on to Reconnect.
    if (command > 0) entry = ui::GetMenuString(popup, ui::UINT(command), ui::MF_BYCOMMAND);
    ui::DestroyMenu(popup);
    if (command > 0) OnConnectionCommand(ui::UINT(command), entry);
}

void CQXStatusWnd::OnConnectionCommand(ui::UINT command, const std::string& entryText) {
    CCommDataManager& manager = GetCommDataManager();
    switch (command) {
        case kConnDisconnectAll:
            // Here -1 takes the place of the single index used in the default case.
            manager.SetCheckTimer(false, -1);
            manager.Reconnect(-1);
            break;
        case kConnSettings:
            if (ui::Window* frame = GetParent())
                frame->SendMessage(ui::WM_COMMAND, kCmdCommunicationLogin, 0);
            break;
        case kConnReconnectAll:
            manager.SetReconnectAllFlag(true);
            manager.SetCheckTimer(true, -1);
            break;
        default:
            // The low four bits select the check timer, so a command of 0x23 would stop timer 3,
            // while Reconnect receives the full command number.
            manager.SetCheckTimer(false, int(command & 0xF));
            manager.Reconnect(int(command), entryText.empty() ? nullptr : entryText.c_str());
            break;
    }
    RefreshConnectionText();
}

ui::LRESULT CQXStatusWnd::OnCompileData(ui::WPARAM wParam, ui::LPARAM) {
    // Zero starts the alert and any other value ends it. A repeated start leaves the running timer
    // alone, so the blink keeps its rhythm.
    if (wParam == 0) {
        if (!m_blinking) SetTimer(kBlinkTimer, kBlinkMs);
        m_blinking = true;
    } else {
        KillTimer(kBlinkTimer);
        m_blinking = false;
        // Resetting the phase makes the next alert begin with its text shown at the first tick.
        m_alertShown = false;
        SetPaneText(kAlertPane, "");
        Invalidate();
    }
    return 0;
}

void CQXStatusWnd::OnTimer(std::uintptr_t id) {
    if (id != kBlinkTimer) return;
    // Toggled every 500 ms, so one full blink takes a second.
    m_alertShown = !m_alertShown;
    SetPaneText(kAlertPane, m_alertShown ? "预警" : "");
}

void CQXStatusWnd::OnLButtonUp(ui::UINT, ui::Point point) {
    ui::Rect pane;
    // The pane is tested in client coordinates, while the popup menu needs screen coordinates,
    // hence the conversion below.
    GetItemRect(kConnectionPane, &pane);
    if (!pane.PtInRect(point)) return;
    ui::Point screen = point;
    ClientToScreen(&screen);
    ShowConnectionMenu(screen);
}

}  // namespace shell
