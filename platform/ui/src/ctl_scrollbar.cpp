// Scroll bars: the scroll-bar control and the bars of a window with WS_HSCROLL / WS_VSCROLL.
// Both keep a SCROLLINFO of their own and tell their owner what the user asks for
// (WM_HSCROLL / WM_VSCROLL with the SB_ code and the 16-bit position); the thumb stays where the
// owner puts it, except while it is dragged.
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <map>

#include "ctl_host.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

// Highest position the thumb can take. A page covers nPage positions, so the last page starts
// nPage - 1 before nMax: range 0..100 with page 10 gives 100 - 9 = 91. Page 0 and page 1 both give
// nMax. The result is never below nMin, which the clamp in Apply depends on.
int MaxPos(const SCROLLINFO& si) {
    return std::max(si.nMin, si.nMax - std::max(0, int(si.nPage) - 1));
}

// Applies the parts of `in` its mask names, with the Windows clamping. Answers the position.
int Apply(SCROLLINFO& si, const SCROLLINFO& in) {
    if (in.fMask & SIF_RANGE) {
        si.nMin = in.nMin;
        // A maximum below the minimum collapses the range to the single position nMin.
        si.nMax = std::max(in.nMin, in.nMax);
    }
    if (in.fMask & SIF_PAGE) si.nPage = in.nPage;
    // Widened to 64 bits before subtracting, because a range such as -2000000000..2000000000 would
    // overflow int.
    const UINT span = UINT(std::int64_t(si.nMax) - si.nMin + 1);
    // Runs even when the mask names only the range. Shrinking 0..100 to 0..4 with page 10 cuts the
    // page to 5, MaxPos becomes 0 and the position below falls to 0. Page and range must therefore
    // be settled before the position is clamped.
    if (si.nPage > span) si.nPage = span;
    if (in.fMask & SIF_POS) si.nPos = in.nPos;
    si.nPos = std::clamp(si.nPos, si.nMin, MaxPos(si));
    si.nTrackPos = si.nPos;
    return si.nPos;
}

// Fills only the fields the caller's mask names and leaves the others as they were. The track
// position is passed in because during a drag it lives in the widget, not in the stored
// SCROLLINFO.
void Read(const SCROLLINFO& si, SCROLLINFO* out, int trackPos) {
    if (out->fMask & SIF_RANGE) {
        out->nMin = si.nMin;
        out->nMax = si.nMax;
    }
    if (out->fMask & SIF_PAGE) out->nPage = si.nPage;
    if (out->fMask & SIF_POS) out->nPos = si.nPos;
    if (out->fMask & SIF_TRACKPOS) out->nTrackPos = trackPos;
}

// One bar: a toolkit scroll bar in front of a SCROLLINFO; `send` delivers the SB_ codes.
class Bar {
  public:
    SCROLLINFO si;
    // Becomes null by itself when the widget is destroyed, so it is tested before each use.
    QPointer<QScrollBar> qt;
    std::function<void(int code, int pos)> send;
    // True from thumb press to release. Meanwhile Sync leaves the widget alone, and TrackPos reads
    // from it.
    bool tracking = false;
    // Set by arrow, page and end actions but not by thumb moves, so the control can tell on
    // button-up whether an SB_ENDSCROLL is still owed.
    bool acted = false;

    // The range must be set before this call, since Sync copies it at once. The connections end
    // with the widget, but their lambdas hold `this`, so a Bar has to stay at its address while
    // the widget lives.
    void Bind(QScrollBar* b) {
        qt = b;
        Sync();
        QObject::connect(b, &QAbstractSlider::actionTriggered, b, [this](int a) { Action(a); });
        QObject::connect(b, &QAbstractSlider::sliderPressed, b, [this] { tracking = true; });
        QObject::connect(b, &QAbstractSlider::sliderReleased, b, [this] {
            // Cleared before anything is sent, so that a SetScrollPos made by the owner in reply
            // gets through Sync. If the thumb went from 10 to 40 and the owner ignores it, the
            // owner sees SB_THUMBPOSITION with 40 and SB_ENDSCROLL with 10, and the last Sync puts
            // the thumb back at 10.
            tracking = false;
            const int p = qt ? qt->sliderPosition() : si.nPos;
            Send(SB_THUMBPOSITION, p);
            Send(SB_ENDSCROLL, si.nPos);
            Sync();
        });
    }

    void Sync() {
        if (!qt || tracking) return;
        // Without the block, moving the slider here would raise actionTriggered and reach the
        // owner as SB_THUMBTRACK, as if the user had dragged.
        QSignalBlocker block(qt.data());
        // The range goes first because Qt bounds the slider position to the range in force.
        qt->setRange(si.nMin, MaxPos(si));
        qt->setPageStep(std::max(1, int(si.nPage)));
        qt->setSingleStep(1);
        qt->setSliderPosition(si.nPos);
        qt->setValue(si.nPos);
    }

    int TrackPos() const { return (qt && tracking) ? qt->sliderPosition() : si.nPos; }

    void Send(int code, int pos) {
        if (send) send(code, pos);
    }

    // Turns a toolkit action into an SB_ code. Qt emits actionTriggered after moving the slider
    // position but before taking it over as the value, so resetting the position at the end undoes
    // Qt's own step. If the owner called SetScrollPos during Send, si.nPos already holds the new
    // place. The widget pointer is tested again because the owner's handler may have destroyed the
    // widget.
    void Action(int a) {
        int code = -1;
        switch (a) {
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                // A drag reports the live position and returns early: the thumb is not pulled back
                // under the mouse, and `acted` stays unset because sliderReleased sends the
                // closing codes.
                if (qt) Send(SB_THUMBTRACK, qt->sliderPosition());
                return;
            default:
                return;
        }
        acted = true;
        Send(code, si.nPos);
        // The owner moves the thumb (SetScrollPos) or it stays.
        if (qt) qt->setSliderPosition(si.nPos);
    }

    // A key on a focused scroll-bar control.
    bool Key(int vk) {
        int code = -1;
        switch (vk) {
            case VK_UP:
            case VK_LEFT:
                code = SB_LINEUP;
                break;
            case VK_DOWN:
            case VK_RIGHT:
                code = SB_LINEDOWN;
                break;
            case VK_PRIOR:
                code = SB_PAGEUP;
                break;
            case VK_NEXT:
                code = SB_PAGEDOWN;
                break;
            case VK_HOME:
                code = SB_TOP;
                break;
            case VK_END:
                code = SB_BOTTOM;
                break;
            default:
                return false;
        }
        // Sends the position before the step; working out and setting the new one is left to the
        // owner. Both arrow pairs work whatever the bar's orientation.
        Send(code, si.nPos);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// The control

class ScrollBarCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        auto* b = new QScrollBar((cs.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        bar_.si.nMin = 0;
        bar_.si.nMax = 100;
        // The position is cut to 16 bits, so 70000 arrives as 4464; an owner with a larger range
        // reads the full value through GetScrollInfo. The control's own handle goes in lParam,
        // where window bars send 0.
        bar_.send = [this](int code, int pos) {
            const HWND p = ParentHwnd();
            if (!p) return;
            ui::SendMessage(p, (Style() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                            MAKEWPARAM(std::uint16_t(code), std::uint16_t(pos)), LPARAM(m_hWnd));
        };
        bar_.Bind(b);
        return b;
    }
    UINT CtlColorMessage() const override { return WM_CTLCOLORSCROLLBAR; }
    bool TakesFocusOnClick() const override { return (Style() & WS_TABSTOP) != 0; }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS;
                return true;
            case SBM_SETPOS: {
                // Taken before Apply, which overwrites it: this message answers the previous
                // position, while SBM_SETSCROLLINFO answers the new one.
                const int old = bar_.si.nPos;
                SCROLLINFO in;
                in.fMask = SIF_POS;
                in.nPos = int(std::intptr_t(wParam));
                Apply(bar_.si, in);
                bar_.Sync();
                *r = old;
                return true;
            }
            case SBM_GETPOS:
                *r = bar_.si.nPos;
                return true;
            case SBM_SETRANGE:
            case SBM_SETRANGEREDRAW: {
                const int old = bar_.si.nPos;
                SCROLLINFO in;
                in.fMask = SIF_RANGE;
                in.nMin = int(std::intptr_t(wParam));
                in.nMax = int(lParam);
                Apply(bar_.si, in);
                bar_.Sync();
                *r = old;
                return true;
            }
            case SBM_GETRANGE:
                // Either pointer may be null, and that half is then skipped.
                if (wParam) *UnpackPtr<int>(wParam) = bar_.si.nMin;
                if (lParam) *UnpackPtr<int>(lParam) = bar_.si.nMax;
                *r = 0;
                return true;
            case SBM_SETSCROLLINFO: {
                auto* in = UnpackPtr<const SCROLLINFO>(lParam);
                if (!in) {
                    *r = 0;
                    return true;
                }
                *r = Apply(bar_.si, *in);
                bar_.Sync();
                return true;
            }
            case SBM_GETSCROLLINFO: {
                auto* out = UnpackPtr<SCROLLINFO>(lParam);
                if (!out) {
                    *r = 0;
                    return true;
                }
                Read(bar_.si, out, bar_.TrackPos());
                *r = 1;
                return true;
            }
            case SBM_ENABLE_ARROWS:
                // All or nothing: any value but ESB_DISABLE_BOTH enables the whole bar.
                if (qt_) qt_->setEnabled(wParam != ESB_DISABLE_BOTH);
                *r = 1;
                return true;
            case WM_KEYDOWN:
                bar_.Key(int(wParam));
                *r = 0;
                return true;
            case WM_KEYUP:
                if (bar_.Key(int(wParam))) {
                    // Key() sent the step again; Windows ends a key scroll with SB_ENDSCROLL.
                }
                *r = 0;
                return true;
            case WM_LBUTTONDOWN:
                // Starts a new click. Returning false lets normal handling go on, and actions
                // fired from it set the flag again.
                bar_.acted = false;
                return false;
            case WM_LBUTTONUP: {
                // Default handling runs first, so that whatever the release triggers is done
                // before SB_ENDSCROLL goes out. A thumb drag leaves `acted` false and so does not
                // get a second SB_ENDSCROLL here.
                const LRESULT res = CommonProc(message, wParam, lParam);
                if (bar_.acted && !bar_.tracking) bar_.Send(SB_ENDSCROLL, bar_.si.nPos);
                bar_.acted = false;
                *r = res;
                return true;
            }
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

    Bar bar_;
};

// ---------------------------------------------------------------------------------------------
// Window bars

class WindowBars : public QObject {
  public:
    // Index 0 is the horizontal bar and 1 the vertical, matching SB_HORZ and SB_VERT. The
    // callbacks capture `this`, so the object must not move; the map holds it by unique_ptr.
    explicit WindowBars(HWND hwnd) : hwnd_(hwnd) {
        for (int i = 0; i < 2; ++i) {
            bars_[i].si.nMax = 100;
            bars_[i].send = [this, i](int code, int pos) {
                ui::SendMessage(hwnd_, i == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                                MAKEWPARAM(std::uint16_t(code), std::uint16_t(pos)), 0);
            };
        }
    }

    // Any value other than SB_VERT selects the horizontal bar, so callers check `bar` first.
    Bar& Of(int bar) { return bars_[bar == SB_VERT ? 1 : 0]; }

    // Moves the bars to a new widget, or only removes them when `w` is null. The scroll bars are
    // rebuilt as children of `w`, while range, page and position survive in bars_ and are copied
    // in by Bind.
    void Host(QWidget* w) {
        if (host_) host_->removeEventFilter(this);
        host_ = w;
        for (Bar& b : bars_) {
            if (b.qt) {
                // Deferred deletion, since this can run while the old scroll bar is still inside
                // one of its own signals.
                b.qt->deleteLater();
                b.qt = nullptr;
            }
        }
        if (!w) return;
        w->installEventFilter(this);
        for (int i = 0; i < 2; ++i) {
            auto* sb = new QScrollBar(i == 1 ? Qt::Vertical : Qt::Horizontal, w);
            bars_[i].Bind(sb);
        }
        Place();
    }

    // Lays the bars along the right and bottom edges, just outside the client area: with a left
    // inset of 2 and a client width of 300, the vertical bar starts at x = 302.
    void Place() {
        auto d = core::Find(hwnd_);
        if (!d || !host_) return;
        const Rect inner = core::InnerInsets(*d);
        const Rect client = core::ClientRectOf(*d);
        for (int i = 0; i < 2; ++i) {
            QScrollBar* sb = bars_[i].qt;
            if (!sb) continue;
            const bool vert = i == 1;
            // A bar shows only if the window has the style bit and ShowScrollBar has not hidden
            // it. Hiding leaves the style untouched.
            const bool want = (d->frameStyle & (vert ? WS_VSCROLL : WS_HSCROLL)) && !hidden_[i];
            if (vert) {
                sb->setGeometry(inner.left + client.Width(), inner.top,
                                GetSystemMetrics(SM_CXVSCROLL), client.Height());
            } else {
                sb->setGeometry(inner.left, inner.top + client.Height(), client.Width(),
                                GetSystemMetrics(SM_CYHSCROLL));
            }
            sb->setVisible(want);
            if (want) sb->raise();
        }
    }

    void SetHidden(int bar, bool hidden) {
        hidden_[bar == SB_VERT ? 1 : 0] = hidden;
        Place();
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == host_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest ||
                           e->type() == QEvent::Show)) {
            Place();
        }
        // Only observes; the widget still gets the event.
        return false;
    }

  private:
    HWND hwnd_;
    Bar bars_[2];
    bool hidden_[2] = {false, false};
    QPointer<QWidget> host_;
};

std::map<HWND, std::unique_ptr<WindowBars>>& AllBars() {
    static std::map<HWND, std::unique_ptr<WindowBars>> m;
    return m;
}

// Finds the bars of a window, dropping the entry if its handle is dead. With `make`, it creates
// them on first use, but only for a live window of the calling thread; otherwise the answer is
// null.
WindowBars* BarsOf(HWND hwnd, bool make) {
    auto& m = AllBars();
    auto it = m.find(hwnd);
    if (it != m.end()) {
        if (IsWindow(hwnd)) return it->second.get();
        m.erase(it);
    }
    if (!make || !IsWindow(hwnd) || GetWindowThreadProcessId(hwnd) != GetCurrentThreadId())
        return nullptr;
    // Each creation also sweeps out entries of destroyed windows, which keeps the map from
    // growing.
    for (auto i = m.begin(); i != m.end();) i = IsWindow(i->first) ? std::next(i) : m.erase(i);
    auto bars = std::make_unique<WindowBars>(hwnd);
    WindowBars* raw = bars.get();
    // Stored before the hook is installed, because the hook finds the bars through the map.
    m[hwnd] = std::move(bars);
    if (auto d = core::Find(hwnd)) {
        auto prev = d->widgetHook;
        // Chains to the earlier hook and looks the bars up by handle instead of keeping `raw`, so
        // a call after the entry is gone does nothing.
        d->widgetHook = [prev, hwnd](QWidget* w) {
            if (prev) prev(w);
            if (WindowBars* b = BarsOf(hwnd, false)) b->Host(w);
        };
        // A widget that already exists is hosted now; the hook serves those handed over later.
        if (d->widget) raw->Host(d->widget);
    }
    return raw;
}

// The initializer runs during static initialization and registers the class as a side effect.
const bool kRegistered = [] {
    RegisterControlClass(WC_SCROLLBAR, CS_DBLCLKS | CS_PARENTDC, COLOR_SCROLLBAR + 1, IDC_ARROW,
                         [] { return std::make_unique<ScrollBarCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl

// ---------------------------------------------------------------------------------------------
// The calls

namespace ui {

// Answers the position after clamping, or 0 when there is nothing to set. For SB_CTL, `hwnd` is
// the control itself. `redraw` is only passed on to controls; window bars update at once.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw) {
    if (!info) return 0;
    if (bar == SB_CTL)
        return int(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw ? 1 : 0, PackPtr(info)));
    ctl::WindowBars* b = ctl::BarsOf(hwnd, true);
    if (!b || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    ctl::Bar& one = b->Of(bar);
    const int pos = ctl::Apply(one.si, *info);
    // Has no effect during a drag: the new position is stored, but the thumb stays with the mouse
    // until release.
    one.Sync();
    return pos;
}

bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (!info) return false;
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, PackPtr(info)) != 0;
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    // Creates the bars if needed, so a window that never set any still answers with the starting
    // values.
    ctl::WindowBars* b = ctl::BarsOf(hwnd, true);
    if (!b) return false;
    ctl::Read(b->Of(bar).si, info, b->Of(bar).TrackPos());
    return true;
}

int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
    SCROLLINFO old;
    old.fMask = SIF_POS;
    // Read first because SetScrollInfo answers the new position, while this call answers the old.
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return true;
}

bool GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &si)) return false;
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return true;
}

bool ShowScrollBar(HWND hwnd, int bar, bool show) {
    // ShowWindow tells whether the window was visible before, not whether the call worked, so its
    // result is overridden.
    if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE) || true;
    ctl::WindowBars* b = ctl::BarsOf(hwnd, true);
    if (!b) return false;
    if (bar == SB_HORZ || bar == SB_BOTH) b->SetHidden(SB_HORZ, !show);
    if (bar == SB_VERT || bar == SB_BOTH) b->SetHidden(SB_VERT, !show);
    return true;
}

bool EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0) != 0;
    ctl::WindowBars* b = ctl::BarsOf(hwnd, true);
    if (!b) return false;
    for (int which : {SB_HORZ, SB_VERT}) {
        if (bar != which && bar != SB_BOTH) continue;
        // Null while the window has no hosted widget; that bar is then skipped.
        if (QScrollBar* q = b->Of(which).qt) q->setEnabled(arrows != ESB_DISABLE_BOTH);
    }
    return true;
}

}  // namespace ui
