// Global hot keys over X11: each registration grabs its key on the root window (also with Caps
// Lock and Num Lock down, which X counts as modifiers); the key presses the grab delivers come
// through the toolkit's native events and are posted to the window as WM_HOTKEY.
#include "ui/hot_key.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core.h"
#include "ui/message_queue.h"

// After the toolkit: the X key symbols are plain numbers, without Xlib's macros.
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace ui {

namespace {

struct HotKey {
    HWND hwnd = 0;
    int id = 0;
    UINT modifiers = 0;  // MOD_ flags
    UINT vk = 0;
    xcb_keycode_t keycode = 0;
    uint16_t mask = 0;  // X modifier mask
};

// The lock keys X reports as modifiers; a hot key fires whatever their state.
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kIgnoredMasks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

std::mutex& HotKeyMutex() {
    static std::mutex m;
    return m;
}

std::vector<HotKey>& HotKeys() {
    static std::vector<HotKey> keys;
    return keys;
}

QNativeInterface::QX11Application* X11() {
    if (!core::EnsureApplication()) return nullptr;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app && app->connection() ? app : nullptr;
}

// The first key code whose symbols hold the key symbol; 0 when the keyboard has none.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, unsigned long keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int i = 0; perCode > 0 && i < count && !found; ++i)
        for (int j = 0; j < perCode; ++j)
            if (syms[i * perCode + j] == keysym) {
                found = xcb_keycode_t(first + i);
                break;
            }
    free(reply);
    return found;
}

// The X key symbol of a virtual key; 0 for keys we do not map.
unsigned long KeySymOf(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= UINT(VK_F1) && vk <= UINT(VK_F24)) return XK_F1 + (vk - VK_F1);
    if (vk >= UINT(VK_NUMPAD0) && vk <= UINT(VK_NUMPAD9)) return XK_KP_0 + (vk - VK_NUMPAD0);
    switch (int(vk)) {
        case VK_BACK: return XK_BackSpace;
        case VK_TAB: return XK_Tab;
        case VK_RETURN: return XK_Return;
        case VK_PAUSE: return XK_Pause;
        case VK_ESCAPE: return XK_Escape;
        case VK_SPACE: return XK_space;
        case VK_PRIOR: return XK_Prior;
        case VK_NEXT: return XK_Next;
        case VK_END: return XK_End;
        case VK_HOME: return XK_Home;
        case VK_LEFT: return XK_Left;
        case VK_UP: return XK_Up;
        case VK_RIGHT: return XK_Right;
        case VK_DOWN: return XK_Down;
        case VK_INSERT: return XK_Insert;
        case VK_DELETE: return XK_Delete;
        case VK_MULTIPLY: return XK_KP_Multiply;
        case VK_ADD: return XK_KP_Add;
        case VK_SUBTRACT: return XK_KP_Subtract;
        case VK_DECIMAL: return XK_KP_Decimal;
        case VK_DIVIDE: return XK_KP_Divide;
        default: return 0;
    }
}

uint16_t MaskOf(UINT modifiers) {
    uint16_t mask = 0;
    if (modifiers & MOD_SHIFT) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & MOD_CONTROL) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & MOD_ALT) mask |= XCB_MOD_MASK_1;
    return mask;
}

xcb_window_t RootOf(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

void Ungrab(xcb_connection_t* c, const HotKey& key) {
    const xcb_window_t root = RootOf(c);
    for (uint16_t lock : kLockMasks) xcb_ungrab_key(c, key.keycode, root, uint16_t(key.mask | lock));
    xcb_flush(c);
}

// The key presses of our grabs, to their windows.
class HotKeyFilter : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        const uint16_t state = press->state & uint16_t(~kIgnoredMasks) &
                               (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        std::vector<HotKey> hits, dead;
        {
            std::lock_guard<std::mutex> guard(HotKeyMutex());
            auto& keys = HotKeys();
            for (auto it = keys.begin(); it != keys.end();) {
                if (it->keycode != press->detail || it->mask != state) {
                    ++it;
                } else if (!IsWindow(it->hwnd)) {
                    // Its window went without giving the key back.
                    dead.push_back(*it);
                    it = keys.erase(it);
                } else {
                    hits.push_back(*it);
                    ++it;
                }
            }
        }
        if (QNativeInterface::QX11Application* x = dead.empty() ? nullptr : X11())
            for (const HotKey& key : dead) Ungrab(x->connection(), key);
        for (const HotKey& key : hits)
            PostMessage(key.hwnd, WM_HOTKEY, WPARAM(key.id),
                        MAKELPARAM(uint16_t(key.modifiers), uint16_t(key.vk)));
        return !hits.empty() || !dead.empty();
    }
};

void InstallFilterOnce() {
    static HotKeyFilter* filter = [] {
        auto* f = new HotKeyFilter;  // lives as long as the application
        qGuiApp->installNativeEventFilter(f);
        return f;
    }();
    (void)filter;
}

}  // namespace

bool CanRegisterHotKeys() { return X11() != nullptr; }

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    auto d = core::Find(hwnd);
    if (!d || d->dead || core::IsForeignHandle(hwnd)) return false;
    QNativeInterface::QX11Application* x = X11();
    if (!x) return false;
    {
        std::lock_guard<std::mutex> guard(HotKeyMutex());
        for (const HotKey& key : HotKeys())
            if (key.hwnd == hwnd && key.id == id) return false;
    }
    const unsigned long sym = KeySymOf(vk);
    xcb_connection_t* c = x->connection();
    const xcb_keycode_t keycode = sym ? KeycodeOf(c, sym) : 0;
    if (!keycode) return false;
    HotKey key{hwnd, id, modifiers, vk, keycode, MaskOf(modifiers)};
    {
        // X lets one client grab a combination twice; a second registration of ours fails as
        // another program's would.
        std::lock_guard<std::mutex> guard(HotKeyMutex());
        for (const HotKey& other : HotKeys())
            if (other.keycode == keycode && other.mask == key.mask) return false;
    }
    const xcb_window_t root = RootOf(c);
    bool taken = false;
    for (uint16_t lock : kLockMasks) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, uint16_t(key.mask | lock), keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            free(error);
            taken = true;  // another client holds the combination
            break;
        }
    }
    if (taken) {
        Ungrab(c, key);
        return false;
    }
    InstallFilterOnce();
    std::lock_guard<std::mutex> guard(HotKeyMutex());
    HotKeys().push_back(key);
    return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
    HotKey found;
    {
        std::lock_guard<std::mutex> guard(HotKeyMutex());
        auto& keys = HotKeys();
        auto it = std::find_if(keys.begin(), keys.end(),
                               [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; });
        if (it == keys.end()) return false;
        found = *it;
        keys.erase(it);
    }
    if (QNativeInterface::QX11Application* x = X11()) Ungrab(x->connection(), found);
    return true;
}

}  // namespace ui
