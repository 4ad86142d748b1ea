// Shared pieces of the library's choosing dialogs: the formula chooser (a tab control with an
// embedded formula tree whose tabs filter the manager's formulas), the list control base of the
// result lists, and the list header with its right-click column menus.
#pragma once

#include <cstdint>
#include <memory>

#include "common/ui/tab_ctrl_base.h"
#include "formula_manager/formula_tree_ctrl.h"
#include "ui/ctl_listview.h"

// The special roots a chooser's tree may hold.
extern const char* const kCurrentSelectionRootName;  // "当前<基本面/行情>选股"
extern const char* const kUnionConditionRootName;    // "组合条件"

class CExpTabCtrl : public CTavTabCtrl {
  public:
    CExpTabCtrl();
    ~CExpTabCtrl() override;

    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id);
    // Takes over a control of a dialog template and places the tree in its display area.
    bool SubclassFrom(ui::UINT id, ui::Window* dialog);
    CTreeCtrlFormula& tree() { return tree_; }
    // Refills the tree for the selected tab from the manager's trees of the kinds present.
    void OnTabChanged();
    // The copy flags of a tab.
    static uint32_t CopyFlagsOfTab(int tab);
    // Fits the tree into the display area (the whole client area without tabs).
    void PlaceTree();

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;

  private:
    void Build();
    CTreeCtrlFormula tree_;
};

class CHeaderCtrlEx;

// The list base of the result lists: full-row selection, header drag and drop, the library's
// list background, and a double click reported to the parent as kMsgCompileError with the
// item's data.
class CBaseListCtrl : public ui::ListCtrl {
  public:
    CBaseListCtrl();
    ~CBaseListCtrl() override;
    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id);
    void SetUp();
    void AttachHeader(int mode);
    CHeaderCtrlEx* header() const { return header_.get(); }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<CHeaderCtrlEx> header_;
};

// The header with right-click column menus: mode 0 the column-edit menu (from the third column
// on), mode 1 the linkage-analysis columns of the host's column dictionary.
class CHeaderCtrlEx : public ui::HeaderCtrl {
  public:
    enum Mode : int { kColumnEditMenu = 0, kLinkageMenu = 1 };
    explicit CHeaderCtrlEx(int mode) : mode_(mode) {}
    // The header item under a point, or the item count when none is.
    int ItemAt(ui::Point client) const;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void OnRightButton(ui::Point client);
    int mode_;
};

// Column-edit commands of the header's mode-0 menu.
enum HeaderCommand : ui::UINT {
    kCmdAddColumn = 32784,
    kCmdEditColumn = 32785,
    kCmdDeleteColumn = 32786,
};
