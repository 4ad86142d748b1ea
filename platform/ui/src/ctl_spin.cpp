// The spin button (up-down control): range, position, acceleration, the buddy window it
// drives, and its notifications.
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <cstring>

#include "base/text.h"
#include "ctl_host.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Draws two arrow buttons and runs the up-down logic behind them. Mouse presses, timer ticks and
// arrow keys all end in Step, which reads the buddy's number, lets the parent refuse or alter the
// change through UDN_DELTAPOS, then stores pos_, rewrites the buddy and sends a scroll message.
// The user may have typed in the buddy since, so its text is read back before pos_ is relied on.
// The painted widget holds no logic: SpinCtl sets its pressed direction and calls update().
class Arrows : public QWidget {
  public:
    bool horizontal = false;
    int pressed = 0;  // 1 up or right, -1 down or left

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect all = rect();
        QRect a = all, b = all;
        if (horizontal) {
            a.setRight(all.center().x());
            b.setLeft(all.center().x() + 1);
        } else {
            // QRect edges are inclusive, so the second half starts one pixel on: a height of 20
            // gives rows 0 to 9 and 10 to 19.
            a.setBottom(all.center().y());
            b.setTop(all.center().y() + 1);
        }
        // a: up (or left), b: down (or right)
        auto draw = [&](const QRect& r, QStyle::PrimitiveElement arrow, bool down) {
            QStyleOptionButton o;
            o.initFrom(this);
            o.rect = r;
            o.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &o, &p, this);
            QStyleOption ao;
            ao.initFrom(this);
            ao.rect = r.adjusted(2, 1, -2, -1);
            style()->drawPrimitive(arrow, &ao, &p, this);
        };
        // pressed is a direction, not a side. The first half is up (1) when vertical but left (-1)
        // when horizontal, so the value compared flips with the orientation.
        draw(a, horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp,
             pressed == (horizontal ? -1 : 1));
        draw(b, horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown,
             pressed == (horizontal ? 1 : -1));
    }
};

class SpinCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        arrows_ = new Arrows;
        arrows_->horizontal = (cs.style & UDS_HORZ) != 0;
        // The timer is a child of the arrows widget and is deleted with it.
        repeat_ = new QTimer(arrows_);
        QObject::connect(repeat_, &QTimer::timeout, repeat_, [this] {
            // The first tick comes 400 ms after the press, later ones every 50 ms. Held for one
            // second, the button makes about 14 steps: one at the press and 13 from the timer.
            repeat_->setInterval(50);
            Step(dir_);
        });
        return arrows_;
    }
    // A click leaves the focus where it is, for instance in the buddy the user is typing in.
    bool TakesFocusOnClick() const override { return false; }

    bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }

    void SetBuddy(HWND b) {
        buddy_ = b;
        if (!b) return;
        const std::uint32_t style = Style();
        // With an align style the control takes its own width out of the buddy's. A buddy 100 wide
        // at x 10 and a spin 16 wide give, for UDS_ALIGNRIGHT, a buddy of 84 at 10 and the spin at
        // 94; for UDS_ALIGNLEFT, the spin at 10 and the buddy at 26.
        if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
            Rect br, mine;
            ui::GetWindowRect(b, &br);
            ui::GetWindowRect(m_hWnd, &mine);
            const HWND parent = ParentHwnd();
            Point tl = br.TopLeft();
            // GetWindowRect gives screen coordinates, while MoveWindow places a child in its
            // parent's client coordinates.
            ui::ScreenToClient(parent, &tl);
            const int w = mine.Width();
            const int bw = std::max(0, br.Width() - w);
            if (style & UDS_ALIGNRIGHT) {
                ui::MoveWindow(b, tl.x, tl.y, bw, br.Height(), true);
                ui::MoveWindow(m_hWnd, tl.x + bw, tl.y, w, br.Height(), true);
            } else {
                ui::MoveWindow(b, tl.x + w, tl.y, bw, br.Height(), true);
                ui::MoveWindow(m_hWnd, tl.x, tl.y, w, br.Height(), true);
            }
        }
        WriteBuddy();
    }

    void WriteBuddy() {
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return;
        std::string t;
        if (base_ == 16) {
            t = base::Format("0x%X", unsigned(pos_));
        } else {
            t = base::Format("%d", pos_);
            if (!(Style() & UDS_NOTHOUSANDS)) {
                const bool neg = pos_ < 0;
                // The sign is taken off before grouping; counted as a digit, it would turn -123456
                // into "-,123,456".
                const std::string digits = neg ? t.substr(1) : t;
                std::string grouped = neg ? "-" : "";
                for (std::size_t i = 0; i < digits.size(); ++i) {
                    // A comma goes in where the digits still to come are a multiple of three:
                    // 1234567 gets one at i = 1 (six left) and at i = 4 (three left). The test on
                    // i prevents a leading comma in 123456.
                    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
                    grouped += digits[i];
                }
                t = grouped;
            }
        }
        ui::SetWindowText(buddy_, t);
    }

    // The buddy's number, as Windows reads it back; false when it is not one.
    bool ReadBuddy(int* v) const {
        // With no number kept in a buddy, pos_ is the answer and the read counts as good.
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) {
            *v = pos_;
            return true;
        }
        std::string t = ui::GetWindowText(buddy_);
        // WriteBuddy puts thousands separators in, and strtol would stop at the first one.
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        char* end = nullptr;
        const long n = std::strtol(t.c_str(), &end, base_ == 16 ? 16 : 10);
        // Text left over after the number, as in "12a", fails the read. Empty text needs its own
        // test, since strtol then ends on the terminator as it does after a full number. On
        // failure *v is untouched, so callers preset it with pos_.
        if (t.empty() || (end && *end)) return false;
        *v = int(n);
        return true;
    }

    // The range may run backwards, while std::clamp requires its lower bound not to exceed the
    // upper one.
    int Clamp(int v) const { return std::clamp(v, std::min(min_, max_), std::max(min_, max_)); }

    void Step(int dir) {
        int cur = pos_;
        ReadBuddy(&cur);
        // "Up" moves toward the maximum, whichever way the range runs.
        const int delta = (max_ >= min_) ? dir : -dir;
        NMUPDOWN nm;
        nm.iPos = cur;
        nm.iDelta = delta;
        // A nonzero reply leaves pos_ and the buddy as they were. Otherwise nm.iDelta is read
        // again below, so a handler can change the size of the step.
        if (Notify(&nm.hdr, UDN_DELTAPOS) != 0) return;  // refused
        int next = cur + nm.iDelta;
        const int lo = std::min(min_, max_), hi = std::max(min_, max_);
        if (next > hi || next < lo) {
            // Wrapping lands on the opposite end and drops the excess: in 0 to 10, a step of 5
            // from 8 gives 0, not 2. Without UDS_WRAP the result is 10.
            if (Style() & UDS_WRAP)
                next = next > hi ? lo : hi;
            else
                next = Clamp(next);
        }
        pos_ = next;
        WriteBuddy();
        // The parent is told last, so a handler that reads the buddy or the position finds the new
        // number.
        const HWND p = ParentHwnd();
        if (p)
            ui::SendMessage(p, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                            MAKEWPARAM(SB_THUMBPOSITION, std::uint16_t(pos_)), LPARAM(m_hWnd));
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!arrows_) return false;
        switch (message) {
            case WM_CREATE:
                if (Style() & UDS_AUTOBUDDY) {
                    // In a dialog this is the control created just before the spin button.
                    const HWND prev = ui::GetWindow(m_hWnd, GW_HWNDPREV);
                    if (prev) SetBuddy(prev);
                }
                return false;
            case UDM_SETRANGE:
                // The order is the reverse of the trackbar's: the low word is the maximum. pos_ is
                // pulled into the new range here, but the buddy's text is not rewritten.
                max_ = std::int16_t(LOWORD(std::uint32_t(lParam)));
                min_ = std::int16_t(HIWORD(std::uint32_t(lParam)));
                pos_ = Clamp(pos_);
                *r = 0;
                return true;
            case UDM_GETRANGE:
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(max_), std::uint16_t(min_))));
                return true;
            case UDM_SETRANGE32:
                min_ = int(std::intptr_t(wParam));
                max_ = int(lParam);
                pos_ = Clamp(pos_);
                *r = 0;
                return true;
            case UDM_GETRANGE32:
                if (wParam) *UnpackPtr<int>(wParam) = min_;
                if (lParam) *UnpackPtr<int>(lParam) = max_;
                *r = 0;
                return true;
            case UDM_SETPOS:
            case UDM_SETPOS32: {
                const int old = pos_;
                // UDM_SETPOS uses the low word as a signed 16-bit number, UDM_SETPOS32 the whole
                // lParam: 0x0000FFFB is -5 for the first and 65531 for the second, before
                // clamping.
                pos_ =
                    Clamp(message == UDM_SETPOS ? int(std::int16_t(LOWORD(std::uint32_t(lParam))))
                                                : int(lParam));
                WriteBuddy();
                *r = old;
                return true;
            }
            case UDM_GETPOS: {
                int v = pos_;
                const bool ok = ReadBuddy(&v);
                // A number outside the range still counts as read: 150 in a range of 0 to 100
                // becomes 100. The high word of the reply is 1 only when the text was no number,
                // and the low word is then the last good position.
                if (ok) pos_ = Clamp(v);
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(pos_), ok ? 0 : 1)));
                return true;
            }
            case UDM_GETPOS32: {
                int v = pos_;
                const bool ok = ReadBuddy(&v);
                if (ok) pos_ = Clamp(v);
                if (lParam) *UnpackPtr<int>(lParam) = ok ? 0 : 1;
                *r = pos_;
                return true;
            }
            case UDM_SETBUDDY: {
                *r = LRESULT(buddy_);
                SetBuddy(HWND(wParam));
                return true;
            }
            case UDM_GETBUDDY:
                *r = LRESULT(buddy_);
                return true;
            case UDM_SETBASE:
                *r = base_;
                // Other bases are ignored. The buddy is then rewritten in the current notation, so
                // 255 turns into 0xFF.
                if (wParam == 10 || wParam == 16) base_ = int(wParam);
                WriteBuddy();
                return true;
            case UDM_GETBASE:
                *r = base_;
                return true;
            case UDM_SETACCEL:
                *r = 1;
                return true;
            case UDM_GETACCEL:
                *r = 0;
                return true;
            case WM_LBUTTONDOWN:
            // The window class has CS_DBLCLKS, so the second of two quick clicks arrives as a
            // double click and must step as well.
            case WM_LBUTTONDBLCLK: {
                const Rect c = [&] {
                    Rect rc;
                    ui::GetClientRect(m_hWnd, &rc);
                    return rc;
                }();
                const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
                // Up is the right half when horizontal and the top half when vertical; at a height
                // of 20, y from 0 to 9 counts as up.
                dir_ = Horizontal() ? (x >= c.Width() / 2 ? 1 : -1) : (y < c.Height() / 2 ? 1 : -1);
                arrows_->pressed = dir_;
                arrows_->update();
                // Capture brings the button release here even when the mouse has left the control.
                ui::SetCapture(m_hWnd);
                Step(dir_);
                repeat_->start(400);
                *r = 0;
                return true;
            }
            case WM_LBUTTONUP:
            case WM_CAPTURECHANGED:
                if (arrows_->pressed) {
                    repeat_->stop();
                    // Cleared before ReleaseCapture, which itself causes WM_CAPTURECHANGED: that
                    // nested message then finds nothing pressed, and SB_ENDSCROLL goes out once.
                    arrows_->pressed = 0;
                    arrows_->update();
                    if (message == WM_LBUTTONUP) ui::ReleaseCapture();
                    if (const HWND p = ParentHwnd())
                        ui::SendMessage(p, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                                        MAKEWPARAM(SB_ENDSCROLL, std::uint16_t(pos_)),
                                        LPARAM(m_hWnd));
                }
                *r = 0;
                return true;
            case WM_KEYDOWN:
                if (wParam == WPARAM(VK_UP) || wParam == WPARAM(VK_RIGHT)) Step(1);
                if (wParam == WPARAM(VK_DOWN) || wParam == WPARAM(VK_LEFT)) Step(-1);
                *r = 0;
                return true;
            // Moving the mouse during a press neither stops nor reverses the repeat, as dir_ is
            // fixed at the press.
            case WM_MOUSEMOVE:
            case WM_KEYUP:
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    Arrows* arrows_ = nullptr;
    QTimer* repeat_ = nullptr;
    // The range starts out backwards, so until one is set "up" lowers the number.
    int min_ = 100, max_ = 0, pos_ = 0, base_ = 10, dir_ = 0;
    HWND buddy_ = 0;
};

const bool kRegistered = [] {
    RegisterControlClass(UPDOWN_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<SpinCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
