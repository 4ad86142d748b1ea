// Internal state of the window core, shared by the layer's sources (controls and frames of the
// layer use it too). Not a public header: Qt appears here.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/surface.h"
#include "ui/types.h"
#include "ui/window.h"

class QKeyEvent;
class QMouseEvent;
class QObject;
class QPainter;
class QWheelEvent;
class QTimer;

namespace ui {
// The layer's access to the object chain of a window.
struct WindowAccess {
    static Window* Super(Window* w) { return w->m_super; }
    static void SetSuper(Window* w, Window* s) { w->m_super = s; }
};
}  // namespace ui

namespace ui::core {

using Clock = std::chrono::steady_clock;

struct ThreadQueue;
class WindowWidget;
struct WindowData;

// The backing image of a window.
class BackingSurface : public Surface {
  public:
    BackingSurface(HWND hwnd, Size size, COLORREF fill);
    // Contexts still bound to the image are detached first, so that one outliving its window
    // draws nowhere instead of into freed pixels.
    ~BackingSurface() override;
    void* NativeImage() override { return &image_; }
    Size GetSize() const override { return {image_.width(), image_.height()}; }
    void MarkDirty(const Rect& r) override;
    HWND GetWindow() const override { return hwnd_; }

    QImage& image() { return image_; }
    // New size: the old pixels stay at the top left, the rest takes `fill`.
    void Resize(Size size, COLORREF fill);

  private:
    HWND hwnd_;
    QImage image_;
};

// Key state table: bit 0x80 down, bit 0x01 toggled.
struct KeyTable {
    std::uint8_t keys[256] = {};
};

struct PostedMsg {
    MSG msg;
    void (*release)(LPARAM) = nullptr;
};

struct InputMsg {
    MSG msg;
    KeyTable keys;  // key state as the message was made
};

struct SentMsg {
    enum State { kQueued, kRunning, kDone, kAborted };
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<int> state{kQueued};
    std::shared_ptr<ThreadQueue> sender;
    std::uint32_t senderThread = 0;
    const std::function<void()>* task = nullptr;  // the layer's own work instead of a message
};

struct Timer {
    HWND hwnd = 0;
    std::uintptr_t id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    Clock::time_point due;
    std::function<void()> internal;  // layer's own timers (hover)
};

struct MouseTrack {
    HWND hwnd = 0;
    std::uint32_t flags = 0;
    std::uint32_t hoverMs = 400;
    Clock::time_point hoverDue;
    Point lastClient;
};

// The queue and input state of one thread.
struct ThreadQueue {
    std::uint32_t tid = 0;
    bool isUi = false;

    // Guarded by mu: what other threads hand in.
    std::mutex mu;
    std::condition_variable cv;
    std::deque<PostedMsg> posted;
    std::deque<std::shared_ptr<SentMsg>> sends;
    bool quitPending = false;
    int quitCode = 0;
    bool alive = true;
    bool sendsRefused = false;  // AbortSends until AllowSends

    // Waking a thread that waits in the toolkit's loop (set and read under mu).
    QObject* pump = nullptr;
    std::atomic<bool> wakePending{false};
    bool ended = false;  // torn down: no pump is made again (owning thread only)

    // Owning thread only.
    std::deque<InputMsg> input;
    std::vector<Timer> timers;
    std::uintptr_t nextThreadTimerId = 1;
    QTimer* qtTimer = nullptr;
    int ourWaitDepth = 0;
    int inSendDepth = 0;
    // Sends served so far: waits that watch a condition re-check it after one ran.
    std::uint64_t sendsServed = 0;
    std::vector<const MSG*> current;
    std::vector<HWND> needsPaint;  // guarded by mu (any thread may invalidate)
    HWND focus = 0;
    HWND capture = 0;
    HWND active = 0;
    KeyTable keys;  // as of the last input message taken
    std::uint32_t lastTime = 0;
    Point lastPos;
    std::uint32_t nextTextId = 1;
    std::deque<std::pair<std::uint32_t, std::string>> keyTexts;
    MouseTrack track;
    HWND lastMouseWindow = 0;
};

// Every window.
struct WindowData {
    HWND hwnd = 0;
    std::uint32_t tid = 0;
    std::shared_ptr<ThreadQueue> queue;

    std::string className;
    std::uint32_t classStyle = 0;
    int brushIndex = 0;
    COLORREF brushColor = 0;
    HCURSOR classCursor = 0;

    // Guarded by the registry lock for writes (readers on other threads lock too).
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    HWND parent = 0;  // 0 for top-level and message-only windows
    HWND owner = 0;
    bool messageOnly = false;
    std::vector<HWND> children;  // z-order, top first
    Rect rect;     // window rectangle: parent client coordinates (child) or screen (top-level)
    Rect ncExtra;  // extra non-client bands inside the widget (menu bar), set by the layer
    // Styles the non-client bands were last computed from (they follow the style on
    // creation and on SWP_FRAMECHANGED, as on Windows).
    std::uint32_t frameStyle = 0;
    std::uint32_t frameExStyle = 0;
    std::uintptr_t idOrMenu = 0;
    std::intptr_t userData = 0;
    std::string text;
    HFONT font = 0;
    HICON iconBig = 0;
    HICON iconSmall = 0;

    // Objects: `object` takes the messages (top of the chain).
    Window* object = nullptr;
    std::unique_ptr<Window> ownedObject;
    std::unique_ptr<Window> tempWrapper;
    Window* attached = nullptr;

    // Painting (update region guarded by the registry lock).
    QRegion update;
    bool erasePending = false;
    bool redrawOff = false;
    bool painting = false;
    Rect paintRect;
    std::unique_ptr<BackingSurface> surface;

    QPointer<QWidget> widget;
    // Called with the window's widget right after it is made, and with null just before it is
    // dropped: controls put their toolkit widget into it and take it out again.
    std::function<void(QWidget*)> widgetHook;
    HCURSOR appliedCursor =
        0;  // last shape given to the widget  // a WindowWidget (window_widget.cpp)

    int showState = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED
    Rect normalRect;
    bool destroying = false;
    std::atomic<bool> dead{false};  // read by IsWindow on any thread
    int dispatchDepth = 0;
    bool finalPending = false;

    UINT lastMouseMsg = 0;
    WPARAM lastMouseW = 0;
    LPARAM lastMouseL = 0;
};

// ---- registry (window_registry.cpp)
std::mutex& RegistryMutex();
std::shared_ptr<WindowData> Find(HWND hwnd);
// Only the calling thread's own windows.
std::shared_ptr<WindowData> FindOwn(HWND hwnd);
HWND AllocateHandle();
void Register(const std::shared_ptr<WindowData>& d);
void Unregister(HWND hwnd);
std::vector<HWND>& TopLevels();  // z-order, guarded by the registry lock
std::vector<std::shared_ptr<WindowData>> WindowsOfThread(std::uint32_t tid);
bool IsForeignHandle(HWND hwnd);
const ForeignWindowHooks& ForeignHooks();

// ---- thread queues (message_queue.cpp)
ThreadQueue& Queue();  // the calling thread's, made on first use
std::shared_ptr<ThreadQueue> QueueRef();
std::shared_ptr<ThreadQueue> QueueOfThread(std::uint32_t tid);
void Wake(ThreadQueue& q);
void PostInput(const MSG& msg);  // UI thread: into its input queue (coalescing moves)
void ServeSends(ThreadQueue& q);
// Takes the next message for the loops. includeQuit false leaves WM_QUIT queued.
bool TakeNext(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove,
              bool includeQuit);
// Waits until something may have arrived or `deadline`.
void WaitForWork(ThreadQueue& q);
bool HasWork(ThreadQueue& q);
void ArmQtTimer(ThreadQueue& q);
void RemoveTimersOf(ThreadQueue& q, HWND hwnd);
std::string TakeKeyText(ThreadQueue& q, std::uint32_t id);
std::uint32_t StoreKeyText(ThreadQueue& q, std::string gbk);
void AddNeedsPaint(ThreadQueue& q, HWND hwnd);
// Drains the queue when the toolkit's own loop runs (not one of ours).
void DrainOutsideLoops(ThreadQueue& q);
// Depth of toolkit event handlers of our widgets on the stack.
int& InQtHandlerDepth();
bool IsInputMessage(UINT message);
struct CurrentMessageScope {
    CurrentMessageScope(ThreadQueue& q, const MSG* m) : q_(q) { q_.current.push_back(m); }
    ~CurrentMessageScope() { q_.current.pop_back(); }
    ThreadQueue& q_;
};

// ---- windows (window_geometry.cpp, window_lifecycle.cpp, window_relations.cpp,
// window_state.cpp)
inline bool IsTopLevel(const WindowData& d) { return d.parent == 0 && !d.messageOnly; }
// Puts child at the top (atTop) or the bottom of parent's children. Registry lock held.
void LinkChild(WindowData& parent, HWND child, bool atTop);
// Non-client bands: those the window manager draws around a top-level widget, and those
// inside the widget (our own borders, edges, scroll bars, menu bar).
Rect FrameInsets(const WindowData& d);
Rect InnerInsets(const WindowData& d);
Rect ClientRectOf(const WindowData& d);  // 0, 0, width, height
Point ClientOriginOnScreen(const WindowData& d);
COLORREF ClassBrushColor(const WindowData& d, bool* has);
bool IsVisibleChain(const WindowData& d);
bool IsEnabledChain(const WindowData& d);
void FinishDeferredFinal(WindowData& d);
// CallWindowProc for a window of the calling thread already looked up and alive; the caller
// holds `d` for the call.
LRESULT Deliver(WindowData& d, UINT message, WPARAM wParam, LPARAM lParam);
// Runs fn on the window's own thread (directly when already there).
void RunOnOwner(const std::shared_ptr<WindowData>& d, const std::function<void()>& fn);
// Runs fn on the window's thread like a sent message (the caller waits, serving its own sends).
void SendTask(const std::shared_ptr<WindowData>& d, const std::function<void()>& fn);
// Applies a new window rectangle with the messages of SetWindowPos. fromToolkit: the window
// manager moved it; the widget is not set back.
bool SetWindowPosImpl(WindowData& d, HWND after, int x, int y, int cx, int cy, UINT flags,
                      bool fromToolkit);
bool ShowWindowImpl(WindowData& d, int cmd);
// Sets ncExtra (the menu bar band) and recomputes the client area.
void SetNonClientExtra(HWND hwnd, const Rect& extra);

// ---- widgets (window_widget.cpp)
bool EnsureApplication();
QWidget* EnsureWidget(WindowData& d);
void SyncWidgetGeometry(WindowData& d);
void SyncWidgetVisibility(WindowData& d);
void SyncWidgetStacking(WindowData& d);
void SyncWidgetTitle(WindowData& d);
// A top-level window's toolkit decoration follows its caption style (none without a caption).
void SyncWidgetDecoration(WindowData& d);
void DropWidget(WindowData& d);
void UpdateWidget(WindowData& d, const Rect& clientRect);
void ApplyCursor(HCURSOR cursor);
// Paints the window's own picture (non-client bands and the backing image, no children) with
// the window's top left at the painter's origin; `clientOnly` skips the bands and puts the
// client area's top left there.
void PaintSelf(QPainter& p, WindowData& d, bool clientOnly);
// Toolkit input that reached the widget of `hwnd` (at `local`, widget coordinates) becomes
// queued input messages, routed to the capture or focus as the layer routes. Controls that put
// a toolkit widget into a window filter its events through these too.
void QueueMouseEvent(HWND hwnd, QPoint local, QMouseEvent* e);
void QueueWheelEvent(HWND hwnd, QPoint local, QWheelEvent* e);
void QueueKeyEvent(HWND hwnd, QKeyEvent* e);
void QueueCharacters(HWND hwnd, const std::string& gbk);
// Maps a virtual key to the toolkit's key (the test driver) and back.
int VkFromQtKey(int qtKey, bool keypad);
int QtKeyFromVk(int vk, bool* keypad);
unsigned ScanCodeOf(int vk, bool* extended);

// ---- input state (input.cpp)
KeyTable& AsyncKeys();
std::mutex& AsyncKeysMutex();
void SetLastCursorPos(Point screen);
Point LastCursorPos();
Point ClampToClip(Point screen);
void OnMouseMessageTaken(ThreadQueue& q, MSG& msg);
int CursorShowCount();
void ReleaseCaptureFor(ThreadQueue& q, HWND dying);
void ResetFocusFor(ThreadQueue& q, HWND dying);
void ActivateTopLevel(ThreadQueue& q, HWND hwnd, UINT how);

// ---- painting (paint.cpp)
BackingSurface* SurfaceOf(WindowData& d);
void InvalidateClient(WindowData& d, const QRegion& region, bool erase);
void ResizeSurface(WindowData& d, Size oldClient, Size newClient, bool redraw);
bool HasPaint(WindowData& d);

// ---- GBK <-> toolkit text
QString ToQt(const std::string& gbk);
std::string FromQt(const QString& s);

inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline Rect FromQRect(const QRect& r) {
    return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

}  // namespace ui::core
