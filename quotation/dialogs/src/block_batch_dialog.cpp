/*
 * Lets the user tick stocks from the active page and add them to a block in one go. The rows'
 * image number is the tick itself, and the add button follows it: it is enabled only while some
 * row is ticked. Adding opens the block manager modally, and the chosen block's name comes back as
 * a message to OnCompileData, which does the actual edit.
 */
#include "dialogs/block_batch_dialog.h"

#include "base/text.h"
#include "chart/public_data.h"
#include "dialogs/choice_list.h"
#include "common/stock_user_info.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_manager.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"

namespace {

constexpr int kTicked = 1;
constexpr int kUnticked = 0;
// Counted in bytes, not characters, and applied only to the displayed name.
constexpr size_t kShortNameBytes = 8;

}  // namespace

BEGIN_MESSAGE_MAP(CBlockBatch, CTavBaseDialog)
ON_COMMAND(kIdBatchAdd, OnAdd)
ON_COMMAND(kIdBatchTickAll, OnTickAll)
ON_COMMAND(kIdBatchUntickAll, OnUntickAll)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileData)
ON_REGISTERED_MESSAGE(g_nCompileDragDataMessage, OnMarksChanged)
END_MESSAGE_MAP()

CBlockBatch::CBlockBatch(ui::Window* parent)
    : CTavBaseDialog(kBlockBatchTemplate, parent), m_list(std::make_unique<CChoiceListCtrl>()) {
    GetCompileDragDataMessage();
    // Kept in a replaceable member so that OnAdd does not depend on the real dialog. Passing self
    // as parent gives the manager a window to send its answer to.
    runBlockManager = [](CBlockBatch* self) {
        CDlgBlockManager manager(kBlockModeAdd, self);
        return manager.DoModal();
    };
}

CBlockBatch::~CBlockBatch() = default;

void CBlockBatch::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    // Attaches m_list to its control, which must have happened before OnInitDialog sets up the
    // list.
    DDX_TavControl(pDX, kIdBatchList, *m_list);
}

bool CBlockBatch::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // All rows start unticked, so there is nothing to add yet; UpdateAddButton takes over from the
    // first mark on.
    if (ui::Window* add = GetDlgItem(kIdBatchAdd)) add->EnableWindow(false);
    m_list->ShowWindow(ui::SW_SHOW);
    m_list->SetItemKind(kListKindMarked);
    m_list->m_bReportChoice = false;
    m_list->ModifyStyle(0, ui::LVS_REPORT | ui::LVS_SINGLESEL);
    m_list->InsertColumn(0, "股票代码", ui::LVCFMT_CENTER, 80);
    m_list->InsertColumn(1, "股票名称", ui::LVCFMT_CENTER, 80);
    for (StockUserInfo* stock : GetBlockDialogHost().ActivePageRows()) {
        if (!stock) continue;
        // The row keeps the bare stock pointer as its data and OnCompileData reads it back, so the
        // stocks must live as long as the dialog.
        const int row = m_list->AppendRow(stock->GetCode(), kUnticked, reinterpret_cast<std::uintptr_t>(stock));
        m_list->SetItemText(row, 1, base::TruncateText(stock->GetName(), kShortNameBytes).c_str());
    }
    return true;
}

// Looks for one ticked row and stops there, as a single one is enough to enable the button.
void CBlockBatch::UpdateAddButton() {
    bool any = false;
    for (int i = 0; i < m_list->GetItemCount() && !any; ++i) any = m_list->GetItemImage(i) == kTicked;
    if (ui::Window* add = GetDlgItem(kIdBatchAdd)) add->EnableWindow(any);
}

ui::LRESULT CBlockBatch::OnMarksChanged(ui::WPARAM, ui::LPARAM) {
    UpdateAddButton();
    return 0;
}

// The button is updated once after the loop, without relying on the list to report marks set by
// code.
void CBlockBatch::SetAllTicks(int image) {
    for (int i = 0; i < m_list->GetItemCount(); ++i) m_list->SetItemImage(i, image);
    UpdateAddButton();
}

void CBlockBatch::OnTickAll() { SetAllTicks(kTicked); }
void CBlockBatch::OnUntickAll() { SetAllTicks(kUnticked); }

void CBlockBatch::OnAdd() { runBlockManager(this); }

// Arrives while the manager opened by OnAdd is still running. Other requests or a missing name
// return 0 and change nothing; 1 tells the sender that the stocks were added.
ui::LRESULT CBlockBatch::OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam) {
    const auto* name = ui::UnpackPtr<const std::string>(lParam);
    if (wParam != kChosenBlockRequest || !name) return 0;
    std::vector<const StockUserInfo*> ticked;
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->GetItemImage(i) == kTicked)
            if (auto* s = reinterpret_cast<const StockUserInfo*>(m_list->GetItemData(i))) ticked.push_back(s);
    GetPublicData()->EditBlock(*name, BlockEdit::kAddList, ticked, "", false);
    // Announced after the edit, so that whoever reloads the blocks finds the new members.
    GetBlockDialogHost().BlocksChanged();
    return 1;
}
