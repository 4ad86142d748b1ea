/*
 * Runs the dialog in which a user picks an instrument, or a market class or block as a source of
 * instruments. The left side holds a class list or a block tree depending on the tab, and a choice
 * there fills the instrument list on the right. Choices in the lists arrive in OnListNotify, which
 * refills the right side, records the source or passes an instrument to Commit. The bits of
 * m_wMode decide what a choice does, so mode, filter and result pointers must be set before
 * DoModal.
 */
#include "dialogs/stock_selection_dialog.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "chart/block_files.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "dialogs/choice_list.h"
#include "common/code_info.h"
#include "common/market_vocabulary.h"
#include "common/stock_manager.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "ui/commctrl.h"
#include "ui/message_map.h"

namespace {

constexpr int kImageClass = 9;
constexpr int kImageInstrument = 0;
constexpr ui::UINT kTreeBitmap = 28601;
constexpr ui::COLORREF kTreeMask = 0x808000;  // red 0, green 128, blue 128
constexpr uint16_t kStockClass = 0x1000;
constexpr uint16_t kBlockBourse = 0x1400;
constexpr uint16_t kMarketOfBlockByName = 0x1401;
constexpr int32_t kSourceOneMarket = 0x8100;
constexpr int32_t kPageKindRanking = 272;
constexpr int kTabClasses = 0;
constexpr int kTabSystemBlocks = 1;
constexpr int kTabUserBlocks = 2;
constexpr int kTabOverlay = 3;
constexpr const char* kOverlayEntry = "叠加大盘";
constexpr const char* kUserBlocksTab = "自定板块";

// Keeps the top four bits: 0x1101 becomes 0x1000.
uint16_t MarketClass(uint16_t market) { return market & 0xF000; }

// The market word a source item records for a market class row.
uint16_t SourceMarketOf(uint16_t market) {
    const uint16_t exchange = market & 0xFF00;
    // Under 0x5100 the whole low byte counts, elsewhere just its low four bits: 0x5123 stays as it
    // is, while 0x1123 becomes 0x1103.
    const uint16_t kind = exchange == 0x5100 ? (market & 0xFF) : (market & 0xF);
    return exchange | kind;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSelStock, CTavBaseDialog)
ON_WM_SIZE()
ON_NOTIFY(ui::TCN_SELCHANGE, kIdSelectTabs, OnTabChange)
ON_NOTIFY(ui::TVN_SELCHANGED, kIdSelectTree, OnTreeChanged)
ON_MESSAGE(kListActivateMessage, OnListNotify)
ON_REGISTERED_MESSAGE(g_nCompileDragDataMessage, OnCompileDragData)
END_MESSAGE_MAP()

CDlgSelStock::CDlgSelStock(ui::Window* parent)
    : CTavBaseDialog(kStockSelectionTemplate, parent),
      m_classes(std::make_unique<CChoiceListCtrl>()),
      m_instruments(std::make_unique<CChoiceListCtrl>()) {
    // Called for its effect, the result being dropped; the message map dispatches on
    // g_nCompileDragDataMessage.
    GetCompileDragDataMessage();
}

CDlgSelStock::~CDlgSelStock() = default;

// The tree is not bound here: OnInitDialog subclasses it after the base class has run.
void CDlgSelStock::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_TavControl(pDX, kIdInstrumentList, *m_instruments);
    DDX_TavControl(pDX, kIdBlockList, *m_classes);
    DDX_TavControl(pDX, kIdSelectTabs, m_tabs);
}

// No filter, or a filter in class 0x1000, lets blocks in: 0x1100 passes and 0x5100 does not.
bool CDlgSelStock::FilterAllowsBlocks() const {
    return m_wMarketFilter == 0 || MarketClass(m_wMarketFilter) == kStockClass;
}

bool CDlgSelStock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_tree.SubclassDlgItem(kIdSelectTree, this);
    m_tree.ShowWindow(ui::SW_HIDE);
    // Without the single-selection style, Commit can collect several rows.
    if (m_wMode & kSelectModeMultiple) m_instruments->ModifyStyle(ui::LVS_SINGLESEL, 0);
    m_classes->SetItemKind(kListKindText);
    for (CChoiceListCtrl* list : {m_classes.get(), m_instruments.get()}) {
        ui::Rect client;
        list->GetClientRect(&client);
        list->InsertColumn(0, "", ui::LVCFMT_LEFT, client.Width() - 4);
        list->DropMarkImages();
    }
    // A source is a class or a block, not an instrument, so this list is hidden and Layout gives
    // its room to the class list.
    if (m_wMode & kSelectModeSource)
        m_instruments->ShowWindow(ui::SW_HIDE);
    else
        m_instruments->SetItemKind(kListKindItemData);
    const std::string kindName = GetProductKindName(m_wMarketFilter);
    SetWindowText(base::Format((m_wMode & kSelectModeOverlay) ? "叠加%s" : "选择%s", kindName.c_str()));
    // With a filter that rules blocks out, the tree stays empty.
    if (FilterAllowsBlocks()) {
        GetIniSectionKeys(nullptr, &m_categories, GetBlockDefPath(), "");
        FillTree();
    }
    if (m_wMode & kSelectModeSource) {
        if (m_pSource) {
            std::vector<uint16_t> excluded;
            if (m_pSource->word != kPageKindRanking) excluded = {0x1100, 0x1200};
            // This digit of the kind picks the lists: 0x8100 gives 0x100, the market classes. A
            // value that no branch matches adds no tab.
            const int kind = m_pSource->kind & 0xF00;
            auto blocks = [&](int listKind) {
                std::vector<std::string> names;
                GetPublicData()->GetBlockNameList(listKind, &names, nullptr, "");
                for (const std::string& n : names) m_classes->AppendRow(n, kImageClass);
            };
            // Held while rows go in, so that filling the list is not taken for a choice by the
            // user.
            m_classes->m_bSuppressSelect = true;
            if (kind == 0x100 || kind == 0x400) {
                m_tabs.InsertItem(0, "系统分类");
                ListMarketClasses(excluded);
            } else if (kind == 0x200) {
                m_tabs.InsertItem(0, "系统板块");
                // With this item kind OnListNotify stores the row's name in the source, where text
                // rows store a market.
                m_classes->SetItemKind(kListKindDragTarget);
                blocks(kBlockListSystem);
            } else if (kind == 0x300) {
                m_tabs.InsertItem(0, kUserBlocksTab);
                m_classes->SetItemKind(kListKindDragTarget);
                blocks(kBlockListUser);
            } else if (kind == 0x800) {
                m_tabs.InsertItem(0, "自定板块/系统板块");
                m_classes->SetItemKind(kListKindDragTarget);
                blocks(kBlockListSystem);
                blocks(kBlockListUser);
            } else if (kind == 0x900) {
                m_tabs.InsertItem(0, "所有分类");
                ListMarketClasses(excluded);
                blocks(kBlockListSystem);
                blocks(kBlockListUser);
                m_classes->SetItemKind(kListKindDragTarget);
            }
            m_classes->m_bSuppressSelect = false;
            // Row 0 is marked with no ReportChoice, unlike in ChangeTab, so the caller's source is
            // not replaced just by opening the dialog.
            m_classes->SelectQuietly(0);
        }
    } else {
        m_tabs.InsertItem(kTabClasses, "系统分类");
        m_tabs.InsertItem(kTabSystemBlocks, "系统板块");
        m_tabs.InsertItem(kTabUserBlocks, kUserBlocksTab);
        const bool overlayTab = (m_wMode & kSelectModeOverlay) && FilterAllowsBlocks();
        if (overlayTab) m_tabs.InsertItem(kTabOverlay, kOverlayEntry);
        m_tabs.SetCurSel(overlayTab ? kTabOverlay : kTabClasses);
        // SetCurSel sends no TCN_SELCHANGE, so the first tab has to be filled by a direct call.
        ChangeTab();
    }
    Layout();
    UpdateOk();
    return true;
}

// Needs m_categories filled beforehand. Categories become the roots and their blocks the children,
// and ChooseTreeItem relies on that when it takes an item without children for a block.
void CDlgSelStock::FillTree() {
    if (!m_treeImages.IsCreated()) m_treeImages.Create(kTreeBitmap, 16, 0, kTreeMask);
    m_tree.SetImageList(&m_treeImages, ui::TVSIL_NORMAL);
    for (const std::string& category : m_categories) {
        if (category.empty()) continue;
        ui::HTREEITEM parent = m_tree.InsertItem(category.c_str(), kImageClass, kImageClass);
        std::vector<std::string> blocks;
        GetIniSectionKeys(category.c_str(), &blocks, GetBlockDefPath(), "");
        for (const std::string& block : blocks)
            if (!block.empty()) m_tree.InsertItem(block.c_str(), kImageClass, kImageClass, parent);
    }
}

void CDlgSelStock::ListMarketClasses(const std::vector<uint16_t>& excluded) {
    ForEachBourse([&](CQXBourseInfo& bourse) {
        const int16_t key = bourse.bourseCode;
        // Read as signed, -4096 to -1 are the codes 0xF000 to 0xFFFF; these and the block bourse
        // give no class rows.
        if (uint16_t(key) == kBlockBourse || (key >= -4096 && key <= -1)) return;
        if (m_wMarketFilter && !IsSameMarketCategory(uint16_t(key), m_wMarketFilter)) return;
        // Held to the table's limit, whatever count the bourse record gives.
        const int count = std::min<int>(bourse.image.typeCount, kMaxMarketTypes);
        for (int i = 0; i < count; ++i) {
            const MarketTypeInfo& type = bourse.image.types[i];
            const std::string name = base::TrimText(
                std::string(bourse.image.typeNames[i], strnlen(bourse.image.typeNames[i], sizeof bourse.image.typeNames[i])));
            if (name.empty() || type.stockCount <= 0) continue;
            if (std::find(excluded.begin(), excluded.end(), type.marketType) != excluded.end()) continue;
            // The market type goes in with the row, and OnListNotify takes a market from the high
            // word of wParam.
            m_classes->AppendRow(name, kImageClass, type.marketType);
        }
    });
}

std::string CDlgSelStock::CurrentTabText() const {
    const int tab = m_tabs.GetCurSel();
    if (tab < 0) return {};
    char text[64] = {};
    ui::TCITEM item;
    item.mask = ui::TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    return m_tabs.GetItem(tab, &item) ? std::string(text) : std::string();
}

// The row data is the StockUserInfo pointer itself, which Commit and OnOK cast back. The list does
// not own the objects, so they must outlive the rows.
void CDlgSelStock::FillFromBlock(const std::string& block) {
    m_instruments->DeleteAllItems();
    std::vector<StockUserInfo*> stocks;
    GetPublicData()->FillListFromBlockFile(&stocks, block.c_str(), false, CodeInfo(), nullptr, nullptr);
    for (StockUserInfo* stock : stocks)
        m_instruments->AppendRow(stock->GetName(), kImageInstrument, reinterpret_cast<std::uintptr_t>(stock));
}

// Asks the host for the instruments of a source that covers this one market. An instrument without
// a name is shown by its code.
void CDlgSelStock::FillFromMarket(uint16_t market) {
    m_instruments->DeleteAllItems();
    StockSourceItem source;
    source.kind = kSourceOneMarket;
    source.code.marketType = SourceMarketOf(market);
    for (StockUserInfo* stock : GetBlockDialogHost().SourceStocks(source)) {
        const std::string name = stock->GetName();
        m_instruments->AppendRow(name.empty() ? stock->GetCode() : name, kImageInstrument,
                                 reinterpret_cast<std::uintptr_t>(stock));
    }
}

// Empties both lists, then refills them for the current tab. The system block tab swaps the class
// list for the tree and returns early; the others end by reporting row 0, so the instruments
// follow from the same path as a user's pick.
void CDlgSelStock::ChangeTab() {
    m_classes->m_bSuppressSelect = true;
    m_classes->DeleteAllItems();
    const int tab = m_tabs.GetCurSel();
    m_instruments->DeleteAllItems();
    if (tab == kTabSystemBlocks) {
        m_classes->ShowWindow(ui::SW_HIDE);
        m_tree.ShowWindow(ui::SW_SHOW);
        if (ui::HTREEITEM first = m_tree.GetRootItem()) {
            m_tree.Expand(first, ui::TVE_EXPAND);
            if (ui::HTREEITEM child = m_tree.GetChildItem(first)) {
                m_tree.SelectItem(child);
                if (FilterAllowsBlocks()) FillFromBlock(m_tree.GetItemText(child));
            }
        }
        m_tree.SetFocus();
        // This branch returns early, so it has to lift the suppression itself.
        m_classes->m_bSuppressSelect = false;
        if (ui::Window* ok = GetDlgItem(ui::IDOK)) ok->EnableWindow(true);
        return;
    }
    m_tree.ShowWindow(ui::SW_HIDE);
    m_classes->ShowWindow(ui::SW_SHOW);
    if (tab == kTabUserBlocks) {
        m_classes->SetItemKind(kListKindText);
        std::vector<std::string> names;
        GetPublicData()->GetBlockNameList(kBlockListUser, &names, nullptr, "");
        for (const std::string& n : names) m_classes->AppendRow(n, kImageClass);
    } else if (tab == kTabOverlay) {
        m_classes->SetItemKind(kListKindDragTarget);
        m_classes->AppendRow(kOverlayEntry, kImageClass);
    } else {
        m_classes->SetItemKind(kListKindText);
        ListMarketClasses({});
    }
    m_classes->m_bSuppressSelect = false;
    // Row 0 is chosen as if the user had picked it, so that its instruments show.
    m_classes->SelectQuietly(0);
    m_classes->ReportChoice(0);
    m_classes->SetFocus();
    UpdateOk();
}

void CDlgSelStock::OnTabChange(ui::NMHDR*, ui::LRESULT* result) {
    *result = 0;
    ChangeTab();
}

// A category just clears the instrument list; a block, having no children, fills it.
void CDlgSelStock::ChooseTreeItem(ui::HTREEITEM item) {
    m_instruments->DeleteAllItems();
    if (!item) {
        m_tree.ShowWindow(ui::SW_SHOW);
        return;
    }
    if (!m_tree.ItemHasChildren(item)) {
        FillFromBlock(m_tree.GetItemText(item));
        m_tree.Expand(item, ui::TVE_EXPAND);
    }
}

void CDlgSelStock::OnTreeChanged(ui::NMHDR* nm, ui::LRESULT* result) {
    *result = 0;
    const auto* tv = reinterpret_cast<const ui::NMTREEVIEW*>(nm);
    // Selections made by code are ignored, since ChangeTab fills the instrument list itself after
    // calling SelectItem.
    if (tv->action != ui::TVC_BYMOUSE && tv->action != ui::TVC_BYKEYBOARD) return;
    ChooseTreeItem(tv->itemNew.hItem);
}

// What lParam points to depends on wParam: a stock for instrument rows, a string for class and
// block rows.
ui::LRESULT CDlgSelStock::OnListNotify(ui::WPARAM wParam, ui::LPARAM lParam) {
    UpdateOk();
    if (!lParam) return 0;
    // Unpacked before the kind is known, so text must not be read until a branch below has shown
    // that lParam is a string.
    const auto* text = ui::UnpackPtr<const std::string>(lParam);
    if (wParam == kListDoubleClick) {
        // The base version closes the dialog directly, without the Commit step of this class's
        // OnOK.
        if (m_wMode & kSelectModeSource) CTavBaseDialog::OnOK();
        return 0;
    }
    // Compared whole, unlike the two kinds below, whose high word is masked off first.
    if (wParam == ui::WPARAM(kListKindItemData)) {
        // A picked instrument takes effect at once, except with multiple selection, where it waits
        // for OK.
        if (!(m_wMode & kSelectModeMultiple)) return Commit(reinterpret_cast<StockUserInfo*>(lParam));
        return 0;
    }
    if ((wParam & 0xFFFF) == kListKindText) {
        const uint16_t market = uint16_t(wParam >> 16);
        if (m_wMode & kSelectModeSource) {
            if (m_pSource) m_pSource->code.marketType = SourceMarketOf(market);
        } else if (m_tabs.GetCurSel() == kTabUserBlocks && base::EqualsNoCase(CurrentTabText(), kUserBlocksTab)) {
            FillFromBlock(*text);
            m_instruments->SelectQuietly(0);
        } else {
            FillFromMarket(market);
            m_instruments->SelectQuietly(0);
        }
    } else if ((wParam & 0xFFFF) == kListKindDragTarget) {
        if ((m_wMode & kSelectModeOverlay) && base::EqualsNoCase(*text, kOverlayEntry)) {
            // The two market indexes go on top of what the list shows.
            int at = 0;
            // The insert position moves on just when a code is found, so the rows put on top have
            // no gap.
            for (const char* code : {"1A0001", "2A01  "}) {
                StockUserInfo* stock = FindStockByCode(code, 0, kFindByCode, false);
                if (!stock) continue;
                const int row = m_instruments->InsertItem(at++, stock->GetName().c_str(), kImageInstrument);
                m_instruments->SetItemData(row, reinterpret_cast<std::uintptr_t>(stock));
            }
            StockUserInfo* current = GetBlockDialogHost().ActiveViewStock();
            // The active view's stock decides which index is marked: a market type of 0x1101 gives
            // 0x1100, and so row 0.
            const uint16_t bourse = current ? (current->codeInfo.marketType & 0xFF00) : 0;
            if (bourse == 0x1100) m_instruments->SelectQuietly(0);
            else if (bourse == 0x1200) m_instruments->SelectQuietly(1);
        } else if (m_wMode & kSelectModeSource) {
            if (m_pSource) {
                // Zeroed first, so a short name is not followed by the rest of a longer one. The
                // market word set below marks the source as a block found by name.
                std::memset(m_pSource->name, 0, sizeof m_pSource->name);
                const std::string cut = base::TruncateText(*text, sizeof m_pSource->name);
                std::memcpy(m_pSource->name, cut.data(), cut.size());
                m_pSource->code.marketType = kMarketOfBlockByName;
            }
        } else {
            FillFromBlock(*text);
        }
    }
    // Repeated because the branches above may have changed rows and marks since the first call.
    UpdateOk();
    return 0;
}

// The first matching mode wins, in this order. Overlay and switch act through the host and do not
// close the dialog here, while the one-code mode copies the code and closes it. 1 means done, 0
// that nothing was.
int CDlgSelStock::Commit(StockUserInfo* stock) {
    if (!stock) return 0;
    BlockDialogHost& host = GetBlockDialogHost();
    if (m_wMode & kSelectModeOverlay) return host.OverlayInstrument(stock) ? 1 : 0;
    if (m_wMode & kSelectModeSwitch) {
        if (!host.ActivePageFrame()) return 0;
        return host.ShowInstrument(stock->codeInfo) ? 1 : 0;
    }
    if (m_wMode & kSelectModeMultiple) {
        if (!m_pResult) return 0;
        m_pResult->clear();
        // The stock passed in shows merely that something was chosen; the result is the whole
        // selection.
        for (int row : m_instruments->SelectedRows())
            if (auto* s = reinterpret_cast<StockUserInfo*>(m_instruments->GetItemData(row))) m_pResult->push_back(s);
        return 1;
    }
    if (m_wMode & kSelectModeOneCode) {
        if (!m_pSource) return 0;
        m_pSource->code = stock->codeInfo;
        CTavBaseDialog::OnOK();
        return 1;
    }
    return 0;
}

void CDlgSelStock::OnOK() {
    const int row = m_instruments->GetSelectionMark();
    // The instrument list is hidden in source mode, so the visibility test skips Commit there. The
    // dialog closes whatever Commit returns.
    if (row >= 0 && row < m_instruments->GetItemCount() && m_instruments->IsWindowVisible())
        Commit(reinterpret_cast<StockUserInfo*>(m_instruments->GetItemData(row)));
    CTavBaseDialog::OnOK();
}

// An instrument arriving here bypasses the lists. With multiple selection it replaces m_pResult,
// which ends up empty if no stock is found; otherwise it goes through Commit. With no active page
// frame the dialog stays open and 1 is returned.
ui::LRESULT CDlgSelStock::OnCompileDragData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!result) return 0;
    if (!GetBlockDialogHost().ActivePageFrame()) return 1;
    StockUserInfo* stock = FindStockOrCurrent(&result->code, 1);
    if ((m_wMode & kSelectModeMultiple) && m_pResult) {
        m_pResult->clear();
        if (stock) m_pResult->push_back(stock);
    } else {
        Commit(stock);
    }
    if (GetSafeHwnd() && IsWindowVisible()) CTavBaseDialog::OnOK();
    return 0;
}

// The keyboard wizard sees a key before the dialog's controls do, and a key that opens it goes no
// further.
bool CDlgSelStock::PreTranslateMessage(ui::MSG* pMsg) {
    if ((pMsg->message == ui::WM_KEYDOWN || pMsg->message == ui::WM_CHAR) &&
        GetBlockDialogHost().OpenKeyboardWizard(this, *pMsg))
        return true;
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}

// A visible tree is enough to enable OK, whatever is marked in it, which agrees with what
// ChangeTab does for that tab.
void CDlgSelStock::UpdateOk() {
    ui::Window* ok = GetDlgItem(ui::IDOK);
    if (!ok) return;
    const bool classMarked = m_classes->GetSafeHwnd() && m_classes->GetSelectionMark() >= 0;
    const bool instrumentMarked = m_instruments->GetSafeHwnd() && m_instruments->GetSelectionMark() >= 0;
    ok->EnableWindow(classMarked || instrumentMarked || m_tree.IsWindowVisible());
}

void CDlgSelStock::OnSize(ui::UINT, int, int) { Layout(); }

void CDlgSelStock::Layout() {
    // A size message can arrive before the controls are bound, when there is nothing to place.
    if (!m_classes->GetSafeHwnd() || !m_tabs.GetSafeHwnd()) return;
    // Sizes taken from the template once and kept for the process.
    static int buttonHeight = 0, buttonWidth = 0, classWidth = 0;
    ui::Window* ok = GetDlgItem(ui::IDOK);
    ui::Window* cancel = GetDlgItem(ui::IDCANCEL);
    if (!ok || !cancel) return;
    // Zero means not yet measured. This must come before the first MoveWindow of the class list,
    // which source mode stretches, losing the template's width.
    if (buttonHeight == 0) {
        ui::Rect r;
        ok->GetWindowRect(&r);
        buttonHeight = r.Height();
        buttonWidth = r.Width();
        m_classes->GetWindowRect(&r);
        classWidth = r.Width();
    }
    constexpr int kOuter = 2, kInner = 4, kBelowTabs = 6;
    ui::Rect client;
    GetClientRect(&client);
    ui::Rect tabs;
    m_tabs.GetWindowRect(&tabs);
    const int tabHeight = tabs.Height();
    m_tabs.MoveWindow(ui::Rect(kOuter, kOuter, client.right - kOuter, kOuter + tabHeight), true);
    // With a client height of 300, tabs 20 high and buttons 23 high, top is 2+20+6=28 and bottom
    // is 300-2-23-4=271.
    const int top = kOuter + tabHeight + kBelowTabs;
    const int bottom = client.bottom - kOuter - buttonHeight - kInner;
    const bool wide = (m_wMode & kSelectModeSource) != 0;
    const ui::Rect left(kOuter, top, wide ? client.right - kOuter : kOuter + classWidth, bottom);
    m_classes->MoveWindow(left, true);
    if (m_tree.GetSafeHwnd()) m_tree.MoveWindow(left, true);
    m_instruments->MoveWindow(ui::Rect(left.right + kInner, top, client.right - kOuter, bottom), true);
    const int buttonTop = client.bottom - kOuter - buttonHeight;
    cancel->MoveWindow(ui::Rect(client.right - kOuter - buttonWidth, buttonTop, client.right - kOuter,
                                buttonTop + buttonHeight),
                       true);
    // In a client 400 wide with buttons 75 wide, Cancel spans 323 to 398 and OK 244 to 319, which
    // leaves the inner gap of 4.
    ok->MoveWindow(ui::Rect(client.right - kOuter - 2 * buttonWidth - kInner, buttonTop,
                            client.right - kOuter - buttonWidth - kInner, buttonTop + buttonHeight),
                   true);
}

// The source must stay valid while the dialog runs. It is written as rows are picked, not on OK,
// so after a cancel it may hold the last pick.
bool RunStockSelection(ui::Window* parent, int mode, StockSourceItem* source) {
    if (!source) return false;
    CDlgSelStock dialog(parent);
    dialog.m_wMode = uint16_t(mode);
    dialog.m_pSource = source;
    return dialog.DoModal() == ui::IDOK;
}

// Sets neither m_pSource nor m_pResult, so it suits the overlay and switch modes, which act
// through the host. The dialog's own result code is returned.
int RunFrameStockSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter) {
    CDlgSelStock dialog(frame);
    dialog.m_wMode = mode;
    dialog.m_wMarketFilter = marketFilter;
    return dialog.DoModal();
}
