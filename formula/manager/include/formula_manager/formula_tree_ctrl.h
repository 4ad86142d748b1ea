// The tree control in which the library shows formulas: roots per formula kind and the recycle
// bin, groups under them, formulas under those. Items point at the formula values of the formula
// table (or of a private staging table); the tree never owns a formula. The manager's trees
// fill from and write back to the loaded tree data, which the formula files hold.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula_manager/formula_trees.h"
#include "formula_manager/tree_drag_image.h"
#include "ui/ctl_treeview.h"

class CExpression;
class CExpValue;
class CMapVariabile;

// The record behind a group or formula item.
struct CTreeGroup {
    enum : uint8_t { kRoot = 1, kGroup = 2, kFormula = 4, kNoFormula = 0x10 };
    uint8_t nodeKind = kGroup;
    ui::HTREEITEM item = nullptr;
    CExpValue* value = nullptr;
    int code = 0;  // special roots: 18 the current selection, 17 combined conditions

    // The formula the record shows; null for groups and records flagged kNoFormula.
    CExpression* Formula() const;
};

// What a tree sends kMsgFormulaLeaving with.
struct FormulaLeavingPair {
    CTreeGroup* record = nullptr;
    ui::HTREEITEM item = nullptr;
};

class CTreeCtrlFormula : public ui::TreeCtrl {
  public:
    enum Mode : int {
        kPlainMode = 0,
        kManagerMode = 2,
        kHostPickerMode = 3,
        kFunctionsMode = 4,
        kFormulasMode = 5,
        kCheckMode = 6,
        kTabbedMode = 7,
    };
    // Copy flags of CopyTree.
    enum CopyFlag : uint32_t {
        kCopyFlagFilter = 0xFFFF,
        kCopyFromManager = 0x10000,
        kCopyClearFirst = 0x20000,
        kCopyMerge = 0x40000,
        kCopyNoGroups = 0x80000,
        kCopyNoKindRoots = 0x100000,
    };

    explicit CTreeCtrlFormula(std::string treeName = {});
    ~CTreeCtrlFormula() override;

    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id);

    const std::string& treeName() const { return treeName_; }
    int GetTreeKind() const { return GetRootKind(treeName_); }
    bool IsNamed(std::string_view text) const;
    int mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    void SetOwner(ui::Window* owner) { owner_ = owner; }
    ui::Window* owner() const { return owner_; }
    void SetOwnTable(CMapVariabile* table) { ownTable_ = table; }
    // The table the tree's formulas live in: its own (staging) table in check mode, else the
    // shared formula table.
    CMapVariabile* Table() const;

    // Filling.
    // Shows the items of a loaded tree (roots, groups, formulas in pre-order).
    void Fill(const FormulaTrees::Tree& tree);
    // The items in pre-order as the formula files keep them.
    std::vector<FormulaTreeNode> CollectNodes() const;
    ui::HTREEITEM BuildFromTable(std::string_view rootName, int kind);
    ui::HTREEITEM AddFormula(std::string_view rootName, int formulaKind, std::string_view group,
                             CExpValue* value, ui::HTREEITEM root, uint32_t flags);
    int AddFormulaToSelectedGroup(CExpValue* value);
    int MoveFormulaToGroup(ui::HTREEITEM item, ui::HTREEITEM target, std::string_view group);
    ui::HTREEITEM GetOrCreateGroup(std::string_view group);
    void CopyTree(const CTreeCtrlFormula* source, uint32_t flags, int32_t filter = 0);
    void Clear();
    // From the item (or the first root) on, every sibling without children is removed.
    void DeleteLeafItems(ui::HTREEITEM item);
    void ExpandAll(ui::HTREEITEM item = nullptr, ui::UINT code = ui::TVE_EXPAND);

    // Searching.
    ui::HTREEITEM FindRootItem(std::string_view name) const;
    ui::HTREEITEM FindGroupItem(std::string_view group, ui::HTREEITEM root) const;
    CTreeGroup* FindFormulaItem(const CExpression* formula, bool select);
    bool SelectFormula(const CExpression* formula);
    CTreeGroup* RecordOf(ui::HTREEITEM item) const;
    CExpression* FormulaOf(ui::HTREEITEM item) const;
    CExpression* GetSelectedFormula() const { return FormulaOf(GetSelectedItem()); }
    // The group or root the item is in (the item itself when it is not a formula).
    ui::HTREEITEM AnchorOf(ui::HTREEITEM item) const;
    bool IsInRecycleBin(ui::HTREEITEM item) const;
    // The kind roots present (bits 1, 2, 4, 8); *selection 18 and *unions 17 when the special
    // roots "当前<基本面/行情>选股" and "组合条件" are present, else 0.
    int GetRootKinds(int* selection, int* unions) const;
    // A special root (sorted) whose record holds a code in place of a formula.
    ui::HTREEITEM AddSpecialRoot(const char* text, int image, int code);
    // An item under `parent`, sorted, whose record holds `value` (not owned), such as a saved
    // combined condition under the "组合条件" root.
    ui::HTREEITEM AddValueItem(ui::HTREEITEM parent, const std::string& text, int image, CExpValue* value);
    // Top-level groups of the tree's own root.
    std::vector<ui::HTREEITEM> GroupsOfOwnRoot() const;
    // Checked formulas of a check tree in pre-order.
    std::vector<CTreeGroup*> CheckedFormulas() const;

    // Removing: kind roots are never removed. To the recycle bin, or for good (the source
    // editor may refuse each formula through kMsgFormulaLeaving).
    bool RemoveItem(ui::HTREEITEM item, bool toRecycleBin);

    // The item label of a formula: its name, or name and description joined.
    static std::string Label(const CExpression* formula, const char* joiner);

    // The window that is asked before a formula leaves a tree (the source editor).
    static void SetLeavingGuard(ui::HWND editor);

    // Interaction: what double click and Enter do by mode; the menu commands; check boxes; the
    // password of a protected formula.
    void ActivateItem();
    bool RunCommand(ui::UINT command);
    void ToggleCheck(ui::HTREEITEM item);
    bool CheckPassword(ui::HTREEITEM item);
    // The commands the context menu offers for an item, by mode and place (0 a separator).
    std::vector<ui::UINT> MenuCommandsFor(ui::HTREEITEM item) const;
    bool IsInFormulaRoot(ui::HTREEITEM item) const;
    // Dragging an item: within the tree onto a group it moves there (manager and picker trees);
    // dropped outside, a formula goes to the host as 0x1004 and anything else as 0x1006.
    // Answers whether the item was moved or handed out.
    bool BeginDrag(ui::Point client);
    void DragTo(ui::Point client);
    bool EndDrag(ui::Point client);
    void EndDragImage();
    bool dragging() const { return dragItem_ != nullptr && dragMoved_; }
    const CTreeDragImage* dragImage() const { return dragImage_.get(); }
    // Moves an item with its subtree under a group (not its own parent or descendant).
    bool MoveUnder(ui::HTREEITEM item, ui::HTREEITEM group);

    // Renames a group or formula item as a finished label edit does; false when refused.
    bool RenameItem(ui::HTREEITEM item, const std::string& text);

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;

  private:
    CTreeGroup* NewRecord(uint8_t nodeKind, ui::HTREEITEM item, CExpValue* value);
    void FreeRecord(CTreeGroup* record);
    void FreeRecords();
    ui::HTREEITEM InsertSorted(const std::string& text, int image, ui::HTREEITEM parent,
                               CTreeGroup* record);
    ui::HTREEITEM CopySubtree(ui::HTREEITEM from, ui::HTREEITEM parent);
    bool ReleaseSubtree(ui::HTREEITEM item);
    void NotifyOwnerSelection();
    // The trees the manager made inside host windows follow a change of a manager tree.
    void RefreshHostTrees() const;
    void ShowContextMenu(ui::Point screen);
    void DeleteSelected(bool group);
    void NewGroup();
    void ToggleCommonIndicator();
    void HandToHost(CExpression* formula);
    void RecomputeCheck(ui::HTREEITEM parent);
    bool OnBeginLabelEdit(ui::NMTVDISPINFO* info);
    bool OnEndLabelEdit(ui::NMTVDISPINFO* info);

    std::string treeName_;
    int mode_ = kPlainMode;
    ui::Window* owner_ = nullptr;
    CMapVariabile* ownTable_ = nullptr;
    std::vector<std::unique_ptr<CTreeGroup>> records_;
    ui::HTREEITEM dragItem_ = nullptr;
    std::unique_ptr<CTreeDragImage> dragImage_;
    ui::Rect dragStartRect_;
    bool dragMoved_ = false;
};
