// The hosting of toolkit widgets in control windows: creation, placement, fonts, colours,
// focus, and the round trip of input through the core's queue.
#include "ctl_host.h"

#include <QApplication>
#include <QChildEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "base/text.h"
#include "gdi_internal.h"
#include "ui/app.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace ui {

// Keeps a control window and its hosted Qt widget in step. Relay filters the widget's events: keys
// and committed input-method text are swallowed and queued as messages for the window, and a paint
// first refreshes the parent's colours. Control::WindowProc offers each message to OnMessage and
// then to CommonProc, which replays mouse and key input into the widget. The replay counter tells
// Relay to let those events through instead of queuing them again. The widget is made at
// WM_CREATE, attached to the window's widget by Host whenever that one appears, and detached at
// WM_NCDESTROY.
void InitCommonControls() {}

namespace ctl {

using core::Find;

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// A handle that resolves to no font falls back to the stock GUI font, then to the application
// font, so a null or stale handle still yields something usable.
QFont FontOf(HFONT font) {
    auto f = detail::LookupFont(font);
    if (!f) f = detail::LookupFont(GetStockObject(DEFAULT_GUI_FONT));
    if (!f) return QApplication::font();
    return f->Realize(1000).font;
}

// Follows the same fallback chain and the same Realize argument as FontOf, so the metrics describe
// the font the widget is given.
CellMetrics CellMetricsOf(HFONT font) {
    auto f = detail::LookupFont(font);
    if (!f) f = detail::LookupFont(GetStockObject(DEFAULT_GUI_FONT));
    if (!f) {
        const QFontMetrics fm(QApplication::font());
        return {fm.height(), fm.ascent()};
    }
    const detail::RealFont& rf = f->Realize(1000);
    return {rf.height, rf.ascent};
}

// Walks whole characters, so an offset inside a double-byte character rounds up past it. For "a",
// one double-byte character and "b" (4 bytes), byte 3 gives position 2, and so does byte 2. A lead
// byte at the very end counts as one character; offsets beyond the end give the full length.
int GbkToQtPos(const std::string& gbk, int bytePos) {
    int q = 0;
    const int n = int(gbk.size());
    for (int i = 0; i < n && i < bytePos;) {
        i += (base::IsLeadByte(static_cast<unsigned char>(gbk[std::size_t(i)])) && i + 1 < n) ? 2
                                                                                              : 1;
        ++q;
    }
    return q;
}

// The reverse count: one byte for a unit below 0x80, two for the rest. With the same example
// string, position 2 gives 1 + 2 = 3 bytes.
int QtToGbkPos(const QString& s, int qtPos) {
    int bytes = 0;
    for (int i = 0; i < s.size() && i < qtPos; ++i) bytes += s.at(i).unicode() < 0x80 ? 1 : 2;
    return bytes;
}

int GbkLength(const QString& s) { return QtToGbkPos(s, int(s.size())); }

// The pointer is borrowed: the window's record owns the object. The cast also turns away windows
// whose object is not a Control.
Control* ControlOf(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d || !d->ownedObject) return nullptr;
    return dynamic_cast<Control*>(d->ownedObject.get());
}

void RegisterControlClass(const char* name, std::uint32_t classStyle, int brushIndex, int cursorId,
                          std::function<std::unique_ptr<Window>()> make) {
    WindowClass wc;
    wc.name = name;
    wc.style = classStyle;
    wc.brushIndex = brushIndex;
    // A cursorId of 0 means the class gets no cursor, so nothing is loaded.
    wc.cursor = cursorId ? LoadSystemCursor(cursorId) : 0;
    wc.factory = std::move(make);
    RegisterClass(wc);
}

// ---------------------------------------------------------------------------------------------
// Relay

void Relay::Watch(QWidget* w) {
    if (!w) return;
    // Qt does not install the same filter twice on one object, so walking a subtree again does not
    // double the events.
    w->installEventFilter(this);
    // Inner parts must not take the toolkit focus by themselves; focus follows WM_SETFOCUS. The
    // hosted widget is skipped because SetWidget has already set its policy.
    if (w != c_->qt_) w->setFocusPolicy(Qt::NoFocus);
    for (QObject* o : w->children()) {
        if (auto* cw = qobject_cast<QWidget*>(o); cw && !cw->isWindow()) Watch(cw);
    }
}

// Returning true stops the event before the widget sees it; returning false lets it continue.
// Which one applies to input depends on whether a replay is running.
bool Relay::eventFilter(QObject* o, QEvent* e) {
    QWidget* w = qobject_cast<QWidget*>(o);
    if (!w || !c_->qt_) return false;
    const HWND hwnd = c_->m_hWnd;
    if (w == c_->host_) {
        // Events our replays let bubble up must not come back as new input.
        if (c_->replaying()) {
            switch (e->type()) {
                case QEvent::KeyPress:
                case QEvent::KeyRelease:
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonRelease:
                case QEvent::MouseButtonDblClick:
                case QEvent::MouseMove:
                case QEvent::Wheel:
                case QEvent::ContextMenu:
                    e->accept();
                    return true;
                default:
                    break;
            }
        }
        return false;
    }
    switch (e->type()) {
        case QEvent::ChildAdded: {
            auto* ce = static_cast<QChildEvent*>(e);
            // Catches widgets created after the first walk. Without this their keys would go
            // straight to them and bypass the message queue. Popups, being windows of their own,
            // are left alone.
            if (auto* cw = qobject_cast<QWidget*>(ce->child()); cw && !cw->isWindow()) Watch(cw);
            return false;
        }
        case QEvent::ShortcutOverride:
            if (c_->replaying()) return false;
            // Accepting the override keeps Qt from firing a shortcut, so the key comes back as an
            // ordinary KeyPress and can be queued below.
            e->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (c_->replaying()) return false;
            if (hwnd) core::QueueKeyEvent(hwnd, static_cast<QKeyEvent*>(e));
            e->accept();
            return true;
        case QEvent::InputMethod: {
            if (c_->replaying()) return false;
            auto* ie = static_cast<QInputMethodEvent*>(e);
            // Only finished text is queued. The event is swallowed either way, so text still being
            // composed does not reach the widget.
            if (hwnd && !ie->commitString().isEmpty())
                core::QueueCharacters(hwnd, core::FromQt(ie->commitString()));
            e->accept();
            return true;
        }
        case QEvent::ContextMenu:
            // WM_CONTEXTMENU comes from the window's own right-button handling.
            e->accept();
            return true;
        case QEvent::Paint:
            // Only the hosted widget's own paint triggers this, not that of its children. The
            // false below then lets the widget paint over the background just laid down.
            if (w == c_->qt_) c_->BeforePaint(w);
            return false;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Control

Control::Control() : relay_(std::make_unique<Relay>(this)) {}

// Signals are blocked first so that hiding and unparenting cannot call handlers of a control being
// destroyed. Deletion is deferred because the widget may still be inside one of its own event
// handlers.
Control::~Control() {
    if (host_) host_->removeEventFilter(relay_.get());
    if (qt_) {
        qt_->blockSignals(true);
        qt_->hide();
        qt_->setParent(nullptr);
        qt_->deleteLater();
    }
}

HWND Control::ParentHwnd() const { return ui::GetParent(m_hWnd); }
int Control::CtrlId() const { return ui::GetDlgCtrlID(m_hWnd); }

void Control::Command(int code) {
    const HWND parent = ParentHwnd();
    // A window without WS_CHILD sends no command, even if GetParent answers a window for it.
    // Notify has no such check.
    if (!parent || !(Style() & WS_CHILD)) return;
    ui::SendMessage(parent, WM_COMMAND, MAKEWPARAM(std::uint16_t(CtrlId()), std::uint16_t(code)),
                    LPARAM(m_hWnd));
}

// The send is synchronous, so hdr may live on the caller's stack, and fields the parent changes
// can be read after the return. Without a parent the result is 0.
LRESULT Control::Notify(NMHDR* hdr, int code) {
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = std::uintptr_t(CtrlId());
    hdr->code = code;
    const HWND parent = ParentHwnd();
    if (!parent) return 0;
    return ui::SendMessage(parent, WM_NOTIFY, WPARAM(hdr->idFrom), PackPtr(hdr));
}

LRESULT Control::Notify(int code) {
    NMHDR hdr;
    return Notify(&hdr, code);
}

QRect Control::ClientQRect() const {
    Rect c;
    ui::GetClientRect(m_hWnd, &c);
    return QRect(0, 0, c.Width(), c.Height());
}

void Control::SyncGeometry() {
    if (!qt_) return;
    auto d = Find(m_hWnd);
    if (!d) return;
    // The widget's parent is the widget of the whole window, so the client area begins at the
    // frame's insets rather than at 0, 0.
    const Rect inner = core::InnerInsets(*d);
    const Rect client = core::ClientRectOf(*d);
    int w = client.Width(), h = client.Height();
    // The client rectangle excludes the scroll-bar bands, so they are added back for widgets that
    // scroll themselves. A client 200 wide with a 17-pixel vertical bar gives a widget 217 wide.
    if (CoversScrollBands()) {
        if (d->frameStyle & WS_VSCROLL) w += GetSystemMetrics(SM_CXVSCROLL);
        if (d->frameStyle & WS_HSCROLL) h += GetSystemMetrics(SM_CYHSCROLL);
    }
    const QRect g(inner.left, inner.top, std::max(0, w), std::max(0, h));
    if (qt_->geometry() != g) qt_->setGeometry(g);
}

void Control::Host(QWidget* windowWidget) {
    // The hook may report the same window widget again; nothing is redone if the hosted widget
    // already sits in it.
    if (windowWidget == host_ && (!qt_ || qt_->parentWidget() == windowWidget)) return;
    if (host_) host_->removeEventFilter(relay_.get());
    host_ = windowWidget;
    if (!qt_) return;
    if (windowWidget) {
        // Reparenting in Qt hides a widget and moves it to 0, 0. Geometry and visibility therefore
        // have to be restored afterwards, geometry first so that it does not appear in the wrong
        // place.
        qt_->setParent(windowWidget);
        windowWidget->installEventFilter(relay_.get());
        SyncGeometry();
        qt_->setVisible(shown_);
    } else {
        qt_->hide();
        // Detaching keeps the hosted widget from being deleted along with the window's widget,
        // which would otherwise destroy it as a child.
        qt_->setParent(nullptr);
    }
}

void Control::SetWidget(QWidget* w) {
    if (qt_) {
        qt_->blockSignals(true);
        qt_->hide();
        qt_->setParent(nullptr);
        qt_->deleteLater();
    }
    qt_ = w;
    // The old widget lives on until its deferred deletion, so a drag in progress would otherwise
    // keep sending mouse events to one of its parts.
    grab_ = nullptr;
    if (!w) return;
    // Real mouse input passes through to the window's widget and becomes messages there.
    // ReplayMouse and ReplayWheel are unaffected, since they send events directly to their target.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setAttribute(Qt::WA_NoMousePropagation);
    w->setFocusPolicy(Qt::NoFocus);
    w->setMouseTracking(true);
    // Taken before any parent colours are applied, because ApplyColors rebuilds from this palette
    // each time.
    basePalette_ = w->palette();
    relay_->Watch(w);
    ApplyFont(FontOf(font_));
    w->setEnabled(ui::IsWindowEnabled(m_hWnd));
    SyncGeometry();
    if (host_) {
        w->setParent(host_);
        // Needed a second time because setParent has just moved the widget to 0, 0.
        SyncGeometry();
        w->setVisible(shown_);
    }
}

void Control::ShowWidget(bool shown) {
    // Remembered even with no widget or host yet; Host and SetWidget apply it once both exist.
    shown_ = shown;
    if (qt_ && host_) qt_->setVisible(shown);
}

void Control::ApplyFont(const QFont& f) {
    if (qt_) qt_->setFont(f);
}

// Sends the WM_CTLCOLOR* message with a scratch memory context and reads the answer from the brush
// and from what the handler left in the context. A nested call, or one without a parent, returns
// the last known colours; the flag stops a handler that triggers a repaint from recursing.
CtlColors Control::AskColors() {
    CtlColors c;
    const HWND parent = ParentHwnd();
    if (!parent || inColors_) return colors_;
    inColors_ = true;
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    const COLORREF defText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF defBack = GetSysColor(COLOR_WINDOW);
    // The context starts with known values, so a handler that sets just one of them leaves
    // sensible values in the others.
    dc.SetTextColor(defText);
    dc.SetBkColor(defBack);
    dc.SetBkMode(OPAQUE);
    const HGDIOBJ defFont = dc.GetCurrentFont();
    const LRESULT brush =
        ui::SendMessage(parent, CtlColorMessage(), PackPtr<WPARAM>(&dc), LPARAM(m_hWnd));
    inColors_ = false;
    if (!ui::IsWindow(m_hWnd)) return c;
    if (brush == 0) return c;  // the control's own colours
    c.custom = true;
    c.text = dc.GetTextColor();
    c.opaqueText = dc.GetBkMode() == OPAQUE;
    const HBRUSH b = HBRUSH(brush);
    if (b == GetStockObject(NULL_BRUSH)) {
        c.transparent = true;
        c.back = dc.GetBkColor();
    } else if (b > 0 && b < 32) {
        // Small brush values are system colour indexes plus one, by Windows convention: brush 6
        // means colour index 5. Real brush handles are looked up in the branches below.
        c.back = GetSysColor(int(b) - 1);
    } else if (auto bo = detail::LookupBrush(b); bo && bo->style == BS_NULL) {
        c.transparent = true;
        c.back = dc.GetBkColor();
    } else if (bo) {
        c.back = bo->color;
    } else {
        c.back = dc.GetBkColor();
    }
    const HGDIOBJ f = dc.GetCurrentFont();
    // Compared with the font present before the message, so font stays 0 unless the handler
    // selected another one.
    if (f != defFont) c.font = f;
    return c;
}

void Control::ApplyColors(const CtlColors& c) {
    if (!qt_) return;
    // Starting from the base palette drops colours from an earlier answer when the parent stops
    // giving any.
    QPalette pal = basePalette_;
    if (c.custom) {
        const QColor text = ToColor(c.text);
        // Disabled text is left out, so a disabled control keeps its greyed text. The background
        // below is set for all three groups, so it does not change when the control is disabled.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            pal.setColor(QPalette::Active, role, text);
            pal.setColor(QPalette::Inactive, role, text);
        }
        if (!c.transparent) {
            const QColor back = ToColor(c.back);
            for (auto role : {QPalette::Window, QPalette::Base}) {
                pal.setColor(QPalette::Active, role, back);
                pal.setColor(QPalette::Inactive, role, back);
                pal.setColor(QPalette::Disabled, role, back);
            }
        }
    }
    AdjustPalette(pal);
    if (!(qt_->palette() == pal)) qt_->setPalette(pal);
}

void Control::RefreshColors() {
    colors_ = AskColors();
    ApplyColors(colors_);
    if (colors_.font) ApplyFont(FontOf(colors_.font));
}

void Control::BeforePaint(QWidget* w) {
    // A paint that arrives while the parent is being asked must not ask again.
    if (inColors_) return;
    const CtlColors before = colors_;
    colors_ = AskColors();
    ApplyColors(colors_);
    // This runs on every paint, and setting a font causes a new layout and repaint, so it is done
    // only when the handler's font changes.
    if (colors_.font && colors_.font != before.font) ApplyFont(FontOf(colors_.font));
    // The control's own window lies under the widget and keeps no picture of its own: the
    // background the parent answered goes on the widget, its picture for a hollow brush, the
    // brush's colour otherwise (a dialog that colours itself would show grey patches).
    if (colors_.custom && !w->autoFillBackground()) {
        // The painter must be gone before the widget starts its own painting, which this block's
        // scope ensures.
        QPainter p(w);
        if (colors_.transparent) {
            const QImage under = ParentPicture();
            if (!under.isNull()) p.drawImage(QPoint(0, 0), under);
        } else {
            p.fillRect(w->rect(), ToColor(colors_.back));
        }
    }
}

QImage Control::ParentPicture() const {
    const HWND parent = ParentHwnd();
    Surface* s = GetWindowSurface(parent);
    if (!s || !(Style() & WS_CHILD)) return {};
    auto* img = static_cast<QImage*>(s->NativeImage());
    // The client origin goes to screen and then to parent coordinates. A 100 by 25 control at 20,
    // 30 in the parent copies the parent's pixels from 20, 30 at that size.
    Point o(0, 0);
    ClientToScreen(&o);
    ui::ScreenToClient(parent, &o);
    Rect c;
    ui::GetClientRect(m_hWnd, &c);
    return img->copy(o.x, o.y, c.Width(), c.Height());
}

// The result is true once the parent has been asked, even if it drew nothing; the item then shows
// the plain fill. False means there was no parent or the area was empty.
bool Control::OwnerDraw(QPainter& p, const QRect& where, QPoint toClient, const QColor& fill,
                        UINT ctlType, UINT itemId, UINT action, UINT state,
                        std::uintptr_t itemData) {
    const HWND parent = ParentHwnd();
    if (!parent || where.isEmpty()) return false;
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, where.width(), where.height());
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    const HGDIOBJ old = dc.SelectObject(bmp);
    // The item's place as the parent sees it: the background it draws on starts as ours.
    if (auto bo = detail::LookupBitmap(bmp)) {
        QPainter bp(&bo->image);
        bp.fillRect(bo->image.rect(), fill);
    }
    const QRect item = where.translated(toClient);
    // Shifts the origin so that client coordinates land in a bitmap just the size of the item.
    // With where at 0, 40 sized 100 by 20 and toClient 2, 2, the item is at 2, 42, and drawing
    // there hits bitmap pixel 0, 0.
    dc.SetWindowOrg(item.left(), item.top());
    dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    // A font from the parent's colour answer wins over the WM_SETFONT font; the stock font
    // selected above remains when neither is set.
    if (colors_.font)
        dc.SelectObject(colors_.font);
    else if (font_)
        dc.SelectObject(font_);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ctlType;
    dis.CtlID = UINT(CtrlId());
    dis.itemID = itemId;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = m_hWnd;
    // Points to a local context, so the parent may use it only while handling the message.
    dis.hDC = &dc;
    // QRect's right and bottom are the last pixels inside, while Rect's lie one past them, hence
    // the + 1. The example above gives 2, 42, 102, 62.
    dis.rcItem = Rect(item.left(), item.top(), item.right() + 1, item.bottom() + 1);
    dis.itemData = itemData;
    ui::SendMessage(parent, WM_DRAWITEM, WPARAM(CtrlId()), PackPtr(&dis));
    // The bitmap has to be selected out before it is deleted at the end.
    dc.SelectObject(old);
    dc.DeleteDC();
    if (auto bo = detail::LookupBitmap(bmp)) p.drawImage(where.topLeft(), bo->image);
    DeleteObject(bmp);
    return true;
}

// Bytes of a double-byte character arrive in separate messages: 0xD6 is stored and returns empty,
// then 0xD0 completes the pair and returns one character. Whatever follows a stored lead byte is
// taken as its trail, so pendingLead_ has to be cleared when the input is interrupted, as
// WM_KILLFOCUS does.
QString Control::TakeChar(WPARAM ch) {
    const unsigned c = unsigned(ch) & 0xFF;
    if (pendingLead_ >= 0) {
        std::string pair{char(pendingLead_), char(c)};
        pendingLead_ = -1;
        return core::ToQt(pair);
    }
    if (base::IsLeadByte(static_cast<unsigned char>(c))) {
        pendingLead_ = int(c);
        return {};
    }
    if (c < 0x20 || c == 0x7F) return {};
    if (c >= 0x80) return {};  // a stray trail byte
    return QString(QChar(char16_t(c)));
}

namespace {

// Key messages carry no modifier flags, so they are read from the key state, where bit 0x8000
// means held down.
Qt::KeyboardModifiers ModsFromKeys() {
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) & 0x8000) m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000) m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) & 0x8000) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons ButtonsOf(WPARAM mk) {
    Qt::MouseButtons b;
    if (mk & MK_LBUTTON) b |= Qt::LeftButton;
    if (mk & MK_RBUTTON) b |= Qt::RightButton;
    if (mk & MK_MBUTTON) b |= Qt::MiddleButton;
    return b;
}

}  // namespace

void Control::ReplayMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!qt_) return;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            type = QEvent::MouseButtonRelease;
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            type = QEvent::MouseButtonDblClick;
            break;
        default:
            break;
    }
    if (message != WM_MOUSEMOVE) {
        // Each button has three consecutive messages: down, up, double-click. WM_RBUTTONUP is
        // 0x205, and (0x205 - 0x201) / 3 = 1, the right button. This holds only for the button
        // messages handled above.
        const UINT kind = (message - WM_LBUTTONDOWN) / 3;
        button = kind == 0 ? Qt::LeftButton : kind == 1 ? Qt::RightButton : Qt::MiddleButton;
    }
    Qt::MouseButtons buttons = ButtonsOf(wParam);
    // Qt expects the button to be part of the pressed set during a press and gone from it on
    // release, whatever wParam says.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    if (type == QEvent::MouseButtonRelease) buttons &= ~button;
    Qt::KeyboardModifiers mods;
    if (wParam & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (wParam & MK_CONTROL) mods |= Qt::ControlModifier;
    // Mouse messages carry Shift and Control in wParam but not Alt.
    if (GetKeyState(VK_MENU) & 0x8000) mods |= Qt::AltModifier;
    const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    QWidget* target = nullptr;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        target = qt_->childAt(p);
        if (!target) target = qt_;
        // The pressed part keeps getting moves and releases even when the pointer leaves it, so
        // drags and selections finish where they began. The grab ends when the last button is
        // released.
        grab_ = target;
    } else if (grab_) {
        target = grab_;
    } else {
        target = qt_->childAt(p);
        if (!target) target = qt_;
    }
    Point screen(p.x(), p.y());
    ClientToScreen(&screen);
    const QPointF local = target == qt_ ? QPointF(p) : QPointF(target->mapFrom(qt_.data(), p));
    QMouseEvent ev(type, local, QPointF(screen.x, screen.y), button, buttons, mods);
    {
        Replay r(this);
        QCoreApplication::sendEvent(target, &ev);
    }
    if (type == QEvent::MouseButtonRelease && !buttons) grab_ = nullptr;
}

void Control::ReplayWheel(WPARAM wParam, LPARAM lParam) {
    if (!qt_) return;
    Point pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const Point screen = pt;
    // Unlike the other mouse messages, a wheel message carries screen coordinates, so they are
    // converted before the child is looked up.
    ScreenToClient(&pt);
    const QPoint p(pt.x, pt.y);
    QWidget* target = qt_->childAt(p);
    if (!target) target = qt_;
    // The high word is signed: 0xFF88 must become -120, not 65416, for scrolling in the other
    // direction to work.
    const int delta = int(std::int16_t(HIWORD(wParam)));
    Qt::KeyboardModifiers mods;
    if (LOWORD(wParam) & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (LOWORD(wParam) & MK_CONTROL) mods |= Qt::ControlModifier;
    const QPointF local = target == qt_ ? QPointF(p) : QPointF(target->mapFrom(qt_.data(), p));
    QWheelEvent ev(local, QPointF(screen.x, screen.y), QPoint(), QPoint(0, delta),
                   ButtonsOf(LOWORD(wParam)), mods, Qt::NoScrollPhase, false);
    Replay r(this);
    QCoreApplication::sendEvent(target, &ev);
}

void Control::ReplayKey(UINT message, WPARAM vk, LPARAM lParam, const QString& text) {
    QWidget* target = KeyTarget();
    if (!target) return;
    bool keypad = false;
    int key = core::QtKeyFromVk(int(vk), &keypad);
    // A virtual key with no Qt counterpart is dropped.
    if (!key) return;
    Qt::KeyboardModifiers mods = ModsFromKeys();
    if (keypad) mods |= Qt::KeypadModifier;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // Bit 30 says the key was already down before this message, which marks an auto-repeat.
    const bool repeat = down && (std::uint32_t(lParam) & (1u << 30));
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text, repeat);
    Replay r(this);
    QCoreApplication::sendEvent(target, &ev);
}

LRESULT Control::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* cs = UnpackPtr<CREATESTRUCT>(lParam);
        if (!IsUiThread()) return -1;  // toolkit widgets live on the UI thread only
        font_ = 0;
        // Done before OnMessage sees WM_CREATE, so a derived control can already fill its widget
        // there. A null result leaves the control without one.
        SetWidget(cs ? MakeWidget(*cs) : nullptr);
        if (auto d = Find(m_hWnd)) {
            // The window's widget can appear or change later, and the hook then rehosts ours. If
            // it exists already, the next line attaches at once.
            d->widgetHook = [this](QWidget* w) { Host(w); };
            if (d->widget) Host(d->widget);
        }
    }
    if (message == WM_NCDESTROY) {
        // The hook captures this object, so it is removed before the object can go away.
        if (auto d = Find(m_hWnd)) d->widgetHook = nullptr;
        Host(nullptr);
    }
    LRESULT r = 0;
    if (OnMessage(message, wParam, lParam, &r)) return r;
    return CommonProc(message, wParam, lParam);
}

LRESULT Control::CommonProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_WINDOWPOSCHANGED:
        case WM_SIZE: {
            const LRESULT r = Window::WindowProc(message, wParam, lParam);
            SyncGeometry();
            // Comes after SyncGeometry, so OnResized sees the widget at its new size.
            if (message == WM_SIZE) OnResized();
            return r;
        }
        case WM_STYLECHANGED: {
            auto* ss = UnpackPtr<const STYLESTRUCT>(lParam);
            if (ss && std::intptr_t(wParam) == GWL_STYLE)
                OnStyleChanged(ss->styleOld, ss->styleNew);
            // Scroll-bar styles change how much the widget covers, and OnStyleChanged may have
            // replaced it, so the geometry is recomputed last.
            SyncGeometry();
            return 0;
        }
        case WM_ENABLE:
            if (qt_) qt_->setEnabled(wParam != 0);
            return Window::WindowProc(message, wParam, lParam);
        case WM_SETFONT:
            font_ = HFONT(wParam);
            ApplyFont(FontOf(font_));
            return Window::WindowProc(message, wParam, lParam);
        case WM_SETFOCUS:
            if (QWidget* t = KeyTarget()) {
                // Not a tab or other reason: item views would make their first item current.
                Replay r(this);
                t->setFocus(Qt::MouseFocusReason);
            }
            OnFocus(true);
            return 0;
        case WM_KILLFOCUS:
            // Half a character typed before the focus left must not join the first byte typed
            // after it returns.
            pendingLead_ = -1;
            if (QWidget* t = KeyTarget(); t && t->hasFocus()) {
                Replay r(this);
                t->clearFocus();
            }
            OnFocus(false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Only the left button takes the focus, and it does so before the replay, so the
            // widget is already focused when it handles the press.
            if (message == WM_LBUTTONDOWN && TakesFocusOnClick() && ui::GetFocus() != m_hWnd)
                ui::SetFocus(m_hWnd);
            ReplayMouse(message, wParam, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
            ReplayMouse(message, wParam, lParam);
            return 0;
        case WM_RBUTTONUP:
            ReplayMouse(message, wParam, lParam);
            return Window::WindowProc(message, wParam, lParam);  // WM_CONTEXTMENU
        case WM_KEYDOWN:
        case WM_KEYUP:
            ReplayKey(message, wParam, lParam);
            return 0;
        case WM_ERASEBKGND:
            if (qt_ && shown_) return 1;  // the widget covers the client area
            return Window::WindowProc(message, wParam, lParam);
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

}  // namespace ctl
}  // namespace ui
