/*
 * Opens the block dialogs for callers that need not know the dialog classes. InstallBlockDialogs
 * has to run first, since it registers the templates the dialogs are created from, along with the
 * callbacks for instrument selection and common tabs. The modal runners build the dialog on the
 * stack and return what DoModal gives.
 */
#include "dialogs/block_dialogs.h"

#include "dialogs/block_batch_dialog.h"
#include "dialogs/block_calculation_dialog.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_include_dialog.h"
#include "dialogs/block_manager.h"
#include "dialogs/common_tabs_dialog.h"
#include "dialogs/range_selection.h"
#include "dialogs/stock_selection_dialog.h"
#include "pages/menu_commands.h"
#include "pages/table_window.h"
#include "ui/resources.h"
#include "ui/window.h"

void InstallBlockDialogs() {
    RegisterBlockDialogTemplates(ui::GetResourceModule("Quotation"));
    SetInstrumentSelectionOpener(
        [](ui::Window* parent, int mode, StockSourceItem* request) { return RunStockSelection(parent, mode, request); });
    SetCommonTabsDialogRunner(&RunCommonTabsDialog);
}

int RunBlockManagerDialog(ui::Window* parent, int mode) {
    CDlgBlockManager dialog(mode, parent);
    return dialog.DoModal();
}

int RunIncludedStocksDialog(ui::Window* asking, int mode) {
    CDlgIncluedStock dialog(asking);
    // Set before DoModal, because the dialog runs its whole life inside that call.
    dialog.m_nMode = mode;
    return dialog.DoModal();
}

int RunBlockCalculationDialog() {
    CBlockCalDlg dialog(nullptr);
    return dialog.DoModal();
}

int RunBlockBatchDialog() {
    CBlockBatch dialog(nullptr);
    return dialog.DoModal();
}

int RunFrameInstrumentSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter) {
    return RunFrameStockSelection(frame, mode, marketFilter);
}

std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialogWindow(ui::Window* parent) {
    return MakeBlockIncludeWindow(parent);
}
