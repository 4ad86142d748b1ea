// The formula manager window: its trees on the tab control, its commands, and the process-wide
// windows it keeps.
#include "formula_manager/formula_manager_dialog.h"

#include <mutex>

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "common/ui/file_pickers.h"
#include "common/ui/shared_resources.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/compile_error_list.h"
#include "formula_manager/foreign_formula_file.h"
#include "formula_manager/formula_file.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/import_export_dialog.h"
#include "formula_manager/keyboard_wizard_window.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/loop.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Borrowed. CCompExport sets it after the window is created and clears it before the close.
CDlgFormulaMan* g_manager = nullptr;

// text is the address of a name variable, not the name. The table can be constant, and the name is
// read when a tab or tree is built.
struct TabOfKind {
    const char* const* text;
    int kind;
};
// Tab order of the manager.
constexpr TabOfKind kTabs[4] = {
    {&kTechTreeName, kFormulaTech},
    {&kSystemTreeName, kFormulaSystem},
    {&kExplorerTreeName, kFormulaExplorer},
    {&kKColorTreeName, kFormulaKColor},
};

// Top to bottom as seen on screen. Layout walks this array and the next one backwards, from the
// corner at the tab control's bottom right.
constexpr int kRightColumn[] = {kIdFind, kIdNew, kIdModify, kIdDelete, kIdNotes, kIdParams};
constexpr int kBottomRow[] = {kIdExport, kIdImport, kIdTempImport, IDCANCEL};
// These need a selected formula and follow the selection. The list below is switched as a whole
// while an editor is open, and leaves out the close button.
constexpr int kFormulaCommands[] = {kIdModify, kIdDelete, kIdNotes, kIdParams};
constexpr int kSwitchedCommands[] = {kIdNew,    kIdModify, kIdDelete,    kIdNotes,
                                     kIdParams, kIdImport, kIdTempImport, kIdExport};

constexpr const char* kFileFilter =
    "公式类型1 (*.EXP)|*.EXP|公式类型2 (*.FNC)|*.FNC|公式类型3 (*.DTA)|*.DTA|所有文件 (*.*)|*.*||";

// The positions are only a start, since Layout moves the tab control and the buttons. What lasts
// is the size of the buttons, which Layout reads back and keeps.
DialogTemplate ManagerTemplate() {
    DialogTemplate t;
    t.id = kTemplateFormulaManager;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER;
    t.cx = 280;
    t.cy = 210;
    t.fontFace = "宋体";
    t.items = {
        Control("", kIdManagerTab, WC_TABCONTROL, WS_TABSTOP, 7, 7, 206, 170),
        PushButton("查找&F", kIdFind, 222, 7, 52, 14),
        PushButton("新建&N", kIdNew, 222, 26, 52, 14),
        PushButton("修改&U", kIdModify, 222, 45, 52, 14),
        PushButton("删除&D", kIdDelete, 222, 64, 52, 14),
        PushButton("注释&E", kIdNotes, 222, 83, 52, 14),
        PushButton("参数修改&P", kIdParams, 222, 102, 52, 14),
        PushButton("输出&O", kIdExport, 7, 188, 48, 14),
        PushButton("引入&I", kIdImport, 60, 188, 48, 14),
        PushButton("临时引入&T", kIdTempImport, 113, 188, 52, 14),
        PushButton("关闭&C", IDCANCEL, 170, 188, 48, 14),
    };
    return t;
}

// An empty result means the user cancelled; ImportFile and ExportFile both stop on it.
std::string AskFormulaFile(Window* parent, bool open) {
    CTavFileDialogBase dialog(open, "EXP", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                              kFileFilter, parent);
    // The dialog gets a bare pointer to this text, so the string has to live until DoModal
    // returns.
    std::string title = open ? "引入公式" : "输出公式";
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return {};
    return dialog.GetPathName().substr(0, 260);
}

}  // namespace

// Used wherever a resource scope is opened. The registration runs once per process, however often
// and from whichever thread this is called.
HINSTANCE LibraryResources() {
    ResourceModule* module = GetResourceModule("Zelcor");
    // The shared controls' pictures and templates live in each module's own resources.
    static std::once_flag once;
    std::call_once(once, [module] {
        RegisterCommonUiResources(module);
        RegisterLibraryPictures(module);
    });
    return module;
}

CDlgFormulaMan* GetFormulaManDialog() { return g_manager; }
void SetFormulaManDialog(CDlgFormulaMan* dialog) { g_manager = dialog; }

// The window that is closing passes itself in, so that the manager does not activate itself. A
// missing or hidden manager leaves the host's window, if it still exists.
void ActivateHostOrManager(Window* dialog) {
    CDlgFormulaMan* manager = g_manager;
    if (manager != nullptr && manager != dialog && manager->GetSafeHwnd() != 0 &&
        manager->IsWindowVisible()) {
        manager->SetActiveWindow();
        return;
    }
    if (HWND host = GetHostWindow(); host != 0 && ui::IsWindow(host)) ui::SetActiveWindow(host);
}

// The templates must be registered before Create looks one up, so the constructor calls this.
// Later dialogs find it done.
void RegisterManagerTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), ManagerTemplate());
        RegisterImportExportTemplates();
        RegisterErrorListTemplates();
    });
}

// The data is borrowed and must outlive the dialog. It may be null; the trees then stay empty and
// SaveAllTrees returns false.
CDlgFormulaMan::CDlgFormulaMan(FormulaManager* data) : data_(data) { RegisterManagerTemplates(); }

// The companion windows go first, while this window still exists. The global is cleared only if it
// names this dialog, so a newer manager is left alone.
CDlgFormulaMan::~CDlgFormulaMan() {
    TearDown();
    if (GetSafeHwnd() != 0) DestroyWindow();
    if (g_manager == this) g_manager = nullptr;
}

// The scope has to cover Create, which finds the template in the library's resources. The window
// is not shown here; that is left to ShowDialog.
bool CDlgFormulaMan::CreateHidden(Window* host, bool popupStyle) {
    ResourceScope resources(LibraryResources());
    if (!Create(kTemplateFormulaManager, host)) return false;
    if (popupStyle) ModifyStyle(0, WS_POPUP | WS_OVERLAPPEDWINDOW);
    return true;
}

// Builds the tabs and one tree per tab, fills the trees from the loaded data and lays out the
// window. It returns false as soon as one tree cannot be created.
bool CDlgFormulaMan::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetWindowText("公式管理");
    tab_.SubclassDlgItem(kIdManagerTab, this);
    tab_.SetImageList(ManagerTabImages());
    for (int i = 0; i < 4; ++i) tab_.InsertItem(i, *kTabs[i].text, i);
    for (int i = 0; i < 4; ++i) {
        auto tree = std::make_unique<CTreeCtrlFormula>(*kTabs[i].text);
        const std::uint32_t style = WS_CHILD | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                    TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
        // The trees are children of the tab control, so their positions count from its corner. The
        // size of 10 by 10 is a placeholder until Layout runs.
        if (!tree->Create(style, Rect(0, 0, 10, 10), &tab_, UINT(kIdFirstTree + i))) return false;
        tree->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
        tree->SetImageList(FormulaImages(), TVSIL_NORMAL);
        tree->SetImageList(TreeStateImages(), TVSIL_STATE);
        tree->SetMode(CTreeCtrlFormula::kManagerMode);
        // The parent is the tab control, so the dialog has to be named separately as the owner.
        tree->SetOwner(this);
        if (data_ != nullptr) {
            if (FormulaTrees::Tree* loaded = data_->trees().FindTree(kTabs[i].kind))
                tree->Fill(*loaded);
        }
        // A tree's index must equal its tab's: GetTree, ShowTree and OnDragData go from one to the
        // other by number.
        trees_.push_back(std::move(tree));
    }
    tab_.SetCurSel(0);
    // Nothing is selected yet, so the commands that need a formula start out disabled.
    OnSelectionNotice(nullptr);
    Layout();
    return true;
}

// -1 stands for the current tab. If no tab is selected either, the index stays -1 and fails the
// range test, so the result is null. The window must exist.
CTreeCtrlFormula* CDlgFormulaMan::GetTree(int index) const {
    if (tab_.GetSafeHwnd() == 0) return nullptr;
    if (index == -1) index = tab_.GetCurSel();
    if (index < 0 || index >= int(trees_.size())) return nullptr;
    return trees_[size_t(index)].get();
}

// Compares the whole kind. A kind with more bits set than a tree's own finds nothing.
CTreeCtrlFormula* CDlgFormulaMan::FindTreeByKind(int kind) const {
    for (const auto& tree : trees_)
        if (tree->GetTreeKind() == kind) return tree.get();
    return nullptr;
}

CTreeCtrlFormula* CDlgFormulaMan::FindTreeOfFormula(const CExpression* formula) const {
    return formula != nullptr ? FindTreeByKind(formula->GetKind()) : nullptr;
}

CTreeCtrlFormula* CDlgFormulaMan::FindTreeByRootName(std::string_view name) const {
    for (const auto& tree : trees_)
        if (tree->IsNamed(name)) return tree.get();
    return nullptr;
}

int CDlgFormulaMan::SelectedTab() const { return tab_.GetSafeHwnd() ? tab_.GetCurSel() : -1; }

// OnNotify calls OnTabChanged for a tab the user clicks; a change made by code calls it here, or
// the old tree would stay in view. An index out of range is ignored.
void CDlgFormulaMan::SelectTab(int index) {
    if (tab_.GetSafeHwnd() == 0 || index < 0 || index >= int(trees_.size())) return;
    tab_.SetCurSel(index);
    OnTabChanged();
}

// Selects the tree's tab and hides the others. With show false the tab is still selected, but its
// tree ends up hidden. A tree that is not on a tab leaves the current tab as it is, and Layout
// shows that one again.
void CDlgFormulaMan::ShowTree(CTreeCtrlFormula* tree, bool show) {
    for (size_t i = 0; i < trees_.size(); ++i) {
        if (trees_[i].get() == tree) {
            tab_.SetCurSel(int(i));
        } else if (trees_[i]->IsWindowVisible()) {
            trees_[i]->ShowWindow(SW_HIDE);
        }
    }
    Layout();
    if (tree != nullptr && !show) tree->ShowWindow(SW_HIDE);
}

void CDlgFormulaMan::Layout() {
    if (tab_.GetSafeHwnd() == 0) return;
    Rect client;
    GetClientRect(&client);
    Rect findRect, exportRect;
    GetDlgItem(kIdFind)->GetWindowRect(&findRect);
    GetDlgItem(kIdExport)->GetWindowRect(&exportRect);
    // With a client area of 600 by 450 and buttons of 100 by 24, the tab control runs from (10,
    // 10) to (480, 406). That leaves a column from 490 to 590 and a row from 416 to 440, with 10
    // pixels of margin.
    const Rect tabRect(10, 10, client.Width() - findRect.Width() - 20,
                       client.Height() - exportRect.Height() - 20);
    tab_.MoveWindow(tabRect);
    // The right column ends at the tab control's bottom edge.
    int y = tabRect.bottom;
    // From the bottom up with a gap of 5: at a bottom edge of 406 and buttons 24 high, the last
    // one starts at 382 and the one above it at 353.
    for (int i = int(std::size(kRightColumn)) - 1; i >= 0; --i) {
        Window* button = GetDlgItem(kRightColumn[i]);
        Rect r;
        button->GetWindowRect(&r);
        y -= r.Height();
        button->MoveWindow(tabRect.right + 10, y, r.Width(), r.Height());
        y -= 5;
    }
    int x = tabRect.right;
    // From right to left, so the close button ends at the tab control's right edge.
    for (int i = int(std::size(kBottomRow)) - 1; i >= 0; --i) {
        Window* button = GetDlgItem(kBottomRow[i]);
        Rect r;
        button->GetWindowRect(&r);
        x -= r.Width();
        button->MoveWindow(x, tabRect.bottom + 10, r.Width(), r.Height());
        x -= 5;
    }
    // The rectangle starts at 0, 0 because the trees are placed inside the tab control. AdjustRect
    // takes off the tab row and the border.
    Rect display(0, 0, tabRect.Width(), tabRect.Height());
    tab_.AdjustRect(false, &display);
    CTreeCtrlFormula* selected = GetTree(-1);
    for (const auto& tree : trees_) {
        if (tree.get() != selected) {
            tree->ShowWindow(SW_HIDE);
            continue;
        }
        tree->MoveWindow(display);
        tree->ShowWindow(SW_SHOW);
    }
    Invalidate();
}

// Also refills an empty tree from the loaded data, then sets the buttons by what is selected on
// the new tab.
void CDlgFormulaMan::OnTabChanged() {
    Layout();
    CTreeCtrlFormula* tree = GetTree(-1);
    if (tree == nullptr) return;
    if (tree->GetCount() == 0 && data_ != nullptr) {
        if (FormulaTrees::Tree* loaded = data_->trees().FindTree(tree->GetTreeKind()))
            tree->Fill(*loaded);
        tree->ExpandAll();
    }
    OnSelectionNotice(tree->GetSelectedFormula());
}

// Copies the nodes of each filled tree control back into the data and then writes the files. Edits
// made in the controls reach the disk only this way.
bool CDlgFormulaMan::SaveAllTrees() {
    if (data_ == nullptr) return false;
    for (const auto& tree : trees_) {
        // An empty control is skipped and the nodes loaded for it stay as they were. An unfilled
        // tree thus does not wipe its formulas.
        if (tree->GetSafeHwnd() == 0 || tree->GetCount() == 0) continue;
        if (FormulaTrees::Tree* loaded = data_->trees().FindTree(tree->GetTreeKind()))
            loaded->nodes = tree->CollectNodes();
    }
    const bool saved = data_->trees().SaveAll();
    // While the manager is hidden a failed save shows no message; the return value tells it.
    if (!saved && IsWindowVisible()) {
        ui::MessageBox(m_hWnd, "公式文件无法写入，请检查磁盘空间和文件权限。", "提示",
                       MB_OK | MB_ICONINFORMATION);
    }
    return saved;
}

void CDlgFormulaMan::CopyTreesInto(CTreeCtrlFormula* tree, uint32_t flags) const {
    if (tree == nullptr) return;
    bool first = true;
    for (const auto& source : trees_) {
        uint32_t use = flags;
        // Just the first source clears the target, and the following ones add to it. Clearing for
        // each would leave nothing but the last tree. Other flags go through unchanged.
        if (flags == CTreeCtrlFormula::kCopyFromManager && first)
            use = CTreeCtrlFormula::kCopyClearFirst;
        tree->CopyTree(source.get(), use);
        first = false;
    }
}

// Called with false when an editor opens, so that the trees cannot be changed under it, and with
// true to give the manager back.
void CDlgFormulaMan::EnableCommands(bool enable, const CDlgFormulaEdit* editor) {
    for (int id : kSwitchedCommands)
        if (Window* w = GetDlgItem(id)) w->EnableWindow(enable);
    if (Window* w = GetDlgItem(IDCANCEL)) w->EnableWindow(true);
    tab_.EnableWindow(enable);
    for (const auto& tree : trees_) tree->EnableWindow(enable);
    // A technical formula is an exception: its tree, the first in kTabs, stays usable while the
    // editor is open.
    if (editor != nullptr && editor->kind() == kFormulaTech && !enable) {
        SelectTab(0);
        trees_[0]->EnableWindow(true);
    }
    // The loop above enabled the commands without a look at the selection, so they are set again
    // by what is selected now.
    if (enable) {
        if (CTreeCtrlFormula* tree = GetTree(-1)) {
            tree->SetFocus();
            tree->Invalidate();
            OnSelectionNotice(tree->GetSelectedFormula());
        }
    }
    HideCompanions();
}

// The windows are hidden and kept, so GetNotesWindow and GetParamWindow can return them again.
void CDlgFormulaMan::HideCompanions() {
    if (notes_ && notes_->GetSafeHwnd() && notes_->IsWindowVisible()) notes_->ShowWindow(SW_HIDE);
    if (params_ && params_->GetSafeHwnd() && params_->IsWindowVisible())
        params_->ShowWindow(SW_HIDE);
}

// Puts a copy of the formula in the table and, if needed, in its tree. A free name gets a new
// entry, a taken one is overwritten with kImportOverwrite, and otherwise the copy gets a new name.
// The caller keeps its own formula. Null comes back only if the formula or the table is missing.
CExpValue* CDlgFormulaMan::InstallFormula(CExpression* formula, const std::string& group,
                                         int flags) {
    CMapVariabile* table = GetFormulaTable();
    if (formula == nullptr || table == nullptr) return nullptr;
    CTreeCtrlFormula* tree = FindTreeByKind(formula->GetKind());
    // Held from the lookup to the insertion, so a name found free is still free when the copy is
    // stored under it.
    std::unique_lock lock(GetFormulaTableLock());
    const std::string key = formula->GetKeyName();
    CValue* existing = nullptr;
    CExpValue* held = table->Lookup(key, &existing) ? HeldFormulaValue(existing) : nullptr;
    CExpValue* target = nullptr;
    if (held != nullptr && (flags & kImportOverwrite)) {
        // Host indicators may point at the formula in the table: it keeps its identity.
        held->Reset();
        held->CopyFormulaFrom(formula);
        target = held;
    } else {
        auto* copy = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
        copy->CopyFrom(formula);
        if (held != nullptr) {
            const std::string prefix = GetKindPrefix(formula->GetKind());
            std::string name = formula->GetName();
            // With "MA" and "MA(1)" taken the copy becomes "MA(2)". The number is added to the
            // original name, so no "MA(1)(1)" comes out. The kind is part of the key: the same
            // name in another kind does not count as taken.
            for (int n = 1;; ++n) {
                const std::string candidate = name + "(" + std::to_string(n) + ")";
                CValue* taken = nullptr;
                if (!table->Lookup(MakeFormulaKey(candidate, formula->GetKind()), &taken)) {
                    copy->SetName(candidate);
                    break;
                }
            }
            (void)prefix;
        }
        target = new CExpValue(copy);
        // The key is asked from the copy, not taken from above, because the copy may have a new
        // name by now.
        table->SetAt(copy->GetKeyName(), target);
    }
    if (flags & kImportTemporary) target->GetFormula()->AddFlag(kExpressionTemporary);
    // The table is complete at this point, so the lock is not held during the work on the tree
    // control.
    lock.unlock();
    // An overwritten formula that already has an item stays in its place, and the group given is
    // not used for it.
    if (tree != nullptr && tree->FindFormulaItem(target->GetFormula(), false) == nullptr) {
        tree->AddFormula(tree->treeName(), formula->GetKind(),
                         group.empty() ? std::string(kDefaultGroupName) : group, target,
                         tree->FindRootItem({}), 0);
    }
    return target;
}

// Lists the groups of the formula's tree, or of the current tab when there is no formula, then
// shows the editor. Callers that pass no formula have to select the right tab first.
void CDlgFormulaMan::FillEditorGroups(CDlgFormulaEdit* editor, const CExpression* formula) {
    if (editor == nullptr) return;
    CTreeCtrlFormula* tree = formula != nullptr ? FindTreeOfFormula(formula) : GetTree(-1);
    if (tree == nullptr) tree = GetTree(-1);
    ComboBox& combo = editor->groupCombo();
    combo.ResetContent();
    if (tree != nullptr) {
        HTREEITEM current = nullptr;
        if (formula != nullptr) {
            if (CTreeGroup* record = tree->FindFormulaItem(formula, false))
                current = tree->GetParentItem(record->item);
        }
        // A new formula has no group yet, and an item directly under the root has the root as its
        // parent. Both get the group for the user's own formulas. It is made before the loop
        // below, so it appears in the list.
        if (current == nullptr || tree->GetParentItem(current) == nullptr)
            current = tree->GetOrCreateGroup("自定义");
        for (HTREEITEM group : tree->GroupsOfOwnRoot()) {
            // The row comes from AddString, since a sorted list may put the text somewhere other
            // than at the end. The tree item is kept with it as the row's data.
            const int row = combo.AddString(tree->GetItemText(group).c_str());
            combo.SetItemData(row, PackPtr<std::uintptr_t>(group));
            if (group == current) combo.SetCurSel(row);
        }
    }
    editor->ShowWindow(SW_SHOWNORMAL);
}

// Created on first use and then kept until TearDown. If its window cannot be created the object is
// dropped again, so the next call makes a new attempt and the caller has to expect null.
CDlgFormulaEdit* CDlgFormulaMan::GetEditor() {
    if (!editor_) {
        editor_ = std::make_unique<CDlgFormulaEdit>(this);
        if (!editor_->CreateOver(this)) {
            editor_.reset();
            return nullptr;
        }
    }
    return editor_.get();
}

CDlgNotesAndEidolon* CDlgFormulaMan::GetNotesWindow() {
    if (!notes_) {
        notes_ = std::make_unique<CDlgNotesAndEidolon>(CDlgNotesAndEidolon::kNotesMode);
        if (!notes_->CreateOver(this)) notes_.reset();
    }
    return notes_.get();
}

CDlgNotesAndEidolon* CDlgFormulaMan::GetParamWindow() {
    if (!params_) {
        params_ = std::make_unique<CDlgNotesAndEidolon>(CDlgNotesAndEidolon::kParamMode);
        if (!params_->CreateOver(this)) params_.reset();
    }
    return params_.get();
}

// The wizard is created on the host's window, not on the manager's, and so needs a live host. With
// create false this only returns what is there, possibly null.
CWndKeyboard* CDlgFormulaMan::GetKeyboardWizard(bool create) {
    if (!wizard_ && create) {
        HWND host = GetHostWindow();
        if (host == 0 || !ui::IsWindow(host)) return nullptr;
        wizard_ = std::make_unique<CWndKeyboard>();
        if (!wizard_->CreateWizard(host)) wizard_.reset();
    }
    return wizard_.get();
}

// Prepares the shared editor for an empty formula of this kind and locks the manager's commands.
// Null means the editor could not be created, and then nothing else has changed.
CDlgFormulaEdit* CDlgFormulaMan::OpenNewFormula(int kind, int mode) {
    CDlgFormulaEdit* editor = GetEditor();
    if (editor == nullptr) return nullptr;
    editor->SetKind(kind);
    editor->ResetForNew(kind);
    editor->SetTitle(kind, "新建");
    editor->SetMode(uint16_t(mode));
    EnableCommands(false, editor);
    // Must follow EnableCommands, which can switch to the first tab, and precede FillEditorGroups,
    // which without a formula takes the groups from the current tab.
    if (CTreeCtrlFormula* tree = FindTreeByKind(kind)) ShowTree(tree, true);
    FillEditorGroups(editor, nullptr);
    editor->ShowAll(true);
    return editor;
}

// Temporary formulas cannot be edited. True means the editor has taken the formula over.
bool CDlgFormulaMan::OpenFormula(CExpression* formula) {
    if (formula == nullptr || formula->TestFlag(kExpressionTemporary)) return false;
    CDlgFormulaEdit* editor = GetEditor();
    if (editor == nullptr) return false;
    // The commands are locked only after the editor accepted the formula; if it answers 0 the
    // manager stays usable.
    if (editor->SendMessage(kMsgTreeSelection, kOpenFormulaFromTree, PackPtr(formula)) == 0)
        return false;
    EnableCommands(false, editor);
    return true;
}

void CDlgFormulaMan::OnNew() {
    CTreeCtrlFormula* tree = GetTree(-1);
    OpenNewFormula(tree != nullptr ? tree->GetTreeKind() : kFormulaTech, kEditNew);
}

// A formula in the recycle bin is not opened, whatever state the button is in.
void CDlgFormulaMan::OnModify() {
    CTreeCtrlFormula* tree = GetTree(-1);
    if (tree == nullptr || tree->IsInRecycleBin(tree->GetSelectedItem())) return;
    OpenFormula(tree->GetSelectedFormula());
}

void CDlgFormulaMan::OnNotes() {
    CTreeCtrlFormula* tree = GetTree(-1);
    CExpression* formula = tree != nullptr ? tree->GetSelectedFormula() : nullptr;
    if (formula == nullptr) return;
    if (CDlgNotesAndEidolon* notes = GetNotesWindow())
        notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
}

void CDlgFormulaMan::OnParams() {
    CTreeCtrlFormula* tree = GetTree(-1);
    CExpression* formula = tree != nullptr ? tree->GetSelectedFormula() : nullptr;
    if (formula == nullptr) return;
    if (CDlgNotesAndEidolon* params = GetParamWindow()) params->ShowParams(formula);
}

// Sets the buttons by the formula selected. Null means a group, or nothing, is selected.
void CDlgFormulaMan::OnSelectionNotice(CExpression* formula) {
    CTreeCtrlFormula* tree = GetTree(-1);
    const bool enable = formula != nullptr && tree != nullptr &&
                        !tree->IsInRecycleBin(tree->GetSelectedItem());
    // In the recycle bin the delete button alone stays enabled, so a formula there can still be
    // deleted.
    for (int id : kFormulaCommands)
        if (Window* w = GetDlgItem(id)) w->EnableWindow(enable || (id == kIdDelete && formula));
    // The notes and parameter windows were filled for an earlier formula, so they are hidden when
    // another one is selected.
    if (enable) HideCompanions();
}

// An empty path asks the user. The file is tried as a formula file first and as a foreign format
// second, and a dialog then lets the user confirm. True is returned only when that dialog ends
// with OK. The temporary mark is cleared on each way out.
bool CDlgFormulaMan::ImportFile(std::string path) {
    NotifyHostFormulaChange(nullptr, 'd');
    if (path.empty()) path = AskFormulaFile(this, true);
    if (path.empty()) {
        importFlags_ &= uint16_t(~kImportTemporary);
        return false;
    }
    bool ok = false;
    std::string bytes;
    std::string native;
    base::NativePath(path, &native);
    if (!base::ReadWholeFile(native, &bytes)) bytes.clear();
    // Filled only to see whether the data inflates. ReadFormulaFile below opens the path again and
    // unpacks on its own.
    std::string unpacked;
    // A missing or empty file, and a tagged file whose data does not inflate, end the import
    // without a word: neither is a file of another format.
    if (bytes.empty() || (bytes.size() >= formula_file::kHeadSize && HasCompressedTag(bytes) &&
                          !UnpackFormulaFile(bytes, &unpacked))) {
        importFlags_ &= uint16_t(~kImportTemporary);
        return false;
    }
    FormulaSet set;
    const bool temporary = (importFlags_ & kImportTemporary) != 0;
    // The flag reaches DecodeFormulaSet, which marks the formulas as temporary while they are
    // read.
    const FormulaFileResult result = ReadFormulaFile(path, &set, temporary);
    if (result == FormulaFileResult::kOk) {
        CDlgFormulaImportExport dialog(this, CDlgFormulaImportExport::kImport, path);
        // The dialog gets the address of the set, so the set has to outlive the modal loop.
        dialog.SetImportSet(&set);
        ok = dialog.DoModal() == IDOK;
        // The trees in the host's windows are copies and would not show the new formulas without
        // this.
        if (ok) RefreshExternTrees();
    } else if (std::vector<VavExpress> records = ReadForeignFormulas(bytes); !records.empty()) {
        CDlgFormulaImportExport dialog(this, CDlgFormulaImportExport::kImport, path);
        dialog.SetForeignRecords(records);
        ok = dialog.DoModal() == IDOK;
    } else {
        ui::MessageBox(m_hWnd, "不可识别的文件格式", "提示", MB_OK | MB_ICONINFORMATION);
    }
    // A temporary import covers this one import only.
    importFlags_ &= uint16_t(~kImportTemporary);
    return ok;
}

bool CDlgFormulaMan::ExportFile(std::string path) {
    if (path.empty()) path = AskFormulaFile(this, false);
    if (path.empty()) return false;
    CDlgFormulaImportExport dialog(this, CDlgFormulaImportExport::kExport, path);
    return dialog.DoModal() == IDOK;
}

// One value of wParam selects the formula on its tab and returns 1 if it was found. The refresh
// mark updates how the formula is drawn and returns 1 even if it has no item. Other values return
// 0.
LRESULT CDlgFormulaMan::OnDragData(WPARAM wParam, LPARAM lParam) {
    auto* formula = UnpackPtr<CExpression>(lParam);
    if (formula == nullptr) return 0;
    if (wParam == 0x1002) {
        int tab = -1;
        for (int i = 0; i < 4; ++i)
            if (kTabs[i].kind == formula->GetKind()) tab = i;
        if (tab < 0) return 0;
        SelectTab(tab);
        return trees_[size_t(tab)]->SelectFormula(formula) ? 1 : 0;
    }
    if (wParam == kDragRefreshMark) {
        CTreeCtrlFormula* tree = FindTreeOfFormula(formula);
        if (tree == nullptr) return 1;
        if (CTreeGroup* record = tree->FindFormulaItem(formula, false)) {
            const bool bold = formula->TestFlag(kCommonIndicatorFlag) != 0;
            // The mask limits the change to the bold bit, so selection and expansion stay as they
            // are.
            tree->SetItemState(record->item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
        }
        return 1;
    }
    return 0;
}

// Handles the tree's notices, the messages shared with the host and a few window messages, and
// leaves the rest to the base class.
LRESULT CDlgFormulaMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HostMessages& messages = GetHostMessages();
    if (message == kMsgTreeSelection) {
        auto* formula = UnpackPtr<CExpression>(lParam);
        if (wParam == kOpenFormulaFromTree) {
            OnSelectionNotice(formula);
            OpenFormula(formula);
            return 0;
        }
        OnSelectionNotice(formula);
        return 0;
    }
    // A host message that is not registered has the number 0. The test for 0 keeps a real message
    // with that number from being taken for it.
    if (messages.compileDragData != 0 && message == messages.compileDragData)
        return OnDragData(wParam, lParam);
    if (messages.compileData != 0 && message == messages.compileData)
        return SendHostRequest(38, PackPtr(this));
    // Does not return until the loop inside has ended, so other handlers of this dialog may run in
    // the meantime.
    if (messages.allMessageData != 0 && message == messages.allMessageData)
        return RunHostLoop();
    // lParam is 0 for a size of 0 by 0, as when minimized, which leaves no room to lay out.
    if (message == WM_SIZE && lParam != 0) Layout();
    if (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
        // Ctrl+Left and Ctrl+Right from a tree: the previous or next tab, wrapping around.
        const int count = int(trees_.size());
        // With four tabs, Left on tab 0 gives (0 + 3) % 4 = 3 and Right on tab 3 gives (3 + 1) % 4
        // = 0. Adding count - 1 instead of subtracting 1 avoids a negative remainder.
        if (count > 0) SelectTab((SelectedTab() + (wParam == VK_LEFT ? count - 1 : 1)) % count);
        return 0;
    }
    // The companion windows go while this window still exists. The destructor calls TearDown
    // again, which then finds nothing to do.
    if (message == WM_DESTROY) TearDown();
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgFormulaMan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = UnpackPtr<NMHDR>(lParam);
    if (header != nullptr && header->idFrom == kIdManagerTab && header->code == TCN_SELCHANGE) {
        OnTabChanged();
        return true;
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

bool CDlgFormulaMan::OnCommand(WPARAM wParam, LPARAM lParam) {
    // BN_CLICKED is 0, as is the high word of a menu command. An accelerator has 1 there but no
    // control handle, so the second test lets it in.
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (LOWORD(wParam)) {
            case kIdNew: OnNew(); return true;
            case kIdModify: OnModify(); return true;
            case kIdDelete:
                // The tree does the deleting itself, so the button and the tree's own command take
                // the same path.
                if (CTreeCtrlFormula* tree = GetTree(-1)) tree->SendMessage(WM_COMMAND, kCmdTreeDelete);
                return true;
            case kIdNotes: OnNotes(); return true;
            case kIdParams: OnParams(); return true;
            case kIdFind: OpenFormulaFind(this, 0xFFFF); return true;
            case kIdExport: ExportFile({}); return true;
            case kIdImport: ImportFile({}); return true;
            case kIdTempImport:
                // Set right before the call; ImportFile clears it, so a later normal import is not
                // affected.
                importFlags_ |= kImportTemporary;
                ImportFile({});
                return true;
            default: break;
        }
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

// Catches two keys before the dialog's own key handling would turn them into OK and Cancel.
bool CDlgFormulaMan::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        CTreeCtrlFormula* tree = GetTree(-1);
        const HWND focus = ui::GetFocus();
        // Return on the tree is handed to the tree and does not press a button.
        if (msg->wParam == VK_RETURN && tree != nullptr && focus == tree->GetSafeHwnd()) {
            tree->SendMessage(WM_KEYDOWN, VK_RETURN, msg->lParam);
            return true;
        }
        if (msg->wParam == VK_ESCAPE) {
            // Hidden before the focus moves, since ActivateHostOrManager looks for a window to go
            // to other than this one.
            ShowDialog(SW_HIDE);
            SaveAllTrees();
            ActivateHostOrManager(this);
            return true;
        }
    }
    return CTavBaseDialog::PreTranslateMessage(msg);
}

// The base version is not called, so Return does not close the manager; it gives the focus back to
// the host.
void CDlgFormulaMan::OnOK() {
    if (HWND host = GetHostWindow(); host != 0 && ui::IsWindow(host)) ui::SetFocus(host);
}

// Closing only hides the window and saves. The dialog stays alive, and a later OpenCompile shows
// it again. Only in a process of its own does the close go further and end the message loop.
void CDlgFormulaMan::OnCancel() {
    ShowDialog(SW_HIDE);
    SaveAllTrees();
    if (CCompExport::Instance().mode() == CompileOpenMode::kOwnProcess) {
        // The library runs its own process: closing the manager ends it.
        CCompExport::Instance().EndOwnProcess();
        LeaveModalLoop(IDCANCEL);
        PostQuitMessage(0);
        return;
    }
    ActivateHostOrManager(this);
}

// Puts a copy of the manager's formulas in a window of the host. The tree belongs to externTrees_:
// the pointer returned is borrowed and is good until TearDown.
CTreeCtrlFormula* CDlgFormulaMan::CreateTreeInWindow(Window* window, uint32_t kind,
                                                     int32_t value) {
    if (window == nullptr || window->GetSafeHwnd() == 0) return nullptr;
    auto tree = std::make_unique<CTreeCtrlFormula>();
    Rect client;
    window->GetClientRect(&client);
    if (!tree->Create(WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS | TVS_HASLINES | TVS_HASBUTTONS,
                      client, window, UINT(kIdFirstTree))) {
        return nullptr;
    }
    tree->SetImageList(FormulaImages(), TVSIL_NORMAL);
    tree->SetOwner(this);
    tree->SetMode(CTreeCtrlFormula::kHostPickerMode);
    ExternParam param;
    param.kind = kind;
    param.value = value;
    // For kind 0x111 both tests hold and the flags are 0x90008; for kind 0x001 they are 0x10000.
    param.flags = ((kind & 0x700) != 0 && (kind & 0xF0) == 0x10) ? 0x90008u : 0x10000u;
    // The cast makes negative values count as large, so -1 passes as 0xFFFFFFFF. 0x90008 then
    // becomes 0x230008, whose 0x200000 bit makes FillExternTree remove the leaf items.
    if (uint32_t(value) > 0xFFFFFF) param.flags = (param.flags & ~0x80000u) | 0x220000u;
    // Without a kind in the low four bits the value and the flags worked out above are dropped,
    // and the tree gets the content of all the manager's trees.
    if ((kind & 0xF) == 0) param = ExternParam{0x10000, 0, kind};
    FillExternTree(tree.get(), param);
    // The parameters are stored beside the tree, so that RefreshExternTrees can fill it the same
    // way again.
    externTrees_.emplace_back(std::move(tree), param);
    return externTrees_.back().first.get();
}

// The low bits of kind can be combined: 5 copies the trees of kinds 1 and 4, in that order. Leaf
// items are removed last, once the copies are in.
void CDlgFormulaMan::FillExternTree(CTreeCtrlFormula* tree, const ExternParam& param) {
    if ((param.kind & 0xF) != 0) {
        for (int kind : {1, 2, 4, 8}) {
            if ((param.kind & uint32_t(kind)) == 0) continue;
            tree->CopyTree(FindTreeByKind(kind), param.flags, param.value);
        }
    } else {
        CopyTreesInto(tree, CTreeCtrlFormula::kCopyFromManager);
    }
    if (param.flags & 0x200000) tree->DeleteLeafItems(nullptr);
}

// A tree whose window is gone, for example because its parent was destroyed, is skipped but stays
// in the list. The others are emptied first, since the copy would otherwise be added to the old
// items.
void CDlgFormulaMan::RefreshExternTrees() {
    for (auto& [tree, param] : externTrees_) {
        if (tree->GetSafeHwnd() == 0) continue;
        tree->Clear();
        FillExternTree(tree.get(), param);
    }
}

// Null for a tree that CreateTreeInWindow did not make, such as one of the manager's own.
const CDlgFormulaMan::ExternParam* CDlgFormulaMan::ExternParamOf(const CTreeCtrlFormula* tree) const {
    for (const auto& [own, param] : externTrees_)
        if (own.get() == tree) return &param;
    return nullptr;
}

// Removes the items before the values behind them are let go. EndOwnProcess saves first, as the
// trees hold nothing to save afterwards.
void CDlgFormulaMan::ForgetTreeItems() {
    for (auto& tree : trees_)
        if (tree->GetSafeHwnd() != 0) tree->Clear();
}

// Runs a message loop inside the current handler. Loops can nest; a callback left by LeaveHostLoop
// waits until the outermost one has ended.
int CDlgFormulaMan::RunHostLoop() {
    ++hostLoopDepth_;
    const int code = ui::RunMessageLoop();
    --hostLoopDepth_;
    if (afterHostLoop_) {
        if (hostLoopDepth_ > 0) {
            // With two loops running, the inner one ends at depth 1 and passes the quit on. The
            // outer one then ends at depth 0 and runs the callback.
            ui::PostQuitMessage(code);  // the next loop out ends too
        } else {
            // Moved to a local and the member emptied before the call, so the callback does not
            // run twice and survives the end of the window.
            std::function<void()> after = std::move(afterHostLoop_);
            afterHostLoop_ = nullptr;
            afterRunning_ = true;
            after();  // may destroy the window; this object lives until the handler returns
            afterRunning_ = false;
        }
    }
    return code;
}

// One quit message is enough, as RunHostLoop passes it outwards. A second call before the loop
// ends replaces the callback and posts nothing.
void CDlgFormulaMan::LeaveHostLoop(std::function<void()> after) {
    if (!afterHostLoop_) ui::PostQuitMessage(0);
    afterHostLoop_ = std::move(after);
}

// For a dialog on the heap that no smart pointer owns any more. The object may be gone on return,
// so the caller must not touch it again.
void CDlgFormulaMan::DestroyAndDeleteLater() {
    // Must be set before DestroyWindow, because PostNcDestroy reads it to decide on the delete.
    deleteOnFinal_ = true;
    TearDown();
    if (GetSafeHwnd() != 0) {
        DestroyWindow();  // its final step waits for the handlers under way
    } else {
        delete this;
    }
}

void CDlgFormulaMan::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    // The last statement, since no member can be used after it. A dialog still owned by
    // CCompExport has the mark unset and is left to its owner.
    if (deleteOnFinal_) delete this;
}

// May run more than once, as the WM_DESTROY handler, the destructor and both ways of closing call
// it. A reset window is null, and its getter would create it anew on the next request.
void CDlgFormulaMan::TearDown() {
    // The process-wide windows go with the manager.
    externTrees_.clear();
    wizard_.reset();
    editor_.reset();
    notes_.reset();
    params_.reset();
}
