// Message-map lookup, command and notification routing, reflection to the child.
#include "core.h"

namespace ui {
namespace {

// Finds handlers for window messages, commands and notifications in chained tables of entries and
// calls them through the entry's thunk. OnWndMsg hands WM_COMMAND to OnCommand and WM_NOTIFY to
// OnNotify, and both offer it to the child control before OnCmdMsg searches the parent's own map.
// Other messages that name a child are reflected in the same way before FindMessageEntry looks
// them up. Walk takes a class's own entries before those of its base, so a derived class overrides
// by listing the same message. CmdUI::DoUpdate goes through OnCmdMsg too, to run an update handler
// or to ask whether a command has a handler.
template <class Match>
const MessageMapEntry* Walk(const MessageMap* map, Match match) {
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->thunk; ++e) {
            if (match(*e)) return e;
        }
    }
    return nullptr;
}

bool IdIn(const MessageMapEntry& e, UINT id) { return id >= e.first && id <= e.last; }

// The child a reflectable message came from, or 0.
HWND ReflectSource(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_HSCROLL:
        case WM_VSCROLL:
            // A window's own scroll bar sends 0 here, so such a scroll message is not reflected.
            return HWND(lParam);
        case WM_DRAWITEM: {
            auto* s = UnpackPtr<const DRAWITEMSTRUCT>(lParam);
            // For a menu item hwndItem holds a menu handle, not a window, so menus are left to the
            // parent.
            return (s && s->CtlType != ODT_MENU) ? s->hwndItem : 0;
        }
        case WM_MEASUREITEM: {
            auto* s = UnpackPtr<const MEASUREITEMSTRUCT>(lParam);
            // This structure carries no window handle, so the child is looked up by its control
            // id.
            return (s && s->CtlType != ODT_MENU) ? GetDlgItem(self, int(s->CtlID)) : 0;
        }
        case WM_COMPAREITEM: {
            auto* s = UnpackPtr<const COMPAREITEMSTRUCT>(lParam);
            return s ? s->hwndItem : 0;
        }
        case WM_DELETEITEM: {
            auto* s = UnpackPtr<const DELETEITEMSTRUCT>(lParam);
            return s ? s->hwndItem : 0;
        }
        default:
            (void)wParam;
            return 0;
    }
}

}  // namespace

const MessageMap* CmdTarget::GetThisMessageMap() {
    // The null thunk ends the table for Walk, and the null base in the map below ends the chain of
    // classes.
    static const MessageMapEntry entries[] = {
        {MapKind::Message, 0, 0, 0, 0, nullptr, false, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message) {
    return Walk(map, [&](const MessageMapEntry& e) {
        if (e.kind == MapKind::Message) return e.message == message;
        // A registered message gets its number at run time, so the entry points to the variable
        // that holds it. While that variable is still 0 the entry matches nothing.
        if (e.kind == MapKind::Registered)
            return e.registered && *e.registered != 0 && *e.registered == message;
        return false;
    });
}

// Picks the kind of entry from nCode, searches this target's map and either runs the handler or,
// when pHandlerInfo is given, only reports it. False means that the caller may try another target.
bool CmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) {
    const MessageMap* map = GetMessageMap();
    const MessageMapEntry* e = nullptr;
    MsgCall call;
    call.id = nID;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        e = Walk(map, [&](const MessageMapEntry& x) {
            return x.kind == MapKind::UpdateUI && IdIn(x, nID);
        });
        call.cmdUI = static_cast<CmdUI*>(pExtra);
        // The update path below writes to the CmdUI object, so without one only a query can go on.
        if (e && !call.cmdUI && !pHandlerInfo) return false;
    } else if (HIWORD(std::uint32_t(nCode)) == WM_NOTIFY) {
        // The low word holds the notification code in 16 bits and is sign-extended to compare with
        // the entry: 0xFFFE becomes -2.
        const int code = int(std::int16_t(LOWORD(std::uint32_t(nCode))));
        e = Walk(map, [&](const MessageMapEntry& x) {
            return x.kind == MapKind::Notify && x.code == code && IdIn(x, nID);
        });
        auto* info = static_cast<NotifyInfo*>(pExtra);
        if (info) {
            call.nmhdr = info->nmhdr;
            call.pResult = info->pResult;
        }
        call.code = code;
        call.message = WM_NOTIFY;
    } else {
        // Menus, accelerators and controls share the id space; BN_CLICKED is code 0 too.
        e = Walk(map, [&](const MessageMapEntry& x) {
            if (!IdIn(x, nID)) return false;
            if (x.kind == MapKind::Command) return nCode == CN_COMMAND;
            if (x.kind == MapKind::Control) return x.code == nCode;
            return false;
        });
        call.code = nCode;
        call.message = WM_COMMAND;
    }
    if (!e) return false;
    // A query stops here, before the thunk, so asking for a handler has no side effects.
    if (pHandlerInfo) {
        pHandlerInfo->target = this;
        pHandlerInfo->entry = e;
        return true;
    }
    LRESULT scratch = 0;
    // A notify handler may write its result without a check, even when the caller passed no place
    // for it.
    if (e->kind == MapKind::Notify && !call.pResult) call.pResult = &scratch;
    e->thunk(this, call);
    if (e->kind == MapKind::UpdateUI) {
        // A handler that sets m_bContinueRouting makes this call report false, so that routing
        // goes on. The flag is cleared for the next target that gets the same object.
        const bool cont = call.cmdUI->m_bContinueRouting;
        call.cmdUI->m_bContinueRouting = false;
        return !cont;
    }
    // Only an extended entry can decline through call.handled; a plain one counts as handled once
    // it has run.
    return e->ex ? call.handled : true;
}

// Returns true when a handler took the message. pResult must not be null, since the handled paths
// write to it directly.
bool Window::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return false;
        *pResult = 1;
        return true;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return false;
        *pResult = r;
        return true;
    }
    if (HWND child = ReflectSource(m_hWnd, message, wParam, lParam)) {
        // A child that handles its own message ends the routing, so the parent's entry for it runs
        // only when the child declines.
        if (child != m_hWnd && ReflectChildNotify(child, message, wParam, lParam, pResult))
            return true;
    }
    const MessageMapEntry* e = FindMessageEntry(GetMessageMap(), message);
    if (!e) return false;
    MsgCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    e->thunk(this, call);
    *pResult = call.result;
    return true;
}

bool Window::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const HWND control = HWND(lParam);
    int nCode = HIWORD(wParam);
    if (control == 0) {
        nCode = CN_COMMAND;  // a menu item or an accelerator
    } else if (control != m_hWnd &&
               ReflectChildNotify(control, WM_COMMAND, wParam, lParam, nullptr)) {
        // The reflected call gets no result pointer, because OnWndMsg answers each handled
        // WM_COMMAND with 1.
        return true;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

bool Window::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* pResult) {
    auto* nm = UnpackPtr<NMHDR>(lParam);
    if (!nm) return false;
    // A notification that the window sends to itself skips reflection and goes straight to its own
    // map.
    if (nm->hwndFrom && nm->hwndFrom != m_hWnd &&
        ReflectChildNotify(nm->hwndFrom, WM_NOTIFY, 0, lParam, pResult)) {
        return true;
    }
    NotifyInfo info{nm, pResult};
    return OnCmdMsg(UINT(nm->idFrom), MakeNotifyCode(nm->code), &info, nullptr);
}

// Runs on the child's side of the reflection. Only the Reflect kinds are searched, and without an
// id range, since the control itself is the target.
bool Window::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const MessageMap* map = GetMessageMap();
    MsgCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    const MessageMapEntry* e = nullptr;
    LRESULT scratch = 0;
    if (message == WM_COMMAND) {
        const int code = HIWORD(wParam);
        e = Walk(map, [&](const MessageMapEntry& x) {
            return x.kind == MapKind::ReflectControl && x.code == code;
        });
        call.code = code;
    } else if (message == WM_NOTIFY) {
        auto* nm = UnpackPtr<NMHDR>(lParam);
        if (!nm) return false;
        e = Walk(map, [&](const MessageMapEntry& x) {
            return x.kind == MapKind::ReflectNotify && x.code == nm->code;
        });
        call.nmhdr = nm;
        // A notify handler writes through this pointer itself, which is why the copy of
        // call.result further down leaves WM_NOTIFY out.
        call.pResult = pResult ? pResult : &scratch;
        call.code = nm->code;
    } else {
        e = Walk(map, [&](const MessageMapEntry& x) {
            return x.kind == MapKind::ReflectMessage && x.message == message;
        });
    }
    if (!e) return false;
    e->thunk(this, call);
    if (message != WM_COMMAND && message != WM_NOTIFY && pResult) *pResult = call.result;
    return e->ex ? call.handled : true;
}

bool Window::ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* pResult) {
    // A handle without a permanent Window object has no map to search, so the parent goes on with
    // the message.
    Window* w = FromHandlePermanent(child);
    if (!w) return false;
    // The child handles it in its own thread's terms; reflection stays on this thread.
    return w->OnChildNotify(message, wParam, lParam, pResult);
}

bool Window::ReflectLastMsg(HWND child, LRESULT* pResult) {
    // Works only while a message is being handled; with none current there is nothing to reflect
    // and the answer is false.
    const MSG* m = GetCurrentMessage();
    if (!m) return false;
    return ReflectChildNotify(child, m->message, m->wParam, m->lParam, pResult);
}

// ---- update handlers

void CmdUI::Enable(bool on) {
    m_enabled = on;
    // Tells DoUpdate that a handler has decided the state, so that the automatic enabling leaves
    // it alone.
    m_bEnableChanged = true;
}

void CmdUI::SetCheck(int check) { m_check = check; }

void CmdUI::SetRadio(bool on) {
    // Keeps the check state in step with the radio mark: on gives 1, off gives 0.
    m_radio = on;
    m_check = on ? 1 : 0;
}

void CmdUI::SetText(const std::string& text) {
    m_text = text;
    m_textSet = true;
}

bool CmdUI::DoUpdate(CmdTarget* target, bool disableIfNoHandler) {
    if (!target) return false;
    m_bEnableChanged = false;
    const bool ran = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler may have called Enable and still asked for more routing, which also makes ran
    // false; its choice is kept.
    if (!ran && disableIfNoHandler && !m_bEnableChanged) {
        // Passing info turns the call into a query: the item is enabled exactly when the target
        // has a handler for the command, and the command does not run.
        HandlerInfo info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return ran;
}

}  // namespace ui
