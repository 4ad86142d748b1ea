// Message maps: a table per class, chained to its base class's table. Lookup walks the table of
// the object's class in order, then the base class's, and so on; the first matching entry wins.
//
//     class ChartView : public ui::Window {
//         DECLARE_MESSAGE_MAP()
//         void OnPaint();
//         void OnZoom(UINT id);
//     };
//     BEGIN_MESSAGE_MAP(ChartView, ui::Window)
//         ON_WM_PAINT()
//         ON_COMMAND_RANGE(4096, 4352, OnZoom)
//     END_MESSAGE_MAP()
//
// Handlers are named without their class. Each entry's call is a small function made in the
// class's own scope, so handlers may be private and may be overloaded or take default arguments.
#pragma once

#include <cstdint>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

class CmdTarget;
class CmdUI;
class Window;

// One call through a map entry.
struct MsgCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;                 // command or control id
    int code = 0;                // control or notification code
    NMHDR* nmhdr = nullptr;      // notifications
    LRESULT* pResult = nullptr;  // notifications: the answer slot
    CmdUI* cmdUI = nullptr;      // update handlers
    LRESULT result = 0;          // the answer of a window message
    bool handled = true;         // "_EX" handlers answer whether they handled it
};
using MsgThunk = void (*)(CmdTarget* self, MsgCall& call);

enum class MapKind : std::uint8_t {
    Message,         // a window message
    Registered,      // a registered message held in a variable
    Command,         // WM_COMMAND from a menu or accelerator, id range
    UpdateUI,        // update handler, id range
    Control,         // WM_COMMAND notification code from a control, id range
    Notify,          // WM_NOTIFY code, id range
    ReflectMessage,  // a message reflected to the child that caused it
    ReflectControl,  // a WM_COMMAND notification reflected to the control
    ReflectNotify,   // a WM_NOTIFY reflected to the control
};

struct MessageMapEntry {
    MapKind kind;
    UINT message;
    int code;
    UINT first;
    UINT last;
    const UINT* registered;
    bool ex;  // the handler's bool answer decides whether routing stops
    MsgThunk thunk;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with an entry whose thunk is null
};

// The entry of `map` (and its bases) for a window message, or null.
const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message);

}  // namespace ui

#define DECLARE_MESSAGE_MAP()                           \
  protected:                                            \
    static const ::ui::MessageMap* GetThisMessageMap(); \
    const ::ui::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    const ::ui::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::ui::MessageMap* theClass::GetThisMessageMap() {                                 \
        using ThisClass = theClass;                                                         \
        using TheBaseClass = baseClass;                                                     \
        static const ::ui::MessageMapEntry uiMessageEntries[] = {
#define END_MESSAGE_MAP()                                                           \
    { ::ui::MapKind::Message, 0, 0, 0, 0, nullptr, false, nullptr }                 \
    }                                                                               \
    ;                                                                               \
    static const ::ui::MessageMap uiMessageMap = {&TheBaseClass::GetThisMessageMap, \
                                                  &uiMessageEntries[0]};            \
    return &uiMessageMap;                                                           \
    }

// The building block: `body` runs with `self` (ThisClass*) and `c` (ui::MsgCall&).
#define UI_MAP_ENTRY(kind, msg, code, first, last, reg, ex, body)                       \
    {kind, msg, code, first, last, reg, ex, [](::ui::CmdTarget* t_, ::ui::MsgCall& c) { \
         auto* self = static_cast<ThisClass*>(t_);                                      \
         (void)self;                                                                    \
         (void)c;                                                                       \
         body;                                                                          \
     }},

#define UI_WM(msg, body) UI_MAP_ENTRY(::ui::MapKind::Message, msg, 0, 0, 0, nullptr, false, body)
#define UI_HWND_ARG(v) (::ui::Window::FromHandle(static_cast<::ui::HWND>(v)))
#define UI_POINT_ARG(lp) (::ui::Point(::ui::GET_X_LPARAM(lp), ::ui::GET_Y_LPARAM(lp)))

// Generic entries.
#define ON_MESSAGE(message, memberFxn) \
    UI_WM(message, c.result = self->memberFxn(c.wParam, c.lParam))
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                          \
    UI_MAP_ENTRY(::ui::MapKind::Registered, 0, 0, 0, 0, &(messageVariable), false, \
                 c.result = self->memberFxn(c.wParam, c.lParam))

// Commands and update handlers.
#define ON_COMMAND(id, memberFxn) \
    UI_MAP_ENTRY(::ui::MapKind::Command, 0, 0, id, id, nullptr, false, self->memberFxn())
#define ON_COMMAND_EX(nID, memberFxn)                                   \
    UI_MAP_ENTRY(::ui::MapKind::Command, 0, 0, nID, nID, nullptr, true, \
                 c.handled = self->memberFxn(c.id))
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                            \
    UI_MAP_ENTRY(::ui::MapKind::Command, 0, 0, idFirst, idLast, nullptr, false, \
                 self->memberFxn(c.id))
#define ON_COMMAND_EX_RANGE(idFirst, idLast, memberFxn)                        \
    UI_MAP_ENTRY(::ui::MapKind::Command, 0, 0, idFirst, idLast, nullptr, true, \
                 c.handled = self->memberFxn(c.id))
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    UI_MAP_ENTRY(::ui::MapKind::UpdateUI, 0, 0, id, id, nullptr, false, self->memberFxn(c.cmdUI))
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn)                   \
    UI_MAP_ENTRY(::ui::MapKind::UpdateUI, 0, 0, idFirst, idLast, nullptr, false, \
                 self->memberFxn(c.cmdUI))

// Control notifications (WM_COMMAND with a control code).
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    UI_MAP_ENTRY(::ui::MapKind::Control, 0, wNotifyCode, id, id, nullptr, false, self->memberFxn())
#define ON_CONTROL_RANGE(wNotifyCode, idFirst, idLast, memberFxn)                         \
    UI_MAP_ENTRY(::ui::MapKind::Control, 0, wNotifyCode, idFirst, idLast, nullptr, false, \
                 self->memberFxn(c.id))

// WM_NOTIFY.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                   \
    UI_MAP_ENTRY(::ui::MapKind::Notify, 0, wNotifyCode, id, id, nullptr, false, \
                 self->memberFxn(c.nmhdr, c.pResult))
#define ON_NOTIFY_RANGE(wNotifyCode, idFirst, idLast, memberFxn)                         \
    UI_MAP_ENTRY(::ui::MapKind::Notify, 0, wNotifyCode, idFirst, idLast, nullptr, false, \
                 self->memberFxn(c.id, c.nmhdr, c.pResult))
#define ON_NOTIFY_EX(wNotifyCode, nID, memberFxn)                                \
    UI_MAP_ENTRY(::ui::MapKind::Notify, 0, wNotifyCode, nID, nID, nullptr, true, \
                 c.handled = self->memberFxn(c.id, c.nmhdr, c.pResult))
#define ON_NOTIFY_EX_RANGE(wNotifyCode, idFirst, idLast, memberFxn)                     \
    UI_MAP_ENTRY(::ui::MapKind::Notify, 0, wNotifyCode, idFirst, idLast, nullptr, true, \
                 c.handled = self->memberFxn(c.id, c.nmhdr, c.pResult))

// Reflection: the child that caused a notification handles it first. The plain forms stop
// the parent's handling; the "_EX" forms let the parent run too when they answer false.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                    \
    UI_MAP_ENTRY(::ui::MapKind::ReflectNotify, 0, wNotifyCode, 0, 0, nullptr, false, \
                 self->memberFxn(c.nmhdr, c.pResult))
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                \
    UI_MAP_ENTRY(::ui::MapKind::ReflectNotify, 0, wNotifyCode, 0, 0, nullptr, true, \
                 c.handled = self->memberFxn(c.nmhdr, c.pResult))
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                    \
    UI_MAP_ENTRY(::ui::MapKind::ReflectControl, 0, wNotifyCode, 0, 0, nullptr, false, \
                 self->memberFxn())
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                \
    UI_MAP_ENTRY(::ui::MapKind::ReflectControl, 0, wNotifyCode, 0, 0, nullptr, true, \
                 c.handled = self->memberFxn())
// Any other reflected message (WM_CTLCOLOR*, WM_H/VSCROLL, WM_DRAWITEM, WM_MEASUREITEM,
// WM_COMPAREITEM, WM_DELETEITEM): LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE_REFLECT(message, memberFxn)                                    \
    UI_MAP_ENTRY(::ui::MapKind::ReflectMessage, message, 0, 0, 0, nullptr, false, \
                 c.result = self->memberFxn(c.wParam, c.lParam))

// Window messages with their usual handler signatures.
#define ON_WM_CREATE() \
    UI_WM(::ui::WM_CREATE, c.result = self->OnCreate(::ui::UnpackPtr<::ui::CREATESTRUCT>(c.lParam)))
#define ON_WM_DESTROY() UI_WM(::ui::WM_DESTROY, self->OnDestroy())
#define ON_WM_CLOSE() UI_WM(::ui::WM_CLOSE, self->OnClose())
#define ON_WM_PAINT() UI_WM(::ui::WM_PAINT, self->OnPaint())
#define ON_WM_NCPAINT() UI_WM(::ui::WM_NCPAINT, self->OnNcPaint())
#define ON_WM_ERASEBKGND() \
    UI_WM(::ui::WM_ERASEBKGND, c.result = self->OnEraseBkgnd(::ui::UnpackPtr<::ui::DC>(c.wParam)))
#define ON_WM_SIZE()                                                     \
    UI_WM(::ui::WM_SIZE, self->OnSize(static_cast<::ui::UINT>(c.wParam), \
                                      int(::ui::LOWORD(c.lParam)), int(::ui::HIWORD(c.lParam))))
#define ON_WM_MOVE() \
    UI_WM(::ui::WM_MOVE, self->OnMove(::ui::GET_X_LPARAM(c.lParam), ::ui::GET_Y_LPARAM(c.lParam)))
#define ON_WM_TIMER() UI_WM(::ui::WM_TIMER, self->OnTimer(static_cast<std::uintptr_t>(c.wParam)))
#define ON_WM_SHOWWINDOW() \
    UI_WM(::ui::WM_SHOWWINDOW, self->OnShowWindow(c.wParam != 0, static_cast<::ui::UINT>(c.lParam)))
#define ON_WM_ENABLE() UI_WM(::ui::WM_ENABLE, self->OnEnable(c.wParam != 0))
#define ON_WM_SETFOCUS() UI_WM(::ui::WM_SETFOCUS, self->OnSetFocus(UI_HWND_ARG(c.wParam)))
#define ON_WM_KILLFOCUS() UI_WM(::ui::WM_KILLFOCUS, self->OnKillFocus(UI_HWND_ARG(c.wParam)))
#define ON_WM_CAPTURECHANGED() \
    UI_WM(::ui::WM_CAPTURECHANGED, self->OnCaptureChanged(UI_HWND_ARG(c.lParam)))
#define ON_WM_ACTIVATE()                                                                     \
    UI_WM(::ui::WM_ACTIVATE, self->OnActivate(::ui::LOWORD(c.wParam), UI_HWND_ARG(c.lParam), \
                                              ::ui::HIWORD(c.wParam) != 0))
#define ON_WM_MOUSEACTIVATE()                                                             \
    UI_WM(::ui::WM_MOUSEACTIVATE,                                                         \
          c.result = self->OnMouseActivate(UI_HWND_ARG(c.wParam), ::ui::LOWORD(c.lParam), \
                                           ::ui::HIWORD(c.lParam)))
#define ON_WM_SETCURSOR()                                                                         \
    UI_WM(::ui::WM_SETCURSOR,                                                                     \
          c.result =                                                                              \
              self->OnSetCursor(UI_HWND_ARG(c.wParam), int(std::int16_t(::ui::LOWORD(c.lParam))), \
                                ::ui::HIWORD(c.lParam)))
#define ON_WM_NCHITTEST() \
    UI_WM(::ui::WM_NCHITTEST, c.result = self->OnNcHitTest(UI_POINT_ARG(c.lParam)))
#define ON_WM_GETDLGCODE() UI_WM(::ui::WM_GETDLGCODE, c.result = self->OnGetDlgCode())
#define ON_WM_GETMINMAXINFO()     \
    UI_WM(::ui::WM_GETMINMAXINFO, \
          self->OnGetMinMaxInfo(::ui::UnpackPtr<::ui::MINMAXINFO>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGING()     \
    UI_WM(::ui::WM_WINDOWPOSCHANGING, \
          self->OnWindowPosChanging(::ui::UnpackPtr<::ui::WINDOWPOS>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGED()     \
    UI_WM(::ui::WM_WINDOWPOSCHANGED, \
          self->OnWindowPosChanged(::ui::UnpackPtr<::ui::WINDOWPOS>(c.lParam)))
#define ON_WM_SYSCOMMAND() \
    UI_WM(::ui::WM_SYSCOMMAND, self->OnSysCommand(static_cast<::ui::UINT>(c.wParam), c.lParam))
#define ON_WM_SYSCOLORCHANGE() UI_WM(::ui::WM_SYSCOLORCHANGE, self->OnSysColorChange())
#define ON_WM_CONTEXTMENU() \
    UI_WM(::ui::WM_CONTEXTMENU, self->OnContextMenu(UI_HWND_ARG(c.wParam), UI_POINT_ARG(c.lParam)))
#define ON_WM_HSCROLL()     \
    UI_WM(::ui::WM_HSCROLL, \
          self->OnHScroll(::ui::LOWORD(c.wParam), ::ui::HIWORD(c.wParam), UI_HWND_ARG(c.lParam)))
#define ON_WM_VSCROLL()     \
    UI_WM(::ui::WM_VSCROLL, \
          self->OnVScroll(::ui::LOWORD(c.wParam), ::ui::HIWORD(c.wParam), UI_HWND_ARG(c.lParam)))
#define ON_WM_DRAWITEM()     \
    UI_WM(::ui::WM_DRAWITEM, \
          self->OnDrawItem(int(c.wParam), ::ui::UnpackPtr<::ui::DRAWITEMSTRUCT>(c.lParam)))
#define ON_WM_MEASUREITEM()     \
    UI_WM(::ui::WM_MEASUREITEM, \
          self->OnMeasureItem(int(c.wParam), ::ui::UnpackPtr<::ui::MEASUREITEMSTRUCT>(c.lParam)))
#define ON_WM_COPYDATA()                                     \
    UI_WM(::ui::WM_COPYDATA,                                 \
          c.result = self->OnCopyData(UI_HWND_ARG(c.wParam), \
                                      ::ui::UnpackPtr<::ui::COPYDATASTRUCT>(c.lParam)))

#define UI_WM_MOUSE(msg, fn) \
    UI_WM(msg, self->fn(static_cast<::ui::UINT>(c.wParam), UI_POINT_ARG(c.lParam)))
#define ON_WM_MOUSEMOVE() UI_WM_MOUSE(::ui::WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() UI_WM_MOUSE(::ui::WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() UI_WM_MOUSE(::ui::WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() UI_WM_MOUSE(::ui::WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() UI_WM_MOUSE(::ui::WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() UI_WM_MOUSE(::ui::WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() UI_WM_MOUSE(::ui::WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() UI_WM_MOUSE(::ui::WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() UI_WM_MOUSE(::ui::WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEHOVER() UI_WM_MOUSE(::ui::WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() UI_WM(::ui::WM_MOUSELEAVE, self->OnMouseLeave())
// BOOL OnMouseWheel(UINT nFlags, short zDelta, Point screenPoint)
#define ON_WM_MOUSEWHEEL()                                                                         \
    UI_WM(::ui::WM_MOUSEWHEEL, c.result = self->OnMouseWheel(::ui::LOWORD(c.wParam),               \
                                                             std::int16_t(::ui::HIWORD(c.wParam)), \
                                                             UI_POINT_ARG(c.lParam)))

#define UI_WM_KEY(msg, fn)                                                                \
    UI_WM(msg, self->fn(static_cast<::ui::UINT>(c.wParam), ::ui::UINT(c.lParam & 0xFFFF), \
                        ::ui::UINT((std::uint32_t(c.lParam) >> 16) & 0xFFFF)))
#define ON_WM_KEYDOWN() UI_WM_KEY(::ui::WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() UI_WM_KEY(::ui::WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() UI_WM_KEY(::ui::WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() UI_WM_KEY(::ui::WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() UI_WM_KEY(::ui::WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() UI_WM_KEY(::ui::WM_SYSCHAR, OnSysChar)
