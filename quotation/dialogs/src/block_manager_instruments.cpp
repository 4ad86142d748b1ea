// The block manager's instruments of a block, the keyboard wizard's instrument, the report header
// of a block, the lists' reports and the choice handed back on OK.
#include <algorithm>

#include "base/text.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "dialogs/choice_list.h"
#include "common/app_directory.h"
#include "common/stock_manager.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_manager.h"
#include "dialogs/block_store.h"
#include "dialogs/stock_selection_dialog.h"
#include "grid/column_sets.h"
#include "grid/table_setting_dialog.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/system.h"
#include "base/app_profile.h"
#include "base/profile.h"

namespace {

// Profile section in which a block's name is the key and the text of its chosen header entry is
// the value. OnHeaderChosen writes it and SelectHeaderOfBlock reads it back.
constexpr const char* kHeaderSection = "报表TAB对应的抬头";
constexpr const char* kDefaultHeader = "缺省";
// Values of wParam that OnListNotify tells apart. The first three are compared with the whole
// wParam, the last three with its low 16 bits, because a market report carries the market type in
// the high word.
constexpr ui::WPARAM kReportCategory = 16;
constexpr ui::WPARAM kReportNothing = 512;
constexpr ui::WPARAM kReportInstrument = 2;
constexpr ui::WPARAM kReportMarket = 4;
constexpr ui::WPARAM kReportBlockNamed = 1;
constexpr ui::WPARAM kReportBlock = 8;
constexpr int kBlockOnlyDoubleClick = 10;
constexpr int32_t kSourceMarket = 0x8100;

// A null pointer gives an empty string, so callers need to test only for empty text.
std::string TextOf(ui::LPARAM lParam) {
    const auto* text = ui::UnpackPtr<const std::string>(lParam);
    return text ? *text : std::string();
}

}  // namespace

// The count is padded to four places, so 12 appears as "  12". The count is passed in, so call
// this after the list has been filled or changed.
void CDlgBlockManager::ShowTitle(const std::string& block, int count, bool names) {
    m_strTitle = base::Format(names ? "%s 股票名称:%4d" : "%s 股票数:%4d只", block.c_str(), count);
    SetDlgItemText(kIdBlockTitle, m_strTitle);
}

// An empty name stands for the marked block. The list is cleared before the name is looked at, so
// with no block marked it ends up empty while the title keeps its old text.
int CDlgBlockManager::ShowBlock(const std::string& given) {
    m_instruments->m_bSuppressSelect = true;
    m_instruments->DeleteAllItems();
    m_instruments->m_bSuppressSelect = false;
    const std::string name = given.empty() ? m_blocks->MarkedText() : given;
    if (name.empty()) return 1;
    GetPublicData()->FillListFromBlockFile(nullptr, name.c_str(), false, CodeInfo(), m_instruments.get(), nullptr);
    // The count comes from the list itself, so the title has to follow the fill.
    ShowTitle(name, m_instruments->GetItemCount());
    m_instruments->SelectQuietly(0);
    SelectHeaderOfBlock(name);
    return 1;
}

// The default entry goes in first and so has index 0. SelectHeaderOfBlock falls back to that
// index, and OnHeaderSettings treats it as no named column set.
void CDlgBlockManager::FillHeaderCombo() {
    m_headerCombo.ResetContent();
    m_headerCombo.AddString(kDefaultHeader);
    for (const std::string& name : ReadColumnSetNames()) m_headerCombo.AddString(name.c_str());
    m_headerCombo.SetCurSel(0);
}

// A block with nothing stored, or a missing profile, gets entry 0. A stored name that the combo
// does not hold leaves the selection as it was.
void CDlgBlockManager::SelectHeaderOfBlock(const std::string& block) {
    base::AppProfile* profile = GetApplicationProfile();
    const std::string header = profile ? profile->GetProfileString(kHeaderSection, block, "") : std::string();
    if (header.empty()) {
        m_headerCombo.SetCurSel(0);
        return;
    }
    // From the second entry on, wrapping to the first.
    const int found = m_headerCombo.FindString(0, header.c_str());
    if (found >= 0) m_headerCombo.SetCurSel(found);
}

// Choosing the default stores its text like any other entry. When it is read back, the search
// begins at entry 1, wraps round and finds it at 0.
void CDlgBlockManager::OnHeaderChosen() {
    const int sel = m_headerCombo.GetCurSel();
    const std::string block = m_blocks->MarkedText();
    if (sel < 0 || block.empty()) return;
    const std::string text = m_headerCombo.GetLBText(sel);
    if (text.empty()) return;
    if (base::AppProfile* profile = GetApplicationProfile())
        profile->WriteProfileString(kHeaderSection, block.c_str(), text.c_str());
}

void CDlgBlockManager::OnHeaderSettings() {
    // Index 0 is the default and -1 means no selection. Both open the dialog with an empty name.
    CDlgTableSetting dialog(m_headerCombo.GetCurSel() > 0 ? m_headerCombo.GetLBText(m_headerCombo.GetCurSel())
                                                          : std::string());
    dialog.DoModal();
}

// Each row's item data is the StockUserInfo pointer, which OnDeleteInstruments later casts back.
// An instrument whose name is already listed gets no second row: its present row is selected and
// scrolled into view instead.
void CDlgBlockManager::AddInstrumentRows(const std::vector<StockUserInfo*>& stocks) {
    for (StockUserInfo* stock : stocks) {
        if (!stock) continue;
        int row = m_instruments->FindRowNoCase(stock->GetName());
        if (row < 0) row = m_instruments->AppendRow(stock->GetName(), 0, reinterpret_cast<std::uintptr_t>(stock));
        m_instruments->SetSelectionMark(row);
        m_instruments->SetHotItem(row);
        m_instruments->EnsureVisible(row, false);
        m_instruments->m_bSuppressSelect = true;
        m_instruments->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        m_instruments->m_bSuppressSelect = false;
    }
}

// The dialog puts its result into the local vector through m_pResult, so the vector must outlive
// DoModal. The block's file is edited first, then the rows are added, then the host is told. The
// controls and title are refreshed even after a cancel.
void CDlgBlockManager::OnAddInstruments() {
    std::vector<StockUserInfo*> chosen;
    CDlgSelStock dialog(this);
    dialog.m_wMode = kSelectModeMultiple;
    dialog.m_pResult = &chosen;
    if (dialog.DoModal() == ui::IDOK && !chosen.empty()) {
        const std::string block = m_blocks->MarkedText();
        if (!block.empty()) {
            GetPublicData()->EditBlock(block, BlockEdit::kAddList,
                                       std::vector<const StockUserInfo*>(chosen.begin(), chosen.end()), "", false);
            AddInstrumentRows(chosen);
            GetBlockDialogHost().BlocksChanged();
        }
    }
    UpdateControls();
    const std::string block = m_blocks->MarkedText();
    if (!block.empty()) ShowTitle(block, m_instruments->GetItemCount());
}

void CDlgBlockManager::OnDeleteInstruments() {
    const std::vector<int> rows = m_instruments->SelectedRows();
    if (rows.empty()) return;
    m_instruments->m_bSuppressSelect = true;
    // Deleting from the back keeps the remaining indices valid: with rows 2 and 5, removing 2
    // first would move 5 to 4. This and the next step rely on SelectedRows giving ascending rows.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_instruments->DeleteItem(*it);
    m_instruments->m_bSuppressSelect = false;
    // Selects the row that followed the last deleted one. With rows 2 and 5 of 8 removed, 5 - 2 +
    // 1 = 4, which is where old row 6 now stands. If the tail was deleted the last row is taken,
    // and an emptied list gives -1.
    const int next = std::min(rows.back() - int(rows.size()) + 1, m_instruments->GetItemCount() - 1);
    m_instruments->SelectQuietly(next);
    // The new membership is read from the rows that remain, in list order. Rows without a pointer
    // are skipped.
    std::vector<const StockUserInfo*> left;
    for (int i = 0; i < m_instruments->GetItemCount(); ++i)
        if (auto* stock = reinterpret_cast<const StockUserInfo*>(m_instruments->GetItemData(i))) left.push_back(stock);
    const std::string block = m_blocks->MarkedText();
    if (!block.empty()) {
        // One replacement of the file: the user's block is never left empty half way, and codes of
        // markets not loaded yet stay in it.
        ReplaceBlockMembers(block, left);
        ShowTitle(block, m_instruments->GetItemCount());
        GetBlockDialogHost().BlocksChanged();
    }
    UpdateControls();
}

// Fails only if the lookup gives no instrument. With no block marked it still returns true, though
// nothing is added.
bool CDlgBlockManager::AddWizardInstrument(const CodeInfo& code) {
    StockUserInfo* stock = FindStockOrCurrent(&code, 1);
    if (!stock) return false;
    const std::string block = m_blocks->MarkedText();
    if (!block.empty()) {
        GetPublicData()->EditBlock(block, BlockEdit::kAddList, {stock}, "", false);
        AddInstrumentRows({stock});
        GetBlockDialogHost().BlocksChanged();
    }
    return true;
}

// Without an instrument or an active page frame the host is not asked and the answer is 0.
int CDlgBlockManager::ShowInstrument(StockUserInfo* stock) {
    if (!stock || !GetBlockDialogHost().ActivePageFrame()) return 0;
    return GetBlockDialogHost().ShowInstrument(stock->codeInfo) ? 1 : 0;
}

// What lParam points to depends on wParam: for 0 and 1 it is the drag position handed to
// OnDragBlocks, for other values the keyboard wizard's result. The wizard branch returns 1 only
// when there is no active page frame to work with, and then adds nothing.
ui::LRESULT CDlgBlockManager::OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam == 0 || wParam == 1) {
        const auto* point = ui::UnpackPtr<const ui::Point>(lParam);
        return point ? OnDragBlocks(wParam, *point) : 0;
    }
    const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!result) return 0;
    if (!GetBlockDialogHost().ActivePageFrame()) return 1;
    if (!FindStockOrCurrent(&result->code, 1)) return 0;
    AddWizardInstrument(result->code);
    UpdateControls();
    return 0;
}

// lParam is a packed string for category and block reports, an instrument pointer for
// kReportInstrument and a plain number for a double click, so wParam must be tested before it is
// used. The controls are updated before the dispatch and again after it, since the branches change
// the lists.
ui::LRESULT CDlgBlockManager::OnListNotify(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (!lParam) return 0;
    UpdateControls();
    if (wParam == kReportCategory) {
        const std::string name = TextOf(lParam);
        if (!name.empty()) {
            m_strCategory = name;
            ShowCategory(name);
        }
    } else if (wParam == kReportNothing) {
    } else if (wParam == kListDoubleClick && lParam == kBlockOnlyDoubleClick) {
        // A mode of -1 has all bits set and would pass the kBlockModeAdd test, so it is excluded
        // by itself. The return skips the closing UpdateControls, as OnOK may already have ended
        // the dialog.
        const int kind = m_nMode & 0xFFFF;
        if ((m_nMode & kBlockModeAdd) && m_nMode != -1 && kind != 241 && kind != 242) OnOK();
        return 0;
    } else if (wParam == kReportInstrument) {
        return ShowInstrument(reinterpret_cast<StockUserInfo*>(lParam));
    } else if ((wParam & 0xFFFF) == kReportMarket) {
        // The market type is the high word: 0x10010004 has kReportMarket in its low word and asks
        // for market 0x1001. The list is cleared even if no page frame is active.
        m_instruments->DeleteAllItems();
        if (GetBlockDialogHost().ActivePageFrame()) {
            StockSourceItem source;
            source.kind = kSourceMarket;
            source.code.marketType = uint16_t(wParam >> 16);
            for (StockUserInfo* stock : GetBlockDialogHost().SourceStocks(source))
                m_instruments->AppendRow(stock->GetName(), 0, reinterpret_cast<std::uintptr_t>(stock));
            m_instruments->SelectQuietly(0);
        }
    } else if ((wParam & 0xFFFF) == kReportBlockNamed) {
        const std::string name = TextOf(lParam);
        ShowBlock(name);
        // ShowBlock has already written the title with the stock count. This second call replaces
        // it with the names form.
        ShowTitle(name, m_instruments->GetItemCount(), true);
    } else if ((wParam & 0xFFFF) == kReportBlock) {
        ShowBlock(TextOf(lParam));
    }
    UpdateControls();
    return 0;
}

// The parent gets the first chance to handle the chosen block, and an answer of 1 means that it
// did. Without a parent window the answer stays 0, so in plain add mode the block is edited here.
// SendMessage returns only after the parent is done, which is why a pointer to the local name may
// be passed. The host's own block codes are refreshed even if no block is marked.
void CDlgBlockManager::OnOK() {
    const std::string name = m_blocks->MarkedText();
    if (!name.empty()) {
        ui::LRESULT answer = 0;
        if (m_pParent && m_pParent->GetSafeHwnd())
            answer = m_pParent->SendMessage(CompileDataMessage(), kChosenBlockRequest, ui::PackPtr(&name));
        if (!(m_nMode & kBlockModePick) && m_nMode == kBlockModeAdd && answer != 1)
            GetPublicData()->EditBlock(name, BlockEdit::kAddOne, {}, "", false);
        // The open tables of the block show what the parent or the view added.
        if (m_nMode == kBlockModeAdd || answer == 1) GetBlockDialogHost().BlocksChanged();
    }
    GetBlockDialogHost().RefreshOwnBlockCodes();
    CTavBaseDialog::OnOK();
}
