/*
 * Shows a row of labelled text panes and keeps them in step with the trading session. The base bar
 * measures, lays out and paints the panes, while the derived bar fills them from a replaceable
 * source of session data and changes single panes as state messages arrive. Text that still fits
 * its pane is only repainted; text that has outgrown it calls for a new layout. A click on the
 * server pane drops a list, and the row chosen there goes back to the source as a connect request.
 * Panes can only be built once the window exists, because measuring and registering both use its
 * handle.
 */
#include "trading/shell/status_bars.h"

#include <algorithm>

#include "trading/notices.h"
#include "trading/reference_data.h"
#include "trading/session_context.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace trading::shell {

namespace {

// Keeps no copy of anything: each call asks the settings or the session again, so a pane filled
// later shows what they hold at that time.
class SessionStatusSources : public StatusSources {
  public:
    std::string ExchangeDate() const override { return AppSettings().Session().exchDate; }
    std::string SystemStateName(const std::string& code) const override {
        return CurrentSession().codeTables().GetCodeDesc("m_sys_stat", code);
    }
    std::string SystemState() const override { return AppSettings().Session().marketState; }
    std::string Agency() const override { return AppSettings().OrganisationName(); }
    std::vector<std::string> ServerNames() const override {
        return SessionManager().Comm().GetServerNames();
    }
    int CurrentServer() const override { return SessionManager().Comm().ServerPosition(); }
    bool ConnectServer(int index) override { return SessionManager().Comm().ConnectServer(index); }
};

// Borrowed, not owned. While it is null the session-backed object in Sources() answers, so whoever
// sets it must keep the object alive until another one or null is set.
StatusSources* g_sources = nullptr;
StatusSources& Sources() {
    static SessionStatusSources session;
    return g_sources ? *g_sources : session;
}

constexpr const char* kTradeDate = "交易日期：";
constexpr const char* kSysState = "系统状态：";
constexpr const char* kBranch = "所属代理机构：";
constexpr const char* kServer = "服务器：";
constexpr const char* kHqState = "行情连接状态：";

// The position is checked against the list fetched in the same call. With two names, a position of
// -1 or 2 gives an empty string and the pane shows its label alone.
std::string CurrentServerName() {
    const std::vector<std::string> names = Sources().ServerNames();
    const int at = Sources().CurrentServer();
    return at >= 0 && at < int(names.size()) ? names[size_t(at)] : std::string();
}

}  // namespace

// Takes effect from the next read on. Panes that are already built keep their text until something
// updates them.
void SetStatusSources(StatusSources* sources) { g_sources = sources; }

CMyStatusBar::CMyStatusBar() {
    // The braces zero the fields not set below. A positive height asks for the cell height of the
    // font, a negative one would mean the character height.
    ui::LOGFONT lf{};
    lf.lfHeight = 13;
    lf.lfWeight = ui::FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "宋体");
    font.CreateFontIndirect(lf);
}

CMyStatusBar::~CMyStatusBar() = default;

// The bar's font has to be selected first, since a new device context starts with a default font
// and the widths would not match what Paint draws. The old font goes back before the context is
// released.
int CMyStatusBar::MeasureText(const std::string& text) {
    ui::ClientDC dc(m_hWnd);
    const ui::HGDIOBJ old = dc.SelectObject(font);
    const int cx = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return cx;
}

// Gives the pane a width but no place. Its rectangle comes from Layout, which has to run after the
// last pane is added.
void CMyStatusBar::AddPane(const std::string& id, const std::string& text) {
    StatusPane p;
    p.id = id;
    p.text = text;
    p.width = std::int16_t(MeasureText(text));
    panes.push_back(p);
}

// The result points into panes, so use it at once and do not keep it while panes are added.
StatusPane* CMyStatusBar::FindPane(const std::string& id) {
    for (StatusPane& p : panes)
        if (p.id == id) return &p;
    return nullptr;
}

// Returns true when the text no longer fitted and the row needs a new layout. A caller that
// changes several panes passes false, collects the results and lays out once; a caller with one
// change passes true and has it done here.
bool CMyStatusBar::UpdatePane(StatusPane& pane, const std::string& label,
                              const std::string& value, bool relayoutNow) {
    pane.text = label + value;
    const int width = MeasureText(pane.text);
    // The gap counts as part of the need. If minGap were 10, a rectangle 100 wide would take text
    // up to 90 wide without a layout, and 91 would force one.
    if (pane.rect.Width() - width >= minGap) {
        InvalidateRect(&pane.rect);
        return false;
    }
    pane.width = std::int16_t(std::max<int>(pane.width, width));  // widths only grow
    if (relayoutNow) {
        Layout();
        Invalidate();
    }
    return true;
}

// Places the panes left to right, each with its own width plus an equal share of the spare room.
// Widths of 100, 150 and 150 in a client 600 wide leave 200 spare, so each gets 66 more (if minGap
// is not larger) and the row ends at 598, the division's remainder staying free. With no spare
// room each pane gets minGap and the row may run past the right edge.
void CMyStatusBar::Layout() {
    ui::Rect client;
    GetClientRect(&client);
    int sum = 0;
    for (const StatusPane& p : panes) sum += p.width;
    const int spare = client.Width() - sum;
    int gap = minGap;
    // The test for an empty row also guards the division.
    if (spare > 0 && !panes.empty()) gap = std::max<int>(spare / int(panes.size()), minGap);
    int x = 0;
    for (StatusPane& p : panes) {
        p.rect = ui::Rect(x, 0, x + p.width + gap, client.Height());
        x = p.rect.right;
    }
}

void CMyStatusBar::Paint() {
    ui::PaintDC dc(m_hWnd);
    // Panes added or widened since the last sizing get their rectangles here, before they are
    // drawn.
    Layout();
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ui::GetSysColor(ui::COLOR_3DFACE));
    const ui::HGDIOBJ oldFont = dc.SelectObject(font);
    // Otherwise the text would paint its own background box over the fill.
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::GetSysColor(ui::COLOR_BTNTEXT));
    ui::Pen line(ui::PS_SOLID, 1, ui::GetSysColor(ui::COLOR_3DSHADOW));
    const ui::HGDIOBJ oldPen = dc.SelectObject(line);
    for (StatusPane& p : panes) {
        ui::Rect r = p.rect;
        // DT_NOPREFIX draws an ampersand in a name as it is instead of underlining the next
        // letter.
        dc.DrawText(p.text, &r, ui::DT_SINGLELINE | ui::DT_CENTER | ui::DT_VCENTER | ui::DT_NOPREFIX);
        if (showSeparators) {
            dc.MoveTo(p.rect.left, 0);
            dc.LineTo(p.rect.left, client.bottom);
        }
    }
    // The pen is destroyed before the device context, being declared after it, so it must be
    // deselected by then.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

ui::LRESULT CMyStatusBar::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT:
            Paint();
            return 0;
        // Claims the background as erased, because Paint fills the whole client area itself.
        // Erasing first would only add flicker.
        case ui::WM_ERASEBKGND:
            return 1;
        case ui::WM_SIZE:
            Layout();
            Invalidate();
            break;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

void CHJStatusBar::RegisterWindowClass() {
    // The initialiser of a local static runs once, so this may be called before every creation of
    // a bar without registering the class again.
    static const bool done = [] {
        ui::WindowClass wc;
        wc.name = "MyStatusBar";
        wc.style = ui::CS_DBLCLKS;
        // A class brush given as a system colour is the colour index plus one, as zero stands for
        // no brush.
        wc.brushIndex = ui::COLOR_3DFACE + 1;
        wc.cursor = ui::LoadCursor({}, ui::IDC_ARROW);
        wc.factory = [] { return std::unique_ptr<ui::Window>(new CHJStatusBar); };
        return ui::RegisterClass(wc);
    }();
    (void)done;
}

// Call it once per window, since it appends its panes to whatever is there. The ids used here are
// the keys by which the message handlers find the panes again.
bool CHJStatusBar::BuildPanes() {
    AddPane("TradeDate", kTradeDate + FormatDateText(Sources().ExchangeDate()));
    AddPane("SysState", kSysState + Sources().SystemStateName(Sources().SystemState()));
    AddPane("Branch", kBranch + Sources().Agency());
    AddPane("Server", kServer + CurrentServerName());
    // The quotation feed is shown as connected until the first kMsgPushConnState says otherwise.
    AddPane("HQState", std::string(kHqState) + "连接");
    SessionManager().Windows().RegisterWnd(wndkind::kSysState, m_hWnd);
    SessionManager().Windows().RegisterWnd(wndkind::kPushConnState, m_hWnd);
    // Tells WM_DESTROY that there are two registrations to take back.
    registered_ = true;
    Layout();
    Invalidate();
    return true;
}

void CHJStatusBar::ShowServerList() {
    StatusPane* pane = FindPane("Server");
    if (!pane) return;
    // The list is made on first use and then kept, hidden between uses. Its names are read at that
    // moment only, while its place is set again on each call because a layout may have moved the
    // pane.
    if (!serverList.m_hWnd) {
        serverList.Create(ui::WS_CHILD | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL,
                          ui::Rect(0, 0, 10, 200), this, kServerListId);
        serverList.SetFont(font.handle());
        for (const std::string& name : Sources().ServerNames()) serverList.AddString(name.c_str());
        const int at = Sources().CurrentServer();
        if (at >= 0 && at < serverList.GetCount()) serverList.SetCurSel(at);
    }
    // For a drop-down combo box the height of 200 is the room for the opened list, not for the
    // closed box.
    serverList.MoveWindow(pane->rect.left, pane->rect.top, pane->rect.Width(), 200);
    serverList.ShowWindow(ui::SW_SHOW);
    serverList.ShowDropDown(true);
}

// Choosing the server already in use only hides the list. After a connect request the pane takes
// its name from the source again, not from the chosen row, so it shows the server the source
// reports.
void CHJStatusBar::OnServerChosen() {
    const int sel = serverList.GetCurSel();
    if (sel >= 0 && sel != Sources().CurrentServer()) {
        Sources().ConnectServer(sel);
        if (StatusPane* p = FindPane("Server")) UpdatePane(*p, kServer, CurrentServerName(), true);
    }
    serverList.ShowWindow(ui::SW_HIDE);
}

ui::LRESULT CHJStatusBar::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case kMsgSysState: {
            const auto* info = ui::UnpackPtr<const SysStateInfo>(wParam);
            if (!info) return 1;
            // Both panes are updated before any layout. The |= runs each UpdatePane call whatever
            // the earlier one returned, where a short-circuit || could skip the second.
            bool relayout = false;
            if (StatusPane* p = FindPane("SysState"))
                relayout |= UpdatePane(*p, kSysState, Sources().SystemStateName(info->m_sys_stat), false);
            if (StatusPane* p = FindPane("TradeDate"))
                relayout |= UpdatePane(*p, kTradeDate, FormatDateText(info->exch_date), false);
            if (relayout) {
                Layout();
                Invalidate();
            }
            return 1;
        }
        // Only a wParam of 1 means connected; any other value shows the feed as disconnected.
        case kMsgPushConnState:
            if (StatusPane* p = FindPane("HQState"))
                UpdatePane(*p, kHqState, wParam == 1 ? "连接" : "断开", true);
            return 1;
        case ui::WM_LBUTTONDOWN: {
            // The casts to 16 bits keep the sign of the coordinates: 0xFFFF becomes -1 and not
            // 65535.
            const ui::Point pt(std::int16_t(ui::LOWORD(std::uintptr_t(lParam))),
                               std::int16_t(ui::HIWORD(std::uintptr_t(lParam))));
            if (StatusPane* p = FindPane("Server"); p && p->rect.PtInRect(pt)) ShowServerList();
            break;
        }
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == kServerListId) {
                if (ui::HIWORD(wParam) == ui::CBN_SELCHANGE) OnServerChosen();
                // Covers a list that is closed without a new choice, which sends no CBN_SELCHANGE.
                if (ui::HIWORD(wParam) == ui::CBN_CLOSEUP) serverList.ShowWindow(ui::SW_HIDE);
                return 0;
            }
            break;
        case ui::WM_DESTROY:
            if (serverList.m_hWnd) serverList.DestroyWindow();
            // The registrations are removed while the handle still belongs to this window, and
            // clearing the flag keeps it from happening twice.
            if (registered_) {
                SessionManager().Windows().UnregisterWnd(wndkind::kSysState, m_hWnd);
                SessionManager().Windows().UnregisterWnd(wndkind::kPushConnState, m_hWnd);
                registered_ = false;
            }
            break;
        default:
            break;
    }
    return CMyStatusBar::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
