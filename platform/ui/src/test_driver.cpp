// The test driver: toolkit events sent to our widgets as a user's input would arrive, pumping,
// and pictures of windows composed the way they show.
#include "ui/test_driver.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>
#include <chrono>

#include "core.h"
#include "ctl_host.h"
#include "menu_internal.h"
#include "nonclient.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/loop.h"
#include "ui/system.h"

namespace ui::test {

using namespace ui::core;

namespace {

// Drives windows by building Qt events and handing them straight to the widget behind a window
// handle, so each event is handled before the call returns. The mouse functions share this set of
// held buttons, which lasts between calls: a press adds to it and a release takes away. Key events
// go to whichever widget KeyWidget picks at that moment, with modifiers read from the key state.
// The rendering half paints a window and its children recursively into a QImage and then converts
// the pixels to an Image.
Qt::MouseButtons g_buttons;

Qt::MouseButton QtButton(Button b) {
    switch (b) {
        case Button::Right:
            return Qt::RightButton;
        case Button::Middle:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

// Modifiers are read from GetAsyncKeyState for every event; nothing here remembers them, unlike
// the mouse buttons in g_buttons.
Qt::KeyboardModifiers HeldModifiers() {
    Qt::KeyboardModifiers m;
    if (GetAsyncKeyState(VK_SHIFT)) m |= Qt::ShiftModifier;
    if (GetAsyncKeyState(VK_CONTROL)) m |= Qt::ControlModifier;
    if (GetAsyncKeyState(VK_MENU)) m |= Qt::AltModifier;
    return m;
}

// Gives null for an unknown handle as well as for a window without a widget; callers treat both as
// nothing to send to.
QWidget* WidgetOf(HWND hwnd) {
    auto d = Find(hwnd);
    return d ? d->widget.data() : nullptr;
}

// Where a client point of hwnd lies in its widget, and on the screen.
bool Locate(HWND hwnd, Point client, QPointF* local, QPointF* global) {
    auto d = Find(hwnd);
    if (!d || !d->widget) return false;
    // The client area starts inside the widget by these insets. With insets of 2 left and 2 top,
    // client point 5, 5 is widget point 7, 7. The screen point is worked out from the client point
    // itself, without them.
    Rect inner = InnerInsets(*d);
    *local = QPointF(client.x + inner.left, client.y + inner.top);
    Point s = client;
    ui::ClientToScreen(hwnd, &s);
    *global = QPointF(s.x, s.y);
    return true;
}

// Callers must update g_buttons first, because Qt expects a press to list its own button among
// those held and a release to leave it out. If the window or its widget is not found, the event is
// silently dropped.
void SendMouse(HWND hwnd, Point client, QEvent::Type type, Qt::MouseButton button) {
    QPointF local, global;
    QWidget* w = WidgetOf(hwnd);
    if (!w || !Locate(hwnd, client, &local, &global)) return;
    QMouseEvent ev(type, local, global, button, g_buttons, HeldModifiers());
    QCoreApplication::sendEvent(w, &ev);
}

// The widget that takes keys: our focus window's, else the active window's, else any.
QWidget* KeyWidget() {
    // As on the screen: an open menu of the menu bar, and a menu bar that holds the toolkit's
    // keyboard focus (after Esc left its menu), take the keys before the focus window.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->inherits("QMenu"))
        return popup;
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->inherits("QMenuBar")) return focus;
    ThreadQueue& q = Queue();
    // Focus comes before active, so the active window gets keys only when no focus window has a
    // widget.
    for (HWND h : {q.focus, q.active}) {
        if (QWidget* w = WidgetOf(h)) return w;
    }
    for (HWND t : GetTopLevelWindows()) {
        if (QWidget* w = WidgetOf(t)) return w;
    }
    return nullptr;
}

// Gives the text a key press carries, following a US keyboard layout. Keys without text, such as
// the arrows, give an empty string.
QString KeyText(int vk, Qt::KeyboardModifiers mods) {
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control character: for C, 67 - 65 + 1 = 3.
        if (ctrl) return QString(QChar(char16_t(vk - 'A' + 1)));
        // Virtual key codes for letters equal the capitals, so adding 32 gives the small letter:
        // 65 becomes 97.
        return QString(QChar(char16_t(shift ? vk : vk + 32)));
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by digit, starting at zero: Shift with 2 picks the third character, the at sign.
        static const char shifted[] = ")!@#$%^&*(";
        return QString(QChar(char16_t(shift ? shifted[vk - '0'] : vk)));
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return QString(QChar(char16_t('0' + vk - VK_NUMPAD0)));
    switch (vk) {
        case VK_SPACE:
            return " ";
        case VK_RETURN:
            return "\r";
        case VK_BACK:
            return "\b";
        case VK_TAB:
            return "\t";
        case VK_ESCAPE:
            return "\x1b";
        case VK_MULTIPLY:
            return "*";
        case VK_ADD:
            return "+";
        case VK_SUBTRACT:
            return "-";
        case VK_DECIMAL:
            return ".";
        case VK_DIVIDE:
            return "/";
        case VK_OEM_PLUS:
            return shift ? "+" : "=";
        case VK_OEM_MINUS:
            return shift ? "_" : "-";
        case VK_OEM_COMMA:
            return shift ? "<" : ",";
        case VK_OEM_PERIOD:
            return shift ? ">" : ".";
        case VK_OEM_2:
            return shift ? "?" : "/";
        default:
            return {};
    }
}

void SendKey(int vk, bool down, bool autoRepeat) {
    QWidget* w = KeyWidget();
    if (!w) return;
    bool keypad = false;
    const int key = QtKeyFromVk(vk, &keypad);
    // A zero means the virtual key has no Qt counterpart, and nothing is sent.
    if (!key) return;
    Qt::KeyboardModifiers mods = HeldModifiers();
    // A modifier key's own event carries the state after it.
    if (vk == VK_SHIFT) mods.setFlag(Qt::ShiftModifier, down);
    if (vk == VK_CONTROL) mods.setFlag(Qt::ControlModifier, down);
    if (vk == VK_MENU) mods.setFlag(Qt::AltModifier, down);
    if (keypad || vk == VK_NUMLOCK) mods |= Qt::KeypadModifier;
    // Must follow the modifier changes above, since Shift and Ctrl decide the text. A release
    // carries no text.
    const QString text = down ? KeyText(vk, mods) : QString();
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text, autoRepeat);
    QCoreApplication::sendEvent(w, &ev);
}

// A control's toolkit widget lies over its window's client area (and, for some, the scroll
// bands) and shows above the window's own image, as on the screen.
void RenderControlWidget(QPainter& p, const WindowData& d, bool clientOnly) {
    const ctl::Control* c = ctl::ControlOf(d.hwnd);
    QWidget* w = c ? c->widget() : nullptr;
    // isHidden is true only for a widget that was explicitly hidden or never shown itself, so a
    // control is still drawn when only its parent is not on screen.
    if (!w || w->isHidden()) return;
    // In a client-only picture the client area's corner is the image origin, so no inset is added.
    const Rect inner = clientOnly ? Rect() : InnerInsets(d);
    w->render(&p, QPoint(inner.left, inner.top), QRegion(QRect(QPoint(0, 0), w->size())),
              QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// Paints back to front: the window itself, its control widget, then its children, each through
// this same method. origin is where the window's corner lies in the image, or its client corner
// when clientOnly is set.
void RenderInto(QPainter& p, WindowData& d, QPoint origin, bool clientOnly) {
    // A masked window (a group box takes only its frame band) shows only inside its mask.
    const bool masked = !clientOnly && d.widget && !d.widget->mask().isEmpty();
    p.save();
    if (masked) p.setClipRegion(d.widget->mask().translated(origin), Qt::IntersectClip);
    p.translate(origin);
    PaintSelf(p, d, clientOnly);
    RenderControlWidget(p, d, clientOnly);
    p.restore();
    const Rect inner = clientOnly ? Rect() : InnerInsets(d);
    std::vector<HWND> kids;
    {
        // The list is copied under the lock and walked after it is released, because the call for
        // each child takes this mutex again.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d.children;
    }
    const Rect client = ClientRectOf(d);
    p.save();
    // Children are cut off at the parent's client area. Intersecting keeps the clips of all
    // ancestors in force, so a grandchild cannot spill outside either.
    p.setClipRect(
        QRect(origin + QPoint(inner.left, inner.top), QSize(client.Width(), client.Height())),
        Qt::IntersectClip);
    // Walks the list backwards, so the first child is painted last and ends up on top where
    // siblings overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto kd = Find(*it);
        // Skipping a window here also leaves out everything below it.
        if (!kd || kd->dead || !(kd->style & WS_VISIBLE)) continue;
        // A child's rect counts from the parent's client corner: origin 0, inset 2 and left 10 put
        // it at 12. Children are drawn with their frames even when the outermost window is
        // client-only.
        RenderInto(p, *kd, origin + QPoint(inner.left + kd->rect.left, inner.top + kd->rect.top),
                   false);
    }
    p.restore();
}

}  // namespace

void InitHeadless() { EnsureApplication(); }

// Returns true after three rounds in a row in which neither Qt nor our own queue had work. Any
// work restarts the count, as handling one event may post another. It returns false once the time
// is up, and a timeout of zero or less returns false without pumping.
bool PumpUntilIdle(int timeoutMs) {
    ThreadQueue& q = Queue();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int quiet = 0;
    while (Clock::now() < deadline) {
        bool qt = false;
        if (auto* disp = QAbstractEventDispatcher::instance()) {
            ++q.ourWaitDepth;
            qt = disp->processEvents(QEventLoop::AllEvents);
            --q.ourWaitDepth;
            // Objects passed to deleteLater are destroyed here, since processEvents outside a
            // running event loop can leave them waiting.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const int n = PumpPending();
        if (!qt && n == 0) {
            if (++quiet >= 3) return true;
        } else {
            quiet = 0;
        }
    }
    return false;
}

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs) {
    return ui::PumpUntil(cond, timeoutMs);
}

bool SavePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = image.Pixel(x, y);
            // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are
            // moved one by one.
            out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    return out.save(QString::fromLocal8Bit(path.c_str()), "PNG");
}

namespace {

// The size is passed separately because RenderWindow makes its image at least 1 by 1; an empty
// client area must still give an Image without pixels. Rows are read as 32-bit pixels, so img must
// have a 32-bit format, as both callers ensure.
Image ToImage(const QImage& img, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(out.width) * std::size_t(std::max(0, out.height)));
    for (int y = 0; y < out.height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < out.width; ++x) {
            out.pixels[std::size_t(y) * out.width + x] =
                RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
        }
    }
    return out;
}

}  // namespace

Image RenderWindow(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d) return {};
    const Rect c = ClientRectOf(*d);
    // A QImage with a zero side is null and cannot be painted on, so each side is at least 1.
    QImage img(std::max(1, c.Width()), std::max(1, c.Height()), QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&img);
        RenderInto(p, *d, QPoint(0, 0), true);
    }
    return ToImage(img, c.Width(), c.Height());
}

// Pictures the whole window with frame, caption and menu bar. A window that has a parent falls
// back to its client area only, and an empty or unknown one gives an empty Image.
Image RenderTopLevelWindow(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d) return {};
    if (d->parent) return RenderWindow(hwnd);
    const int w = d->rect.Width(), h = d->rect.Height();
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_RGB32);
    // Fills everything with the face colour first, so frame parts that nothing paints later show
    // that colour.
    img.fill(QColor(GetRValue(GetSysColor(COLOR_3DFACE)), GetGValue(GetSysColor(COLOR_3DFACE)),
                    GetBValue(GetSysColor(COLOR_3DFACE))));
    const Rect frame = FrameInsets(*d);
    {
        QPainter p(&img);
        // WS_CAPTION consists of two style bits, so both are compared; testing for nonzero would
        // also match a window with just a border. The caption is drawn as active when the active
        // window is this one or lies below it.
        if ((d->frameStyle & WS_CAPTION) == WS_CAPTION)
            PaintTopLevelCaption(p, *d, w, h, GetAncestor(Queue().active, GA_ROOT) == hwnd);
        const QPoint origin(frame.left, frame.top);
        RenderInto(p, *d, origin, false);
        // The menu bar is a Qt widget outside the child list that RenderInto walks, so it is drawn
        // separately, and last, to lie on top.
        if (QWidget* bar = menu::MenuBarWidget(hwnd); bar && !bar->isHidden()) {
            bar->render(&p, origin + bar->pos(), QRegion(QRect(QPoint(0, 0), bar->size())),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    return ToImage(img, w, h);
}

// Reads what is already in the window's surface, without painting. Failure gives 0xFFFFFFFF, which
// no real pixel can equal because RGB leaves the top byte zero.
COLORREF SurfacePixel(HWND hwnd, int x, int y) {
    auto d = Find(hwnd);
    if (!d || !d->surface) return 0xFFFFFFFFu;
    const QImage& img = d->surface->image();
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0xFFFFFFFFu;
    const QRgb v = img.pixel(x, y);
    return RGB(qRed(v), qGreen(v), qBlue(v));
}

// The move names no button of its own but still carries g_buttons, so a move between MouseDown and
// MouseUp is a drag.
void MouseMove(HWND hwnd, Point client) {
    SendMouse(hwnd, client, QEvent::MouseMove, Qt::NoButton);
}

void MouseDown(HWND hwnd, Point client, Button button) {
    g_buttons |= QtButton(button);
    SendMouse(hwnd, client, QEvent::MouseButtonPress, QtButton(button));
}

void MouseUp(HWND hwnd, Point client, Button button) {
    g_buttons &= ~QtButton(button);
    SendMouse(hwnd, client, QEvent::MouseButtonRelease, QtButton(button));
}

void Click(HWND hwnd, Point client, Button button) {
    MouseDown(hwnd, client, button);
    MouseUp(hwnd, client, button);
}

// Sends only the double-click event and leaves the button held until MouseUp. For the full
// sequence Qt produces, call Click before it and MouseUp after it.
void DoubleClick(HWND hwnd, Point client, Button button) {
    g_buttons |= QtButton(button);
    SendMouse(hwnd, client, QEvent::MouseButtonDblClick, QtButton(button));
}

// delta is Qt's vertical angle, where 120 is one notch of an ordinary wheel and a positive value
// turns away from the user.
void Wheel(HWND hwnd, Point client, int delta) {
    QPointF local, global;
    QWidget* w = WidgetOf(hwnd);
    if (!w || !Locate(hwnd, client, &local, &global)) return;
    QWheelEvent ev(local, global, QPoint(), QPoint(0, delta), g_buttons, HeldModifiers(),
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &ev);
}

void MouseLeave(HWND hwnd) {
    if (QWidget* w = WidgetOf(hwnd)) {
        QEvent ev(QEvent::Leave);
        QCoreApplication::sendEvent(w, &ev);
    }
}

void KeyDown(int vk, bool autoRepeat) { SendKey(vk, true, autoRepeat); }
void KeyUp(int vk) { SendKey(vk, false, false); }
// The target is looked up again for the release, so if the press moves the focus, the release goes
// to the new widget.
void KeyPress(int vk) {
    SendKey(vk, true, false);
    SendKey(vk, false, false);
}

// Letters, digits and spaces become key presses; other bytes are gathered and committed as input
// method text.
void TypeText(const std::string& gbk) {
    std::string other;
    auto flush = [&] {
        if (!other.empty()) CommitInputMethod(other);
        other.clear();
    };
    for (unsigned char c : gbk) {
        int vk = 0;
        bool shift = false;
        if (c >= 'a' && c <= 'z') {
            // The virtual key is the capital's code: b is 98, and 98 - 32 = 66.
            vk = c - 32;
        } else if (c >= 'A' && c <= 'Z') {
            vk = c;
            shift = true;
        } else if ((c >= '0' && c <= '9') || c == ' ') {
            vk = c;
        }
        if (!vk) {
            other.push_back(char(c));
            continue;
        }
        // Gathered text goes out before the key to keep the order: "a,b" gives key A, the
        // committed comma, then key B.
        flush();
        // Shift gets its own press and release around the letter, as on a keyboard, so the
        // letter's modifiers come from the key state.
        if (shift) KeyDown(VK_SHIFT);
        KeyPress(vk);
        if (shift) KeyUp(VK_SHIFT);
    }
    // Commits text left over when the string does not end in a key.
    flush();
}

// Goes to the same widget that would get keys, and does nothing if there is none.
void CommitInputMethod(const std::string& gbk) {
    QWidget* w = KeyWidget();
    if (!w) return;
    QInputMethodEvent ev;
    ev.setCommitString(ToQt(gbk));
    QCoreApplication::sendEvent(w, &ev);
}

bool ClickMenuBarChildButton(HWND frame, UINT command) {
    QWidget* b = menu::MenuBarChildButton(frame, command);
    if (!b) return false;
    // Aims at the middle of the button: a width of 24 gives x = 12. The events list their buttons
    // directly, so g_buttons and held modifiers play no part.
    const QPointF local(b->width() / 2.0, b->height() / 2.0);
    const QPointF global = b->mapToGlobal(local);
    QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(b, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(b, &up);
    return true;
}

// Activates the top-level ancestor, so the handle of a child window works too.
void Activate(HWND hwnd) { ActivateTopLevel(Queue(), GetAncestor(hwnd, GA_ROOT), WA_ACTIVE); }

}  // namespace ui::test
