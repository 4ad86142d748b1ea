// The formula tree: filling, copying, searching, moving and removing items, and the user's
// selection, opening and delete keys.
#include "formula_manager/formula_tree_ctrl.h"

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/manager_ids.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Item images (indexes into the host's formula image list).
enum TreeImage : int {
    // The numbers are positions in an image list owned by the host, so they have to follow its
    // order and must not be renumbered to close the gap.
    kImageRoot = 0,
    kImageNewFormula = 1,
    kImageGroup = 2,
    kImageCommon = 3,
    kImageFormula = 4,
    // AddFormula() gives these two to the roots and groups it has to create itself.
    kImageLoadedRoot = 27,
    kImageLoadedGroup = 28,
};

// One window shared by the trees of the process, asked before a formula leaves. Zero means nobody
// is asked, and IsWindow() is tested before use because the editor may have been destroyed since.
HWND g_leavingGuard = 0;

bool IsKindRootText(std::string_view text) {
    const int kind = GetRootKind(base::TrimText(std::string(text)));
    return kind != 0;
}

}  // namespace

// Null for roots, groups and special items, so callers can use this as the test for a formula
// record.
CExpression* CTreeGroup::Formula() const {
    if ((nodeKind & kNoFormula) != 0 || value == nullptr) return nullptr;
    return value->GetFormula();
}

CTreeCtrlFormula::CTreeCtrlFormula(std::string treeName) : treeName_(std::move(treeName)) {}

// The window goes first, because its items hold raw pointers to the records.
CTreeCtrlFormula::~CTreeCtrlFormula() {
    if (GetSafeHwnd() != 0) DestroyWindow();
    FreeRecords();
}

void CTreeCtrlFormula::SetLeavingGuard(HWND editor) { g_leavingGuard = editor; }

bool CTreeCtrlFormula::Create(std::uint32_t style, const Rect& rect, Window* parent, UINT id) {
    if (!TreeCtrl::Create(style, rect, parent, id)) return false;
    // A tree with check boxes works on its own table instead of the shared one; see Table().
    if ((style & TVS_CHECKBOXES) != 0) mode_ = kCheckMode;
    return true;
}

bool CTreeCtrlFormula::IsNamed(std::string_view text) const {
    return base::CompareNoCase(treeName_, text) == 0;
}

CMapVariabile* CTreeCtrlFormula::Table() const {
    if (mode_ == kCheckMode) return ownTable_;
    return GetFormulaTable();
}

// Joins name and description, so "MA" with the description "AVG" and the joiner "-" gives
// "MA-AVG". Without a description the joiner is dropped too, and a null formula gives an empty
// string.
std::string CTreeCtrlFormula::Label(const CExpression* formula, const char* joiner) {
    if (formula == nullptr) return {};
    const std::string description = formula->GetDescription();
    if (description.empty()) return formula->GetName();
    return formula->GetName() + joiner + description;
}

// records_ owns the record and the item data holds a plain pointer to it. As the vector stores
// unique_ptrs, the address stays valid when the vector grows. item may be null: InsertSorted()
// then links the two once the item exists.
CTreeGroup* CTreeCtrlFormula::NewRecord(uint8_t nodeKind, HTREEITEM item, CExpValue* value) {
    auto record = std::make_unique<CTreeGroup>();
    record->nodeKind = nodeKind;
    record->item = item;
    record->value = value;
    records_.push_back(std::move(record));
    if (item != nullptr) SetItemData(item, PackPtr<std::uintptr_t>(records_.back().get()));
    return records_.back().get();
}

// Frees the record but leaves the item data as it is, so the caller must clear that or delete the
// item. A record that is not in the list is ignored.
void CTreeCtrlFormula::FreeRecord(CTreeGroup* record) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const auto& r) { return r.get() == record; });
    if (it != records_.end()) records_.erase(it);
}

void CTreeCtrlFormula::FreeRecords() { records_.clear(); }

// Null for an item without a record, such as the roots that are inserted directly with
// InsertItem().
CTreeGroup* CTreeCtrlFormula::RecordOf(HTREEITEM item) const {
    if (item == nullptr) return nullptr;
    return UnpackPtr<CTreeGroup>(LPARAM(GetItemData(item)));
}

CExpression* CTreeCtrlFormula::FormulaOf(HTREEITEM item) const {
    CTreeGroup* record = RecordOf(item);
    return record != nullptr && (record->nodeKind & CTreeGroup::kFormula) ? record->Formula()
                                                                            : nullptr;
}

// Inserts the item in sorted order among its siblings, at the top level if parent is null, and
// links it with its record in both directions. The searches rely on record->item and RecordOf() on
// the item data, so both have to be set.
HTREEITEM CTreeCtrlFormula::InsertSorted(const std::string& text, int image, HTREEITEM parent,
                                         CTreeGroup* record) {
    HTREEITEM item = InsertItem(text.c_str(), image, image, parent ? parent : TVI_ROOT, TVI_SORT);
    if (item != nullptr && record != nullptr) {
        record->item = item;
        SetItemData(item, PackPtr<std::uintptr_t>(record));
    }
    return item;
}

// Rebuilds the tree from a flat list in which position gives the structure: a formula belongs to
// the last group before it, or to the root if no group has come yet. The list root R, formula A,
// group G, formula B puts A under R and B under G.
void CTreeCtrlFormula::Fill(const FormulaTrees::Tree& tree) {
    Clear();
    HTREEITEM root = nullptr;
    HTREEITEM parent = nullptr;
    for (const FormulaTreeNode& node : tree.nodes) {
        if (node.nodeKind == FormulaTreeNode::kRoot) {
            root = InsertItem(node.text.c_str(), kImageRoot, kImageRoot, TVI_ROOT, TVI_LAST);
            // A new root also ends the previous root's last group.
            parent = root;
            continue;
        }
        // Nodes ahead of the first root have nowhere to go and are dropped.
        if (root == nullptr) continue;
        if (node.nodeKind == FormulaTreeNode::kGroup) {
            CTreeGroup* record = NewRecord(CTreeGroup::kGroup, nullptr, nullptr);
            // Groups go directly under the root, so groups are not nested here.
            parent = InsertSorted(node.text, kImageGroup, root, record);
            continue;
        }
        CExpression* formula = node.value != nullptr ? node.value->GetFormula() : nullptr;
        if (formula == nullptr) continue;
        const bool common = formula->TestFlag(kCommonIndicatorFlag) != 0;
        CTreeGroup* record = NewRecord(CTreeGroup::kFormula, nullptr, node.value);
        HTREEITEM item = InsertSorted(Label(formula, "-"), common ? kImageCommon : kImageFormula,
                                      parent, record);
        if (common) SetItemState(item, TVIS_BOLD, TVIS_BOLD);
    }
    if (HTREEITEM first = GetRootItem()) {
        Expand(first, TVE_EXPAND);
        SelectItem(first);
    }
}

// Flattens the tree into a node list like the one Fill() reads. An item without a formula is
// written as a group, and its children follow at once.
std::vector<FormulaTreeNode> CTreeCtrlFormula::CollectNodes() const {
    std::vector<FormulaTreeNode> nodes;
    for (HTREEITEM root = GetRootItem(); root != nullptr; root = GetNextSiblingItem(root)) {
        FormulaTreeNode rootNode;
        rootNode.nodeKind = FormulaTreeNode::kRoot;
        rootNode.text = GetItemText(root);
        rootNode.formulaKind = static_cast<uint8_t>(GetRootKind(rootNode.text));
        nodes.push_back(rootNode);
        // Groups and formulas below; a group's formulas follow it.
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM item = GetChildItem(parent); item; item = GetNextSiblingItem(item)) {
                FormulaTreeNode node;
                // Groups and formulas take over the kind derived from their root's text.
                node.formulaKind = rootNode.formulaKind;
                if (CExpression* formula = FormulaOf(item)) {
                    node.value = RecordOf(item)->value;
                    // Stores the bare name and not the item's text, which Label() may have
                    // extended by the description.
                    node.text = formula->GetName();
                    node.nodeKind = FormulaTreeNode::kFormula;
                    nodes.push_back(node);
                } else {
                    node.text = GetItemText(item);
                    node.nodeKind = FormulaTreeNode::kGroup;
                    nodes.push_back(node);
                    walk(item);
                }
            }
        };
        walk(root);
    }
    return nodes;
}

// Adds a root and lists under it, without groups, the table's formulas of the given kind. The root
// is inserted without looking for an existing one, and with no table it is returned empty.
HTREEITEM CTreeCtrlFormula::BuildFromTable(std::string_view rootName, int kind) {
    CMapVariabile* table = Table();
    HTREEITEM root = InsertItem(std::string(rootName).c_str(), kImageRoot, kImageRoot);
    if (table == nullptr) return root;
    table->ForEach([&](const std::string&, CValue* entry) {
        CExpValue* value = HeldFormulaValue(entry);
        CExpression* formula = value != nullptr ? value->GetFormula() : nullptr;
        if (formula == nullptr || formula->GetKind() != kind) return;
        const bool common = formula->TestFlag(kCommonIndicatorFlag) != 0;
        CTreeGroup* record = NewRecord(CTreeGroup::kFormula, nullptr, value);
        InsertSorted(Label(formula, "-"), common ? kImageCommon : kImageFormula, root, record);
    });
    return root;
}

// Finds or creates the root and the group, then adds the formula below. Returns the new item, or
// the parent if value holds no formula, so a call without one can be used just to get the root or
// group. A non-null root takes the place of the search by name.
HTREEITEM CTreeCtrlFormula::AddFormula(std::string_view rootName, int formulaKind,
                                       std::string_view group, CExpValue* value,
                                       HTREEITEM root, uint32_t flags) {
    if (root == nullptr) root = FindRootItem(rootName);
    if (root == nullptr) {
        root = InsertItem(std::string(rootName).c_str(), kImageLoadedRoot, kImageLoadedRoot);
        SetItemState(root, TVIS_BOLD, TVIS_BOLD);
    }
    HTREEITEM parent = root;
    if (!group.empty()) {
        // The search is limited to this root, so a group of the same name under another root is
        // not used.
        parent = FindGroupItem(group, root);
        if (parent == nullptr) {
            CTreeGroup* record = NewRecord(CTreeGroup::kGroup, nullptr, nullptr);
            parent = InsertSorted(std::string(group), kImageLoadedGroup, root, record);
            SetItemState(parent, TVIS_BOLD, TVIS_BOLD);
        }
    }
    CExpression* formula = value != nullptr ? value->GetFormula() : nullptr;
    if (formula == nullptr) return parent;
    CTreeGroup* record = NewRecord(CTreeGroup::kFormula, nullptr, value);
    HTREEITEM item = InsertSorted(Label(formula, "  "), GetKindImage(formulaKind), parent, record);
    bool bold = formula->TestFlag(kCommonIndicatorFlag) != 0;
    // Bold marks a common formula and, in check mode or with the 0x10 flag, also one whose key is
    // already in the shared table.
    if ((mode_ == kCheckMode || (flags & 0x10) != 0)) {
        CValue* existing = nullptr;
        CMapVariabile* shared = GetFormulaTable();
        if (shared != nullptr && shared->Lookup(formula->GetKeyName(), &existing)) bold = true;
    }
    if (bold) SetItemState(item, TVIS_BOLD, TVIS_BOLD);
    return item;
}

// A formula item cannot hold children, so its parent stands in for it; a group or root stands for
// itself.
HTREEITEM CTreeCtrlFormula::AnchorOf(HTREEITEM item) const {
    if (item != nullptr && FormulaOf(item) != nullptr) return GetParentItem(item);
    return item;
}

// Returns 1 if the formula was added, or 0 if there is no table, no selected place or no formula.
int CTreeCtrlFormula::AddFormulaToSelectedGroup(CExpValue* value) {
    HTREEITEM anchor = AnchorOf(GetSelectedItem());
    if (Table() == nullptr || anchor == nullptr || value == nullptr ||
        value->GetFormula() == nullptr) {
        return 0;
    }
    // With the recycle bin or something in it selected, the new formula goes to the tree's own
    // root instead.
    if (IsInRecycleBin(anchor)) anchor = FindRootItem({});
    if (anchor == nullptr) return 0;
    CTreeGroup* record = NewRecord(CTreeGroup::kFormula, nullptr, value);
    HTREEITEM item = InsertSorted(Label(value->GetFormula(), "-"), kImageNewFormula, anchor,
                                  record);
    Expand(anchor, TVE_EXPAND);
    SelectItem(item);
    RefreshHostTrees();
    return 1;
}

// Only a change in the manager's own tree is passed on; the other modes return at once.
void CTreeCtrlFormula::RefreshHostTrees() const {
    if (mode_ != kManagerMode) return;
    if (CDlgFormulaMan* manager = GetFormulaManDialog()) manager->RefreshExternTrees();
}

// An existing group is accepted from every root but the recycle bin, while a new one is made under
// the tree's own root. Without that root the result is null, even if the group exists elsewhere.
HTREEITEM CTreeCtrlFormula::GetOrCreateGroup(std::string_view group) {
    if (group.empty()) return nullptr;
    HTREEITEM own = FindRootItem({});
    if (own == nullptr) return nullptr;
    if (HTREEITEM found = FindGroupItem(group, nullptr)) return found;
    CTreeGroup* record = NewRecord(CTreeGroup::kGroup, nullptr, nullptr);
    return InsertSorted(std::string(group), kImageGroup, own, record);
}

// The control's item is deleted and inserted again, while the record is carried over, so the old
// handle is invalid afterwards. group is used only if target is null. Returns 1 on success and
// also when the formula is already there.
int CTreeCtrlFormula::MoveFormulaToGroup(HTREEITEM item, HTREEITEM target,
                                         std::string_view group) {
    CTreeGroup* record = RecordOf(item);
    if (record == nullptr || record->Formula() == nullptr) return 0;
    if (target == nullptr) target = GetOrCreateGroup(group);
    if (target == nullptr) return 0;
    CTreeGroup* targetRecord = RecordOf(target);
    // Roots are refused as a target; it has to be a group.
    if (targetRecord == nullptr || targetRecord->nodeKind != CTreeGroup::kGroup) return 0;
    if (GetParentItem(item) == target) return 1;
    // Image, text and bold state are read now, since they are lost with the old item.
    int image = kImageFormula, selected = kImageFormula;
    GetItemImage(item, image, selected);
    const std::string text = GetItemText(item).substr(0, 126);
    const UINT state = GetItemState(item, TVIS_BOLD);
    // The record lives on in the new item, so the old one gives it up before it is deleted.
    SetItemData(item, 0);
    DeleteItem(item);
    HTREEITEM moved = InsertSorted(text, image, target, record);
    SetItemState(moved, state, TVIS_BOLD);
    Expand(target, TVE_EXPAND);
    SelectItem(moved);
    return 1;
}

// Adds the source's roots, groups and formulas to this tree. The new items get records of their
// own but point to the same CExpValue objects, so no formula is duplicated. With kCopyFromManager
// or kCopyClearFirst the call does nothing unless the source is in manager mode, which is tested
// before this tree is cleared.
void CTreeCtrlFormula::CopyTree(const CTreeCtrlFormula* source, uint32_t flags, int32_t filter) {
    if (source == nullptr) return;
    if ((flags & (kCopyFromManager | kCopyClearFirst)) && source->mode() != kManagerMode) return;
    if (flags & kCopyClearFirst) Clear();
    const uint32_t flagFilter = flags & kCopyFlagFilter;
    // Both filters must be met, each by sharing at least one bit with the formula's flags, and a
    // zero filter lets everything through. With filter 6, a formula with flags 4 passes and one
    // with flags 1 does not.
    auto passes = [&](const CExpression* formula) {
        if (flagFilter != 0 && (formula->GetFlags() & int32_t(flagFilter)) == 0) return false;
        if (filter != 0 && (formula->GetFlags() & filter) == 0) return false;
        return true;
    };
    for (HTREEITEM root = source->GetRootItem(); root; root = source->GetNextSiblingItem(root)) {
        const std::string rootText = source->GetItemText(root);
        const int rootKind = GetRootKind(rootText);
        if (rootKind == 16) continue;  // the recycle bin is never copied
        HTREEITEM newRoot = nullptr;
        // With kCopyNoKindRoots a root that stands for a formula kind is not made. newRoot stays
        // null and InsertSorted() then puts its children at the top level.
        if (!((flags & kCopyNoKindRoots) && rootKind != 0)) {
            // A root of the same name is reused, so copying several sources collects their
            // formulas under it.
            newRoot = FindRootItem(rootText);
            if (newRoot == nullptr) {
                CTreeGroup* record = NewRecord(CTreeGroup::kRoot, nullptr, nullptr);
                newRoot = InsertSorted(rootText, kImageRoot, nullptr, record);
            }
        }
        std::function<void(HTREEITEM, HTREEITEM)> copy = [&](HTREEITEM from, HTREEITEM to) {
            for (HTREEITEM item = source->GetChildItem(from); item;
                 item = source->GetNextSiblingItem(item)) {
                if (CExpression* formula = source->FormulaOf(item)) {
                    if (!passes(formula)) continue;
                    CTreeGroup* record =
                        NewRecord(CTreeGroup::kFormula, nullptr, source->RecordOf(item)->value);
                    HTREEITEM copied = InsertSorted(Label(formula, "-"),
                                                    GetKindImage(formula->GetKind()), to, record);
                    SetItemState(copied, source->GetItemState(item, TVIS_BOLD), TVIS_BOLD);
                    continue;
                }
                // With kCopyNoGroups the group itself is left out and its formulas move up to
                // where it would have been.
                HTREEITEM group = to;
                if (!(flags & kCopyNoGroups)) {
                    CTreeGroup* record = NewRecord(CTreeGroup::kGroup, nullptr, nullptr);
                    group = InsertSorted(source->GetItemText(item), kImageGroup, to, record);
                }
                copy(item, group);
            }
        };
        copy(root, newRoot);
    }
}

// In the host picker mode just the roots for formula kinds and the recycle bin go, with what is
// below them; special roots of the host stay, and so do their records. Other modes drop
// everything.
void CTreeCtrlFormula::Clear() {
    if (mode_ == kHostPickerMode) {
        for (HTREEITEM root = GetRootItem(); root != nullptr;) {
            // Taken before the item is deleted, because a deleted item no longer has a sibling to
            // ask for.
            HTREEITEM next = GetNextSiblingItem(root);
            if (IsKindRootText(GetItemText(root))) {
                // Frees the records from the bottom up while the items still exist to be walked;
                // the items go afterwards in one DeleteItem().
                std::function<void(HTREEITEM)> drop = [&](HTREEITEM item) {
                    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) drop(c);
                    if (CTreeGroup* record = RecordOf(item)) FreeRecord(record);
                };
                drop(root);
                DeleteItem(root);
            }
            root = next;
        }
        return;
    }
    // Items go before records, so that no item is left holding a pointer to a freed one.
    DeleteAllItems();
    FreeRecords();
}

// Passes code to Expand() for the item and everything below it, or for the whole tree if item is
// null.
void CTreeCtrlFormula::ExpandAll(HTREEITEM item, UINT code) {
    std::function<void(HTREEITEM)> expand = [&](HTREEITEM at) {
        Expand(at, code);
        for (HTREEITEM c = GetChildItem(at); c; c = GetNextSiblingItem(c)) expand(c);
    };
    if (item != nullptr) {
        expand(item);
        return;
    }
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) expand(root);
}

HTREEITEM CTreeCtrlFormula::FindRootItem(std::string_view name) const {
    // An empty name means the tree's own root, which is how FindRootItem({}) is used. Blanks at
    // the ends and letter case do not count.
    const std::string wanted = base::TrimText(std::string(name.empty() ? treeName_ : name));
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) {
        if (base::CompareNoCase(base::TrimText(GetItemText(root)), wanted) == 0) return root;
    }
    return nullptr;
}

// Looks at direct children only, ignoring case. With a null root it goes through the roots in
// order and takes the first match, leaving out the recycle bin so that a deleted group is not
// picked up again.
HTREEITEM CTreeCtrlFormula::FindGroupItem(std::string_view group, HTREEITEM root) const {
    auto search = [&](HTREEITEM under) -> HTREEITEM {
        for (HTREEITEM item = GetChildItem(under); item; item = GetNextSiblingItem(item)) {
            CTreeGroup* record = RecordOf(item);
            if (record != nullptr && record->nodeKind == CTreeGroup::kGroup &&
                base::CompareNoCase(GetItemText(item), group) == 0) {
                return item;
            }
        }
        return nullptr;
    };
    if (root != nullptr) return search(root);
    for (HTREEITEM r = GetRootItem(); r; r = GetNextSiblingItem(r)) {
        if (GetRootKind(GetItemText(r)) == 16) continue;
        if (HTREEITEM found = search(r)) return found;
    }
    return nullptr;
}

std::vector<HTREEITEM> CTreeCtrlFormula::GroupsOfOwnRoot() const {
    std::vector<HTREEITEM> groups;
    HTREEITEM own = FindRootItem({});
    for (HTREEITEM item = own ? GetChildItem(own) : nullptr; item; item = GetNextSiblingItem(item)) {
        CTreeGroup* record = RecordOf(item);
        if (record != nullptr && record->nodeKind == CTreeGroup::kGroup) groups.push_back(item);
    }
    return groups;
}

// Goes through the records and not the items, so closed branches need no opening. A null formula
// gives null, and if the formula is shown more than once, the first record wins.
CTreeGroup* CTreeCtrlFormula::FindFormulaItem(const CExpression* formula, bool select) {
    for (const auto& record : records_) {
        if (formula == nullptr || record->Formula() != formula) continue;
        if (select) {
            if (HTREEITEM parent = GetParentItem(record->item)) Expand(parent, TVE_EXPAND);
            EnsureVisible(record->item);
            SelectItem(record->item);
        }
        return record.get();
    }
    return nullptr;
}

// Unlike FindFormulaItem(), a null formula here means the first one there is, in the order the
// records were made, which can differ from the order shown.
bool CTreeCtrlFormula::SelectFormula(const CExpression* formula) {
    for (const auto& record : records_) {
        CExpression* shown = record->Formula();
        if (shown == nullptr || (formula != nullptr && shown != formula)) continue;
        if (HTREEITEM parent = GetParentItem(record->item)) Expand(parent, TVE_EXPAND);
        EnsureVisible(record->item);
        SelectItem(record->item);
        return true;
    }
    return false;
}

// Climbs to the top item and judges by its text, so the bin itself counts as inside. A null item
// gives false.
bool CTreeCtrlFormula::IsInRecycleBin(HTREEITEM item) const {
    for (HTREEITEM at = item; at != nullptr; at = GetParentItem(at)) {
        if (GetParentItem(at) == nullptr) return GetRootKind(GetItemText(at)) == 16;
    }
    return false;
}

std::vector<CTreeGroup*> CTreeCtrlFormula::CheckedFormulas() const {
    std::vector<CTreeGroup*> checked;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
        for (HTREEITEM item = parent ? GetChildItem(parent) : GetRootItem(); item;
             item = GetNextSiblingItem(item)) {
            // A check on a group does not stand for its formulas; each has to be checked itself.
            if (FormulaOf(item) != nullptr && GetCheck(item)) checked.push_back(RecordOf(item));
            walk(item);
        }
    };
    walk(nullptr);
    return checked;
}

// Moves rather than copies: the new items take over the records and the old ones are left without.
// The caller has to delete the old branch afterwards, as RemoveItem() does.
HTREEITEM CTreeCtrlFormula::CopySubtree(HTREEITEM from, HTREEITEM parent) {
    int image = 0, selected = 0;
    GetItemImage(from, image, selected);
    HTREEITEM copy = InsertItem(GetItemText(from).c_str(), image, selected, parent, TVI_LAST);
    if (CTreeGroup* record = RecordOf(from)) {
        record->item = copy;
        SetItemData(copy, PackPtr<std::uintptr_t>(record));
        // Leaves a single item pointing to the record, so that deleting the old branch cannot
        // affect it.
        SetItemData(from, 0);
    }
    SetItemState(copy, GetItemState(from, TVIS_BOLD), TVIS_BOLD);
    for (HTREEITEM c = GetChildItem(from); c; c = GetNextSiblingItem(c)) CopySubtree(c, copy);
    return copy;
}

// Frees the records of a branch, children before their parent, after asking the guard about each
// formula. False means a formula has to stay, and the caller must not delete the item.
bool CTreeCtrlFormula::ReleaseSubtree(HTREEITEM item) {
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) {
        if (!ReleaseSubtree(c)) return false;
    }
    CTreeGroup* record = RecordOf(item);
    if (record == nullptr) return true;
    if (record->Formula() != nullptr && g_leavingGuard != 0 && ui::IsWindow(g_leavingGuard)) {
        // The pair can live on the stack because SendMessage() returns only after the guard has
        // answered. The 1 tells it that the formula is being removed for good.
        FormulaLeavingPair pair{record, item};
        if (ui::SendMessage(g_leavingGuard, kMsgFormulaLeaving, 1, PackPtr(&pair)) ==
            kKeepFormula) {
            return false;
        }
    }
    // Cleared first, as the item still exists and would otherwise point to freed memory.
    SetItemData(item, 0);
    FreeRecord(record);
    return true;
}

// Removes an item, either into the recycle bin or for good. Returns false without deleting the
// item if it is null or a root for a formula kind or the bin, or if the guard refuses.
bool CTreeCtrlFormula::RemoveItem(HTREEITEM item, bool toRecycleBin) {
    if (item == nullptr) return false;
    if (GetParentItem(item) == nullptr && IsKindRootText(GetItemText(item))) return false;
    if (GetRootKind(GetItemText(item)) != 0 && GetParentItem(item) == nullptr) return false;
    if (toRecycleBin) {
        HTREEITEM bin = FindRootItem("回收站");
        if (bin == nullptr) bin = InsertItem("回收站", kImageRoot, kImageRoot);
        if (CTreeGroup* record = RecordOf(item);
            record != nullptr && record->Formula() != nullptr && g_leavingGuard != 0 &&
            ui::IsWindow(g_leavingGuard)) {
            FormulaLeavingPair pair{record, item};
            // The 0 says that the formula is only moved to the bin, so the guard may ask for its
            // password but leaves it in the table.
            if (ui::SendMessage(g_leavingGuard, kMsgFormulaLeaving, 0, PackPtr(&pair)) ==
                kKeepFormula) {
                return false;
            }
        }
        CopySubtree(item, bin);
        DeleteItem(item);
        return true;
    }
    if (!ReleaseSubtree(item)) return false;
    DeleteItem(item);
    return true;
}

// Adds up the kinds of the roots present: roots of kinds 1 and 4 give 5. Kinds 17 and 18 are no
// single bits and are reported through the optional pointers, which are set to 0 when their root
// is absent.
int CTreeCtrlFormula::GetRootKinds(int* selection, int* unions) const {
    int kinds = 0;
    if (selection) *selection = 0;
    if (unions) *unions = 0;
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) {
        const std::string text = base::TrimText(GetItemText(root));
        const int kind = GetRootKind(text);
        if (kind == 1 || kind == 2 || kind == 4 || kind == 8) kinds |= kind;
        if (kind == 17 && unions) *unions = 17;
        // This root is recognised by its text and not through GetRootKind().
        if (base::CompareNoCase(text, "当前<基本面/行情>选股") == 0 && selection) *selection = 18;
    }
    return kinds;
}

// The kNoFormula mark makes Formula() return null for this record, so the searches and the leaving
// guard pass it by; code is kept for the caller.
HTREEITEM CTreeCtrlFormula::AddSpecialRoot(const char* text, int image, int code) {
    CTreeGroup* record = NewRecord(uint8_t(CTreeGroup::kNoFormula), nullptr, nullptr);
    record->code = code;
    return InsertSorted(text, image, nullptr, record);
}

// Shows the caller's text as it is, without Label(), but the record counts as a formula like the
// others.
HTREEITEM CTreeCtrlFormula::AddValueItem(HTREEITEM parent, const std::string& text, int image, CExpValue* value) {
    CTreeGroup* record = NewRecord(uint8_t(CTreeGroup::kFormula), nullptr, value);
    return InsertSorted(text, image, parent, record);
}

// Checks the given item and the siblings after it, or the roots if it is null, and deletes those
// without children. It does not go down a level, and an item that the guard wants kept stays.
void CTreeCtrlFormula::DeleteLeafItems(HTREEITEM item) {
    for (HTREEITEM at = item != nullptr ? item : GetRootItem(); at != nullptr;) {
        HTREEITEM next = GetNextSiblingItem(at);
        if (GetChildItem(at) == nullptr && ReleaseSubtree(at)) DeleteItem(at);
        at = next;
    }
    if (HTREEITEM first = GetRootItem()) Expand(first, TVE_EXPAND);
}
