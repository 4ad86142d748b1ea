/*
 * Shows, for one instrument, the long, short and waiting percentages as three coloured bars, with
 * a dialog for the details of the long or short side. Both windows take their first values from
 * the session's stored record while they initialise, and later ones from kMsgWindVane, ignoring
 * records for other codes. Code and side must therefore be set before a window is created. Each
 * window registers its handle during initialisation and unregisters it on WM_DESTROY. The panel
 * made by VaneWindows frees itself when its window is gone.
 */
#include "trading/shell/wind_vane.h"

#include <algorithm>
#include <cstdlib>

#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace trading::shell {

namespace {

constexpr const char* kVaneBarClass = "VaneBar";

// A flat bar in one colour: the layer's progress bars draw in the desktop's style, the vane
// needs its red, green and blue. It answers the progress bar's range, position and colour
// messages.
class VaneBar : public ui::Window {
  public:
    static void Register() {
        // The static's initialiser runs once, so the class is registered a single time however
        // many panels are built.
        static const bool done = [] {
            ui::WindowClass wc;
            wc.name = kVaneBarClass;
            wc.factory = [] { return std::unique_ptr<ui::Window>(new VaneBar); };
            return ui::RegisterClass(wc);
        }();
        (void)done;
    }
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        switch (message) {
            case ui::PBM_SETRANGE: {
                const int old = ui::MAKELONG(std::uint16_t(lo_), std::uint16_t(hi_));
                // The two limits arrive packed in one value; the 16-bit signed casts keep negative
                // limits negative.
                lo_ = std::int16_t(ui::LOWORD(std::uintptr_t(lParam)));
                hi_ = std::int16_t(ui::HIWORD(std::uintptr_t(lParam)));
                Invalidate();
                return old;
            }
            case ui::PBM_SETPOS: {
                const int old = pos_;
                // std::clamp needs its bounds in order, hence min and max in case the range was
                // set reversed. With 0 to 100, a position of 130 is stored as 100.
                pos_ = std::clamp(int(std::intptr_t(wParam)), std::min(lo_, hi_), std::max(lo_, hi_));
                Invalidate();
                return old;
            }
            case ui::PBM_GETPOS:
                return pos_;
            case ui::PBM_SETBARCOLOR: {
                const ui::COLORREF old = colour_;
                colour_ = ui::COLORREF(lParam);
                Invalidate();
                return ui::LRESULT(old);
            }
            // Claims the erase as done, because WM_PAINT covers the whole client area itself;
            // erasing as well could cause flicker.
            case ui::WM_ERASEBKGND:
                return 1;
            case ui::WM_PAINT: {
                ui::PaintDC dc(m_hWnd);
                ui::Rect r;
                GetClientRect(&r);
                dc.FillSolidRect(r, ui::GetSysColor(ui::COLOR_WINDOW));
                // At least 1, so an empty range cannot divide by zero. With a width of 56 and
                // position 25 in 0 to 100, the fill is 56 * 25 / 100 = 14 wide.
                const int span = std::max(1, hi_ - lo_);
                ui::Rect fill = r;
                fill.right = r.left + r.Width() * (pos_ - lo_) / span;
                if (fill.right > fill.left) dc.FillSolidRect(fill, colour_);
                return 0;
            }
            default:
                return ui::Window::WindowProc(message, wParam, lParam);
        }
    }

  private:
    int lo_ = 0, hi_ = 100, pos_ = 0;
    ui::COLORREF colour_ = ui::RGB(0, 0, 255);
};

ui::DialogTemplate VaneTemplate() {
    // The template names the bar's class, so the class has to exist before a dialog is created
    // from it.
    VaneBar::Register();
    ui::DialogTemplate t = ShellTemplate(199, "", ui::WS_CHILD | ui::DS_CONTROL, 103, 29);
    t.fontFace = "Arial";
    // These arrays run in parallel: index 0 is long, 1 short and 2 waiting. The offset of 2 below
    // centres a bar of height 5 in a row of height 9.
    const int rows[] = {0, 10, 20};
    const int bars[] = {kVaneLongBar, kVaneShortBar, kVaneWaitBar};
    const int pcts[] = {kVaneLongPercent, kVaneShortPercent, kVaneWaitPercent};
    const int labels[] = {1372, 1373, 1374};
    const char* names[] = {"看多", "看空", "观望"};
    t.items.push_back(ui::LText("", kVaneCode, 1, 10, 30, 9));
    for (int i = 0; i < 3; ++i) {
        t.items.push_back(ui::LText(names[i], labels[i], 31, rows[i], 17, 9));
        t.items.push_back(ui::Control("", bars[i], kVaneBarClass, 0, 48, rows[i] + 2, 28, 5));
        t.items.push_back(ui::LText("", pcts[i], 78, rows[i], 16, 9));
    }
    t.items.push_back(ui::PushButton("▲", kVaneLongDetails, 94, 0, 9, 9));
    t.items.push_back(ui::PushButton("▼", kVaneShortDetails, 94, 10, 9, 9));
    return t;
}

// The dialog lives on the stack, which works because DoModal returns only after it has closed. The
// target goes in first, as initialisation picks labels and values by it.
void OpenDetailsModal(ui::Window* parent, const std::string& code, bool longSide) {
    CDlgWindVaneDetails dlg;
    dlg.m_pParentWnd = parent;
    dlg.SetTarget(code, longSide);
    dlg.DoModal();
}

class VaneWindows : public WindVaneWindows {
  public:
    // Returns the new panel's handle, or 0 if it could not be created. After success the object
    // belongs to its window, so a caller ends it by destroying that window, not by deleting it.
    ui::HWND Open(const std::string& instrument, ui::HWND parent) override {
        auto* vane = new CDlgWindVane;  // deletes itself with its window
        vane->SetCode(instrument);
        if (!vane->CreateVane(ui::Window::FromHandle(parent))) {
            delete vane;
            return 0;
        }
        vane->ShowWindow(ui::SW_SHOW);
        return vane->m_hWnd;
    }
};

// The order matches controls 1364 to 1367, and the value fields 1360 to 1363 beside them.
constexpr const char* kDetailLabelsLong[] = {"看多：", "开多仓均价：", "持多仓均价：", "持仓比例："};
constexpr const char* kDetailLabelsShort[] = {"看空：", "开空仓均价：", "持空仓均价：", "持仓比例："};

}  // namespace

// The panel's buttons open the details through this pointer, so the action can be replaced for all
// panels at once. The last argument is true for the long side.
void (*CDlgWindVane::openDetails)(ui::Window*, const std::string&, bool) = OpenDetailsModal;

bool CDlgWindVane::CreateVane(ui::Window* parent) { return CreateIndirect(VaneTemplate(), parent); }

// Any id other than the long or short bar's gives the waiting bar.
ui::ProgressCtrl& CDlgWindVane::Bar(int id) {
    return id == kVaneLongBar ? longBar_ : id == kVaneShortBar ? shortBar_ : waitBar_;
}

bool CDlgWindVane::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The members are tied to the template's controls first; the range and colour calls below need
    // those windows.
    longBar_.SubclassDlgItem(kVaneLongBar, this);
    shortBar_.SubclassDlgItem(kVaneShortBar, this);
    waitBar_.SubclassDlgItem(kVaneWaitBar, this);
    SetDlgItemText(kVaneCode, code_);
    const ui::COLORREF colours[] = {ui::RGB(255, 0, 0), ui::RGB(0, 255, 0), ui::RGB(173, 216, 230)};
    ui::ProgressCtrl* bars[] = {&longBar_, &shortBar_, &waitBar_};
    for (int i = 0; i < 3; ++i) {
        bars[i]->SetRange(0, 100);
        bars[i]->SetBarColor(colours[i]);
    }
    // The font is kept in a member because the labels go on using its handle after this method
    // returns.
    labelFont_.Attach(ui::CreateFont(13, 0, 0, 0, ui::FW_NORMAL, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0,
                                     0, 0, "Arial"));
    for (int id : {kVaneCode, 1372, 1373, 1374}) GetDlgItem(id)->SetFont(labelFont_.handle());
    SessionManager().Windows().RegisterWnd(wndkind::kWindVane, m_hWnd);
    // Remembered so that WM_DESTROY unregisters only a window that was registered, and only once.
    registered_ = true;
    // What arrived before the window was made.
    OnWindVane(CurrentSession().windVanes().Get(code_));
    return true;
}

void CDlgWindVane::OnWindVane(const WindVaneData& r) {
    // Registered windows may be told about other instruments; a record whose code differs leaves
    // the display as it is.
    if (r.prod_code != code_) return;
    SetDlgItemText(kVaneLongPercent, r.moreStorPer + "%");
    SetDlgItemText(kVaneShortPercent, r.nullStorPer + "%");
    SetDlgItemText(kVaneWaitPercent, r.lookPer + "%");
    // Bars take whole numbers, so atoi drops the fraction: "37.5" shows as 37.5% in the text but
    // sets the bar to 37.
    longBar_.SetPos(std::atoi(r.moreStorPer.c_str()));
    shortBar_.SetPos(std::atoi(r.nullStorPer.c_str()));
    waitBar_.SetPos(std::atoi(r.lookPer.c_str()));
}

bool CDlgWindVane::PreTranslateMessage(ui::MSG* msg) {
    // In a dialog, Enter and Escape normally stand for OK and Cancel, which could close this
    // embedded panel. Returning true uses up both the press and the release.
    if (msg && (msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_KEYUP) &&
        (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE))
        return true;
    return ui::Dialog::PreTranslateMessage(msg);
}

// Requires an object made with new. It is the last call for the window, and no member may be
// touched afterwards.
void CDlgWindVane::PostNcDestroy() { delete this; }

ui::LRESULT CDlgWindVane::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case kMsgWindVane:
            // wParam carries a pointer to the record; a null one is ignored, yet the message still
            // counts as handled.
            if (const auto* r = ui::UnpackPtr<const WindVaneData>(wParam)) OnWindVane(*r);
            return 0;
        case ui::WM_DESTROY:
            if (registered_) {
                // Done while the handle is still valid, so that the registry does not keep a dead
                // window. The message then goes on to the base class.
                SessionManager().Windows().UnregisterWnd(wndkind::kWindVane, m_hWnd);
                registered_ = false;
            }
            break;
        case ui::WM_COMMAND:
            // WM_COMMAND carries the notification in the high word and the control id in the low
            // word. Other commands go to the base class.
            if (ui::HIWORD(wParam) == ui::BN_CLICKED &&
                (ui::LOWORD(wParam) == kVaneLongDetails || ui::LOWORD(wParam) == kVaneShortDetails)) {
                openDetails(this, code_, ui::LOWORD(wParam) == kVaneLongDetails);
                return 0;
            }
            break;
        case ui::WM_CTLCOLORSTATIC: {
            const int id = ui::GetDlgCtrlID(ui::HWND(lParam));
            // Covers the code and the three row labels. A transparent background and a hollow
            // brush let the parent's surface show through; the percentage fields keep the default
            // drawing.
            if (id == kVaneCode || (id >= 1372 && id <= 1374)) {
                auto* dc = reinterpret_cast<ui::DC*>(wParam);
                dc->SetBkMode(ui::TRANSPARENT);
                dc->SelectObject(labelFont_);
                return ui::LRESULT(ui::GetStockObject(ui::HOLLOW_BRUSH));
            }
            break;
        }
        default:
            break;
    }
    return ui::Dialog::WindowProc(message, wParam, lParam);
}

ui::DialogTemplate CDlgWindVaneDetails::Template() const {
    ui::DialogTemplate t = ShellTemplate(200, "详细信息", ui::kDialogStyle | ui::DS_CENTER, 150, 120);
    t.items.push_back(ui::LText("", 1359, 8, 6, 130, 10));
    for (int i = 0; i < 4; ++i) {
        // Four rows start at 20, 33, 46 and 59. The last ends at 69, above the text box at 74.
        // Labels count up from 1364 and values from 1360, so 1368 is the first free id after them.
        t.items.push_back(ui::LText("", 1364 + i, 8, 20 + i * 13, 56, 10));
        t.items.push_back(ui::LText("", 1360 + i, 66, 20 + i * 13, 76, 10));
    }
    t.items.push_back(ui::EditText(1368, 8, 74, 134, 22,
                                   ui::ES_MULTILINE | ui::ES_READONLY | ui::WS_VSCROLL));
    t.items.push_back(ui::DefPushButton("关闭", ui::IDOK, 50, 101, 50, 14));
    return t;
}

// Modeless counterpart of DoModal, built from the same template.
bool CDlgWindVaneDetails::CreateDetails(ui::Window* parent) {
    return CreateIndirect(Template(), parent);
}

int CDlgWindVaneDetails::DoModal() {
    InitModalIndirect(Template(), m_pParentWnd);
    return ui::Dialog::DoModal();
}

bool CDlgWindVaneDetails::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The side is chosen once here for the labels, while ShowRecord checks long_ again for each
    // record.
    const char* const* labels = long_ ? kDetailLabelsLong : kDetailLabelsShort;
    for (int i = 0; i < 4; ++i) SetDlgItemText(1364 + i, labels[i]);
    ShowRecord(CurrentSession().windVanes().Get(code_));
    SessionManager().Windows().RegisterWnd(wndkind::kWindVane, m_hWnd);
    registered_ = true;
    return true;
}

void CDlgWindVaneDetails::ShowRecord(const WindVaneData& r) {
    SetDlgItemText(1359, code_);
    SetDlgItemText(1368, r.memo);
    // Empty values stay blank, so a missing figure does not appear as a lone percent sign or a
    // formatted amount.
    auto money = [](const std::string& v) { return v.empty() ? v : FormatMoney(v); };
    auto pct = [](const std::string& v) { return v.empty() ? v : v + "%"; };
    SetDlgItemText(1360, pct(long_ ? r.moreStorPer : r.nullStorPer));
    SetDlgItemText(1361, money(long_ ? r.openMoreStorAvg : r.openNullStorAvg));
    SetDlgItemText(1362, money(long_ ? r.haveMoreSotrAvg : r.haveNullStorAvg));
    SetDlgItemText(1363, pct(long_ ? r.haveMoreStorPer : r.haveNullStorPer));
}

ui::LRESULT CDlgWindVaneDetails::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == kMsgWindVane) {
        // A null record or one for another code changes nothing, but the message is consumed
        // either way.
        if (const auto* r = ui::UnpackPtr<const WindVaneData>(wParam); r && r->prod_code == code_)
            ShowRecord(*r);
        return 0;
    }
    if (message == ui::WM_DESTROY && registered_) {
        SessionManager().Windows().UnregisterWnd(wndkind::kWindVane, m_hWnd);
        registered_ = false;
    }
    return ui::Dialog::WindowProc(message, wParam, lParam);
}

WindVaneWindows& ShellWindVaneWindows() {
    // Created on first use and kept until the program ends, so the returned reference can be
    // stored.
    static VaneWindows windows;
    return windows;
}

}  // namespace trading::shell
