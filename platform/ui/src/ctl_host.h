// Inside the controls: the behaviour object every control class makes for its windows, which
// hosts a toolkit widget in the window and speaks the control's messages.
//
// Input never goes to the toolkit widget directly. The widget lets the mouse through to the
// window's own widget, and its key and input-method events are turned into the core's queued
// messages for the control's window; so pre-translation and subclasses see every message first.
// The control's own default processing of those messages (this object is the last one in the
// window's chain) replays them into the toolkit widget, whose signals then become the
// notifications of the Windows control.
#pragma once

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core.h"
#include "ui/commctrl.h"
#include "ui/window.h"

class QEvent;
class QImage;
class QPainter;

namespace ui::ctl {

class Control;

// The event filter on the hosted widget, its descendants and the window's widget.
class Relay : public QObject {
  public:
    explicit Relay(Control* c) : c_(c) {}
    bool eventFilter(QObject* o, QEvent* e) override;
    void Watch(QWidget* w);  // the widget and its descendants

  private:
    Control* c_;
};

// The colours a parent chose in its WM_CTLCOLOR* answer.
struct CtlColors {
    bool custom = false;  // false: the control's own colours
    COLORREF text = 0;
    COLORREF back = 0;
    bool transparent = false;  // NULL_BRUSH: the parent's picture shows
    bool opaqueText = false;   // OPAQUE background mode: text cells in the background colour
    HFONT font = 0;            // a font the handler selected, or 0
};

// While one lives, the control's own changes to its toolkit widget send no notifications: the
// widget's signal handlers return early while the control's count is above zero.
class QuietScope {
  public:
    explicit QuietScope(int& depth) : depth_(depth) { ++depth_; }
    ~QuietScope() { --depth_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

  private:
    int& depth_;
};

class Control : public Window {
  public:
    Control();
    ~Control() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QWidget* widget() const { return qt_; }
    bool replaying() const { return replaying_ > 0; }
    HFONT font() const { return font_; }

  protected:
    friend class Relay;

    // The toolkit widget, made at WM_CREATE. Null: the control paints itself on its backing
    // image through WM_PAINT.
    virtual QWidget* MakeWidget(const CREATESTRUCT& cs) = 0;
    // The control's messages: true when answered (*r the result). Messages it leaves go to the
    // common processing (CommonProc).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) = 0;
    // What everything unhandled gets: focus, font, enabling, geometry, input replay, then the
    // core's default.
    LRESULT CommonProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Family traits.
    virtual UINT CtlColorMessage() const { return WM_CTLCOLORSTATIC; }
    virtual bool TakesFocusOnClick() const { return true; }
    // The widget also covers the window's scroll-bar bands (it scrolls itself).
    virtual bool CoversScrollBands() const { return false; }
    virtual void OnFocus(bool /*gained*/) {}
    virtual void OnStyleChanged(std::uint32_t /*oldStyle*/, std::uint32_t /*newStyle*/) {}
    virtual void ApplyFont(const QFont& f);
    virtual void ApplyColors(const CtlColors& c);
    // What a family sets in the palette besides the parent's colours (a list's own background).
    // Applied before the palette is compared, so that an unchanged palette is never set again:
    // setting it repaints, and the paint asks for the colours again.
    virtual void AdjustPalette(QPalette& /*pal*/) const {}
    virtual QWidget* KeyTarget() const { return qt_; }
    // Called once the window's geometry changed (the widget already follows it).
    virtual void OnResized() {}

    // Helpers.
    HWND ParentHwnd() const;
    int CtrlId() const;
    std::uint32_t Style() const { return GetWindowStyle(m_hWnd); }
    // WM_COMMAND(id | code << 16, hwnd) to the parent.
    void Command(int code);
    // WM_NOTIFY to the parent with the header filled in; answers the parent's result.
    LRESULT Notify(NMHDR* hdr, int code);
    LRESULT Notify(int code);
    // Replays an input message into the toolkit widget (mouse at the message's point).
    void ReplayMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void ReplayWheel(WPARAM wParam, LPARAM lParam);
    void ReplayKey(UINT message, WPARAM vk, LPARAM lParam, const QString& text = {});
    // A WM_CHAR byte: ASCII and completed double-byte characters come back as text; a lead byte
    // waits for its trail. Empty while waiting or for control characters.
    QString TakeChar(WPARAM ch);
    // Replaces the hosted widget (a style change that needs another kind of widget).
    void SetWidget(QWidget* w);
    void ShowWidget(bool shown);
    void SyncGeometry();
    // Asks the parent for colours now and applies them.
    void RefreshColors();
    // The window's client area in widget coordinates of the hosted widget.
    QRect ClientQRect() const;
    // Sends WM_DRAWITEM for an owner-drawn item: the parent draws on a memory context that is
    // then painted at `where`. Answers whether the parent drew.
    // `where` is in the painter's coordinates, `toClient` moves it into the control's client
    // coordinates (what rcItem says); `fill` is the background the parent starts from.
    bool OwnerDraw(QPainter& p, const QRect& where, QPoint toClient, const QColor& fill,
                   UINT ctlType, UINT itemId, UINT action, UINT state, std::uintptr_t itemData);
    // The parent's picture below this window (for transparent backgrounds), in client
    // coordinates of this window; null image when there is none.
    QImage ParentPicture() const;

    // A scope that marks events as ours (the filters let them through).
    struct Replay {
        explicit Replay(Control* c) : c_(c) { ++c_->replaying_; }
        ~Replay() { --c_->replaying_; }
        Control* c_;
    };

    QPointer<QWidget> qt_;
    CtlColors colors_;
    QPalette basePalette_;

  private:
    void Host(QWidget* windowWidget);
    void BeforePaint(QWidget* w);
    CtlColors AskColors();

    std::unique_ptr<Relay> relay_;
    QPointer<QWidget> host_;
    QPointer<QWidget> grab_;
    bool shown_ = true;
    HFONT font_ = 0;
    int pendingLead_ = -1;
    int replaying_ = 0;
    bool inColors_ = false;
};

// Registers a control class whose windows get a fresh object from `make`.
void RegisterControlClass(const char* name, std::uint32_t classStyle, int brushIndex, int cursorId,
                          std::function<std::unique_ptr<Window>()> make);

// The QFont of a core font handle (0: the default GUI font).
QFont FontOf(HFONT font);
// The text metrics device contexts use for that font (cell height and ascent, in pixels), which
// layouts in dialog units are made for; the toolkit's own line height is taller for CJK faces.
struct CellMetrics {
    int height = 0;
    int ascent = 0;
};
CellMetrics CellMetricsOf(HFONT font);
QColor ToColor(COLORREF c);
COLORREF FromColor(const QColor& c);

// GBK byte offsets <-> toolkit string positions (every GBK character is one UTF-16 unit).
int GbkToQtPos(const std::string& gbk, int bytePos);
int QtToGbkPos(const QString& s, int qtPos);
int GbkLength(const QString& s);

// The control object behind a window of ours (null for other windows).
Control* ControlOf(HWND hwnd);

}  // namespace ui::ctl
