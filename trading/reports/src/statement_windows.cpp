/*
 * Asks the server for daily and monthly account statements and shows them in a window that can
 * also export, preview and confirm them. A query dialog turns its date or month into text,
 * QueryStatement fetches the report, and OpenStatementWindow passes the reply to a CReportDlg
 * owned by the query dialog. That window keeps the reply and creates a CReportView, which draws
 * the whole statement once on an off-screen bitmap and afterwards only copies the scrolled part.
 * The print preview builds its own sections from the kept reply. On closing, the statement window
 * tells its owner through kMsgStatementClosed, which clears the owner's pointer so that a new
 * query can open another window.
 */
#include "trading/reports/statement_windows.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "trading/reports/list_export.h"
#include "trading/reports/print_preview.h"
#include "trading/reports/report_helpers.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"

namespace trading::reports {

// "20240105" becomes "2024年01月05日". Text of any other length comes back unchanged, so an empty
// date stays empty.
std::string FormatDayText(const std::string& date) {
    if (date.size() != 8) return date;
    return date.substr(0, 4) + "年" + date.substr(4, 2) + "月" + date.substr(6, 2) + "日";
}

// "202403" becomes "2024年03月". Text of five characters or fewer is returned as it came.
std::string FormatMonthText(const std::string& month) {
    if (month.size() <= 5) return month;
    std::string m = month.substr(4);
    if (m.size() == 1) m = "0" + m;
    return month.substr(0, 4) + "年" + m + "月";
}

// The month box may hold an unpadded month, while the request takes six digits: "2024-3" and
// "2024-03" both give "202403". Text without a dash comes back whole.
std::string QueryMonthOf(const std::string& monthBox) {
    const size_t dash = monthBox.find('-');
    const std::string year = monthBox.substr(0, dash);
    std::string month = dash == std::string::npos ? std::string() : monthBox.substr(dash + 1);
    if (month.size() == 1) month = "0" + month;
    return year + month;
}

// The dates are compared as text, which matches calendar order as long as they are all eight
// digits. For a statement of 20240105 and exchange date 20240105, state "7" counts as settled and
// any other state does not until the exchange date is later. The last confirmed date must lie
// before the statement's, so confirming a later day also hides the button for earlier ones; an
// empty confirmed date sorts before every real one.
bool ConfirmButtonShown(const std::string& date, const std::string& exchDate,
                        const std::string& marketState, const std::string& affirmDate) {
    const bool settled = marketState == "7" ? exchDate >= date : exchDate > date;
    return settled && affirmDate < date;
}

// Runs two requests in a row: 6005 fetches the definition of the report and 6007 its data. It
// returns true only when both were sent and both replies passed CheckRspCode; a failed send shows
// the no-connection box here. The date is a day for the daily report and a year with month for the
// monthly one.
bool QueryStatement(ui::HWND owner, bool daily, const std::string& date,
                    Rsp6007ReportData& reply) {
    CTraderCpMgr& mgr = shell::SessionManager();
    Req6005ReportDef def;
    def.oper_flag = 1;
    def.report_id = daily ? "RptAcctSettleCollectTrader" : "RptAcctSettleCollectMonthTrader";
    Rsp6005ReportDef defReply;
    if (SendRequest(mgr, defReply, def, "6005") != 0) {
        Box(owner, kNoConnectionText);
        return false;
    }
    // The definition's refusal is the server's word, not an empty statement.
    if (!mgr.CheckRspCode(defReply.rsp_code, defReply.rsp_msg, true)) return false;
    Req6007ReportData data;
    data.oper_flag = 1;
    data.exch_date = date;
    // The data sources named by the definition go into the data request, which is why 6005 has to
    // succeed first.
    data.alm_ds_list = defReply.alm_data_source;
    if (SendRequest(mgr, reply, data, "6007") != 0) {
        Box(owner, kNoConnectionText);
        return false;
    }
    return mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true);
}

// ---- CReportView ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CReportView, ui::Dialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_ERASEBKGND()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CReportView::CReportView() {
    SetLayout(ScreenLayout());
    // Set in the constructor because BuildStatement reads it for the customer section and its
    // widths.
    organisation = shell::AppSettings().OrganisationName();
}

CReportView::~CReportView() {
    // GDI does not delete a bitmap that is still selected into a device context, so the former one
    // is put back before the members are destroyed.
    if (canvas_ && oldBitmap_) canvas_->SelectObject(oldBitmap_);
}

// The statement is built before the window exists, because creating the window runs OnInitDialog,
// which measures and draws the sections. The caller must have set kind by then.
bool CReportView::CreateReport(ui::Window* parent, const Rsp6007ReportData& reply,
                               const std::string& caption) {
    BuildStatement(reply);
    title = caption;
    ui::DialogTemplate t = shell::ShellTemplate(138, "", ui::kChildDialogStyle | ui::WS_VSCROLL |
                                                             ui::WS_HSCROLL,
                                                200, 120);
    return CreateIndirect(t, parent);
}

bool CReportView::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    PrepareCanvas();
    // The page is drawn once here; painting and scrolling later only copy from the canvas.
    if (canvas_) PrintPage(canvas_.get(), &screenPrintInfo);
    return true;
}

// Creates the bitmap that holds the whole statement. Its height comes from measuring the report,
// and its width from the larger of the client area and a fixed-pitch ruler line, so it needs a
// window and the built sections.
void CReportView::PrepareCanvas() {
    if (!m_hWnd) return;
    ui::ClientDC client(m_hWnd);
    ui::Rect rect;
    GetClientRect(&rect);
    ui::HFONT fixed = ui::CreatePointFont(120, "FixedSys", &client);
    ui::HGDIOBJ old = client.SelectObject(fixed);
    const std::string ruler =
        "---------1---------2---------3---------4---------5---------6---------7---------8---";
    // The ruler is cut to 81 characters, and their width in the fixed font is the least text width
    // the canvas must hold.
    const int rulerWidth = client.GetTextExtent(ruler.substr(0, 81)).cx;
    // The font has to leave the device context before it is deleted, since GDI objects must not be
    // deleted while selected.
    client.SelectObject(old);
    ui::DeleteObject(fixed);
    int height = 0;
    MeasureReport(&screenPrintInfo, &height);
    canvasHeight_ = height + 100;
    canvas_ = std::make_unique<ui::DC>();
    canvas_->CreateCompatibleDC(&client);
    // With a client width of 600 and a ruler of 648 the base is 748; a client of 900 would win and
    // give 900. yScale is then applied to the base.
    const int base = std::max(rect.Width(), rulerWidth + 100);
    canvasWidth_ = int(float(base) * yScale);
    // The bitmap is made compatible with the window's context, not with the new memory context,
    // which starts out with a monochrome bitmap and would yield a canvas without colours.
    bitmap_.CreateCompatibleBitmap(&client, canvasWidth_, canvasHeight_);
    // The former bitmap is kept for the destructor, which has to select it back.
    oldBitmap_ = canvas_->SelectObject(bitmap_);
    // A new bitmap has undefined contents, so it is filled before anything is drawn on it.
    canvas_->FillSolidRect(ui::Rect(0, 0, canvasWidth_, canvasHeight_), ui::RGB(255, 255, 255));
    canvas_->SetBkMode(ui::TRANSPARENT);
}

void CReportView::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    // Where the window reaches past the canvas it stays white.
    dc.FillSolidRect(client, ui::RGB(255, 255, 255));
    // The scroll positions serve as the source origin, so a position of 40 puts canvas row 40 at
    // the top of the window.
    if (canvas_)
        dc.BitBlt(0, 0, client.Width(), client.Height(), canvas_.get(), GetScrollPos(ui::SB_HORZ),
                  GetScrollPos(ui::SB_VERT), ui::SRCCOPY);
}

// The range is the part of the canvas that does not fit: a height of 1200 in a window of 500
// scrolls from 0 to 700, where the last canvas row meets the lower edge. A window larger than the
// canvas gets the range 0 to 0.
void CReportView::OnSize(ui::UINT, int cx, int cy) {
    SetScrollRange(ui::SB_HORZ, 0, std::max(0, canvasWidth_ - cx));
    SetScrollRange(ui::SB_VERT, 0, std::max(0, canvasHeight_ - cy));
}

// Serves both bars. A line step moves 5 pixels and a page step 10, each held within the range,
// while dragging takes the position from the message. Unknown codes leave the position as it was.
void CReportView::Scroll(int bar, ui::UINT code, ui::UINT pos) {
    int minPos = 0, maxPos = 0;
    GetScrollRange(bar, &minPos, &maxPos);
    const int p = GetScrollPos(bar);
    int next = p;
    switch (int(code)) {
        case ui::SB_LINEUP: next = p - 5 < minPos ? 0 : p - 5; break;
        case ui::SB_LINEDOWN: next = std::min(p + 5, maxPos); break;
        case ui::SB_PAGEUP: next = std::max(p - 10, minPos); break;
        case ui::SB_PAGEDOWN: next = std::min(p + 10, maxPos); break;
        case ui::SB_THUMBPOSITION:
        case ui::SB_THUMBTRACK: next = int(pos); break;
        case ui::SB_TOP: next = minPos; break;
        case ui::SB_BOTTOM: next = maxPos; break;
        default: break;
    }
    // The end-of-scroll notice carries no new position, so it leads to a repaint without setting
    // one.
    if (int(code) != ui::SB_ENDSCROLL) SetScrollPos(bar, next);
    Invalidate(true);
    UpdateWindow();
}

// Each wheel message moves 5 pixels whatever the size of delta; only its sign counts, and a
// negative one scrolls down. A delta of zero changes nothing and causes no repaint.
bool CReportView::OnMouseWheel(ui::UINT, short delta, ui::Point) {
    int minPos = 0, maxPos = 0;
    GetScrollRange(ui::SB_VERT, &minPos, &maxPos);
    const int p = GetScrollPos(ui::SB_VERT);
    if (delta < 0)
        SetScrollPos(ui::SB_VERT, std::min(p + 5, maxPos));
    else if (delta > 0)
        SetScrollPos(ui::SB_VERT, p - 5 < minPos ? 0 : p - 5);
    if (delta != 0) {
        // No background erase is asked for, because OnPaint fills the client area itself.
        Invalidate(false);
        UpdateWindow();
    }
    return true;
}

// Wheel messages go to the window with the focus, so the view takes it as soon as the mouse moves
// over it.
void CReportView::OnMouseMove(ui::UINT, ui::Point) { SetFocus(); }

// The workbook is made from the sections this view already holds, without a new request, so it
// shows the same statement as the screen.
void CReportView::ExportToWorkbook() {
    if (!DeliverWorkbook(StatementWorkbook(*this), "statement"))
        ui::MessageBox(m_hWnd, "创建Excel服务失败！", "信息提示", ui::MB_OK);
}

// ---- CReportDlg -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CReportDlg, ui::Dialog)
ON_WM_SIZE()
ON_MESSAGE(ui::WM_CTLCOLORDLG, OnCtlColor)
ON_MESSAGE(ui::WM_CTLCOLORSTATIC, OnCtlColor)
ON_MESSAGE(ui::WM_CTLCOLORBTN, OnCtlColor)
END_MESSAGE_MAP()

CReportDlg::CReportDlg() { white_.CreateSolidBrush(ui::RGB(255, 255, 255)); }

bool CReportDlg::CreateIn(ui::Window* parent) {
    ui::DialogTemplate t = shell::ShellTemplate(
        137, "", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME |
                     ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX | ui::DS_SETFONT,
        520, 320);
    t.items = {
        ui::LText("静态", kStatementStatic, 0, 0, 10, 0),
        ui::PushButton("输出到excel", kStatementExport, 10, 300, 56, 15),
        ui::PushButton("打印预览", kStatementPreview, 72, 300, 50, 15),
        ui::PushButton("确认日结单", kStatementConfirm, 380, 300, 56, 15, 0, ui::WS_VISIBLE),
        ui::PushButton("关闭", ui::IDCANCEL, 450, 300, 50, 15),
    };
    return CreateIndirect(t, parent);
}

// Serves the dialog, static and button colour messages alike. The system goes on using the
// returned brush after the call, so it has to be the member white_ and not a local one.
ui::LRESULT CReportDlg::OnCtlColor(ui::WPARAM wParam, ui::LPARAM) {
    if (auto* dc = reinterpret_cast<ui::DC*>(wParam)) dc->SetBkColor(ui::RGB(255, 255, 255));
    return static_cast<ui::LRESULT>(white_.GetSafeHandle());
}

// The text heads the view and the print preview. daily_ and date_ must match: the day form needs
// eight digits and the month form six.
std::string CReportDlg::GetCaption() const {
    return daily_ ? FormatDayText(date_) + "客户日结单" : FormatMonthText(date_) + "客户月结单";
}

// The order matters: daily_, date_ and reply_ are read by CreateView and UpdateConfirmButton. The
// reply is kept because the print preview builds its own statement from it later.
void CReportDlg::ShowStatement(bool daily, const Rsp6007ReportData& reply,
                               const std::string& date) {
    daily_ = daily;
    SetWindowText(daily ? "日结单查询" : "月结单查询");
    date_ = date;
    reply_ = reply;
    CreateView();
    UpdateConfirmButton();
    // Comes after CreateView, so that the size message it causes finds the view and lays it out,
    // which in turn sets the view's scroll ranges.
    SetWindowPos(nullptr, 300, 150, 780, 500, ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    ShowWindow(ui::SW_SHOW);
}

void CReportDlg::CreateView() {
    view_ = new CReportView;
    // Must precede CreateReport, where the fund order and one grid heading are chosen by kind.
    view_->kind = daily_ ? ReportKind::kDaily : ReportKind::kMonthly;
    if (!view_->CreateReport(this, reply_, GetCaption())) {
        delete view_;
        // The other methods test view_ before using it, so a failed creation leaves a window
        // without a view in which export does nothing.
        view_ = nullptr;
        return;
    }
    view_->ShowWindow(ui::SW_SHOW);
}

// Hides the button first and shows it again only at the end, so every early return (monthly
// statement, failed send, refused reply) leaves it hidden. The request with oper_flag 1 asks for
// the confirmed date; OnConfirm uses flag 2 to confirm.
void CReportDlg::UpdateConfirmButton() {
    ui::HWND button = ui::GetDlgItem(m_hWnd, kStatementConfirm);
    ui::ShowWindow(button, ui::SW_HIDE);
    if (!daily_) return;
    Req2201StatementAffirm request;
    request.oper_flag = 1;
    request.acct_no = shell::AppSettings().AccountId();
    request.affirm_date = date_;
    Rsp2201StatementAffirm reply;
    if (SendRequest(shell::SessionManager(), reply, request, "2201") != 0) {
        Box(m_hWnd, kNoConnectionText);
        return;
    }
    // An error reply carries no confirmed date to compare with.
    if (reply.rsp_code != kRspCodeSuccess) return;
    const SessionValues session = shell::AppSettings().Session();
    if (ConfirmButtonShown(date_, session.exchDate, session.marketState, reply.affirm_date))
        ui::ShowWindow(button, ui::SW_SHOW);
}

// Reads the state from the button itself, so there is no flag to keep in step. IsWindowVisible is
// also false while the dialog around the button is hidden.
bool CReportDlg::ConfirmShown() const {
    return ui::IsWindowVisible(ui::GetDlgItem(m_hWnd, kStatementConfirm));
}

// A failed or refused confirmation returns before the button is hidden, so the user can press it
// again. After a success the window closes through OnCancel, which also notifies the query dialog.
void CReportDlg::OnConfirm() {
    Req2201StatementAffirm request;
    request.oper_flag = 2;
    request.acct_no = shell::AppSettings().AccountId();
    request.affirm_date = date_;
    Rsp2201StatementAffirm reply;
    if (!SendChecked(m_hWnd, reply, request, "2201")) return;
    ui::ShowWindow(ui::GetDlgItem(m_hWnd, kStatementConfirm), ui::SW_HIDE);
    Box(m_hWnd, "日结单确认成功！");
    OnCancel();  // may end this object
}

// The application's main window; without one known to the layer, the last owner of `hwnd`.
ui::Window* ApplicationMainWindow(ui::HWND hwnd) {
    if (ui::HWND main = ui::GetMainWindow()) return ui::Window::FromHandle(main);
    // Climbs from window to parent or owner until there is none. A window that has neither gives
    // null instead of itself.
    ui::HWND top = hwnd;
    while (ui::HWND up = ui::GetParent(top)) top = up;
    return top == hwnd ? nullptr : ui::Window::FromHandle(top);
}

// The preview does not share the view's sections; it builds its own from reply_, so it works even
// when the view could not be created.
void CReportDlg::OnPrintPreview() {
    auto* frame = new CPrintFrame(ApplicationMainWindow(m_hWnd));
    if (!frame->HasWindow()) {
        // The frame is deleted here only if it has no window handle at all.
        if (!frame->m_hWnd) delete frame;
        return;
    }
    CPrintView* view = frame->printView;
    view->title = GetCaption();
    // kind and organisation have to be in place before BuildStatement, which reads both.
    view->kind = daily_ ? ReportKind::kDaily : ReportKind::kMonthly;
    view->organisation = shell::AppSettings().OrganisationName();
    view->BuildStatement(reply_);
    frame->ShowPreview();
}

void CReportDlg::OnExport() {
    if (view_ && view_->m_hWnd) view_->ExportToWorkbook();
}

// Also reached after a successful confirmation. The owner is told first: the monthly dialog just
// clears its pointer, while the daily one closes itself on the value 1.
void CReportDlg::OnCancel() {
    // The daily dialog closes with its statement and may take this window with it.
    const ui::HWND self = m_hWnd;
    if (owner_ && owner_->m_hWnd) owner_->SendMessage(kMsgStatementClosed, 1, 0);
    // After the message this object may be gone, so the test uses the saved handle and touches no
    // member.
    if (ui::IsWindow(self)) ui::DestroyWindow(self);
}

// The close button has no case of its own; its IDCANCEL goes on to the base class.
bool CReportDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case kStatementExport: OnExport(); return true;
        case kStatementPreview: OnPrintPreview(); return true;
        case kStatementConfirm: OnConfirm(); return true;
        default: break;
    }
    return ui::Dialog::OnCommand(wParam, lParam);
}

// Lays out the view above a strip of 32 pixels and the buttons along the bottom edge, two counted
// from the right and two from the left.
void CReportDlg::OnSize(ui::UINT, int cx, int cy) {
    if (ui::HWND s = ui::GetDlgItem(m_hWnd, kStatementStatic)) ui::MoveWindow(s, 0, 0, cx, 0, true);
    if (view_ && view_->m_hWnd) view_->MoveWindow(0, 0, cx, cy - 32);
    // Returns the control's handle and stores its rectangle in r. The rectangle is in screen
    // coordinates, so just its width and height are used; for a missing control r stays as it was.
    auto size = [&](int id, ui::Rect* r) {
        ui::HWND h = ui::GetDlgItem(m_hWnd, id);
        if (!h) return ui::HWND(0);
        ui::GetWindowRect(h, r);
        return h;
    };
    ui::Rect closeRect, r;
    ui::HWND close = size(ui::IDCANCEL, &closeRect);
    const int closeW = closeRect.Width(), closeH = closeRect.Height();
    // With cx = 780, cy = 460 and a close button of 75 by 23, y is 432 and closeX is 680.
    const int y = cy - closeH - 5;
    const int closeX = cx - closeW - 25;
    if (close) ui::MoveWindow(close, closeX, y, closeW, closeH, true);
    if (ui::HWND h = size(kStatementConfirm, &r))
        ui::MoveWindow(h, closeX - closeW - 10, y, r.Width(), r.Height(), true);
    // Kept apart from r because the preview button starts 10 pixels after the export button and
    // needs its width.
    ui::Rect exportRect;
    if (ui::HWND h = size(kStatementExport, &exportRect))
        ui::MoveWindow(h, 25, y, exportRect.Width(), exportRect.Height(), true);
    if (ui::HWND h = size(kStatementPreview, &r))
        ui::MoveWindow(h, 25 + exportRect.Width() + 10, y, r.Width(), r.Height(), true);
}

// ---- query dialogs --------------------------------------------------------------------------

namespace {
// The statement window of a query dialog, owned by it; null when it could not be made.
CReportDlg* OpenStatementWindow(ui::Window* owner, bool daily, const Rsp6007ReportData& reply,
                                const std::string& date) {
    auto* statement = new CReportDlg;  // ends itself with its window
    if (!statement->CreateIn(owner)) {
        // Without a window the object cannot end itself, so it is deleted by hand.
        delete statement;
        return nullptr;
    }
    // Set before the statement is shown, so that OnCancel finds whom to notify.
    statement->SetOwnerDlg(owner);
    statement->ShowStatement(daily, reply, date);
    return statement;
}
}  // namespace

CTradeForm_R15Dlg::CTradeForm_R15Dlg(bool queryAtOnce, ui::Window* parent)
    : queryAtOnce_(queryAtOnce) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

ui::DialogTemplate CTradeForm_R15Dlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(113, "日结单查询", ui::kDialogStyle | ui::DS_CENTER,
                                                200, 40);
    t.items = {
        ui::RText("*查询日期", 1067, 6, 14, 40, 10),
        ui::Control("", kStatementDate, ui::DATETIMEPICK_CLASS,
                    ui::DTS_SHORTDATEFORMAT | ui::WS_TABSTOP, 50, 12, 80, 14),
        ui::DefPushButton("查询(Q)", 1089, 140, 11, 50, 16),
        ui::PushButton("关闭(C)", 1065, 140, 30, 50, 16, 0, ui::WS_VISIBLE),
    };
    return t;
}

// The flag is set before the window exists, since WindowProc uses it to decide how WM_CLOSE ends
// the dialog.
bool CTradeForm_R15Dlg::CreateModeless(ui::Window* parent) {
    modeless_ = true;
    return CreateModelessFrom(*this, Template(), parent);
}

bool CTradeForm_R15Dlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    picker_.SubclassDlgItem(kStatementDate, this);
    SetPickerDate(picker_, shell::AppSettings().Session().lastExchDate);
    SetWindowText("日结单查询");
    // Has to come after the picker is filled, because OnQuery takes the date from it.
    if (queryAtOnce_) OnQuery();
    return true;
}

// One statement window at a time: while statement_ is set, a query just brings that window to the
// front. A failed query or window leaves the pointer null, so the user can try again.
void CTradeForm_R15Dlg::OnQuery() {
    if (statement_) {
        statement_->SetFocus();
        return;
    }
    const std::string date = DateCtrlToText(picker_);
    Rsp6007ReportData reply;
    if (!QueryStatement(m_hWnd, true, date, reply)) return;
    statement_ = OpenStatementWindow(this, true, reply, date);
}

bool CTradeForm_R15Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == 1089) {
        OnQuery();
        return true;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

ui::LRESULT CTradeForm_R15Dlg::WindowProc(ui::UINT message, ui::WPARAM wParam,
                                          ui::LPARAM lParam) {
    if (message == kMsgStatementClosed) {
        // Cleared before the dialog closes, so nothing can reach the statement window through it
        // any more.
        statement_ = nullptr;
        if (wParam == 1) SendMessage(ui::WM_CLOSE, 0, 0);
        return 1;
    }
    if (message == kMsgQueryStatement) {
        OnQuery();
        return 0;
    }
    // A modeless dialog has to be ended with DestroyWindow; the usual way of ending a dialog is
    // meant for modal ones. The modal case goes on to the base class.
    if (message == ui::WM_CLOSE && modeless_) {
        DestroyWindow();
        return 0;
    }
    return shell::CBaseDialog::WindowProc(message, wParam, lParam);
}

CTradeForm_R16Dlg::CTradeForm_R16Dlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

ui::DialogTemplate CTradeForm_R16Dlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(114, "月结单查询", ui::kDialogStyle | ui::DS_CENTER,
                                                200, 150);
    // The month box is read-only. Its text comes from OnInitDialog or from a month picked in the
    // calendar, and QueryMonthOf counts on the year-dash-month form both write.
    t.items = {
        ui::RText("*查询月份", 1067, 6, 14, 40, 10),
        ui::EditText(kMonthBox, 50, 12, 60, 14, ui::ES_READONLY),
        ui::PushButton("月历", kMonthCalendarButton, 114, 12, 24, 14),
        ui::DefPushButton("查询(Q)", 1089, 144, 11, 50, 16),
        ui::PushButton("关闭(C)", 1065, 144, 30, 50, 16, 0, ui::WS_VISIBLE),
    };
    return t;
}

bool CTradeForm_R16Dlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

bool CTradeForm_R16Dlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    ui::Rect box;
    ui::GetWindowRect(ui::GetDlgItem(m_hWnd, kMonthBox), &box);
    // The rectangle arrives in screen coordinates, but the calendar, a child window, is placed in
    // client coordinates.
    ScreenToClient(&box);
    calendar_.CreateIn(this, 0, 0);
    // The calendar starts 2 pixels below the box and reaches to x = 240 and y = 220: a box with
    // left 75 and bottom 42 gives a width of 165 and a height of 176. It stays hidden until its
    // button is pressed.
    calendar_.SetWindowPos(nullptr, box.left, box.bottom + 2, 240 - box.left, 218 - box.bottom,
                           ui::SWP_NOZORDER);
    calendar_.ShowWindow(ui::SW_HIDE);
    const std::string last = shell::AppSettings().Session().lastExchDate;
    if (last.size() == 8) {
        SetDlgItemText(kMonthBox, last.substr(0, 4) + "-" + last.substr(4, 2));
    } else {
        // Without an eight-digit exchange date the local clock decides. tm_year counts from 1900
        // and tm_mon from 0, so March 2024 gives "2024-3", which QueryMonthOf pads later.
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char text[32];
        std::snprintf(text, sizeof text, "%d-%d", tm.tm_year + 1900, tm.tm_mon + 1);
        SetDlgItemText(kMonthBox, text);
    }
    SetWindowText("月结单查询");
    return true;
}

// Unlike the daily dialog, a second query reports that a statement is already open and does not
// move the focus to it.
void CTradeForm_R16Dlg::OnQuery() {
    if (statement_) {
        Box(m_hWnd, "报表窗口已经打开！");
        return;
    }
    const std::string month = QueryMonthOf(GetDlgItemText(kMonthBox));
    Rsp6007ReportData reply;
    if (!QueryStatement(m_hWnd, false, month, reply)) return;
    statement_ = OpenStatementWindow(this, false, reply, month);
}

bool CTradeForm_R16Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case 1089: OnQuery(); return true;
        case kMonthCalendarButton:
            // The button toggles the calendar, so a second press closes it without changing the
            // month.
            calendar_.ShowWindow(calendar_.IsWindowVisible() ? ui::SW_HIDE : ui::SW_SHOW);
            return true;
        // Consumed without any action, so this command does not reach the base class.
        case 1200: return true;
        default: break;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

ui::LRESULT CTradeForm_R16Dlg::WindowProc(ui::UINT message, ui::WPARAM wParam,
                                          ui::LPARAM lParam) {
    if (message == kMsgStatementClosed) {
        statement_ = nullptr;  // the monthly dialog stays open for another query
        return 1;
    }
    // The calendar sends the year in wParam and the month in lParam: 2024 and 3 write "2024-3"
    // into the box, and the calendar is hidden again.
    if (message == shell::kMonthPickedMessage) {
        char text[32];
        std::snprintf(text, sizeof text, "%d-%d", int(wParam), int(lParam));
        SetDlgItemText(kMonthBox, text);
        calendar_.ShowWindow(ui::SW_HIDE);
        return 0;
    }
    return shell::CBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace trading::reports
