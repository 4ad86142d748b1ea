// The toolkit side of a window: one widget per window of the UI thread (made when the window
// or its top-level window is first shown), which copies the backing image out and turns the
// toolkit's input events into queued input messages.
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include "base/event_loop.h"
#include "base/text.h"
#include "core.h"
#include "nonclient.h"
#include "ui/app.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui::core {

// Carries state both ways between window records and Qt widgets. Inward, a WindowWidget turns
// mouse, wheel, key and input-method events into MSG records, which go to the capture, focus or
// hit window through PostInput. Outward, the Sync functions push geometry, visibility, stacking,
// title and frame from the record to its widget, and PaintSelf copies the backing image. The
// syncing flag keeps our own geometry changes from coming back as user changes. Widgets are made
// on the application's thread, a parent before its children, and dropped children first. Key and
// button state is shared in AsyncKeys under its own mutex.
QString ToQt(const std::string& gbk) { return QString::fromStdString(base::Utf8FromGbk(gbk)); }

std::string FromQt(const QString& s) {
    // Character by character, so that one character without a GBK form drops alone.
    std::string out;
    // UTF-32 keeps a surrogate pair together as one character, so an unconvertible one costs a
    // single beep and its neighbours survive.
    const std::u32string u32 = s.toStdU32String();
    for (char32_t c : u32) {
        std::string utf8 = QString::fromUcs4(&c, 1).toStdString();
        std::string gbk;
        if (base::Utf8ToGbk(utf8, &gbk)) {
            out += gbk;
        } else {
            MessageBeep();
        }
    }
    return out;
}

namespace {

// The process's application object is a widget application; the base event loop makes it
// through this factory when a loop is used first, or the layer makes it on its first window.
void* MakeWidgetApplication(int* argc, char** argv) {
    // QApplication keeps a reference to argc, so the integer behind the pointer has to outlive the
    // application object.
    auto* app = new QApplication(*argc, argv);
    // Closing the last window must not end the loops: the programs decide when they end.
    app->setQuitOnLastWindowClosed(false);
    return app;
}

// Runs during static initialisation. EnsureApplication installs the factory once more, which
// covers a call made before this initialiser has run.
const bool kFactoryInstalled = base::SetApplicationFactory(&MakeWidgetApplication);

}  // namespace

// True only when the process's application object is a widget application. If a plain
// QCoreApplication already exists it is left in place and the answer is false.
bool EnsureApplication() {
    (void)kFactoryInstalled;
    if (!QCoreApplication::instance()) {
        // On Linux the main thread is the one whose thread id equals the process id.
        if (gettid() != getpid()) return false;  // the toolkit starts on the main thread only
        base::SetApplicationFactory(&MakeWidgetApplication);
        base::EnsureApplication();
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

namespace {

// Widgets may be touched only on the thread that owns the application object, so both its kind and
// its thread are checked.
bool WidgetsHere() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Counts nested toolkit handlers by scope, so each way out of a handler, early returns included,
// brings the count back down.
struct HandlerDepth {
    HandlerDepth() { ++InQtHandlerDepth(); }
    ~HandlerDepth() { --InQtHandlerDepth(); }
};

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Packs buttons and modifiers into the low word of a mouse message: left button with Shift gives
// MK_LBUTTON | MK_SHIFT. Alt has no flag here and is dropped.
unsigned MkFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    unsigned f = 0;
    if (b & Qt::LeftButton) f |= MK_LBUTTON;
    if (b & Qt::RightButton) f |= MK_RBUTTON;
    if (b & Qt::MiddleButton) f |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) f |= MK_SHIFT;
    if (m & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Bit 0x80 means held and bit 0x01 is the toggle state. With toggle set, a key goes from 0x00 to
// 0x81 on the press, to 0x01 on release, and to 0x80 on the next press. Codes outside 1 to 255 are
// ignored.
void SetKey(KeyTable& t, int vk, bool down, bool toggle) {
    if (vk <= 0 || vk > 255) return;
    if (down) {
        if (toggle) t.keys[vk] ^= 0x01;
        t.keys[vk] |= 0x80;
    } else {
        t.keys[vk] &= ~0x80;
    }
}

// Takes the state from the event itself, so a modifier press or release that never reached us is
// corrected by the next event. The toggle bit stays as it was, because this runs on every mouse
// move too.
void SyncModifiers(KeyTable& t, Qt::KeyboardModifiers m) {
    SetKey(t, VK_SHIFT, (m & Qt::ShiftModifier) != 0, false);
    SetKey(t, VK_CONTROL, (m & Qt::ControlModifier) != 0, false);
    SetKey(t, VK_MENU, (m & Qt::AltModifier) != 0, false);
}

void SyncButtons(KeyTable& t, Qt::MouseButtons b) {
    SetKey(t, VK_LBUTTON, (b & Qt::LeftButton) != 0, false);
    SetKey(t, VK_RBUTTON, (b & Qt::RightButton) != 0, false);
    SetKey(t, VK_MBUTTON, (b & Qt::MiddleButton) != 0, false);
}

}  // namespace

namespace {

// Each button has three consecutive messages: down, up, double click. A right double click is
// therefore WM_RBUTTONDOWN + 2. Moves are answered first, because they carry no button and would
// otherwise end as 0, the answer for buttons that have no message.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton b) {
    int kind = 0;
    if (type == QEvent::MouseMove) return WM_MOUSEMOVE;
    if (type == QEvent::MouseButtonRelease) kind = 1;
    if (type == QEvent::MouseButtonDblClick) kind = 2;
    UINT base = WM_LBUTTONDOWN;
    if (b == Qt::RightButton) base = WM_RBUTTONDOWN;
    if (b == Qt::MiddleButton) base = WM_MBUTTONDOWN;
    if (b != Qt::LeftButton && b != Qt::RightButton && b != Qt::MiddleButton) return 0;
    return base + UINT(kind);
}

// The screen point of a position in a window's widget (our geometry decides), clamped.
Point ScreenPoint(HWND hwnd, QPoint local) {
    // Widget position minus the insets gives the client position, and the client origin makes it a
    // screen position. With insets 2 and 20 and an origin of (100, 200), local (10, 30) becomes
    // client (8, 10) and screen (108, 210).
    auto d = Find(hwnd);
    if (!d) return {};
    Rect inner = InnerInsets(*d);
    Point p(local.x() - inner.left, local.y() - inner.top);
    Point o = ClientOriginOnScreen(*d);
    p.Offset(o.x, o.y);
    // The remembered position is the unclamped one; only the returned point is held inside the
    // clip area.
    SetLastCursorPos(p);
    return ClampToClip(p);
}

}  // namespace

// Key state is updated before the target is examined, so a click that a disabled or dead window
// swallows still shows in AsyncKeys. With capture set, the message goes to the capturing window
// and the enabled test is skipped.
void QueueMouseEvent(HWND hwnd, QPoint local, QMouseEvent* e) {
    UINT message = ButtonMessage(e->type(), e->button());
    if (!message) return;
    ThreadQueue& q = Queue();
    const Point screen = ScreenPoint(hwnd, local);
    {
        std::lock_guard<std::mutex> lock(AsyncKeysMutex());
        SyncModifiers(AsyncKeys(), e->modifiers());
        SyncButtons(AsyncKeys(), e->buttons());
    }
    const HWND target = q.capture ? q.capture : hwnd;
    auto td = Find(target);
    if (!td || td->dead) return;
    if (!q.capture && !IsEnabledChain(*td)) {
        // Remainder 0 marks a press, so only presses beep. Moves need the explicit test:
        // WM_MOUSEMOVE lies one below WM_LBUTTONDOWN, and the unsigned difference wraps to
        // 0xFFFFFFFF, which also divides evenly by 3.
        if (message != WM_MOUSEMOVE && (message - WM_LBUTTONDOWN) % 3 == 0) MessageBeep();
        return;  // a disabled window (the owner of a modal dialog) takes no mouse input
    }
    Point client = screen;
    ui::ScreenToClient(target, &client);
    // 0 is a press, 1 a release and 2 a double click, for each of the three buttons.
    const UINT rel = (message - WM_LBUTTONDOWN) % 3;
    // Double clicks on a caption of ours count whatever the class says.
    const bool onOwnFrame = !q.capture && HasOwnCaption(*td) && !ClientRectOf(*td).PtInRect(client);
    if (message != WM_MOUSEMOVE && rel == 2 && !(td->classStyle & CS_DBLCLKS) && !onOwnFrame) {
        message -= 2;  // a double click is a plain press for classes without CS_DBLCLKS
    }
    MSG m;
    m.hwnd = target;
    m.message = message;
    m.wParam = MkFlags(e->buttons(), e->modifiers());
    // With capture the pointer may lie left of or above the client area. The 16-bit cast keeps the
    // sign in two's complement, so x = -5 travels as 0xFFFB.
    m.lParam = MAKELPARAM(std::uint16_t(client.x), std::uint16_t(client.y));
    m.time = ui::GetTickCount();
    m.pt = screen;
    PostInput(m);
}

// Only vertical movement is reported. The message goes to the capturing window, else the focus
// window, else the window under the pointer, and unlike the button messages it carries screen
// coordinates.
void QueueWheelEvent(HWND hwnd, QPoint local, QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    ThreadQueue& q = Queue();
    Point screen = ScreenPoint(hwnd, local);
    HWND target = q.capture ? q.capture : (q.focus ? q.focus : hwnd);
    auto td = Find(target);
    if (!td || (!q.capture && !IsEnabledChain(*td))) return;
    {
        std::lock_guard<std::mutex> lock(AsyncKeysMutex());
        SyncModifiers(AsyncKeys(), e->modifiers());
        SyncButtons(AsyncKeys(), e->buttons());
    }
    MSG m;
    m.hwnd = target;
    m.message = WM_MOUSEWHEEL;
    // The high word is the signed turn: -120, one usual notch towards the user, is stored as
    // 0xFF88.
    m.wParam = MAKEWPARAM(std::uint16_t(MkFlags(e->buttons(), e->modifiers())),
                          std::uint16_t(std::int16_t(delta)));
    m.lParam = MAKELPARAM(std::uint16_t(screen.x), std::uint16_t(screen.y));
    m.time = ui::GetTickCount();
    m.pt = screen;
    PostInput(m);
}

// Splits GBK text into one message per character. The bytes D6 D0 41 become WM_IME_CHAR with
// 0xD6D0 and then WM_CHAR with 0x41. A lead byte with nothing after it goes out as a plain
// WM_CHAR, so the loop never reads past the end.
void QueueCharacters(HWND hwnd, const std::string& gbk) {
    ThreadQueue& q = Queue();
    HWND target = q.focus ? q.focus : hwnd;
    auto td = Find(target);
    if (!td || td->dead || !IsEnabledChain(*td)) return;
    for (std::size_t i = 0; i < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        MSG m;
        m.hwnd = target;
        m.lParam = 1;
        m.time = ui::GetTickCount();
        m.pt = LastCursorPos();
        if (base::IsLeadByte(c) && i + 1 < gbk.size()) {
            m.message = WM_IME_CHAR;
            m.wParam = WPARAM((c << 8) | static_cast<unsigned char>(gbk[i + 1]));
            i += 2;
        } else {
            m.message = WM_CHAR;
            m.wParam = WPARAM(c);
            i += 1;
        }
        PostInput(m);
    }
}

void QueueKeyEvent(HWND hwnd, QKeyEvent* e) {
    const bool down = e->type() == QEvent::KeyPress;
    ThreadQueue& q = Queue();
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    const int vk = VkFromQtKey(e->key(), keypad);
    if (!vk) {
        // A key without a virtual code can still type: its text is queued directly as characters.
        // Its release, or a press without text, produces nothing.
        if (down && !e->text().isEmpty()) QueueCharacters(hwnd, FromQt(e->text()));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(AsyncKeysMutex());
        SyncModifiers(AsyncKeys(), e->modifiers());
        // Comes after the modifier sync, so that for a modifier key its own press or release has
        // the last word. Auto-repeat must not flip the toggle bit, or holding Caps Lock would
        // switch it back and forth.
        SetKey(AsyncKeys(), vk, down, down && !e->isAutoRepeat());
    }
    // Pressing Alt itself counts as Alt held, whatever the event's modifier flags say at that
    // moment.
    const bool alt = (e->modifiers() & Qt::AltModifier) || (vk == VK_MENU && down);
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    HWND target = q.focus;
    // Alt combinations are system keys unless Ctrl is held as well; F10 is one by itself.
    bool sys = (alt && !ctrl) || vk == VK_F10;
    if (!target) {
        target = q.active ? q.active : hwnd;
        sys = true;  // with no focus, keys go to the active window as system keys
    }
    auto td = Find(target);
    if (!td || td->dead || !IsEnabledChain(*td)) return;
    bool extended = false;
    const unsigned scan = ScanCodeOf(vk, &extended);
    // The low word is the repeat count 1 and the scan code starts at bit 16. Pressing A, scan code
    // 30, gives 0x001E0001, and releasing it gives 0xC01E0001.
    std::uint32_t lp = 1 | (scan << 16);
    // The Enter key of the keypad has the same virtual and scan code as the main one, so bit 24 is
    // what tells them apart.
    if (extended || (keypad && (vk == VK_RETURN || vk == VK_DIVIDE))) lp |= 1u << 24;
    if (alt) lp |= 1u << 29;
    if (down) {
        if (e->isAutoRepeat()) lp |= 1u << 30;
    } else {
        // A release reports the key as previously down (bit 30) and now going up (bit 31).
        lp |= (1u << 30) | (1u << 31);
    }
    MSG m;
    m.hwnd = target;
    m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = WPARAM(vk);
    m.lParam = LPARAM(lp);
    m.time = ui::GetTickCount();
    m.pt = LastCursorPos();
    if (down && !e->text().isEmpty()) {
        std::string gbk = FromQt(e->text());
        // The typed text travels with the key message through lPrivate instead of being queued as
        // characters here. Text that lost all its characters in the GBK conversion is not stored.
        if (!gbk.empty()) m.lPrivate = StoreKeyText(q, std::move(gbk));
    }
    PostInput(m);
}

// Holds the window handle and looks the record up again for each event, so it keeps no pointer to
// a record that may go away. Window state stays in the record and the queue; the widget forwards
// events and paints.
class WindowWidget : public QWidget {
  public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), hwnd_(hwnd) {
        // paintEvent covers the whole area itself, so the toolkit need not erase first, which
        // would flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        // Without tracking, moves would arrive only while a button is held.
        setMouseTracking(true);
        // Focus is kept in the queue's focus field, not in the toolkit; QueueKeyEvent picks the
        // receiving window.
        setFocusPolicy(Qt::NoFocus);
    }
    HWND hwnd() const { return hwnd_; }
    // The widget outlives its window until the deferred delete runs. With the handle at zero,
    // event() no longer queues keys for it.
    void Forget() { hwnd_ = 0; }
    // True while our own code moves or shows the widget, so FromToolkitGeometry does not take the
    // resulting events for a user's action.
    bool syncing = false;

  protected:
    bool event(QEvent* e) override {
        HandlerDepth depth;
        if (!hwnd_) return QWidget::event(e);
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // Every key goes to our focus window, Tab included.
                QueueKeyEvent(hwnd_, static_cast<QKeyEvent*>(e));
                return true;
            case QEvent::ShortcutOverride:
                // Accepting the override makes the toolkit deliver the key as a normal press
                // instead of using it for a shortcut.
                e->accept();
                return true;
            default:
                return QWidget::event(e);
        }
    }

    void paintEvent(QPaintEvent*) override {
        auto d = Find(hwnd_);
        if (!d) return;
        QPainter p(this);
        PaintSelf(p, *d, false);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        QueueMouseEvent(hwnd_, e->position().toPoint(), e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        QueueMouseEvent(hwnd_, e->position().toPoint(), e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QueueMouseEvent(hwnd_, e->position().toPoint(), e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QueueMouseEvent(hwnd_, e->position().toPoint(), e);
    }

    void wheelEvent(QWheelEvent* e) override { QueueWheelEvent(hwnd_, e->position().toPoint(), e); }

    // Leave tracking is one-shot: the flags are cleared before posting, so each request yields at
    // most one WM_MOUSELEAVE. While a window holds capture nothing is sent and the request stays
    // pending.
    void leaveEvent(QEvent*) override {
        ThreadQueue& q = Queue();
        if (q.track.hwnd == hwnd_ && (q.track.flags & TME_LEAVE) && !q.capture) {
            q.track.flags &= ~(TME_LEAVE | TME_HOVER);
            ui::PostMessage(hwnd_, WM_MOUSELEAVE, 0, 0);
        }
    }

    void inputMethodEvent(QInputMethodEvent* e) override {
        const QString commit = e->commitString();
        // Events that only change the text being composed have no commit string; only finished
        // text becomes characters.
        if (commit.isEmpty()) return;
        QueueCharacters(hwnd_, FromQt(commit));
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        // The toolkit asks this before it lets an input method work with the widget; without a
        // true here no commit text would arrive.
        if (query == Qt::ImEnabled) return true;
        if (query == Qt::ImCursorRectangle) return QRect(0, 0, 1, 16);
        return QWidget::inputMethodQuery(query);
    }

    void resizeEvent(QResizeEvent*) override { FromToolkitGeometry(); }
    void moveEvent(QMoveEvent*) override { FromToolkitGeometry(); }

    void closeEvent(QCloseEvent* e) override {
        e->ignore();  // the window decides, through WM_CLOSE
        // Posted, not sent, so the window's close handling starts after the toolkit has left this
        // event.
        ui::PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (!hwnd_ || !isWindow()) return;
        ThreadQueue& q = Queue();
        if (e->type() == QEvent::ActivationChange) {
            // The comparison with q.active stops a loop: an activation that our own code started
            // is already recorded there when the toolkit reports it.
            if (isActiveWindow() && q.active != hwnd_ && !(ui::GetWindowExStyle(hwnd_) & WS_EX_NOACTIVATE)) {
                ActivateTopLevel(q, hwnd_, WA_ACTIVE);
            } else if (!isActiveWindow() && q.active == hwnd_ && !QApplication::activeWindow()) {
                // Only when no window of the application is active any more. In a switch between
                // two of our windows, the newly active one reports the change.
                ActivateTopLevel(q, 0, WA_INACTIVE);
            }
        } else if (e->type() == QEvent::WindowStateChange) {
            auto d = Find(hwnd_);
            if (!d) return;
            // ShowWindowImpl sets showState before the widget is minimised, so only a change that
            // started at the window manager differs here and is turned into a command.
            if ((windowState() & Qt::WindowMinimized) && d->showState != SW_SHOWMINIMIZED) {
                ui::PostMessage(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            } else if (!(windowState() & Qt::WindowMinimized) && d->showState == SW_SHOWMINIMIZED) {
                ui::PostMessage(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
        }
    }

  private:
    // Takes over a move or resize done by the user. Toolkit geometry leaves out the frame while
    // our rectangle includes it: a 400 by 300 widget at (104, 130) with insets 4, 30, 4, 4 gives
    // the rectangle (100, 100, 508, 434). Children are skipped, since their geometry is set from
    // our side.
    void FromToolkitGeometry() {
        if (syncing || !isWindow()) return;
        auto d = Find(hwnd_);
        if (!d || d->dead) return;
        Rect f = FrameInsets(*d);
        QRect g = geometry();
        Rect wr(g.x() - f.left, g.y() - f.top, g.x() + g.width() + f.right,
                g.y() + g.height() + f.bottom);
        // An unchanged rectangle ends the exchange between record and widget here.
        if (wr == d->rect) return;
        SetWindowPosImpl(*d, 0, wr.left, wr.top, wr.Width(), wr.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE, true);
    }

    HWND hwnd_;
};

// Draws the whole window with its non-client bands, or with clientOnly just the client area at the
// painter's origin. The size is worked out from client area plus insets, not from the widget.
void PaintSelf(QPainter& p, WindowData& d, bool clientOnly) {
    const Rect inner = InnerInsets(d);
    const Rect client = ClientRectOf(d);
    const int w = client.Width() + inner.left + inner.right;
    const int h = client.Height() + inner.top + inner.bottom;
    if (!clientOnly && (inner.left || inner.top || inner.right || inner.bottom)) {
        // Our own non-client bands: a plain rendering of borders, edges and scroll-bar places.
        p.fillRect(QRect(0, 0, w, h), ToColor(GetSysColor(COLOR_3DFACE)));
        // These are the outermost pixels, both ends included: a width of 200 gives x1 = 199. Each
        // border drawn moves the box inwards, so the next one lands inside it.
        int x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;
        if (HasOwnCaption(d)) {
            // A child's caption is ours to draw; edges and scroll bars sit inside it.
            PaintOwnCaption(p, d, w, h);
            const Rect bands = OwnCaptionBands(d);
            x0 = bands.left, y0 = bands.top, x1 = w - 1 - bands.right, y1 = h - 1 - bands.bottom;
        } else if (d.parent && (d.frameStyle & WS_BORDER)) {
            p.setPen(ToColor(GetSysColor(COLOR_WINDOWFRAME)));
            // A one-pixel pen paints one column and row beyond the given size, so x1 - x0 reaches
            // exactly column x1.
            p.drawRect(x0, y0, x1 - x0, y1 - y0);
            ++x0, ++y0, --x1, --y1;
        }
        // Two nested rings make the sunken look, dark at top and left, light at bottom and right.
        // The light lines are drawn second and so own the shared corners.
        if (d.frameExStyle & WS_EX_CLIENTEDGE) {
            p.setPen(ToColor(GetSysColor(COLOR_3DSHADOW)));
            p.drawLine(x0, y0, x1, y0);
            p.drawLine(x0, y0, x0, y1);
            p.setPen(ToColor(GetSysColor(COLOR_3DHILIGHT)));
            p.drawLine(x0, y1, x1, y1);
            p.drawLine(x1, y0, x1, y1);
            ++x0, ++y0, --x1, --y1;
            p.setPen(ToColor(GetSysColor(COLOR_3DDKSHADOW)));
            p.drawLine(x0, y0, x1, y0);
            p.drawLine(x0, y0, x0, y1);
            p.setPen(ToColor(GetSysColor(COLOR_3DLIGHT)));
            p.drawLine(x0, y1, x1, y1);
            p.drawLine(x1, y0, x1, y1);
        }
        // The bars lie right of and below the client area, inside the insets. They end with the
        // client area, so the square where both would meet keeps the face colour.
        if (d.frameStyle & (WS_VSCROLL | WS_HSCROLL)) {
            const QColor sb = ToColor(GetSysColor(COLOR_SCROLLBAR));
            if (d.frameStyle & WS_VSCROLL) {
                p.fillRect(QRect(inner.left + client.Width(), inner.top,
                                 GetSystemMetrics(SM_CXVSCROLL), client.Height()),
                           sb);
            }
            if (d.frameStyle & WS_HSCROLL) {
                p.fillRect(QRect(inner.left, inner.top + client.Height(), client.Width(),
                                 GetSystemMetrics(SM_CYHSCROLL)),
                           sb);
            }
        }
    }
    const QPoint at = clientOnly ? QPoint(0, 0) : QPoint(inner.left, inner.top);
    if (d.surface) {
        // The source rectangle has the client size, so the image is copied without scaling.
        p.drawImage(at, d.surface->image(), QRect(0, 0, client.Width(), client.Height()));
    } else {
        // The call needs this output, but the colour is used whatever it says. This fill stands in
        // until the window has a surface.
        bool has = false;
        p.fillRect(QRect(at, QSize(client.Width(), client.Height())),
                   ToColor(ClassBrushColor(d, &has)));
    }
}

namespace {
// The window's WM_GETMINMAXINFO answer limits what the user can size it to.
void ApplyTrackLimits(WindowData& d) {
    // The defaults come filled in; the window changes what it wants.
    MINMAXINFO mm;
    const Size screen = GetScreenSize();
    mm.ptMaxSize = Point(screen.cx, screen.cy);
    mm.ptMinTrackSize = Point(0, 0);
    mm.ptMaxTrackSize = Point(32767, 32767);
    // The handler runs window code that may drop the widget, hence the test after it.
    ui::SendMessage(d.hwnd, WM_GETMINMAXINFO, 0, PackPtr(&mm));
    if (!d.widget) return;
    const Rect f = FrameInsets(d);
    const int fx = f.left + f.right, fy = f.top + f.bottom;
    // Track sizes include the frame and widget limits do not: a minimum width of 200 with 4 pixels
    // of frame on each side becomes 192. The clamps keep the limits within what the toolkit
    // accepts.
    d.widget->setMinimumSize(std::max(0, mm.ptMinTrackSize.x - fx),
                             std::max(0, mm.ptMinTrackSize.y - fy));
    d.widget->setMaximumSize(std::clamp(mm.ptMaxTrackSize.x - fx, 1, QWIDGETSIZE_MAX),
                             std::clamp(mm.ptMaxTrackSize.y - fy, 1, QWIDGETSIZE_MAX));
}
}  // namespace

namespace {
// The toolkit's flags of a top-level window of this style.
Qt::WindowFlags TopLevelFlags(std::uint32_t style, std::uint32_t exStyle) {
    Qt::WindowFlags flags = Qt::Window;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask must match; a plain
    // border is no caption.
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    if (!caption) flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
    if (caption) {
        // CustomizeWindowHint turns the toolkit's default title buttons off, so only those that
        // the style bits add below appear.
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}
}  // namespace

QWidget* EnsureWidget(WindowData& d) {
    if (d.widget) return d.widget;
    // No widget can be made for message-only or dead windows, or from a thread other than the
    // window's own and the application's. Callers must expect null.
    if (d.messageOnly || d.dead || !WidgetsHere() || d.tid != ui::GetCurrentThreadId())
        return nullptr;
    QWidget* parentWidget = nullptr;
    Qt::WindowFlags flags;
    if (d.parent) {
        auto pd = Find(d.parent);
        if (!pd || !(parentWidget = EnsureWidget(*pd))) return nullptr;
    } else {
        flags = TopLevelFlags(d.style, d.exStyle);
        if (d.owner) {
            // An owned window takes the owner's widget as toolkit parent, which keeps it above the
            // owner. An owner without a widget is no obstacle; the window then simply has no
            // toolkit parent.
            if (auto od = Find(d.owner); od && od->widget) parentWidget = od->widget;
        }
    }
    auto* w = new WindowWidget(d.hwnd, parentWidget, flags);
    if (!d.parent && (d.exStyle & WS_EX_NOACTIVATE)) w->setAttribute(Qt::WA_ShowWithoutActivating);
    // Recorded before the steps below, because the track limits, the sync calls and the children
    // all look for the widget in the record.
    d.widget = w;
    if (!d.parent) ApplyTrackLimits(d);
    SyncWidgetTitle(d);
    SyncWidgetGeometry(d);
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // The list is copied so that the lock is free during the loop; making a child locks the
        // same mutex again.
        kids = d.children;
    }
    for (HWND k : kids) {
        if (auto kd = Find(k)) EnsureWidget(*kd);
    }
    // A child follows its own visible bit at once. A top-level window stays hidden here and is
    // shown by SyncWidgetVisibility.
    if (d.parent) {
        SyncWidgetStacking(d);
        w->setVisible((d.style & WS_VISIBLE) != 0);
    }
    // Told last, when the widget has its geometry and children. DropWidget calls the same hook
    // with null.
    if (d.widgetHook) d.widgetHook(w);
    return w;
}

// Pushes the record's rectangle to the widget. A child's rectangle is relative to the parent's
// client area, so the parent's insets are added: left 10 with an inset of 2 lands at 12. For a
// top-level window the frame is taken off, the reverse of FromToolkitGeometry, and at least one
// pixel is kept each way.
void SyncWidgetGeometry(WindowData& d) {
    auto* w = static_cast<WindowWidget*>(d.widget.data());
    if (!w) return;
    Rect r;
    QRect g;
    if (d.parent) {
        r = d.rect;
        Rect pi;
        if (auto pd = Find(d.parent)) pi = InnerInsets(*pd);
        g = QRect(r.left + pi.left, r.top + pi.top, r.Width(), r.Height());
    } else {
        Rect f = FrameInsets(d);
        r = d.rect;
        g = QRect(r.left + f.left, r.top + f.top, std::max(1, r.Width() - f.left - f.right),
                  std::max(1, r.Height() - f.top - f.bottom));
    }
    if (w->geometry() != g) {
        // setGeometry can deliver move and resize events before it returns; the flag makes the
        // widget ignore them.
        w->syncing = true;
        w->setGeometry(g);
        w->syncing = false;
    }
    // Repaints even when the geometry is the same.
    w->update();
}

// Follows the window's own visible bit; hidden ancestors are left to the toolkit, which does not
// display a child of a hidden widget. A window that should be hidden and has no widget needs none.
void SyncWidgetVisibility(WindowData& d) {
    const bool want = (d.style & WS_VISIBLE) != 0 && !d.dead;
    if (!d.widget) {
        if (!want) return;
        if (d.parent) {
            auto pd = Find(d.parent);
            // A child waits for its parent: when the parent's widget is made, EnsureWidget goes
            // through the children too.
            if (!pd || !pd->widget) return;
        }
        if (!EnsureWidget(d)) return;
    }
    auto* w = static_cast<WindowWidget*>(d.widget.data());
    w->syncing = true;
    if (!want) {
        w->hide();
    } else if (!d.parent && d.showState == SW_SHOWMINIMIZED) {
        w->showMinimized();
    } else if (!d.parent && d.showState == SW_SHOWMAXIMIZED) {
        w->showMaximized();
        // Puts the record's rectangle back in charge after the toolkit has maximised the window by
        // its own measure.
        SyncWidgetGeometry(d);
    } else if (!d.parent) {
        w->showNormal();
    } else {
        w->show();
    }
    w->syncing = false;
}

// A top-level window is raised only when it stands first in our own order. For a child, all the
// siblings are restacked, since one raise alone could not express a place in the middle.
void SyncWidgetStacking(WindowData& d) {
    if (!d.widget) return;
    if (!d.parent) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (!TopLevels().empty() && TopLevels().front() == d.hwnd) d.widget->raise();
        return;
    }
    auto pd = Find(d.parent);
    if (!pd) return;
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = pd->children;
    }
    // Bottom to top: each raise puts the next one above the previous.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (auto kd = Find(*it); kd && kd->widget) kd->widget->raise();
    }
}

void SyncWidgetTitle(WindowData& d) {
    if (!d.widget || d.parent) return;
    std::string t;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // Copied so that the lock is not held during the toolkit call.
        t = d.text;
    }
    d.widget->setWindowTitle(ToQt(t));
}

void SyncWidgetDecoration(WindowData& d) {
    if (!d.widget || d.parent || d.tid != ui::GetCurrentThreadId()) return;
    const Qt::WindowFlags flags = TopLevelFlags(d.frameStyle, d.frameExStyle);
    // Only gaining or losing the title frame is acted on, because new flags hide the window and
    // that should not happen for nothing.
    if (d.widget->windowFlags().testFlag(Qt::FramelessWindowHint) ==
        flags.testFlag(Qt::FramelessWindowHint))
        return;
    // Changing the flags hides a toolkit window: show it again as it was.
    const bool visible = d.widget->isVisible();
    d.widget->setWindowFlags(flags);
    // The frame insets may differ with the new decoration, so the widget is placed again before it
    // is shown.
    SyncWidgetGeometry(d);
    if (visible) d.widget->show();
}

// Works from the children up, so that each widget is detached and scheduled on its own instead of
// being destroyed along with its toolkit parent.
void DropWidget(WindowData& d) {
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d.children;
    }
    for (HWND k : kids) {
        if (auto kd = Find(k)) DropWidget(*kd);
    }
    auto* w = static_cast<WindowWidget*>(d.widget.data());
    if (w && d.widgetHook) d.widgetHook(nullptr);
    d.widget = nullptr;
    if (!w) return;
    // Comes before hide(), whose events would otherwise still be handled for the window that is
    // going away.
    w->Forget();
    w->hide();
    if (w->parentWidget()) w->setParent(nullptr);
    // Deferred, because the call may come from inside one of this widget's own event handlers.
    w->deleteLater();
}

// Turns a client rectangle into widget coordinates by adding the insets, clips it and asks for a
// repaint. The painting itself comes later, through paintEvent. Calls from other threads do
// nothing.
void UpdateWidget(WindowData& d, const Rect& clientRect) {
    if (!d.widget || d.tid != ui::GetCurrentThreadId()) return;
    const Rect inner = InnerInsets(d);
    Rect r = clientRect;
    r.OffsetRect(inner.left, inner.top);
    d.widget->update(ToQRect(r).intersected(d.widget->rect()));
}

namespace {
Qt::CursorShape ShapeOf(int id) {
    switch (id) {
        case IDC_IBEAM:
            return Qt::IBeamCursor;
        case IDC_WAIT:
            return Qt::WaitCursor;
        case IDC_CROSS:
            return Qt::CrossCursor;
        case IDC_UPARROW:
            return Qt::UpArrowCursor;
        // Here the toolkit names the direction from top left to bottom right the forward diagonal,
        // and the next case is its mirror.
        case IDC_SIZENWSE:
            return Qt::SizeFDiagCursor;
        case IDC_SIZENESW:
            return Qt::SizeBDiagCursor;
        case IDC_SIZEWE:
            return Qt::SizeHorCursor;
        case IDC_SIZENS:
            return Qt::SizeVerCursor;
        case IDC_SIZEALL:
            return Qt::SizeAllCursor;
        case IDC_NO:
            return Qt::ForbiddenCursor;
        case IDC_HAND:
            return Qt::PointingHandCursor;
        case IDC_APPSTARTING:
            return Qt::BusyCursor;
        case IDC_HELP:
            return Qt::WhatsThisCursor;
        default:
            return Qt::ArrowCursor;
    }
}
}  // namespace

void ApplyCursor(HCURSOR cursor) {
    if (!WidgetsHere()) return;
    ThreadQueue& q = Queue();
    // During capture the capturing window decides the cursor, wherever the pointer is.
    HWND under = q.capture ? q.capture : q.lastMouseWindow;
    auto d = Find(under);
    if (!d || !d->widget) return;
    // The hidden cursor gets a key of its own, so hiding and showing the same cursor again are
    // both noticed as changes. A zero handle never counts as already applied.
    const HCURSOR key = CursorShowCount() < 0 ? HCURSOR(-1) : cursor;
    if (d->appliedCursor == key && key) return;  // every mouse move asks again
    d->appliedCursor = key;
    QCursor c;
    if (CursorShowCount() < 0) {
        c = QCursor(Qt::BlankCursor);
    } else {
        if (const PixelImage* img = GetCursorImage(cursor); img && img->IsValid()) {
            QImage qi(reinterpret_cast<const uchar*>(img->pixels.data()), img->width, img->height,
                      QImage::Format_ARGB32);
            // The QImage above only refers to the cursor's pixels; copy() gives the cursor pixels
            // of its own.
            c = QCursor(QPixmap::fromImage(qi.copy()), img->hotspot.x, img->hotspot.y);
        } else {
            c = QCursor(ShapeOf(GetSystemCursorId(cursor)));
        }
    }
    d->widget->setCursor(c);
}

// Returns 0 for keys without a virtual code, which makes QueueKeyEvent fall back on the text.
// Keypad operators must be tested before the general table, since both share toolkit codes: an
// asterisk is VK_MULTIPLY on the keypad but the 8 key on the main block.
int VkFromQtKey(int key, bool keypad) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The digit 5 becomes VK_NUMPAD5 with the keypad flag and '5' without it.
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    if (keypad) {
        switch (key) {
            case Qt::Key_Asterisk:
                return VK_MULTIPLY;
            case Qt::Key_Plus:
                return VK_ADD;
            case Qt::Key_Minus:
                return VK_SUBTRACT;
            case Qt::Key_Period:
            case Qt::Key_Comma:
                return VK_DECIMAL;
            case Qt::Key_Slash:
                return VK_DIVIDE;
            default:
                break;
        }
    }
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        // The toolkit reports Shift+Tab as a key of its own; for us it is Tab with Shift held.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Clear:
            return VK_CLEAR;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Print:
            return VK_SNAPSHOT;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Meta:
            return VK_LWIN;
        case Qt::Key_Menu:
            return VK_APPS;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        case Qt::Key_ScrollLock:
            return VK_SCROLL;
        // The toolkit names the character and a virtual key names the physical key, so the shifted
        // and plain characters of one key share an answer. The pairs follow the US layout.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return VK_OEM_PLUS;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return VK_OEM_COMMA;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return VK_OEM_MINUS;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return VK_OEM_PERIOD;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return VK_OEM_2;
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return VK_OEM_1;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return VK_OEM_3;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return VK_OEM_4;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return VK_OEM_5;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return VK_OEM_6;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return VK_OEM_7;
        // Shifted digits of the main block.
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_ParenRight:
            return '0';
        default:
            return 0;
    }
}

// Goes the other way and always sets keypad. The mapping is not a full inverse: an exclamation
// mark maps to '1', which comes back as Key_1, and the punctuation keys return their unshifted
// character.
int QtKeyFromVk(int vk, bool* keypad) {
    *keypad = false;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        *keypad = true;
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    }
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_MULTIPLY:
            *keypad = true;
            return Qt::Key_Asterisk;
        case VK_ADD:
            *keypad = true;
            return Qt::Key_Plus;
        case VK_SUBTRACT:
            *keypad = true;
            return Qt::Key_Minus;
        case VK_DECIMAL:
            *keypad = true;
            return Qt::Key_Period;
        case VK_DIVIDE:
            *keypad = true;
            return Qt::Key_Slash;
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_CLEAR:
            return Qt::Key_Clear;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_SHIFT:
            return Qt::Key_Shift;
        case VK_CONTROL:
            return Qt::Key_Control;
        case VK_MENU:
            return Qt::Key_Alt;
        case VK_PAUSE:
            return Qt::Key_Pause;
        case VK_CAPITAL:
            return Qt::Key_CapsLock;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_SNAPSHOT:
            return Qt::Key_Print;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        case VK_LWIN:
            return Qt::Key_Meta;
        case VK_APPS:
            return Qt::Key_Menu;
        case VK_NUMLOCK:
            return Qt::Key_NumLock;
        case VK_SCROLL:
            return Qt::Key_ScrollLock;
        case VK_OEM_PLUS:
            return Qt::Key_Equal;
        case VK_OEM_COMMA:
            return Qt::Key_Comma;
        case VK_OEM_MINUS:
            return Qt::Key_Minus;
        case VK_OEM_PERIOD:
            return Qt::Key_Period;
        case VK_OEM_2:
            return Qt::Key_Slash;
        case VK_OEM_1:
            return Qt::Key_Semicolon;
        case VK_OEM_3:
            return Qt::Key_QuoteLeft;
        case VK_OEM_4:
            return Qt::Key_BracketLeft;
        case VK_OEM_5:
            return Qt::Key_Backslash;
        case VK_OEM_6:
            return Qt::Key_BracketRight;
        case VK_OEM_7:
            return Qt::Key_Apostrophe;
        default:
            return 0;
    }
}

// Gives the PC scan code of a virtual key, 0 if it has none here. The extended flag separates keys
// that share a code: Home and numpad 7 are both 71, and only Home is extended.
unsigned ScanCodeOf(int vk, bool* extended) {
    *extended = false;
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const unsigned rowStart[] = {16, 30, 44};
    if (vk >= 'A' && vk <= 'Z') {
        // Letters are numbered along each keyboard row: S is the second letter of the middle row,
        // so 30 + 1 = 31.
        for (int r = 0; r < 3; ++r) {
            if (const char* at = std::strchr(rows[r], vk))
                return rowStart[r] + unsigned(at - rows[r]);
        }
    }
    // The digit row runs from 1 to 9 as codes 2 to 10. Zero stands after 9 and gets 11 in the
    // switch below.
    if (vk >= '1' && vk <= '9') return 2 + unsigned(vk - '1');
    // Covers F1 to F10 as 59 to 68. F11 and F12 do not continue the run and have cases of their
    // own.
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return 59 + unsigned(vk - VK_F1);
    // Indexed by digit, while the codes follow the keypad's rows from the top: 7 to 9 come first
    // and 0 last. VK_NUMPAD5 gives 76.
    static const unsigned pad[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return pad[vk - VK_NUMPAD0];
    switch (vk) {
        case '0':
            return 11;
        case VK_ESCAPE:
            return 1;
        case VK_OEM_MINUS:
            return 12;
        case VK_OEM_PLUS:
            return 13;
        case VK_BACK:
            return 14;
        case VK_TAB:
            return 15;
        case VK_OEM_4:
            return 26;
        case VK_OEM_6:
            return 27;
        case VK_RETURN:
            return 28;
        case VK_CONTROL:
            return 29;
        case VK_OEM_1:
            return 39;
        case VK_OEM_7:
            return 40;
        case VK_OEM_3:
            return 41;
        case VK_SHIFT:
            return 42;
        case VK_OEM_5:
            return 43;
        case VK_OEM_COMMA:
            return 51;
        case VK_OEM_PERIOD:
            return 52;
        case VK_OEM_2:
            return 53;
        case VK_MULTIPLY:
            return 55;
        case VK_MENU:
            return 56;
        case VK_SPACE:
            return 57;
        case VK_CAPITAL:
            return 58;
        case VK_NUMLOCK:
            *extended = true;
            return 69;
        case VK_SCROLL:
            return 70;
        case VK_SUBTRACT:
            return 74;
        case VK_ADD:
            return 78;
        case VK_DECIMAL:
            return 83;
        case VK_F11:
            return 87;
        case VK_F12:
            return 88;
        // Same code as the main slash key, VK_OEM_2, told apart by the extended flag.
        case VK_DIVIDE:
            *extended = true;
            return 53;
        case VK_HOME:
            *extended = true;
            return 71;
        case VK_UP:
            *extended = true;
            return 72;
        case VK_PRIOR:
            *extended = true;
            return 73;
        case VK_LEFT:
            *extended = true;
            return 75;
        case VK_RIGHT:
            *extended = true;
            return 77;
        case VK_END:
            *extended = true;
            return 79;
        case VK_DOWN:
            *extended = true;
            return 80;
        case VK_NEXT:
            *extended = true;
            return 81;
        case VK_INSERT:
            *extended = true;
            return 82;
        case VK_DELETE:
            *extended = true;
            return 83;
        // Shares 55 with the keypad's multiply key, again separated by the flag.
        case VK_SNAPSHOT:
            *extended = true;
            return 55;
        case VK_LWIN:
            *extended = true;
            return 91;
        case VK_APPS:
            *extended = true;
            return 93;
        default:
            return 0;
    }
}

}  // namespace ui::core

namespace ui {

// The arguments must be handed over before the application object is made. If one exists already,
// the call does nothing and the arguments are ignored.
void InitApplication(int argc, char** argv) {
    if (QCoreApplication::instance()) return;
    base::SetApplicationArguments(argc, argv);
    core::EnsureApplication();
}

// Holds for any kind of application object, whereas WidgetsHere also demands a widget application.
bool IsUiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Tells only which kind of application exists, not whether the calling thread may use widgets.
bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace ui
