/*
 * Combines two stock blocks by union, difference or intersection, lists the result and saves it
 * into a block. Both choosing and saving go through the block manager, which answers with the same
 * message each time, so m_nPending must be set before the manager opens to tell OnCompileData what
 * the name is for. The chosen names live in the dialog's two text controls, from which OnCalculate
 * reads them for CombineBlocks. The result lives only in the list rows, whose data are stock
 * pointers, so removing a row also takes that stock out of what is saved.
 */
#include "dialogs/block_calculation_dialog.h"

#include <algorithm>

#include "base/text.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_manager.h"
#include "dialogs/block_store.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"
#include "shell/messages.h"

namespace {

constexpr ui::UINT kResultBitmap = 30998;
constexpr ui::COLORREF kBitmapMask = 0x808000;
constexpr int kImageInstrument = 3;
constexpr size_t kShortNameBytes = 8;
// What the next name from the block manager will be used for.
enum Pending { kNone = 0, kFirst = 1, kSecond = 2, kSaving = 3 };

// Here the lookup is given a list to fill and no particular stock; Holds calls the same function
// the other way round.
std::vector<StockUserInfo*> Members(const std::string& block) {
    std::vector<StockUserInfo*> stocks;
    GetPublicData()->FillListFromBlockFile(&stocks, block.c_str(), false, CodeInfo(), nullptr, nullptr);
    return stocks;
}

// Passes no list, only the one stock's code, and takes a return of 1 as found. Each call is a
// lookup of its own, so CombineBlocks makes one for every member it tests.
bool Holds(const std::string& block, const StockUserInfo* stock) {
    return GetPublicData()->FillListFromBlockFile(nullptr, block.c_str(), true, stock->codeInfo, nullptr, nullptr) == 1;
}

}  // namespace

std::vector<StockUserInfo*> CombineBlocks(const std::string& first, const std::string& second, BlockOperation op) {
    std::vector<StockUserInfo*> a = Members(first);
    // Names that differ only in case are the same block. Its difference with itself is empty,
    // while union and intersection are both the block as it stands, so no member has to be tested.
    if (base::EqualsNoCase(first, second)) {
        if (op == BlockOperation::kDifference) a.clear();
        return a;
    }
    const std::vector<StockUserInfo*> b = Members(second);
    // With A, B in the first block and B, C in the second, the union is A, B, C, the difference is
    // A and the intersection is B.
    switch (op) {
        case BlockOperation::kUnion:
            // The first block's members keep their order and come first; those found only in the
            // second follow.
            for (StockUserInfo* s : b)
                if (!Holds(first, s)) a.push_back(s);
            break;
        case BlockOperation::kDifference:
            // The only operation where the order of the blocks changes which stocks come out:
            // members of the second are taken from the first.
            a.erase(std::remove_if(a.begin(), a.end(), [&](StockUserInfo* s) { return Holds(second, s); }), a.end());
            break;
        case BlockOperation::kIntersection:
            // The list is rebuilt from the second block, so the result follows that block's order.
            a.clear();
            for (StockUserInfo* s : b)
                if (Holds(first, s)) a.push_back(s);
            break;
    }
    return a;
}

BEGIN_MESSAGE_MAP(CBlockCalDlg, CTavBaseDialog)
ON_COMMAND(kIdCalcChooseFirst, OnChooseFirst)
ON_COMMAND(kIdCalcChooseSecond, OnChooseSecond)
ON_CONTROL(ui::CBN_SELCHANGE, kIdCalcOperation, OnOperation)
ON_COMMAND(kIdCalcRun, OnCalculate)
ON_COMMAND(kIdCalcRemove, OnRemove)
ON_COMMAND(kIdCalcSave, OnSave)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileData)
END_MESSAGE_MAP()

CBlockCalDlg::CBlockCalDlg(ui::Window* parent) : CTavBaseDialog(kBlockCalculationTemplate, parent) {
    // A replaceable member, like a hook: the three handlers below call it with the mode they need,
    // and the manager gets this dialog as its parent.
    runBlockManager = [](CBlockCalDlg* self, int mode) {
        CDlgBlockManager manager(mode, self);
        return manager.DoModal();
    };
}

// Tolerates an id that has no control in the template.
void CBlockCalDlg::Enable(int id, bool on) {
    if (ui::Window* item = GetDlgItem(id)) item->EnableWindow(on);
}

bool CBlockCalDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_result.SubclassDlgItem(kIdCalcResult, this);
    m_operations.SubclassDlgItem(kIdCalcOperation, this);
    m_result.ShowWindow(ui::SW_SHOW);
    if (!m_images.IsCreated()) m_images.Create(kResultBitmap, 16, 0, kBitmapMask);
    m_result.SetImageList(&m_images, ui::LVSIL_SMALL);
    // OnOperation casts the selected index to BlockOperation, so these texts must stay in the
    // order of that enum's values.
    for (const char* text : {"并集 (+)", "差集 (-)", "交集 (*)"}) m_operations.AddString(text);
    // A selection made by code raises no CBN_SELCHANGE, so OnOperation does not run and
    // m_operation keeps its initial value, which has to match entry 0.
    m_operations.SetCurSel(0);
    m_result.InsertColumn(0, "股票代码", ui::LVCFMT_CENTER, 80);
    m_result.InsertColumn(1, "股票名称", ui::LVCFMT_CENTER, 80);
    m_result.SetExtendedStyle(m_result.GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    m_result.DeleteAllItems();
    Enable(kIdCalcRun, false);
    Enable(kIdCalcRemove, false);
    Enable(kIdCalcSave, false);
    Enable(kIdCalcChooseSecond, true);
    if (ui::Window* first = GetDlgItem(kIdCalcChooseFirst)) first->SetFocus();
    // False because the focus was set by hand; true would let the dialog move it to its default
    // control.
    return false;
}

ui::LRESULT CBlockCalDlg::OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam) {
    const auto* name = ui::UnpackPtr<const std::string>(lParam);
    if (wParam != kChosenBlockRequest || !name) return 0;
    // Choosing a block only notes its name and returns 0; saving changes a block and returns 1.
    switch (m_nPending) {
        case kFirst:
            SetDlgItemText(kIdCalcFirstName, *name);
            m_bFirstChosen = true;
            return 0;
        case kSecond:
            SetDlgItemText(kIdCalcSecondName, *name);
            m_bSecondChosen = true;
            return 0;
        case kSaving: {
            std::vector<const StockUserInfo*> stocks;
            // The stocks are gathered from the rows at this moment, so those removed since the
            // calculation are left out.
            for (int i = 0; i < m_result.GetItemCount(); ++i)
                if (auto* s = reinterpret_cast<const StockUserInfo*>(m_result.GetItemData(i))) stocks.push_back(s);
            GetPublicData()->EditBlock(*name, BlockEdit::kAddList, stocks, "", false);
            GetBlockDialogHost().BlocksChanged();
            return 1;
        }
        default:
            return 0;
    }
}

// Empties the list together with everything that depends on it: the two buttons that need rows and
// the status text.
void CBlockCalDlg::ClearResult() {
    m_result.DeleteAllItems();
    Enable(kIdCalcRemove, false);
    Enable(kIdCalcSave, false);
    SetDlgItemText(kIdCalcStatus, "计算结果:");
}

void CBlockCalDlg::OnChooseFirst() {
    m_nPending = kFirst;
    // The answer has already been handled when this returns, because the manager sends it while it
    // is running. A changed first block makes the listed result stale, so it is cleared.
    if (runBlockManager(this, kBlockModeChoose) == ui::IDOK) {
        Enable(kIdCalcChooseFirst, true);
        Enable(kIdCalcChooseSecond, true);
        ClearResult();
    }
    // Also reached after a cancel: names chosen earlier still count, so the calculation is offered
    // again.
    if (m_bFirstChosen && m_bSecondChosen) Enable(kIdCalcRun, true);
}

void CBlockCalDlg::OnChooseSecond() {
    m_nPending = kSecond;
    if (runBlockManager(this, kBlockModeChoose) == ui::IDOK) Enable(kIdCalcChooseSecond, true);
    if (m_bFirstChosen && m_bSecondChosen) Enable(kIdCalcRun, true);
}

// Enables the run button even if a block is still missing; OnCalculate does that check itself.
void CBlockCalDlg::OnOperation() {
    Enable(kIdCalcRun, true);
    const int sel = m_operations.GetCurSel();
    // With nothing selected the index is -1, and the previous operation is kept.
    if (sel >= 0 && sel <= 2) m_operation = BlockOperation(sel);
}

void CBlockCalDlg::OnCalculate() {
    // Stays off until a block or the operation is chosen again.
    Enable(kIdCalcRun, false);
    if (!m_bFirstChosen || !m_bSecondChosen) {
        // Names exactly what is missing: both blocks, only the first, or only the second.
        const char* text = !m_bFirstChosen && !m_bSecondChosen ? "请选择两个股票组合!"
                           : !m_bFirstChosen                   ? "请选择组合一!"
                                                               : "请选择组合二!";
        ui::MessageBox(GetSafeHwnd(), text, "提示：", ui::MB_ICONINFORMATION);
        Enable(kIdCalcChooseFirst, true);
        return;
    }
    const std::vector<StockUserInfo*> result =
        CombineBlocks(GetDlgItemText(kIdCalcFirstName), GetDlgItemText(kIdCalcSecondName), m_operation);
    SetDlgItemText(kIdCalcStatus, base::Format("计算结果:共 %4d 只股票", int(result.size())));
    m_result.DeleteAllItems();
    if (!result.empty()) {
        Enable(kIdCalcRemove, true);
        Enable(kIdCalcSave, true);
    }
    for (StockUserInfo* stock : result) {
        const int row = m_result.InsertItem(m_result.GetItemCount(), stock->GetCode().c_str(), kImageInstrument);
        // OnCompileData takes the stocks to save from this value, not from the displayed code or
        // name.
        m_result.SetItemData(row, reinterpret_cast<std::uintptr_t>(stock));
        m_result.SetItemText(row, 1, base::TruncateText(stock->GetName(), kShortNameBytes).c_str());
    }
    Enable(kIdCalcChooseFirst, true);
    Enable(kIdCalcChooseSecond, true);
}

// Deletes the selected row, or offers to delete all rows when none is selected. Only a yes clears
// the list; no and cancel both leave it.
void CBlockCalDlg::OnRemove() {
    const int row = m_result.GetNextItem(-1, ui::LVNI_SELECTED);
    if (row < 0) {
        if (ui::MessageBox(GetSafeHwnd(), "确认要删除全部的结果？", "提示", ui::MB_YESNOCANCEL | ui::MB_ICONINFORMATION) ==
            ui::IDYES) {
            ClearResult();
            Enable(kIdCalcChooseFirst, true);
            Enable(kIdCalcChooseSecond, true);
        }
    } else {
        m_result.DeleteItem(row);
        // The count is already one less here. Of 5 rows, deleting row 1 selects the row that moved
        // up into 1, deleting row 4 selects 3, and deleting a sole row gives -1 and selects
        // nothing.
        const int next = row < m_result.GetItemCount() ? row : row - 1;
        if (next >= 0) m_result.SetItemState(next, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    }
    // Runs on every path, so it also replaces the text ClearResult has just set, and after a
    // refusal it simply shows the unchanged count.
    SetDlgItemText(kIdCalcStatus, base::Format("删除结果:还有 %4d 只股票", m_result.GetItemCount()));
    if (m_result.GetItemCount() == 0) {
        Enable(kIdCalcRemove, false);
        Enable(kIdCalcSave, false);
    }
}

void CBlockCalDlg::OnSave() {
    // Checked before the manager opens, so the user is not asked for a block when there is nothing
    // to put into it.
    if (m_result.GetItemCount() == 0) {
        ui::MessageBox(GetSafeHwnd(), "没有要加入到板块的股票!", "提示", ui::MB_ICONINFORMATION);
        return;
    }
    // Has to come before the call, because the answer arrives inside it; with an older value the
    // name would be taken for the first or second block.
    m_nPending = kSaving;
    runBlockManager(this, kBlockModeSave);
}
