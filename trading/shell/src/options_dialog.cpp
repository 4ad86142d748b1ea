/*
 * Runs the options window: a tree chooses a page, which is built on first use and then hidden or
 * shown until the window is destroyed. Selecting a leaf passes from OnNotify to ShowPage with the
 * text key stored for the item, and MakePage maps that key to a page class or to an installed
 * maker. A page that fails Validate cannot be left. Pages report edits by message, which enables
 * the apply button; that button saves the current page, while OK saves all pages opened so far.
 */
#include "trading/shell/options_dialog.h"

#include "trading/shell/option_pages.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace trading::shell {

namespace {

OptionPageMakers g_makers;

constexpr const char* kCaption = "选项设置（相关设置存放在本地计算机）";

struct TreeEntry {
    // Depth from 1 at the top; an entry may be at most one level deeper than the one before it,
    // since BuildTree takes the last item seen one level up as its parent.
    int level;
    const char* text;
    // Tells apart items with the same text: 持仓 appears under two groups, with the keys 持仓 and
    // 持仓-服务器.
    const char* key;  // null for a group
};

// The tree in its order: each item after its parent, at the end of its parent's children.
const TreeEntry kTree[] = {
    {1, "显示", "显示"},
    {1, "下单", "下单"},
    {1, "撤单及改单", "撤单及改单"},
    {1, "提示及反馈", "提示及反馈"},
    {1, "止盈止损", "止盈止损"},
    {1, "表格设置", nullptr},
    {2, "下单", "表格设置-下单"},
    {2, "行情设置列", "行情设置列"},
    {2, "报单流水", "报单流水"},
    {2, "持仓", "持仓"},
    {2, "库存", "库存"},
    {2, "资金", "资金"},
    {2, "成交流水", "成交流水"},
    {2, "当日查询", nullptr},
    {3, "委托/申报", "当日查询-委托/申报"},
    {3, "成交查询", "当日查询-成交查询"},
    {3, "延期持仓明细", "当日查询-延期持仓明细"},
    {3, "出入金明细", "当日查询-出入金明细"},
    {2, "历史查询", nullptr},
    {3, "委托/申报", "历史查询-委托/申报"},
    {3, "成交查询", "历史查询-成交查询"},
    {3, "延期持仓查询", "历史查询-延期持仓查询"},
    {3, "库存查询", "历史查询-库存查询"},
    {3, "资金查询", "历史查询-资金查询"},
    {2, "风险查询", nullptr},
    {3, "资金变动流水", "风险查询-资金变动流水"},
    {3, "费用明细", "风险查询-费用明细"},
    {2, "客户信息", nullptr},
    {3, "持仓", "持仓-服务器"},
    {3, "库存", "库存-服务器"},
    {3, "资金", "资金-服务器"},
};

}  // namespace

// Maps a tree key to the column set and the notify message given to the page. MakePage compares
// keys byte for byte, so a key must be spelled as in kTree for its item to open a page.
const std::vector<ColumnPageKey>& ColumnPageKeys() {
    static const std::vector<ColumnPageKey> keys = {
        {"表格设置-下单", "InsID", 1127},
        {"行情设置列", "Quotation", 1136},
        {"报单流水", "EntrFlow", 1128},
        {"持仓", "DeferPosi", 1129},
        {"库存", "Store", 1130},
        {"资金", "Fund", 1131},
        {"成交流水", "MatchFlow", 1132},
        {"当日查询-委托/申报", "AcctEntrFlow", 1119},
        {"当日查询-成交查询", "AcctMatchFlow", 1119},
        {"当日查询-延期持仓明细", "AcctDeferPosiDetail", 1119},
        {"当日查询-出入金明细", "AcctFundAutoInOutFlow", 1119},
        {"历史查询-委托/申报", "AcctEntrFlowHis", 1119},
        {"历史查询-成交查询", "AcctMatchFlowHis", 1119},
        {"历史查询-延期持仓查询", "AcctDeferPosiHis", 1119},
        {"历史查询-库存查询", "AcctStorageHis", 1119},
        {"历史查询-资金查询", "AcctFundHis", 1119},
        {"风险查询-资金变动流水", "AcctFundFlow", 1119},
        {"风险查询-费用明细", "AcctFareDetail", 1119},
        {"持仓-服务器", "DeferPosi2", 1133},
        {"库存-服务器", "Store2", 1134},
        {"资金-服务器", "FundInfo", 1135},
        {"当日查询-服务器预埋单", "PrepareCoverEntr", 1119},
        {"历史查询-递延费方向查询", "HisDeferFee", 1119},
        {"风险查询-短线手续费优惠查询", "AcctDeferShortPreferential", 1119},
        {"风向标", "WindVaneInfo", 1153},
    };
    return keys;
}

void SetOptionPageMakers(OptionPageMakers makers) { g_makers = std::move(makers); }
const OptionPageMakers& CurrentOptionPageMakers() { return g_makers; }

COption::COption(const std::string& start, ui::Window* parent) : startPage(start) {
    m_pParentWnd = parent;
}

COption::~COption() = default;

ui::DialogTemplate COption::Template() const {
    ui::DialogTemplate t =
        ShellTemplate(179, kCaption, ui::kDialogStyle | ui::DS_CENTER, 440, 270);
    t.items = {
        ui::Control("", kOptionTree, ui::WC_TREEVIEW,
                    ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::TVS_HASBUTTONS |
                        ui::TVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP,
                    7, 7, 120, 233),
        ui::GroupBox("", kOptionPageFrame, 133, 3, 300, 237),
        ui::DefPushButton("确定", ui::IDOK, 273, 249, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 328, 249, 50, 14),
        ui::PushButton("应用", kOptionApply, 383, 249, 50, 14),
    };
    return t;
}

bool COption::CreateModeless() { return CreateIndirect(Template(), m_pParentWnd); }

int COption::DoModal() {
    InitModalIndirect(Template(), m_pParentWnd);
    return ui::Dialog::DoModal();
}

// Item data is a position in itemKeys_ counted from 1, as 0 marks a group. The first item, 显示,
// holds 1 and gives itemKeys_[0].
std::string COption::KeyOf(ui::HTREEITEM item) const {
    if (!item) return {};
    const std::uintptr_t data = tree.GetItemData(item);
    return data == 0 || data > itemKeys_.size() ? std::string() : itemKeys_[data - 1];
}

void COption::BuildTree() {
    ui::HTREEITEM parents[4] = {ui::TVI_ROOT, nullptr, nullptr, nullptr};
    const bool stopPL = Options().StopPLFeature();
    for (const TreeEntry& e : kTree) {
        // A skipped entry adds no key, so later numbers shift: 表格设置-下单 gets 6 with the entry
        // present and 5 without it.
        if (std::string(e.text) == "止盈止损" && e.level == 1 && !stopPL) continue;
        const ui::HTREEITEM item = tree.InsertItem(e.text, parents[e.level - 1], ui::TVI_LAST);
        if (e.key) {
            itemKeys_.push_back(e.key);
            tree.SetItemData(item, itemKeys_.size());
        } else {
            tree.SetItemData(item, 0);
        }
        if (e.level < 4) parents[e.level] = item;
    }
}

// Depth-first search over the given item, its later siblings and their children; returns the first
// match in tree order, or null.
ui::HTREEITEM COption::FindItem(ui::HTREEITEM from, const std::string& key) const {
    for (ui::HTREEITEM it = from; it; it = tree.GetNextSiblingItem(it)) {
        if (KeyOf(it) == key) return it;
        if (ui::HTREEITEM child = tree.GetChildItem(it))
            if (ui::HTREEITEM found = FindItem(child, key)) return found;
    }
    return nullptr;
}

bool COption::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetWindowText(kCaption);
    tree.SubclassDlgItem(kOptionTree, this);
    BuildTree();
    GetDlgItem(kOptionApply)->EnableWindow(false);
    if (ui::HTREEITEM item = FindItem(tree.GetRootItem(), startPage)) {
        for (ui::HTREEITEM p = tree.GetParentItem(item); p; p = tree.GetParentItem(p))
            tree.Expand(p, ui::TVE_EXPAND);
        // Selecting raises TVN_SELCHANGED, and OnNotify then opens the first page, so nothing here
        // calls ShowPage.
        tree.SelectItem(item);
    }
    return true;
}

std::string COption::SelectedKey() const { return KeyOf(tree.GetSelectedItem()); }

// Takes the same path as a click, so a current page that fails Validate can refuse it.
bool COption::SelectKey(const std::string& key) {
    ui::HTREEITEM item = FindItem(tree.GetRootItem(), key);
    return item && tree.SelectItem(item);
}

CModelessBaseDlg* COption::PageOf(const std::string& key) const {
    const auto it = pages.find(key);
    return it == pages.end() ? nullptr : it->second;
}

bool COption::ApplyEnabled() const { return ui::IsWindowEnabled(GetDlgItem(kOptionApply)->m_hWnd); }

CModelessBaseDlg* COption::MakePage(const std::string& key) {
    if (key == "显示") return new COptionDisplay(this);
    if (key == "下单") return new COptionOrder(this);
    if (key == "撤单及改单") return new COptionOrderModify(this);
    if (key == "提示及反馈") return new COptionTips(this);
    // Without an installed maker the key has no page; ShowPage then leaves the area empty.
    if (key == "止盈止损") return g_makers.stopPLPage ? g_makers.stopPLPage(this) : nullptr;
    for (const ColumnPageKey& c : ColumnPageKeys()) {
        if (key != c.key) continue;
        if (!g_makers.columnPage) return nullptr;
        CModelessBaseDlg* page = g_makers.columnPage(this);
        if (page) {
            // Both are set before ShowPage calls CreatePage, so they are in place when the page
            // loads its settings.
            page->SetSubject(c.columnSet);
            page->SetNotifyMessage(c.message);
        }
        return page;
    }
    return nullptr;
}

// Swaps the visible page. The old one is hidden, not destroyed, so unsaved edits survive in its
// controls until it is shown again or OK saves them.
void COption::ShowPage(const std::string& key) {
    ui::Window* apply = GetDlgItem(kOptionApply);
    if (currentPage) {
        if (!currentPage->Validate()) return;
        currentPage->ShowWindow(ui::SW_HIDE);
        currentPage = nullptr;
        apply->EnableWindow(false);
    }
    if (CModelessBaseDlg* page = PageOf(key)) {
        currentPage = page;
    } else if (CModelessBaseDlg* made = MakePage(key)) {
        // A page whose window cannot be created is deleted and not recorded, so the next selection
        // of its key tries again.
        if (!made->CreatePage(this)) {
            delete made;
        } else {
            pages[key] = made;
            ui::Rect frame;
            GetDlgItem(kOptionPageFrame)->GetWindowRect(&frame);
            ScreenToClient(&frame);
            // Above the frame, which would otherwise cover it.
            ui::SetWindowPos(made->m_hWnd, ui::HWND_TOP, frame.left + 5, frame.top + 15,
                             frame.Width() - 10, frame.Height() - 23, ui::SWP_NOACTIVATE);
            currentPage = made;
        }
    }
    if (currentPage) {
        // A page left with unsaved edits gets its apply button back when it returns.
        apply->EnableWindow(currentPage->IsModified());
        currentPage->ShowWindow(ui::SW_SHOW);
    }
}

void COption::Apply() {
    if (!currentPage || !currentPage->Validate()) return;
    currentPage->SaveSettings();
    currentPage->SetModifiedFlag(false);
    GetDlgItem(kOptionApply)->EnableWindow(false);
}

void COption::OnOK() {
    // Checking the current page is enough: ShowPage lets no other page go without passing
    // Validate.
    if (currentPage && !currentPage->Validate()) return;
    // Pages never opened are not in the map, and their settings stay untouched.
    for (auto& [key, page] : pages) page->SaveSettings();  // in key order
    EndDialog(ui::IDOK);
}

bool COption::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == kOptionApply && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        Apply();
        return true;
    }
    return ui::Dialog::OnCommand(wParam, lParam);
}

bool COption::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    auto* hdr = reinterpret_cast<ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == kOptionTree) {
        auto* tv = reinterpret_cast<ui::NMTREEVIEW*>(lParam);
        if (hdr->code == ui::UINT(ui::TVN_SELCHANGING)) {
            // A result of 1 tells the tree to keep its old selection, so tree and visible page do
            // not drift apart.
            const bool refuse = currentPage && !currentPage->Validate();
            if (result) *result = refuse ? 1 : 0;
            return true;
        }
        if (hdr->code == ui::UINT(ui::TVN_SELCHANGED)) {
            ui::HTREEITEM item = tv->itemNew.hItem;
            // Groups open nothing, and the page shown before stays in view.
            if (item && !tree.ItemHasChildren(item)) ShowPage(KeyOf(item));
            if (result) *result = 0;
            return true;
        }
    }
    return ui::Dialog::OnNotify(wParam, lParam, result);
}

// Reports Enter and Escape as handled, so they trigger neither the default button nor cancel.
bool COption::PreTranslateMessage(ui::MSG* msg) {
    if (msg && (msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_KEYUP) &&
        (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE))
        return true;
    return ui::Dialog::PreTranslateMessage(msg);
}

ui::LRESULT COption::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == kMsgOptionChanged) {
        GetDlgItem(kOptionApply)->EnableWindow(true);
        return 1;
    }
    // WM_DESTROY reaches a parent before its children, so the pages still have windows here.
    // Clearing the map keeps later lookups from finding them.
    if (message == ui::WM_DESTROY) {
        for (auto& [key, page] : pages)
            if (page->m_hWnd) page->DestroyWindow();
        pages.clear();
        currentPage = nullptr;
        tree.UnsubclassWindow();
    }
    return ui::Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
