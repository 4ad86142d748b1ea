/*
 * Opens the selection dialogs modally, each as a local object of its function. While a dialog
 * runs, the caller's optional running slot points to it; the slot is cleared before the dialog is
 * destroyed, so a pointer read from it must not be kept.
 */
#include "selection/selection_windows.h"

#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/library_pictures.h"
#include "selection/condition_dialog.h"
#include "selection/indicator_dialog.h"
#include "selection/intelligent_dialog.h"
#include "ui/resources.h"

namespace selection {

void SelectionRequestWindows::RunConditionSelection(ui::Window* manager, int mode, int, void** running,
                                                    ui::HWND report) {
    // Mode 0 opens the selection form; any other value opens the ranking form.
    CDlgCondition dialog(manager, mode == 0 ? CDlgCondition::kSelectionMode : CDlgCondition::kRankingMode, report);
    if (running) *running = &dialog;
    {
        ui::ResourceScope resources(LibraryResources());
        dialog.DoModal();
    }
    if (running) *running = nullptr;
}

namespace {

template <typename Dialog>
void RunModal(Dialog& dialog, void** running) {
    // The slot is a void pointer made from the concrete dialog type, so a reader must cast it back
    // to exactly that type.
    if (running) *running = &dialog;
    {
        ui::ResourceScope resources(LibraryResources());
        dialog.DoModal();
    }
    if (running) *running = nullptr;
}

}  // namespace

void SelectionRequestWindows::RunIndicatorSelection(ui::Window* manager, void** running) {
    CDlgIndicatorSelStock dialog(manager);
    RunModal(dialog, running);
}

void SelectionRequestWindows::RunIntelligentSelection(ui::Window* manager, void** running) {
    CDlgIntelligentSelStock dialog(manager);
    RunModal(dialog, running);
}

}  // namespace selection
