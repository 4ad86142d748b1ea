// What a user does with a formula tree: the context menu and its commands, keys, double clicks,
// label editing and check boxes, and what the tree tells its owner, its parent and the host.
#include <cstdio>
#include <functional>

#include "base/text.h"
#include "common/ui/dialog_pictures.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_tree_ctrl.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/import_export_dialog.h"
#include "formula_manager/manager_ids.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Zero marks a divider in the lists from MenuCommandsFor. It cannot double as a command id,
// because TrackPopupMenu also returns 0 when the menu is dismissed.
constexpr UINT kSeparator = 0;

struct MenuText {
    UINT id;
    const char* text;
};
constexpr MenuText kMenuTexts[] = {
    {kCmdTreeNewGroup, "新建公式组"}, {kCmdTreeExpand, "展开"},     {kCmdTreeCollapse, "折叠"},
    {kCmdTreeNewFormula, "新建公式"}, {kCmdTreeModify, "修改公式"}, {kCmdTreeDelete, "删除公式"},
    {kCmdTreeDeleteGroup, "删除公式组"}, {kCmdTreeCommonIndicator, "常用指标"},
};

// Linear lookup in kMenuTexts. A command added to MenuCommandsFor needs a row in that table too,
// since its menu label is taken from here.
const char* TextOf(UINT id) {
    for (const MenuText& m : kMenuTexts)
        if (m.id == id) return m.text;
    return "";
}

// Compares whole values and does not test bits: 4 passes, while 3 or the 17 tested in
// NotifyOwnerSelection does not.
bool IsKindRootKind(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }

}  // namespace

// Finds the item that should be the root by position, climbing at most two levels, and then judges
// that item by its text. For root > group > formula the grandparent is judged, for root > formula
// the parent, and for a group its parent. Anything else is judged by its own text.
bool CTreeCtrlFormula::IsInFormulaRoot(HTREEITEM item) const {
    if (item == nullptr) return false;
    HTREEITEM judged = item;
    CTreeGroup* record = RecordOf(item);
    if (FormulaOf(item) != nullptr) {
        HTREEITEM parent = GetParentItem(item);
        // A formula or group without a parent counts as inside, as there is no root text to judge.
        if (parent == nullptr) return true;
        HTREEITEM grand = GetParentItem(parent);
        judged = grand != nullptr ? grand : parent;
    } else if (record != nullptr && record->nodeKind == CTreeGroup::kGroup) {
        judged = GetParentItem(item);
        if (judged == nullptr) return true;
    }
    return IsKindRootKind(GetRootKind(GetItemText(judged)));
}

// Picks the commands by mode first and by item second. An empty list means that no menu opens at
// all. The order of the ids is the order on screen.
std::vector<UINT> CTreeCtrlFormula::MenuCommandsFor(HTREEITEM item) const {
    if (item == nullptr || mode_ == kFunctionsMode || mode_ == kFormulasMode || mode_ == kCheckMode)
        return {};
    const bool formula = FormulaOf(item) != nullptr;
    CTreeGroup* record = RecordOf(item);
    const bool group = !formula && record != nullptr && record->nodeKind == CTreeGroup::kGroup;
    const bool root = GetParentItem(item) == nullptr;
    if (mode_ == kHostPickerMode || mode_ == kTabbedMode) {
        if (formula) return {};
        return {kCmdTreeExpand, kCmdTreeCollapse};
    }
    // These modes get the full menu whatever the item is, so the command handlers must themselves
    // cope with an item that does not suit them.
    if (mode_ != kManagerMode) {
        return {kCmdTreeNewGroup, kCmdTreeExpand,    kCmdTreeCollapse, kSeparator,
                kCmdTreeNewFormula, kCmdTreeModify,  kSeparator,       kCmdTreeDelete,
                kCmdTreeDeleteGroup, kSeparator,     kCmdTreeCommonIndicator};
    }
    // Manager mode alone gets this far. Formulas and groups outside the kind roots lose the
    // commands for creating and modifying and keep those for deleting.
    const bool inKindRoot = IsInFormulaRoot(item);
    if (formula && inKindRoot)
        return {kCmdTreeExpand, kCmdTreeCollapse, kSeparator, kCmdTreeNewFormula, kCmdTreeModify,
                kSeparator,     kCmdTreeDelete,   kSeparator, kCmdTreeCommonIndicator};
    if (formula) return {kCmdTreeDelete};
    if (group && inKindRoot)
        return {kCmdTreeExpand, kCmdTreeCollapse, kSeparator, kCmdTreeNewFormula, kCmdTreeDeleteGroup};
    if (group) return {kCmdTreeExpand, kCmdTreeCollapse, kSeparator, kCmdTreeDeleteGroup};
    // Formulas and groups have returned by now, so a match here is a plain top item whose text
    // names one of the accepted kinds.
    if (root && IsKindRootKind(GetRootKind(GetItemText(item))))
        return {kCmdTreeNewGroup, kCmdTreeExpand, kCmdTreeCollapse};
    return {kCmdTreeExpand, kCmdTreeCollapse};
}

// Works on the selected item, not on the one under the pointer, so the caller has to move the
// selection first, as the WM_RBUTTONDOWN branch does.
void CTreeCtrlFormula::ShowContextMenu(Point screen) {
    const std::vector<UINT> commands = MenuCommandsFor(GetSelectedItem());
    if (commands.empty()) return;
    HMENU menu = CreatePopupMenu();
    for (UINT id : commands) {
        if (id == kSeparator) {
            AppendMenu(menu, MF_SEPARATOR, 0);
            continue;
        }
        UINT flags = MF_STRING;
        if (id == kCmdTreeCommonIndicator) {
            CExpression* formula = GetSelectedFormula();
            if (formula != nullptr && formula->TestFlag(kCommonIndicatorFlag))
                flags |= MF_CHECKED | MFT_RADIOCHECK;
        }
        AppendMenu(menu, flags, id, TextOf(id));
    }
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND. The command
    // therefore runs directly below and does not pass through the WM_COMMAND branch of WindowProc,
    // which would also notify the owner.
    const int chosen =
        ui::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, m_hWnd);
    // The id is already in hand, so the menu can go before the command runs, which may open a
    // modal dialog.
    DestroyMenu(menu);
    if (chosen > 0) RunCommand(UINT(chosen));
}

// True means the caller may go on: at once for an item without a formula or a formula without a
// password, otherwise when the dialog ends with IDOK. The dialog is given the formula, and a
// cancel counts as refusal.
bool CTreeCtrlFormula::CheckPassword(HTREEITEM item) {
    CTreeGroup* record = RecordOf(item);
    CExpression* formula = record != nullptr ? record->Formula() : nullptr;
    if (formula == nullptr || !formula->HasPassword()) return true;
    CInputPassPwD ask(this, "请输入公式密码", formula->GetName(), CInputPassPwD::kPasswordMode);
    ask.SetFormula(formula);
    return ask.DoModal() == IDOK;
}

// Both steps use the same message number and differ in wParam, with the begin notice sent ahead of
// the formula. WindowProc of this class answers the kDragSelectFormula step by finding that
// formula in its own tree.
void CTreeCtrlFormula::HandToHost(CExpression* formula) {
    const UINT drag = GetHostMessages().compileDragData;
    SendHostMessage(drag, kDragPickerBegin, 0);
    SendHostMessage(drag, kDragSelectFormula, PackPtr(formula));
}

void CTreeCtrlFormula::ActivateItem() {
    HTREEITEM item = GetSelectedItem();
    Window* parent = GetParent();
    switch (mode_) {
        case kManagerMode:
            // Sharing the menu command keeps Enter, double click and the menu entry alike,
            // including the check that the item lies in a formula root.
            RunCommand(kCmdTreeModify);
            break;
        // Only a leaf without a record is reported. The message carries the address of a local
        // string, valid just while SendMessage runs, so a receiver that needs the text later must
        // copy it.
        case kFunctionsMode: {
            const std::string text = GetItemText(item);
            if (parent != nullptr && !text.empty() && RecordOf(item) == nullptr &&
                GetChildItem(item) == nullptr)
                parent->SendMessage(kMsgTreeItemChosen, 4, PackPtr(&text));
            break;
        }
        case kFormulasMode:
            // The formula is only tested for here; what travels is record->value, so the receiver
            // must unpack that type and not a CExpression.
            if (CTreeGroup* record = RecordOf(item); parent && record && record->Formula())
                parent->SendMessage(kMsgTreeItemChosen, 5, PackPtr(record->value));
            break;
        case kCheckMode:
            if (parent != nullptr && RecordOf(item) == nullptr)
                parent->SendMessage(kMsgTreeItemChosen, 0, 0);
            break;
        default:
            break;
    }
}

// Runs on every TVN_SELCHANGED and after a command that arrives as WM_COMMAND. The mode decides
// who is told and what the pointer in lParam means, so a receiver has to read it together with
// wParam.
void CTreeCtrlFormula::NotifyOwnerSelection() {
    HTREEITEM item = GetSelectedItem();
    if (mode_ == kCheckMode) {
        if (Window* parent = GetParent())
            parent->SendMessage(kMsgTreeItemChosen, 0, PackPtr(RecordOf(item)));
        // The owner (the import dialog) is told of the formula as well.
        if (owner_ != nullptr && owner_->GetSafeHwnd() != 0)
            owner_->SendMessage(kMsgTreeSelection, kSelectionNotice, PackPtr(FormulaOf(item)));
        return;
    }
    if (mode_ == kTabbedMode) {
        // A chooser's tree tells the dialog that holds the chooser.
        Window* parent = GetParent();
        Window* dialog = parent != nullptr ? parent->GetParent() : nullptr;
        if (dialog == nullptr) return;
        CTreeGroup* record = RecordOf(item);
        HTREEITEM up = item != nullptr ? GetParentItem(item) : nullptr;
        // The order of these tests matters. A record directly under a top item of kind 17 is sent
        // as record->value with 0x8000000, even if it also holds a formula; the formula test comes
        // after it. Code 7 covers the rest, with a zero lParam when the item has no record.
        if (record == nullptr) {
            dialog->SendMessage(kMsgTreeSelection, 7, 0);
        } else if (up != nullptr && GetParentItem(up) == nullptr &&
                   GetRootKind(GetItemText(up)) == 17) {
            dialog->SendMessage(kMsgTreeSelection, 0x8000000, PackPtr(record->value));
        } else if (CExpression* formula = record->Formula()) {
            dialog->SendMessage(kMsgTreeSelection, 0x800000, PackPtr(formula));
        } else {
            dialog->SendMessage(kMsgTreeSelection, 7, PackPtr(record));
        }
        return;
    }
    if (owner_ == nullptr || owner_->GetSafeHwnd() == 0) return;
    // A formula outside the kind roots is reported as null, just like a group, so the owner sees
    // no formula selected.
    CExpression* formula = IsInFormulaRoot(item) ? FormulaOf(item) : nullptr;
    owner_->SendMessage(kMsgTreeSelection, kSelectionNotice, PackPtr(formula));
}

// The flag says which command was chosen, and the call does nothing if the selected item is of the
// other sort. Everything without a formula counts as a group here, and top items are refused.
void CTreeCtrlFormula::DeleteSelected(bool group) {
    HTREEITEM item = GetSelectedItem();
    if (item == nullptr) return;
    const bool isGroup = FormulaOf(item) == nullptr;
    if (isGroup != group || GetParentItem(item) == nullptr) return;
    // Decides both the wording of the question and the kind of removal, so the two agree: inside
    // the bin the deletion is permanent, elsewhere the item goes to the bin.
    const bool inBin = IsInRecycleBin(item);
    char question[512];
    std::snprintf(question, sizeof question,
                  group ? "您真的确定删除公式组\"%s\"？(%s)" : "您真的确定删除公式\"%s\"？(%s)",
                  GetItemText(item).c_str(),
                  inBin ? "公式回收站里的删除将是永久删除" : "将删除到公式回收站里");
    // MB_DEFBUTTON2 puts the focus on No, so pressing Enter by reflex deletes nothing.
    if (ui::MessageBox(m_hWnd, question, "提示：", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return;
    RemoveItem(item, !inBin);
    RefreshHostTrees();
}

// Groups are created directly under a top item: from whatever is selected, the loop climbs until
// an item has no parent. With nothing selected there is no root and the call ends.
void CTreeCtrlFormula::NewGroup() {
    HTREEITEM root = GetSelectedItem();
    while (root != nullptr && GetParentItem(root) != nullptr) root = GetParentItem(root);
    if (root == nullptr) return;
    CInputPassPwD ask(this, "新建公式组", "请输入公式组名", CInputPassPwD::kNameMode);
    ask.SetPreset("新组");
    if (ask.DoModal() != IDOK) return;
    // Normalised before the duplicate search, so " abc " and "ABC" are the same name. RenameItem
    // treats typed text in the same way.
    const std::string name = base::ToUpperText(base::TrimText(ask.text()));
    // A name already taken ends the command after the message; the dialog is not shown again.
    if (FindGroupItem(name, nullptr) != nullptr) {
        char text[256];
        std::snprintf(text, sizeof text, "\"%s\"组名已经存在...", name.c_str());
        ui::MessageBox(m_hWnd, text, "提示", MB_OK);
        return;
    }
    CTreeGroup* record = NewRecord(CTreeGroup::kGroup, nullptr, nullptr);
    HTREEITEM group = InsertSorted(name, 2, root, record);
    Expand(root, TVE_EXPAND);
    // Moving the selection raises TVN_SELCHANGED, which tells the owner about the new group
    // through NotifyOwnerSelection.
    SelectItem(group);
    RefreshHostTrees();
}

// Keeps three things in step: the flag on the formula, the bold label, and the host, which is told
// '+' or '-'. A change to one of them needs the other two.
void CTreeCtrlFormula::ToggleCommonIndicator() {
    HTREEITEM item = GetSelectedItem();
    CTreeGroup* record = RecordOf(item);
    CExpression* formula = record != nullptr ? record->Formula() : nullptr;
    if (formula == nullptr) return;
    if (formula->TestFlag(kCommonIndicatorFlag)) {
        formula->RemoveFlag(kCommonIndicatorFlag);
        SetItemState(item, 0, TVIS_BOLD);
        NotifyHostFormulaChange(record->value, '-');
    } else {
        formula->AddFlag(kCommonIndicatorFlag);
        SetItemState(item, TVIS_BOLD, TVIS_BOLD);
        NotifyHostFormulaChange(record->value, '+');
    }
}

// True means the command is known, not that it did something: Modify outside a formula root still
// returns true. False lets WindowProc pass a WM_COMMAND on to the base class.
bool CTreeCtrlFormula::RunCommand(UINT command) {
    HTREEITEM item = GetSelectedItem();
    switch (command) {
        case kCmdTreeNewGroup: NewGroup(); return true;
        case kCmdTreeExpand:
        case kCmdTreeCollapse:
            ExpandAll(item, command == kCmdTreeExpand ? TVE_EXPAND : TVE_COLLAPSE);
            return true;
        case kCmdTreeNewFormula:
            // The tree creates no formula itself; it passes the request on to its owner as a
            // command.
            if (owner_ != nullptr && owner_->GetSafeHwnd() != 0)
                owner_->SendMessage(WM_COMMAND, 1069, 0);
            return true;
        case kCmdTreeModify:
            if (!IsInFormulaRoot(item)) return true;
            // In tabbed mode the receiver is the parent's parent, as in NotifyOwnerSelection, and
            // a selected group is reported with code 7. In the other modes the owner is told, and
            // only about a formula.
            if (mode_ == kTabbedMode) {
                Window* parent = GetParent();
                Window* grand = parent != nullptr ? parent->GetParent() : nullptr;
                if (grand != nullptr) {
                    if (CExpression* formula = FormulaOf(item))
                        grand->SendMessage(kMsgTreeSelection, kOpenFormulaFromTree, PackPtr(formula));
                    else
                        grand->SendMessage(kMsgTreeSelection, 7, PackPtr(RecordOf(item)));
                }
            } else if (CExpression* formula = FormulaOf(item);
                       formula != nullptr && owner_ != nullptr && owner_->GetSafeHwnd() != 0) {
                owner_->SendMessage(kMsgTreeSelection, kOpenFormulaFromTree, PackPtr(formula));
            }
            return true;
        case kCmdTreeDelete: DeleteSelected(false); return true;
        case kCmdTreeDeleteGroup: DeleteSelected(true); return true;
        case kCmdTreeCommonIndicator: ToggleCommonIndicator(); return true;
        default: return false;
    }
}

// Walks from the given item up to the top, deriving each state from the direct children. Children
// must be correct before their parent is computed, hence the upward order.
void CTreeCtrlFormula::RecomputeCheck(HTREEITEM parent) {
    for (HTREEITEM at = parent; at != nullptr; at = GetParentItem(at)) {
        int checked = 0, partly = 0, count = 0;
        for (HTREEITEM c = GetChildItem(at); c; c = GetNextSiblingItem(c)) {
            ++count;
            // The state image index sits in bits 12 to 15. Here 1 is unchecked, 2 checked and 3
            // partly checked.
            const UINT state = GetItemState(c, TVIS_STATEIMAGEMASK) >> 12;
            if (state == 2) ++checked;
            if (state == 3) ++partly;
        }
        // An item without children keeps its own state, since 0 checked of 0 would otherwise count
        // as fully checked.
        if (count == 0) continue;
        // Children 2, 2, 1 give checked = 2 of 3, so the parent gets 3. Children 1, 3 also give 3
        // through partly. Only children that are all 2 give 2.
        const UINT state = checked == count ? 2 : (checked + partly > 0 ? 3 : 1);
        SetItemState(at, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
    }
}

void CTreeCtrlFormula::ToggleCheck(HTREEITEM item) {
    if (item == nullptr) return;
    const UINT state = GetItemState(item, TVIS_STATEIMAGEMASK) >> 12;
    // A partly checked item (3) becomes checked, so a second click is needed to clear it.
    const bool check = state != 2;
    // Held in a std::function because the lambda calls itself for the children.
    std::function<void(HTREEITEM)> apply = [&](HTREEITEM at) {
        bool set = check;
        // Each protected formula asks for its own password, and only when being checked. A refusal
        // leaves that one formula unchecked while the rest of the subtree goes on.
        if (check && FormulaOf(at) != nullptr && !CheckPassword(at)) set = false;
        SetItemState(at, INDEXTOSTATEIMAGEMASK(set ? 2 : 1), TVIS_STATEIMAGEMASK);
        for (HTREEITEM c = GetChildItem(at); c; c = GetNextSiblingItem(c)) apply(c);
        // Corrects the state set before the children were visited. If one of two formulas in a
        // group is refused, the children are 2 and 1 and the group drops from 2 to 3.
        if (GetChildItem(at) != nullptr) RecomputeCheck(at);
    };
    apply(item);
    // A leaf does no recomputing of its own in apply, so its ancestors are brought up to date
    // here.
    RecomputeCheck(GetParentItem(item));
}

// Returns false with the tree untouched if the target is not a group or is already the item's
// parent. On success the old item handle is dead, and the copy is the one selected.
bool CTreeCtrlFormula::MoveUnder(HTREEITEM item, HTREEITEM group) {
    CTreeGroup* target = RecordOf(group);
    if (item == nullptr || group == nullptr || target == nullptr ||
        target->nodeKind != CTreeGroup::kGroup || GetParentItem(item) == group) {
        return false;
    }
    // The walk starts at the target itself, so dropping an item on itself is refused too. Without
    // this check the copy would be placed inside the subtree that is then deleted.
    for (HTREEITEM up = group; up != nullptr; up = GetParentItem(up))
        if (up == item) return false;  // into its own subtree
    HTREEITEM moved = CopySubtree(item, group);
    DeleteItem(item);
    SortChildren(group);
    Expand(group, TVE_EXPAND);
    SelectItem(moved);
    return true;
}

// Only arms a drag. Nothing counts as moved until DragTo sees the pointer leave dragStartRect_, so
// an ordinary click passes through here as well.
bool CTreeCtrlFormula::BeginDrag(Point client) {
    dragItem_ = nullptr;
    dragMoved_ = false;
    UINT flags = 0;
    HTREEITEM item = HitTest(client, &flags);
    if (item == nullptr || mode_ == kCheckMode) return false;
    if (mode_ == kManagerMode || mode_ == kHostPickerMode) {
        CTreeGroup* record = RecordOf(item);
        // Groups stay where they are in these two modes; only the items in them can be dragged.
        if (record != nullptr && record->nodeKind == CTreeGroup::kGroup) return false;
        Rect text;
        if (!GetItemRect(item, &text, true) || !text.PtInRect(client)) return false;
        dragStartRect_ = text;
        if (!dragImage_) dragImage_ = std::make_unique<CTreeDragImage>();
        dragImage_->Begin(this, item, client);
    } else {
        GetItemRect(item, &dragStartRect_, true);
    }
    dragItem_ = item;
    // With the capture held, moves and the button release still arrive when the pointer is outside
    // the tree, which dragging out to the host depends on.
    SetCapture();
    return true;
}

void CTreeCtrlFormula::EndDragImage() {
    if (dragImage_) dragImage_->End();
    ui::SetCursor(ui::LoadCursor(nullptr, IDC_ARROW));
}

void CTreeCtrlFormula::DragTo(Point client) {
    if (dragItem_ == nullptr) return;
    // Guards against a shaky click. Once dragMoved_ is set, coming back into the start rectangle
    // no longer cancels the drag.
    if (!dragMoved_ && dragStartRect_.PtInRect(client)) return;
    dragMoved_ = true;
    Point screen = client;
    ClientToScreen(&screen);
    if (dragImage_) dragImage_->MoveTo(screen);
    Rect window;
    GetClientRect(&window);
    if (!window.PtInRect(client)) {
        SelectDropTarget(nullptr);
        ui::SetCursor(ui::LoadCursor(LibraryResources(), kCursorDragOutside));
        return;
    }
    ui::SetCursor(ui::LoadCursor(nullptr, IDC_ARROW));
    HTREEITEM over = HitTest(client);
    CTreeGroup* record = RecordOf(over);
    // Highlights groups alone, matching the targets MoveUnder accepts; over anything else the
    // highlight is removed.
    SelectDropTarget(record != nullptr && record->nodeKind == CTreeGroup::kGroup ? over : nullptr);
    // Scrolls a partly hidden item into view, so the user can reach targets beyond the edge while
    // dragging.
    if (over != nullptr) EnsureVisible(over);
}

bool CTreeCtrlFormula::EndDrag(Point client) {
    HTREEITEM item = dragItem_;
    const bool moved = dragMoved_;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once. That handler sees no
    // drag in progress and does not cancel it a second time; the rest of this method uses the
    // local copies.
    dragItem_ = nullptr;
    dragMoved_ = false;
    if (GetCapture() == this) ReleaseCapture();
    EndDragImage();
    SelectDropTarget(nullptr);
    if (item == nullptr || !moved) return false;
    Rect window;
    GetClientRect(&window);
    if (!window.PtInRect(client)) {
        // In these modes dragging an item out means choosing it, the same as a double click.
        if (mode_ == kFunctionsMode || mode_ == kFormulasMode) {
            SelectItem(item);
            ActivateItem();
            return true;
        }
        const UINT drag = GetHostMessages().compileDragData;
        CExpression* formula = FormulaOf(item);
        // A formula with this flag set is sent as its label text, as is an item that has no
        // formula.
        if (formula != nullptr && !formula->TestFlag(0x20000000)) {
            SendHostMessage(drag, kDragFormulaOut, PackPtr(formula));
        } else {
            const std::string text = GetItemText(item);
            SendHostMessage(drag, kDragTextOut, PackPtr(&text));
        }
        if (HWND host = GetHostWindow(); host != 0 && ui::IsWindow(host)) ui::SetFocus(host);
        return true;
    }
    if (mode_ != kManagerMode && mode_ != kHostPickerMode) return false;
    HTREEITEM over = HitTest(client);
    // MoveUnder checks the target, including a drop on empty space. A refusal only beeps, and the
    // host's trees are refreshed only after a real move.
    if (MoveUnder(item, over)) {
        RefreshHostTrees();
        return true;
    }
    ui::MessageBeep(MB_OK);
    return false;
}

// False means the label was left as it was. A group just gets the new text, while a formula has to
// be renamed in its symbol table first.
bool CTreeCtrlFormula::RenameItem(HTREEITEM item, const std::string& typed) {
    const std::string text = base::ToUpperText(base::TrimText(typed));
    CTreeGroup* record = RecordOf(item);
    if (text.empty() || record == nullptr) return false;
    CExpression* formula = record->Formula();
    if (formula == nullptr) {
        if (record->nodeKind != CTreeGroup::kGroup) return false;
        SetItemText(item, text.c_str());
        return true;
    }
    // Manager mode renames in the shared formula table, the other modes in the tree's own table.
    CMapVariabile* table = mode_ == kManagerMode ? GetFormulaTable() : ownTable_;
    const int result = record->value->Rename(text, table);
    // Results 3 and 5 are the ones that lead to a new label; with 5 the bold mark is taken off as
    // well.
    if (result != 3 && result != 5) return false;
    // The label is rebuilt from the formula after the rename, not copied from what was typed.
    SetItemText(item, Label(formula, "  ").c_str());
    if (result == 5) SetItemState(item, 0, TVIS_BOLD);
    return true;
}

// Follows the control's convention: true refuses the edit. In check mode a formula needs
// ownTable_, because RenameItem would pass that table on to Rename.
bool CTreeCtrlFormula::OnBeginLabelEdit(NMTVDISPINFO* info) {
    if (mode_ != kManagerMode && mode_ != kCheckMode) return false;
    HTREEITEM item = info->item.hItem;
    CTreeGroup* record = RecordOf(item);
    if (record == nullptr || GetParentItem(item) == nullptr) return true;  // refused
    if (record->Formula() != nullptr && mode_ == kCheckMode && ownTable_ == nullptr) return true;
    return false;
}

bool CTreeCtrlFormula::OnEndLabelEdit(NMTVDISPINFO* info) {
    // The control sends a null text when the edit was cancelled, and then nothing is renamed.
    if ((mode_ == kManagerMode || mode_ == kHostPickerMode || mode_ == kCheckMode) &&
        info->item.pszText != nullptr) {
        RenameItem(info->item.hItem, info->item.pszText);
    }
    return false;  // the tree sets its texts itself
}

bool CTreeCtrlFormula::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                     LRESULT* result) {
    if (message == WM_NOTIFY) {
        auto* header = UnpackPtr<NMHDR>(lParam);
        if (header == nullptr) return TreeCtrl::OnChildNotify(message, wParam, lParam, result);
        switch (header->code) {
            case TVN_SELCHANGED:
                NotifyOwnerSelection();
                return true;
            case NM_DBLCLK:
                if (mode_ == kHostPickerMode) {
                    if (CExpression* formula = GetSelectedFormula()) HandToHost(formula);
                } else {
                    ActivateItem();
                }
                // A nonzero result stops the control's default reaction to a double click, which
                // would expand or collapse the item.
                if (result) *result = 1;
                return true;
            case TVN_BEGINLABELEDIT: {
                const bool refuse = OnBeginLabelEdit(UnpackPtr<NMTVDISPINFO>(lParam));
                if (result) *result = refuse ? 1 : 0;
                return true;
            }
            case TVN_ENDLABELEDIT:
                OnEndLabelEdit(UnpackPtr<NMTVDISPINFO>(lParam));
                if (result) *result = 0;
                return true;
            default:
                break;
        }
    }
    return TreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CTreeCtrlFormula::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT drag = GetHostMessages().compileDragData;
    // A message number of 0 would equal WM_NULL, so it is ruled out before comparing. Every wParam
    // of this message is consumed here, although only the select step has an effect.
    if (drag != 0 && message == drag) {
        if (wParam == kDragSelectFormula) FindFormulaItem(UnpackPtr<CExpression>(lParam), true);
        return 0;
    }
    switch (message) {
        case WM_KEYDOWN: {
            if (GetParent() == nullptr) break;
            // The virtual keys from VK_PRIOR to VK_DOWN are Page Up, Page Down, End, Home and the
            // four arrows. The tree keeps them for itself, while other keys are also sent to the
            // parent further down.
            const bool navigation = wParam >= VK_PRIOR && wParam <= VK_DOWN;
            if (wParam == VK_RETURN) {
                if (mode_ == kHostPickerMode) {
                    HTREEITEM item = GetSelectedItem();
                    if (CExpression* formula = FormulaOf(item)) {
                        HandToHost(formula);
                    } else if (item != nullptr) {
                        // Enter on an item without a formula opens or closes it, whereas a double
                        // click in this mode does nothing there.
                        const bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
                        Expand(item, expanded ? TVE_COLLAPSE : TVE_EXPAND);
                        EnsureVisible(item);
                    }
                } else {
                    ActivateItem();
                }
                return 0;
            }
            // Ctrl with Left or Right goes to the owner instead of moving the selection in the
            // tree.
            if ((wParam == VK_LEFT || wParam == VK_RIGHT) && (ui::GetKeyState(VK_CONTROL) & 0x8000) &&
                owner_ != nullptr && owner_->GetSafeHwnd() != 0) {
                owner_->SendMessage(WM_KEYDOWN, wParam, lParam);
                return 0;
            }
            if (wParam == VK_DELETE) {
                // Only Ctrl+Shift+Delete in manager mode deletes. It asks first and then passes
                // false to RemoveItem, so the item bypasses the recycle bin. Any other Delete goes
                // to the base class and is not sent to the parent.
                if (mode_ == kManagerMode && (ui::GetKeyState(VK_SHIFT) & 0x8000) &&
                    (ui::GetKeyState(VK_CONTROL) & 0x8000)) {
                    HTREEITEM item = GetSelectedItem();
                    char question[512];
                    std::snprintf(question, sizeof question, "您真的确定删除\"%s\"？(y/n)",
                                  GetItemText(item).c_str());
                    if (item != nullptr &&
                        ui::MessageBox(m_hWnd, question, "提示：",
                                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
                        RemoveItem(item, false);
                    }
                    return 0;
                }
                break;
            }
            if (!navigation) GetParent()->SendMessage(WM_KEYDOWN, wParam, lParam);
            break;
        }
        case WM_RBUTTONDOWN: {
            const LRESULT r = TreeCtrl::WindowProc(message, wParam, lParam);
            // The casts to short keep the sign: 0xFFFB becomes -5, not 65531, for a point left of
            // or above the client area.
            const Point at(short(LOWORD(lParam)), short(HIWORD(lParam)));
            // Selects the item under the pointer first, because the menu and its commands act on
            // the selection.
            if (HTREEITEM item = HitTest(at)) SelectItem(item);
            Point screen = at;
            ClientToScreen(&screen);
            ShowContextMenu(screen);
            return r;
        }
        case WM_MOUSEMOVE:
            if (dragItem_ != nullptr && (wParam & MK_LBUTTON))
                DragTo(Point(short(LOWORD(lParam)), short(HIWORD(lParam))));
            break;
        case WM_LBUTTONUP:
            if (dragItem_ != nullptr) {
                const LRESULT r = TreeCtrl::WindowProc(message, wParam, lParam);
                EndDrag(Point(short(LOWORD(lParam)), short(HIWORD(lParam))));
                return r;
            }
            break;
        case WM_CAPTURECHANGED:
            // Another window took the capture, so the button release may never arrive here. The
            // drag is dropped without moving anything.
            if (dragItem_ != nullptr && HWND(lParam) != m_hWnd) {
                dragItem_ = nullptr;
                dragMoved_ = false;
                EndDragImage();
                SelectDropTarget(nullptr);
            }
            break;
        case WM_LBUTTONDOWN:
            if (mode_ == kCheckMode) {
                const Point at(short(LOWORD(lParam)), short(HIWORD(lParam)));
                UINT flags = 0;
                HTREEITEM item = HitTest(at, &flags);
                // A click on the check box is handled fully here and kept from the base class, so
                // the state is changed once, by ToggleCheck.
                if (item != nullptr && (flags & TVHT_ONITEMSTATEICON)) {
                    ToggleCheck(item);
                    return 0;
                }
                break;
            } else {
                // The base class handles the press first, and the drag is armed afterwards, so
                // SetCapture comes last.
                const LRESULT r = TreeCtrl::WindowProc(message, wParam, lParam);
                BeginDrag(Point(short(LOWORD(lParam)), short(HIWORD(lParam))));
                return r;
            }
        case WM_KILLFOCUS:
            // In these two modes the tree acts as a pop-up list that disappears when the focus
            // moves elsewhere.
            if (mode_ == kFunctionsMode || mode_ == kFormulasMode) ShowWindow(SW_HIDE);
            break;
        case WM_COMMAND:
            // A zero lParam means the command came from a menu or accelerator and not from a child
            // control. The owner is notified afterwards, since the command may have changed what
            // is selected.
            if (lParam == 0 && RunCommand(LOWORD(wParam))) {
                NotifyOwnerSelection();
                return 0;
            }
            break;
        default:
            break;
    }
    return TreeCtrl::WindowProc(message, wParam, lParam);
}
