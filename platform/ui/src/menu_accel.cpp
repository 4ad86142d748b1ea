// Accelerator tables: templates per resource module, tables by handle, and the translation of
// key messages into commands.
#include <unordered_map>

#include "menu_internal.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace ui {

namespace {

// Keeps accelerator tables by handle and turns matching key messages into WM_COMMAND. Loading
// copies a module's template into a new table. Translation looks for the first matching entry
// under the mutex and sends its messages after releasing it, so that a command handler may create
// or destroy tables.
struct Tables {
    std::mutex mu;
    std::unordered_map<HACCEL, std::vector<ACCEL>> of;
    HACCEL next = 0x100;
};
Tables& T() {
    static Tables* t = new Tables;
    return *t;
}

bool Down(int vk) { return GetKeyState(vk) < 0; }

// Key entries need Shift, Ctrl and Alt exactly as flagged: one for Ctrl+S does not match
// Ctrl+Shift+S. Character entries compare the code itself, so 'a' is not 'A', and read Alt from
// the message being WM_SYSCHAR.
bool Matches(const ACCEL& a, const MSG& m) {
    const bool alt = Down(VK_MENU);
    if (a.fVirt & FVIRTKEY) {
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
        if (UINT(a.key) != UINT(m.wParam)) return false;
        return Down(VK_SHIFT) == bool(a.fVirt & FSHIFT) &&
               Down(VK_CONTROL) == bool(a.fVirt & FCONTROL) && alt == bool(a.fVirt & FALT);
    }
    if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
    if (UINT(a.key) != UINT(m.wParam)) return false;
    return bool(a.fVirt & FALT) == (m.message == WM_SYSCHAR);
}

}  // namespace

void AddAcceleratorTemplate(ResourceModule* module, AcceleratorTemplate tmpl) {
    if (!module) return;
    // Read before the move, so that the id does not depend on the order in which the arguments are
    // evaluated.
    const UINT id = tmpl.id;
    module->AddTemplate<AcceleratorTemplate>(id, std::move(tmpl));
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return 0;
    std::lock_guard<std::mutex> lock(T().mu);
    const HACCEL h = T().next++;
    T().of[h] = std::vector<ACCEL>(entries, entries + count);
    return h;
}

// Each call makes a separate table, which the caller destroys. A missing or empty template gives
// 0.
HACCEL LoadAccelerators(HINSTANCE module, UINT id) {
    if (!module) module = GetResourceHandle();
    const AcceleratorTemplate* t = module ? module->FindTemplate<AcceleratorTemplate>(id) : nullptr;
    if (!t || t->entries.empty()) return 0;
    return CreateAcceleratorTable(t->entries.data(), int(t->entries.size()));
}

bool DestroyAcceleratorTable(HACCEL table) {
    std::lock_guard<std::mutex> lock(T().mu);
    return T().of.erase(table) != 0;
}

bool TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !hwnd || !IsWindow(hwnd)) return false;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR &&
        msg->message != WM_SYSCHAR) {
        return false;
    }
    UINT cmd = 0;
    bool hit = false;
    {
        std::lock_guard<std::mutex> lock(T().mu);
        auto it = T().of.find(table);
        if (it == T().of.end()) return false;
        for (const ACCEL& a : it->second) {
            if (Matches(a, *msg)) {
                cmd = a.cmd;
                hit = true;
                break;
            }
        }
    }
    if (!hit) return false;
    // A command of the window's menu bar is updated first, as if its menu opened, and a
    // disabled item sends nothing.
    if (const HMENU bar = GetMenu(hwnd)) {
        std::vector<std::pair<HMENU, int>> path;
        if (menu::PathTo(bar, cmd, &path)) {
            SendMessage(hwnd, WM_INITMENU, WPARAM(bar), 0);
            for (auto& [sub, pos] : path) {
                SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(sub), MAKELPARAM(std::uint16_t(pos), 0));
            }
            const UINT st = GetMenuState(bar, cmd, MF_BYCOMMAND);
            // True although nothing is sent: the key is used up and the caller must not dispatch
            // it as ordinary input.
            if (st != kMenuStateError && (st & (MF_GRAYED | MF_DISABLED))) return true;
        }
    }
    // The 1 in the high word marks an accelerator; the menu bar sends 0 there. A command not found
    // on the bar comes straight here.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(std::uint16_t(cmd), 1), 0);
    return true;
}

}  // namespace ui
