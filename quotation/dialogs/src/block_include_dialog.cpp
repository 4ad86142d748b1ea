/*
 * Shows the blocks that contain one instrument, with the number of instruments in each, in a
 * modeless window. SetStock only stores the pointer; FindIncludingBlocks then fills the title and
 * the list from it, so it has to be called after SetStock. Activating a row sends the block's name
 * through the dialog host, and the refresh button repeats both steps with the active view's
 * instrument. Closing hides the window, which keeps it ready for the next use.
 */
#include "dialogs/block_include_dialog.h"

#include <algorithm>

#include "base/text.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_store.h"
#include "ui/commctrl.h"
#include "ui/message_map.h"

namespace {

constexpr ui::UINT kBlockBitmap = 30998;
constexpr ui::COLORREF kBitmapMask = 0x808000;
constexpr int kImageBlock = 4;
constexpr size_t kShortNameBytes = 8;

// The window behind the frame's interface: the frame keeps it for the whole run.
class BlockIncludeWindow : public BlockIncludeDialog {
  public:
    explicit BlockIncludeWindow(ui::Window* parent) : dialog_(std::make_unique<CBlockIncludeDlg>(nullptr, parent)) {}
    ui::Window* GetWindow() override { return dialog_.get(); }
    void SetStock(const StockUserInfo* stock) override { dialog_->SetStock(stock); }
    void FindIncludingBlocks() override { dialog_->FindIncludingBlocks(); }

  private:
    std::unique_ptr<CBlockIncludeDlg> dialog_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CBlockIncludeDlg, CTavBaseDialog)
ON_COMMAND(kIdIncludeRefresh, OnRefresh)
ON_NOTIFY(ui::LVN_ITEMACTIVATE, kIdIncludeList, OnItemActivate)
END_MESSAGE_MAP()

CBlockIncludeDlg::CBlockIncludeDlg(const StockUserInfo* stock, ui::Window* parent) {
    // Create runs OnInitDialog before the instrument is stored, so the set-up there must not read
    // m_pStock.
    Create(kBlockIncludeTemplate, parent);
    ShowWindow(ui::SW_SHOW);
    m_pStock = stock;
}

CBlockIncludeDlg::~CBlockIncludeDlg() {
    if (GetSafeHwnd()) DestroyWindow();
}

bool CBlockIncludeDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    CenterWindow();
    m_list.SubclassDlgItem(kIdIncludeList, this);
    if (!m_images.IsCreated()) m_images.Create(kBlockBitmap, 16, 0, kBitmapMask);
    m_list.SetImageList(&m_images, ui::LVSIL_SMALL);
    m_list.ModifyStyle(0, ui::LVS_REPORT | ui::LVS_SINGLESEL);
    std::uint32_t ex = m_list.GetExtendedStyle();
    // One-click activation is cleared before two-click is set, since the two styles ask for
    // opposite behaviour.
    ex &= ~ui::LVS_EX_ONECLICKACTIVATE;
    ex |= ui::LVS_EX_GRIDLINES | ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_TWOCLICKACTIVATE | ui::LVS_EX_UNDERLINEHOT;
    m_list.SetExtendedStyle(ex);
    m_list.InsertColumn(0, "板块名称", ui::LVCFMT_CENTER, 150);
    m_list.InsertColumn(1, "支数", ui::LVCFMT_CENTER, 60);
    // False leaves the keyboard focus alone instead of moving it to the dialog's first control.
    return false;
}

int CBlockIncludeDlg::SetStock(const StockUserInfo* stock) {
    if (!stock) return 0;
    m_pStock = stock;
    return 1;
}

int CBlockIncludeDlg::FindIncludingBlocks() {
    if (!m_pStock) return 0;
    // The name is cut to its first eight bytes without splitting a character.
    const std::string name = base::TruncateText(m_pStock->GetName(), kShortNameBytes);
    SetWindowText(name + "(" + m_pStock->GetCode() + ")" + "所属板块");
    m_list.DeleteAllItems();
    std::vector<std::string> blocks;
    GetPublicData()->GetBlocksOfStock(m_pStock, &blocks, "");
    for (const std::string& block : blocks) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), block.c_str(), kImageBlock);
        // No output list is passed: only the returned count is wanted.
        const int count =
            GetPublicData()->FillListFromBlockFile(nullptr, block.c_str(), false, CodeInfo(), nullptr, nullptr);
        m_list.SetItemText(row, 1, base::Format("%i", count).c_str());
    }
    return 1;
}

void CBlockIncludeDlg::ActivateRow(int row) {
    // The index is -1 when the activation hit no row, and such a call ends here.
    if (row < 0 || row >= m_list.GetItemCount()) return;
    GetBlockDialogHost().ShowBlockTable(base::TruncateText(m_list.GetItemText(row, 0), 255));
}

void CBlockIncludeDlg::OnItemActivate(ui::NMHDR* nm, ui::LRESULT* result) {
    *result = 0;
    ActivateRow(reinterpret_cast<const ui::NMITEMACTIVATE*>(nm)->iItem);
}

void CBlockIncludeDlg::OnRefresh() {
    StockUserInfo* stock = GetBlockDialogHost().ActiveViewStock();
    // With no active instrument the window keeps what it shows.
    if (!stock) return;
    SetStock(stock);
    FindIncludingBlocks();
}

// Hiding replaces the base handler, so the window and its list survive until the destructor
// destroys them.
void CBlockIncludeDlg::OnCancel() { ShowWindow(ui::SW_HIDE); }

std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeWindow(ui::Window* parent) {
    auto window = std::make_unique<BlockIncludeWindow>(parent);
    // A window that could not be created gives null, and the wrapper with its dialog is freed on
    // return.
    if (!window->GetWindow()->GetSafeHwnd()) return nullptr;
    return window;
}
