// Shared pieces of the common dialogs: the test hook, the last error, and a modal scope that
// disables the owner while a toolkit dialog runs.
#pragma once

#include <functional>
#include <string>

#include "ui/common_dialogs.h"

class QWidget;

namespace ui::cdlg {

// The hook, or null (copied out under its lock).
std::function<bool(test::CommonDialogCall&)> Hook();
void SetLastError(std::uint32_t error);

// The owner's top-level window (or the main window) is disabled while the toolkit dialog runs
// and gets the activation back afterwards.
class ModalScope {
  public:
    explicit ModalScope(HWND owner);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    // The toolkit parent for the dialog (the owner's widget), or null.
    QWidget* Parent() const { return parent_; }

  private:
    HWND top_ = 0;
    bool reenable_ = false;
    QWidget* parent_ = nullptr;
};

// How many times a dialog is shown again after a refused answer before it counts as cancelled
// (a script that keeps giving the same refused answer must not loop for ever).
constexpr int kMaxRetries = 50;

}  // namespace ui::cdlg
