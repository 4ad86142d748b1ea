// The formula chooser, the result-list base and its header menus.
#include "formula_manager/formula_chooser.h"

#include <array>

#include "formula_manager/formula_library.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "ui/commctrl.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/styles.h"

using namespace ui;

// Provides a tab control with one formula tree that is refilled for each tab, a list that reports
// double-clicks, and a header with context menus. The tab only changes the flags with which
// CExpTabCtrl copies the manager's trees, while the kinds shown are read from the tree itself.
// CBaseListCtrl sends the data of a double-clicked row to its parent. CHeaderCtrlEx first tells
// the dialog which column was clicked and then opens a menu whose commands go to that dialog.
const char* const kCurrentSelectionRootName = "当前<基本面/行情>选股";
const char* const kUnionConditionRootName = "组合条件";

namespace {

constexpr UINT kIdChooserTree = 1001;
// "Compile Data" code with which a header tells its dialog the column of a menu.
constexpr WPARAM kRequestHeaderColumn = 10;

struct ChooserTab {
    const char* text;
    uint32_t flags;
};
// The position in this array is the tab index, so reordering entries also changes the flags a tab
// index stands for.
constexpr std::array<ChooserTab, 4> kChooserTabs = {{
    {"公式组", 0},
    {"所有", CTreeCtrlFormula::kCopyNoGroups},
    {"常用", CTreeCtrlFormula::kCopyNoGroups | 0x1},
    {"自编", CTreeCtrlFormula::kCopyNoGroups | 0x20},
}};

}  // namespace

// --- CExpTabCtrl ---

CExpTabCtrl::CExpTabCtrl() = default;

// The tree goes first, because destroying the tab window would take its child window along. Both
// windows are destroyed here while the derived object is still complete.
CExpTabCtrl::~CExpTabCtrl() {
    if (tree_.GetSafeHwnd() != 0) tree_.DestroyWindow();
    if (GetSafeHwnd() != 0) DestroyWindow();
}

uint32_t CExpTabCtrl::CopyFlagsOfTab(int tab) {
    // A tab control without selection reports -1, which gives flags 0, the same as the first tab.
    return tab >= 0 && tab < int(kChooserTabs.size()) ? kChooserTabs[size_t(tab)].flags : 0;
}

// Runs once, after the window exists. The tabs are inserted before PlaceTree so that their height
// is taken into account; the 10 by 10 rectangle is only provisional.
void CExpTabCtrl::Build() {
    for (size_t i = 0; i < kChooserTabs.size(); ++i) InsertItem(int(i), kChooserTabs[i].text);
    tree_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                     TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                 Rect(0, 0, 10, 10), this, kIdChooserTree);
    tree_.SetMode(CTreeCtrlFormula::kTabbedMode);
    PlaceTree();
}

bool CExpTabCtrl::Create(std::uint32_t style, const Rect& rect, Window* parent, UINT id) {
    if (!TabCtrl::Create(style, rect, parent, id)) return false;
    Build();
    return true;
}

bool CExpTabCtrl::SubclassFrom(UINT id, Window* dialog) {
    if (!SubclassDlgItem(id, dialog)) return false;
    Build();
    return true;
}

void CExpTabCtrl::PlaceTree() {
    // A size message can arrive before Build has created the tree.
    if (tree_.GetSafeHwnd() == 0) return;
    Rect client;
    GetClientRect(&client);
    // Without tabs, as after the browser has deleted them, the tree gets the whole client area.
    if (GetItemCount() > 0) AdjustRect(false, &client);
    tree_.MoveWindow(client);
}

// Refills the tree with the same kinds of roots it had before, using the flags of the new tab.
// Without a manager there is no source, and the old content stays.
void CExpTabCtrl::OnTabChanged() {
    if (tree_.GetSafeHwnd() == 0) return;
    CDlgFormulaMan* manager = GetFormulaManDialog();
    if (manager == nullptr) return;
    int selection = 0, unions = 0;
    // Must be read before Clear, since the roots are the only record of what the tree is to show.
    // A mask of 5 leads to copies of kinds 1 and 4 below.
    const int kinds = tree_.GetRootKinds(&selection, &unions);
    tree_.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    tree_.SetImageList(FormulaImages(), TVSIL_NORMAL);
    tree_.SetOwner(manager);
    tree_.Clear();
    if (selection == 18) tree_.AddSpecialRoot(kCurrentSelectionRootName, 3, 18);
    if (unions == 17) tree_.AddSpecialRoot(kUnionConditionRootName, 27, 17);
    const uint32_t flags = CopyFlagsOfTab(GetCurSel());
    for (int kind : {1, 2, 4, 8}) {
        if ((kinds & kind) == 0) continue;
        if (CTreeCtrlFormula* source = manager->FindTreeByKind(kind)) tree_.CopyTree(source, flags);
    }
    if (HTREEITEM root = tree_.GetRootItem()) {
        tree_.Expand(root, TVE_EXPAND);
        tree_.SelectItem(root);
    }
}

// Handles the tab control's own selection notice here, so the dialogs that contain it need no code
// for it.
bool CExpTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY) {
        auto* header = UnpackPtr<NMHDR>(lParam);
        if (header != nullptr && header->code == TCN_SELCHANGE) {
            OnTabChanged();
            return true;
        }
    }
    return CTavTabCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CExpTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class handles the new size first; the tree is then fitted to it.
    const LRESULT r = CTavTabCtrl::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) PlaceTree();
    return r;
}

// --- CBaseListCtrl ---

CBaseListCtrl::CBaseListCtrl() = default;

CBaseListCtrl::~CBaseListCtrl() {
    // The header window outlives header_ until the list is destroyed. Releasing it first keeps its
    // last messages from reaching a deleted object.
    if (header_ && header_->GetSafeHwnd() != 0) header_->UnsubclassWindow();
    header_.reset();
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CBaseListCtrl::Create(std::uint32_t style, const Rect& rect, Window* parent, UINT id) {
    if (!ListCtrl::Create(style, rect, parent, id)) return false;
    SetUp();
    return true;
}

void CBaseListCtrl::SetUp() {
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const LibraryControlColours& colours = GetLibraryControlColours();
    // A colour value of 0 means not set and keeps the default background.
    if (colours.triples[6][0] != 0) SetBkColor(colours.triples[6][0]);
}

void CBaseListCtrl::AttachHeader(int mode) {
    HeaderCtrl* header = GetHeaderCtrl();
    if (header == nullptr) return;
    // The handle is read before Detach, which separates it from the old wrapper so that the new
    // object can take over the same window.
    const HWND handle = header->GetSafeHwnd();
    header->Detach();
    header_ = std::make_unique<CHeaderCtrlEx>(mode);
    header_->SubclassWindow(handle);
}

LRESULT CBaseListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) {
        // The base class sees the click first, so that the selection mark is up to date when it is
        // read. A negative mark means no row, and nothing is sent.
        const LRESULT r = ListCtrl::WindowProc(message, wParam, lParam);
        const int row = GetSelectionMark();
        if (row >= 0) {
            if (Window* parent = GetParent())
                parent->SendMessage(kMsgCompileError, 0, LPARAM(GetItemData(row)));
        }
        return r;
    }
    return ListCtrl::WindowProc(message, wParam, lParam);
}

// --- CHeaderCtrlEx ---

int CHeaderCtrlEx::ItemAt(Point client) const {
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        Rect r;
        if (GetItemRect(i, &r) && r.PtInRect(client)) return i;
    }
    // A point beside the columns yields the column count, an index one past the last column.
    return count;
}

void CHeaderCtrlEx::OnRightButton(Point client) {
    Window* list = GetParent();
    // The header is a child of the list and the list a child of the dialog, which receives both
    // the column index and the chosen command.
    Window* dialog = list != nullptr ? list->GetParent() : nullptr;
    if (dialog == nullptr) return;
    Point screen = client;
    ClientToScreen(&screen);
    const UINT compileData = GetHostMessages().compileData;
    const int index = ItemAt(client);
    if (mode_ == kColumnEditMenu) {
        if (index <= 1) return;  // the first two columns have no menu
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, kCmdAddColumn, "增加新列");
        AppendMenu(menu, MF_STRING, kCmdEditColumn, "编辑本列");
        AppendMenu(menu, MF_STRING, kCmdDeleteColumn, "删除本列");
        // A menu command carries only its own id, so the dialog must learn the column before the
        // menu opens.
        dialog->SendMessage(compileData, kRequestHeaderColumn, index);
        ui::TrackPopupMenu(menu, TPM_LEFTBUTTON, screen.x, screen.y, dialog->GetSafeHwnd());
        DestroyMenu(menu);
        return;
    }
    const HostConnection* host = GetHostConnection();
    if (host == nullptr || host->columns == nullptr) return;
    auto group = host->columns->find("联动分析");
    if (group == host->columns->end() || group->second.empty()) return;
    const std::map<int32_t, std::string>& columns = group->second;
    HMENU menu = CreatePopupMenu();
    // The column ids serve directly as command ids. This column stands in the main menu, the
    // others in the submenus below.
    if (auto first = columns.find(11271); first != columns.end())
        AppendMenu(menu, MF_STRING, UINT(first->first), first->second);
    struct Band {
        int32_t from, to;
        const char* name;
        HMENU sub;
    };
    Band bands[] = {{11223, 11236, "A股", 0}, {11237, 11250, "B股", 0}, {11251, 11264, "H股", 0},
                    {11265, 11270, "其他", 0}};
    for (int32_t id = 11223; id <= 11270; ++id) {
        auto at = columns.find(id);
        if (at == columns.end()) continue;
        for (Band& band : bands) {
            if (id < band.from || id > band.to) continue;
            // A submenu is created with its first column, so bands without columns do not appear.
            // Id 11240 lies in 11237 to 11250 and goes to the second band.
            if (band.sub == 0) {
                band.sub = CreatePopupMenu();
                AppendMenu(menu, MF_POPUP, std::uintptr_t(band.sub), band.name);
            }
            AppendMenu(band.sub, MF_STRING, UINT(id), at->second);
        }
    }
    dialog->SendMessage(compileData, kRequestHeaderColumn, index);
    ui::TrackPopupMenu(menu, TPM_LEFTBUTTON, screen.x, screen.y, dialog->GetSafeHwnd());
    // Destroying the menu also destroys the submenus attached to it.
    DestroyMenu(menu);
}

LRESULT CHeaderCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONUP || message == WM_RBUTTONDOWN) {
        const LRESULT r = HeaderCtrl::WindowProc(message, wParam, lParam);
        // The menu opens on release only. The casts to short keep the sign of coordinates outside
        // the window, such as 0xFFFF for -1.
        if (message == WM_RBUTTONUP) OnRightButton(Point(short(LOWORD(lParam)), short(HIWORD(lParam))));
        return r;
    }
    return HeaderCtrl::WindowProc(message, wParam, lParam);
}
