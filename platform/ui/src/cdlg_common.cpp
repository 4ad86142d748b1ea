// The common dialogs' shared parts: the test hook, the extended error and the owner's modal
// scope.
#include <QWidget>
#include <atomic>
#include <mutex>

#include "cdlg_internal.h"
#include "core.h"

namespace ui {

namespace cdlg {

namespace {
// One process-wide hook and the lock that guards it. SetCommonDialogHook writes it and Hook()
// copies it.
struct HookSlot {
    std::mutex mu;
    std::function<bool(test::CommonDialogCall&)> hook;
};
// Allocated once and never deleted, so the slot stays usable while other statics are being
// destroyed.
HookSlot& Slot() {
    static HookSlot* h = new HookSlot;
    return *h;
}
std::atomic<std::uint32_t> g_lastError{0};
}  // namespace

// The lock ends with this call, so a hook that runs later may itself call SetCommonDialogHook
// without a deadlock.
std::function<bool(test::CommonDialogCall&)> Hook() {
    std::lock_guard<std::mutex> lock(Slot().mu);
    return Slot().hook;
}

void SetLastError(std::uint32_t error) { g_lastError = error; }

ModalScope::ModalScope(HWND owner) {
    HWND h = owner && IsWindow(owner) ? owner : GetMainWindow();
    if (h && IsWindow(h)) top_ = GetAncestor(h, GA_ROOT);
    // A window that is already disabled, say by an outer scope, is left for that scope to enable
    // again.
    if (top_ && IsWindowEnabled(top_)) {
        EnableWindow(top_, false);
        reenable_ = true;
    }
    if (auto d = core::Find(top_)) parent_ = d->widget.data();
}

ModalScope::~ModalScope() {
    // The window may have been destroyed while the dialog ran, hence the second IsWindow test.
    if (reenable_ && IsWindow(top_)) EnableWindow(top_, true);
    if (top_ && IsWindow(top_)) SetActiveWindow(top_);
}

}  // namespace cdlg

std::uint32_t CommDlgExtendedError() { return cdlg::g_lastError.load(); }

namespace test {
void SetCommonDialogHook(std::function<bool(CommonDialogCall&)> hook) {
    std::lock_guard<std::mutex> lock(cdlg::Slot().mu);
    cdlg::Slot().hook = std::move(hook);
}
}  // namespace test

}  // namespace ui
