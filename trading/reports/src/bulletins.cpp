/*
 * Fetches member and exchange bulletins, shows their text in a detail dialog, and slides a small
 * notice popup in from an edge of the work area. The query dialog, the unread list and the popup
 * all bring a bulletin to ShowBulletinDetail, which decodes the content unless the caller has
 * already done so. The popup is driven by timers: CreatePopup makes the window, ShowNotice or
 * ShowRiskNotice fills it, and StartSlide places it and starts timer 1. Timers 1, 2 and 3 then
 * open it, keep it in view and close it, with state_ recording the phase.
 */
#include "trading/reports/bulletins.h"

#include "base/text.h"
#include "trading/reports/notice_windows.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace trading::reports {

namespace {

// Gives 0 to 15 for a digit of either case, so 'C' is 12, and -1 for anything else.
// DecodeBulletinText relies on the -1 to tell a coded byte from a plain percent sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A function-local static is built at the first call, so the hook can be set from another static
// initialiser. It starts empty, which ShowBulletinDetail takes as the order to open the dialog.
BulletinDetailHook& DetailHook() {
    static BulletinDetailHook hook;
    return hook;
}

// Single selection suits the handlers, which act on one row. LVS_SHOWSELALWAYS keeps that row
// marked once the focus moves to a button.
ui::DialogItemTemplate GridItem(int id, int x, int y, int cx, int cy) {
    return ui::Control("", id, ui::WC_LISTVIEW,
                       ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                           ui::LVS_OWNERDRAWFIXED | ui::WS_BORDER | ui::WS_TABSTOP,
                       x, y, cx, cy);
}

// A member bulletin by number: its first row, or false (the boxes shown).
bool QueryBulletin(ui::HWND owner, const std::string& id, ArrayListMsg* row) {
    Req8031Bulletin request;
    request.oper_flag = 1;
    request.bulletin_id = id;
    RspAlmResult reply;
    CTraderCpMgr& mgr = shell::SessionManager();
    if (SendRequest(mgr, reply, request, "8031") != 0) {
        Box(owner, kNoConnectionText);
        return false;
    }
    // An accepted reply without rows counts as a failure too, since GetValue(0) needs a first row.
    // *row is untouched on each false return, so callers must test the result first.
    if (!mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true) || reply.alm_result.size() == 0)
        return false;
    *row = reply.alm_result.GetValue(0);
    return true;
}

}  // namespace

// Undoes percent coding, then turns the UTF-8 bytes into GBK. "%41+%zz" becomes "A %zz": the first
// group is a byte, the plus a space, and the last percent sign stays because no hexadecimal pair
// follows. A percent sign with fewer than two characters after it stays as well.
std::string DecodeBulletinText(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a real pair of hexadecimal digits stands for a byte.
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            // A coded line feed is widened to CR LF, the pair on which a multiline edit control
            // breaks its lines.
            if (text[i + 1] == '0' && text[i + 2] == 'A')
                bytes += "\r\n";
            else
                bytes.push_back(char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            // Steps over the two digits; the loop's own increment then passes the percent sign.
            i += 2;
        } else if (c == '+') {
            bytes.push_back(' ');
        } else {
            bytes.push_back(c);
        }
    }
    // Conversion waits for the whole string, since one character can span several groups:
    // %E5%85%AC gives three bytes that form a single character.
    std::string gbk;
    if (base::Utf8ToGbk(bytes, &gbk)) return gbk;
    return base::GbkFromUtf8(bytes);
}

// ---- detail ---------------------------------------------------------------------------------

CHJHYGGCHXXXDlg::CHJHYGGCHXXXDlg(ui::Window* parent) {
    m_pParentWnd = parent;
    ui::DialogTemplate t = shell::ShellTemplate(144, "公告详情", ui::kDialogStyle | ui::DS_CENTER,
                                                280, 200);
    t.items = {ui::CText("", 1031, 6, 8, 268, 12), ui::CText("", 1099, 6, 24, 268, 10),
               ui::EditText(1107, 6, 38, 268, 136,
                            ui::ES_MULTILINE | ui::ES_READONLY | ui::WS_VSCROLL),
               ui::PushButton("关闭", 1065, 224, 180, 50, 15)};
    InitModalIndirect(t, parent);
}

// Call this before DoModal. The strings are just stored here, and OnInitDialog copies them into
// the controls, so a later call would not change what is on screen.
void CHJHYGGCHXXXDlg::SetTexts(const std::string& title, const std::string& time,
                               const std::string& content) {
    title_ = title;
    time_ = time;
    content_ = content;
}

// Decoding applies to the content alone; title and time pass through as given.
void CHJHYGGCHXXXDlg::SetTextsDecoded(const std::string& title, const std::string& time,
                                      const std::string& content) {
    SetTexts(title, time, DecodeBulletinText(content));
}

bool CHJHYGGCHXXXDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    SetDlgItemText(1031, title_);
    SetDlgItemText(1099, time_);
    SetDlgItemText(1107, content_);
    return true;
}

// Setting an empty hook brings the dialog back.
void SetBulletinDetailHook(BulletinDetailHook hook) { DetailHook() = std::move(hook); }

void ShowBulletinDetail(ui::Window* parent, const std::string& title, const std::string& time,
                        const std::string& content, bool decode) {
    CHJHYGGCHXXXDlg dlg(parent);
    if (decode)
        dlg.SetTextsDecoded(title, time, content);
    else
        dlg.SetTexts(title, time, content);
    // With a hook set, no window opens. The dialog object still serves to hold the decoded
    // content, so the hook receives the text the user would have read.
    if (DetailHook()) {
        DetailHook()(title, time, dlg.Content());
        return;
    }
    dlg.DoModal();
}

// ---- query ----------------------------------------------------------------------------------

CHJHYGGCHXDlg::CHJHYGGCHXDlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

bool CHJHYGGCHXDlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

// Shared by the constructor and CreateModeless, so both ways of opening give the same controls.
// The ids must agree with those in OnInitDialog, OnBulletinQuery and OnCommand.
ui::DialogTemplate CHJHYGGCHXDlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(146, "会员公告查询",
                                                ui::kDialogStyle | ui::DS_CENTER, 400, 220);
    t.items = {
        ui::RText("公告序号", ui::IDC_STATIC, 4, 8, 36, 10),
        ui::EditText(1213, 42, 6, 60, 13, ui::ES_AUTOHSCROLL),
        ui::RText("公告标题", ui::IDC_STATIC, 106, 8, 36, 10),
        ui::EditText(1106, 144, 6, 90, 13, ui::ES_AUTOHSCROLL),
        ui::RText("开始日期", ui::IDC_STATIC, 4, 26, 36, 10),
        ui::Control("", 1086, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT, 42, 24, 66, 13),
        ui::RText("结束日期", ui::IDC_STATIC, 112, 26, 36, 10),
        ui::Control("", 1088, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT, 150, 24, 66, 13),
        ui::DefPushButton("查询", 1089, 240, 5, 46, 15),
        ui::PushButton("查看详情", 1209, 240, 23, 46, 15),
        GridItem(1214, 5, 44, 390, 170),
    };
    return t;
}

bool CHJHYGGCHXDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    // The members must be attached before anything below uses them. This also sets list_.m_hWnd,
    // which WindowProc tests.
    list_.SubclassDlgItem(1214, this);
    start_.SubclassDlgItem(1086, this);
    end_.SubclassDlgItem(1088, this);
    shell::SetListCtrlStyle(list_, 24);
    // The columns follow reply fields 0 to 3, and OnDetail reads title, content and time back from
    // columns 1, 2 and 3. A change of order has to be made in all these places.
    list_.InsertColumn(0, "序号", ui::LVCFMT_LEFT, 80);
    list_.InsertColumn(1, "标题", ui::LVCFMT_LEFT, 120);
    list_.InsertColumn(2, "内容", ui::LVCFMT_LEFT, 240);
    list_.InsertColumn(3, "发布时间", ui::LVCFMT_LEFT, 120);
    return true;
}

void CHJHYGGCHXDlg::OnBulletinQuery() {
    // Equal dates pass, which allows a query for a single day.
    if (ComparePickers(start_, end_) > 0) {
        Box(m_hWnd, "查询的开始日期不能大于结束日期");
        return;
    }
    // Emptied before the request goes out, so a failed or empty query does not leave earlier rows
    // beside the new search terms.
    list_.DeleteAllItems();
    Req8031Bulletin request;
    request.oper_flag = 1;
    request.bulletin_id = GetDlgItemText(1213);
    request.title = GetDlgItemText(1106);
    request.s_exch_date = DateCtrlToText(start_);
    request.e_exch_date = DateCtrlToText(end_);
    RspAlmResult reply;
    if (!SendChecked(m_hWnd, reply, request, "8031")) return;
    if (reply.alm_result.size() == 0) {
        Box(m_hWnd, kEmptyResultText);
        return;
    }
    for (size_t i = 0; i < reply.alm_result.size(); ++i) {
        const ArrayListMsg row = reply.alm_result.GetValue(i);
        list_.InsertItem(int(i), row.GetStringEx(0).c_str());
        list_.SetItemText(int(i), 1, row.GetStringEx(1).c_str());
        // Stored in decoded form, since the grid is also where OnDetail gets the content.
        list_.SetItemText(int(i), 2, DecodeBulletinText(row.GetStringEx(2)).c_str());
        list_.SetItemText(int(i), 3, row.GetStringEx(3).c_str());
    }
}

void CHJHYGGCHXDlg::OnDetail() {
    const int row = list_.GetSelectionMark();
    if (row < 0) {
        Box(m_hWnd, kSelectFirstText);
        return;
    }
    // The last argument is false because column 2 is already decoded. A second pass would turn
    // "A+B" into "A B".
    ShowBulletinDetail(this, list_.GetItemText(row, 1), list_.GetItemText(row, 3),
                       list_.GetItemText(row, 2), false);
}

bool CHJHYGGCHXDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case 1089: OnBulletinQuery(); return true;
        case 1209: OnDetail(); return true;
        default: break;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

ui::LRESULT CHJHYGGCHXDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::LRESULT r = shell::CBaseDialog::WindowProc(message, wParam, lParam);
    // WM_SIZE can arrive before OnInitDialog has attached the grid, hence the handle test. A
    // client area of 600 by 400 gives a grid of 593 by 328 at (7, 65), whose lower edge lies 7
    // pixels above the bottom.
    if (message == ui::WM_SIZE && list_.m_hWnd)
        list_.MoveWindow(7, 65, ui::LOWORD(std::uintptr_t(lParam)) - 7,
                         ui::HIWORD(std::uintptr_t(lParam)) - 72);
    return r;
}

// ---- unread ---------------------------------------------------------------------------------

namespace {
ui::DialogTemplate UnreadTemplate() {
    ui::DialogTemplate t = shell::ShellTemplate(145, "未读公告", ui::kDialogStyle | ui::DS_CENTER,
                                                236, 160);
    t.items = {GridItem(1045, 5, 5, 226, 128), ui::DefPushButton("查看", 1089, 120, 140, 50, 15),
               ui::PushButton("关闭", ui::IDCANCEL, 180, 140, 50, 15)};
    return t;
}
}  // namespace

CHJUnReadBulletins::CHJUnReadBulletins(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(UnreadTemplate(), parent);
}

bool CHJUnReadBulletins::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, UnreadTemplate(), parent);
}

bool CHJUnReadBulletins::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(1045, this);
    list_.InsertColumn(0, "序号", ui::LVCFMT_LEFT, 45);
    list_.InsertColumn(1, "标题", ui::LVCFMT_LEFT, 290);
    shell::SetListCtrlStyle(list_, 24);
    const ArrayListMsg unread = shell::AppSettings().Session().unreadBulletins;
    for (size_t i = 0; i < unread.size(); ++i) {
        list_.InsertItem(int(i), unread.GetStringEx(i, 0).c_str());
        list_.SetItemText(int(i), 1, unread.GetStringEx(i, 1).c_str());
    }
    return true;
}

// The list holds just number and title, so the content is fetched by number when the user asks for
// it. It arrives still coded, which is why ShowBulletinDetail is told to decode.
void CHJUnReadBulletins::OnReadBulletin() {
    const int row = list_.GetSelectionMark();
    if (row < 0) {
        Box(m_hWnd, kSelectFirstText);
        return;
    }
    ArrayListMsg bulletin;
    if (!QueryBulletin(m_hWnd, list_.GetItemText(row, 0), &bulletin)) return;
    ShowBulletinDetail(this, bulletin.GetStringEx(1), bulletin.GetStringEx(3),
                       bulletin.GetStringEx(2), true);
    // Reached once the detail has been shown. A failed query returns earlier, so its row stays and
    // can be tried again.
    list_.DeleteItem(row);
}

bool CHJUnReadBulletins::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == 1089) {
        OnReadBulletin();
        return true;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

// ---- the popup ------------------------------------------------------------------------------

SlidePlan PlanSlide(const ui::Rect& screen, const ui::Rect& work, int w, int h, int openMs,
                    int closeMs) {
    SlidePlan p;
    // The popup comes from the side where the work area falls short of the screen, usually the
    // taskbar's. The tests take the screen to start at 0, so a narrower work area with left at 0
    // has its gap on the right. With no gap at all, the bottom case applies.
    const bool narrower = work.Width() < screen.Width();
    const bool right = narrower && work.left == 0;
    const bool left = narrower && work.left != 0;
    const bool top = !narrower && work.Height() < screen.Height() && work.top != 0;
    const bool sideways = right || left;
    // The step is the popup's whole extent along the slide, so moves comes to 1. A popup 200 wide
    // and 100 high, coming from the bottom with openMs at 500, gets step 100 and openPeriod 500.
    // The inner max avoids a division by zero for an empty size.
    p.step = sideways ? w : h;
    const int moves = std::max(1, (sideways ? w : h) / std::max(1, p.step));
    p.openPeriod = openMs / moves;
    p.closePeriod = closeMs / moves;
    if (right) {
        p.x0 = work.right;
        p.y0 = work.bottom - h;
        p.direction = 3;
    } else if (left) {
        p.x0 = work.left - w;
        p.y0 = work.bottom - h;
        p.direction = 2;
    } else if (top) {
        p.x0 = work.right - w;
        p.y0 = work.top - h;
        p.direction = 1;
    } else {
        // With a work area of 1920 by 1040, a popup of 200 by 100 starts at (1720, 1040), just
        // below the visible part, and opens upward to y 940.
        p.x0 = work.right - w;
        p.y0 = work.bottom;
        p.direction = 4;
    }
    return p;
}

CHJMessageDlg::CHJMessageDlg() = default;

// The style passed here lacks WS_VISIBLE; StartSlide shows the window after it has been put at its
// starting place. The owner is kept because OnNoticeView may post a message to it.
bool CHJMessageDlg::CreatePopup(ui::Window* ownerWindow) {
    owner = ownerWindow;
    ui::DialogTemplate t = shell::ShellTemplate(
        134, "", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_SETFONT, 150, 80);
    t.items = {ui::LText("", 1112, 8, 8, 134, 44), ui::PushButton("查看", 1114, 92, 60, 50, 14)};
    return CreateIndirect(t, ownerWindow);
}

bool CHJMessageDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    return true;
}

// Needs the window from CreatePopup. The popup holds one notice at a time: a new call replaces the
// text, kind and number, and OnNoticeView later acts on the latest ones.
void CHJMessageDlg::ShowNotice(const std::string& kind, const std::string& id,
                               const std::string& text) {
    SetWindowText(kind == "Bourse" ? "交易所公告" : "二级系统公告");
    text_ = text;
    SetDlgItemText(1112, text);
    kind_ = kind;
    id_ = id;
}

// Keeps the whole notice, since the "Risk" branch of OnNoticeView shows it from memory without a
// request.
void CHJMessageDlg::ShowRiskNotice(const RiskNotifyInfo& notice) {
    SetWindowText("风险通知");
    text_ = "    系统向您发送了一条风险通知，请查看！";
    SetDlgItemText(1112, text_);
    kind_ = "Risk";
    risk_ = notice;
}

void CHJMessageDlg::Place() {
    SetWindowPos(nullptr, x_, y_, w_, h_, ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

// Sets the fully open place along the sliding axis. The other coordinate still holds the value
// from the plan.
void CHJMessageDlg::OpenPosition() {
    switch (plan_.direction) {
        case 3: x_ = work_.right - w_; break;
        case 2: x_ = work_.left; break;
        case 1: y_ = work_.top; break;
        default: y_ = work_.bottom - h_; break;
    }
}

// The first call measures, plans and starts the slide. Later calls, made when a new notice arrives
// in a popup already up, repaint it and, where needed, extend its time. Sizes and times are taken
// in the kCreated branch, so later arguments have no effect.
void CHJMessageDlg::StartSlide(int openMs, int stayMs, int closeMs, int, bool hold) {
    if (state_ == kCreated) {
        ui::Rect r;
        GetWindowRect(&r);
        w_ = r.Width();
        h_ = r.Height();
        openMs_ = openMs;
        stayMs_ = stayMs;
        closeMs_ = closeMs;
        hold_ = hold;
        // A work area that is already filled in is kept along with screen_. If the system cannot
        // supply one, the full screen stands in and the popup rises from the bottom.
        if (work_.IsRectEmpty()) {
            const ui::Size size = ui::GetScreenSize();
            screen_ = ui::Rect(0, 0, size.cx, size.cy);
            if (!ui::GetWorkArea(&work_)) work_ = screen_;
        }
        plan_ = PlanSlide(screen_, work_, w_, h_, openMs, closeMs);
        x_ = plan_.x0;
        y_ = plan_.y0;
        Place();
        // Shown without activation, so the popup does not take the keyboard from the window in
        // use.
        ShowWindow(ui::SW_SHOWNOACTIVATE);
        SetTimer(1, ui::UINT(std::max(1, plan_.openPeriod)));
        return;
    }
    if (state_ == kOpening) {
        Invalidate();
    } else if (state_ == kStaying) {
        Invalidate();
        // Setting a running timer again restarts it, so the new notice gets the full stay.
        SetTimer(2, ui::UINT(stayMs_));
    } else if (state_ == kClosing) {
        // A popup on its way out is caught: closing stops, it jumps to the open place and the stay
        // begins anew.
        KillTimer(3);
        SetTimer(2, ui::UINT(stayMs_));
        state_ = kStaying;
        OpenPosition();
        Place();
        Invalidate();
    }
}

void CHJMessageDlg::OnTimer(std::uintptr_t id) {
    const int step = plan_.step;
    // Arrival is tested before moving, so it is noticed one tick after the last move. From y0 1040
    // with height and step 100, the first tick moves to 940 and the second finds 940 equal to the
    // goal and stops.
    if (id == 1) {
        state_ = kOpening;
        bool arrived = false;
        switch (plan_.direction) {
            case 1: if (y_ - plan_.y0 < h_) y_ += step; else arrived = true; break;
            case 2: if (x_ - plan_.x0 < w_) x_ += step; else arrived = true; break;
            case 3: if (x_ > plan_.x0 - w_) x_ -= step; else arrived = true; break;
            default: if (y_ > plan_.y0 - h_) y_ -= step; else arrived = true; break;
        }
        if (arrived) {
            KillTimer(1);
            // A held popup starts no further timer, so it stays until the user views or closes it.
            // Holding applies to the slide from the bottom alone.
            if (plan_.direction == 4 && hold_) {
                state_ = kHeld;
            } else {
                SetTimer(2, ui::UINT(stayMs_));
                state_ = kStaying;
            }
            return;
        }
        Place();
    } else if (id == 2) {
        // Timer 2 serves as a single shot: it ends itself and hands over to the closing timer. The
        // max guards against a period of 0.
        KillTimer(2);
        SetTimer(3, ui::UINT(std::max(1, plan_.closePeriod)));
    } else if (id == 3) {
        state_ = kClosing;
        bool back = false;
        switch (plan_.direction) {
            case 1: if (y_ > plan_.y0) y_ -= step; else back = true; break;
            case 2: if (x_ > plan_.x0) x_ -= step; else back = true; break;
            case 3: if (x_ < plan_.x0) x_ += step; else back = true; break;
            default: if (y_ < plan_.y0) y_ += step; else back = true; break;
        }
        if (back) {
            KillTimer(3);
            state_ = kClosed;
            // Posted, so this handler returns before OnClose destroys the window.
            PostMessage(ui::WM_CLOSE, 0, 0);
            return;
        }
        Place();
    }
}

// Chooses by kind_: a message to the owner, the risk dialog from the stored notice, or a request
// for the bulletin. "Bourse" is looked up by seq_no through 8030, any remaining kind by
// bulletin_id through 8031.
void CHJMessageDlg::OnNoticeView() {
    if (kind_ == "RJDAffirm") {
        if (owner && owner->m_hWnd) owner->PostMessage(1084, 0, 0);
    } else if (kind_ == "Risk") {
        CHJRiskNotifyDlg dlg(this);
        dlg.SetNotice(risk_);
        dlg.DoModal();
    } else {
        // The exchange's bulletin shows as a member bulletin does.
        RspAlmResult reply;
        CTraderCpMgr& mgr = shell::SessionManager();
        int sent;
        if (kind_ == "Bourse") {
            Req8030BourseBulletin request;
            request.oper_flag = 1;
            request.seq_no = id_;
            sent = SendRequest(mgr, reply, request, "8030");
        } else {
            Req8031Bulletin request;
            request.oper_flag = 1;
            request.bulletin_id = id_;
            sent = SendRequest(mgr, reply, request, "8031");
        }
        if (sent != 0) {
            Box(m_hWnd, kNoConnectionText);
            return;  // the popup stays where it is
        }
        // A refused or empty reply shows no detail, yet the popup still goes on to close below.
        if (mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true) && reply.alm_result.size() > 0) {
            const ArrayListMsg row = reply.alm_result.GetValue(0);
            ShowBulletinDetail(this, row.GetStringEx(1), row.GetStringEx(3), row.GetStringEx(2),
                               true);
        }
    }
    // The state value doubles as the timer id, so kOpening, kStaying and kClosing must keep
    // matching timers 1, 2 and 3. The running timer is stopped before closing starts, or two
    // phases would move the window at once.
    if (state_ >= kOpening && state_ <= kClosing) KillTimer(std::uintptr_t(state_));
    SetTimer(3, ui::UINT(std::max(1, plan_.closePeriod)));
}

void CHJMessageDlg::OnClose() {
    if (state_ >= kOpening && state_ <= kClosing) KillTimer(std::uintptr_t(state_));
    DestroyWindow();
}

bool CHJMessageDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == 1114) {
        OnNoticeView();
        return true;
    }
    return ui::Dialog::OnCommand(wParam, lParam);
}

ui::LRESULT CHJMessageDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Timer and close messages end here and do not reach the base class; closing has to go through
    // OnClose so that the timer stops before the window is destroyed.
    if (message == ui::WM_TIMER) {
        OnTimer(std::uintptr_t(wParam));
        return 0;
    }
    if (message == ui::WM_CLOSE) {
        OnClose();
        return 0;
    }
    return ui::Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace trading::reports
