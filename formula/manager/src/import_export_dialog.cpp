// The import and export dialog, the same-name prompt and the password entry.
#include "formula_manager/import_export_dialog.h"

#include <cstring>
#include <mutex>

#include "base/text.h"
#include "common/ui/dialog_head.h"
#include "formula/engine_context.h"
#include "formula/value.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Runs the dialog that imports or exports formulas, the prompt for name clashes and a small entry
// box for passwords or names. An import first collects its formulas in a private staging table,
// where the user can inspect and tick them; OnOK then has the manager install the ticked ones into
// the live trees. An export shows copies of the manager's trees and writes the ticked formulas to
// the chosen path. The clash prompt reports its answer through the parent dialog's flags and not
// through its own result.
constexpr UINT kTemplatePrompt = 7002;
enum ImportControl : int {
    kIdImportTree = 1557,
    kIdImportDescription = 1089,
    kIdImportNotes = 1004,
    kIdImportSource = 1053,
    kIdSameNamed = 1452,
    kIdImportPrompt = 1566,
    kIdPassEdit = 1000,
    kIdPassPrompt = 1002,
};
// In the order overwrite, rename, return. The ids must be consecutive, because CheckRadioButton
// takes them as a range.
constexpr int kPromptChoices[3] = {7008, 7009, 7010};

constexpr const char* kSameNamePrompt = "系统存在同名公式,再次点击名称可以更名。";

// One template serves both modes: this title is for importing, and OnInitDialog replaces it for an
// export. The same-name box is in the layout for both but is hidden at the start.
DialogTemplate ImportTemplate() {
    DialogTemplate t = DialogHead(kTemplateImportExport, "引入公式", kCentredModalStyle, 330, 206);
    t.items = {
        Control("", kIdImportTree, WC_TREEVIEW,
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES |
                    TVS_SHOWSELALWAYS | TVS_EDITLABELS | WS_BORDER | WS_TABSTOP,
                7, 7, 130, 172),
        LText("", kIdImportDescription, 144, 7, 180, 9),
        LText("注释:", IDC_STATIC, 144, 20, 40, 9),
        EditText(kIdImportNotes, 144, 30, 180, 50,
                 ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL),
        LText("公式:", IDC_STATIC, 144, 84, 40, 9),
        EditText(kIdImportSource, 144, 94, 180, 70,
                 ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL),
        AutoCheckBox("同名公式内容", kIdSameNamed, 144, 168, 80, 10),
        LText("", kIdImportPrompt, 7, 186, 200, 18),
        DefPushButton("确定", IDOK, 219, 186, 50, 14),
        PushButton("取消", IDCANCEL, 274, 186, 50, 14),
    };
    return t;
}

// WS_GROUP on the first radio button starts the group, so ticking one of the three clears the
// other two.
DialogTemplate PromptTemplate() {
    DialogTemplate t = DialogHead(kTemplatePrompt, "操作提示：", kCentredModalStyle, 180, 92);
    t.items = {
        LText("系统中存在同名公式，您希望怎样做?", IDC_STATIC, 10, 8, 165, 9),
        AutoRadioButton("覆盖方式引入。", kPromptChoices[0], 20, 24, 120, 10, WS_GROUP),
        AutoRadioButton("自动命名方式引入。", kPromptChoices[1], 20, 38, 120, 10),
        AutoRadioButton("返回。", kPromptChoices[2], 20, 52, 120, 10),
        DefPushButton("确定", IDOK, 66, 70, 50, 14),
        PushButton("取消", IDCANCEL, 122, 70, 50, 14),
    };
    return t;
}

// The edit field starts as a password field, and CInputPassPwD removes that style when it asks for
// a name.
DialogTemplate PasswordTemplate() {
    DialogTemplate t;
    t.id = kTemplatePassword;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 180;
    t.cy = 64;
    t.fontFace = "宋体";
    t.items = {
        LText("", kIdPassPrompt, 10, 8, 160, 9),
        EditText(kIdPassEdit, 10, 22, 160, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP),
        DefPushButton("确定", IDOK, 66, 44, 50, 14),
        PushButton("取消", IDCANCEL, 122, 44, 50, 14),
    };
    return t;
}

// A bounded name from a foreign record's head (zero-terminated from byte 8 of 30).
std::string ForeignName(const VavExpress& record) {
    // The empty result makes OnInitDialog discard the record.
    if (record.head == nullptr) return {};
    const char* start = reinterpret_cast<const char*>(record.head + 8);
    // 22 is what remains of the 30 bytes after the first 8. A name that fills them all has no
    // terminator, and strnlen stops there.
    return std::string(start, strnlen(start, 22));
}

}  // namespace

// Runs once, however many dialogs are built. The clash prompt doesn't call it, but relies on the
// import dialog that opens it.
void RegisterImportExportTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), ImportTemplate());
        AddDialogTemplate(LibraryResources(), PromptTemplate());
        AddDialogTemplate(LibraryResources(), PasswordTemplate());
    });
}

// --- CDlgFormulaImportExport ---

CDlgFormulaImportExport::CDlgFormulaImportExport(CDlgFormulaMan* manager, int mode,
                                                 std::string path)
    : CTavBaseDialog(kTemplateImportExport, manager),
      manager_(manager),
      mode_(mode),
      path_(std::move(path)),
      flags_(manager != nullptr ? manager->importFlags() : 0) {
    // flags_ is a copy of the manager's flags, so an answer given in the clash prompt changes this
    // dialog's copy only.
    RegisterImportExportTemplates();
}

CDlgFormulaImportExport::~CDlgFormulaImportExport() {
    // The control is destroyed here, while tree_ and the other members still exist.
    if (tree_.GetSafeHwnd() != 0) tree_.DestroyWindow();
}

// An export returns early and has no staging table. An import fills the staging table and the tree
// from two sources: the formula set, then the foreign records.
bool CDlgFormulaImportExport::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    tree_.SubclassDlgItem(kIdImportTree, this);
    tree_.SetMode(CTreeCtrlFormula::kCheckMode);
    tree_.SetOwner(this);
    tree_.SetImageList(FormulaImages(), TVSIL_NORMAL);
    tree_.SetImageList(TreeStateImages(), TVSIL_STATE);
    GetDlgItem(kIdSameNamed)->ShowWindow(SW_HIDE);
    if (mode_ == kExport) {
        SetWindowText(" 输出公式 - \" " + path_ + " \"");
        if (manager_ != nullptr) {
            for (int i = 0; i < manager_->TreeCount(); ++i)
                tree_.CopyTree(manager_->GetTree(i), 0);
        }
        SetDlgItemText(kIdImportPrompt, "请在要输出的公式名前或公式组前打钩。");
        tree_.ExpandAll();
        return true;
    }
    // Imported values wait here, so cancelling leaves the shared formula table as it was.
    staging_.reset(new CMapVariabile);
    tree_.SetOwnTable(staging_.get());
    std::string group;
    std::string root;
    if (importSet_ != nullptr) {
        // The set is a flat list, so a formula belongs to the last root and group before it. A new
        // root clears the group, or its first formulas would land in a group of the previous root.
        for (FormulaTreeNode& node : importSet_->nodes) {
            if (node.nodeKind == FormulaTreeNode::kRoot) {
                root = node.text;
                group.clear();
                continue;
            }
            if (node.nodeKind == FormulaTreeNode::kGroup) {
                group = node.text;
                continue;
            }
            // Takes the value out of the set. Values without a formula are freed at the continue.
            std::unique_ptr<CExpValue> value = importSet_->Take(node.value);
            if (!value || value->GetFormula() == nullptr) continue;
            CExpression* formula = value->GetFormula();
            // The node's kind wins over the formula's own unless it is 0. It is set before the key
            // is read and the tree is filled, so both see the final kind.
            if (node.formulaKind != 0) formula->SetKind(node.formulaKind);
            const std::string key = formula->GetKeyName();
            // From here the staging table holds the value, and the tree gets a plain pointer to
            // it.
            CExpValue* held = value.release();
            staging_->SetAt(key, held);
            // Formulas that precede the first root in the set go under 技术指标.
            tree_.AddFormula(root.empty() ? kTechTreeName : root, formula->GetKind(), group, held,
                             nullptr, 0x10);
        }
    }
    for (const VavExpress& record : foreign_) {
        auto* formula = new CExpression;
        formula->ImportForeign(&record);
        formula->SetName(base::ToUpperText(ForeignName(record)));
        // Without a name or a kind the formula can't be keyed or placed. No value wraps it yet, so
        // it is deleted by hand.
        if (formula->GetName().empty() || formula->GetKind() == 0) {
            delete formula;
            continue;
        }
        auto* value = new CExpValue(formula);
        staging_->SetAt(formula->GetKeyName(), value);
        // Picks the root from the kind; a kind other than the three tested goes under 技术指标.
        // Foreign records bring no groups, so all of them land in 其它.
        const char* rootName = formula->GetKind() == kFormulaExplorer ? kExplorerTreeName
                               : formula->GetKind() == kFormulaSystem ? kSystemTreeName
                               : formula->GetKind() == kFormulaKColor ? kKColorTreeName
                                                                      : kTechTreeName;
        tree_.AddFormula(rootName, formula->GetKind(), kDefaultGroupName, value, nullptr, 0x10);
    }
    tree_.ExpandAll();
    return true;
}

CExpression* CDlgFormulaImportExport::SelectedFormula() const {
    return tree_.GetSelectedFormula();
}

// Looks in the live table, not in the staging one, and returns that table's own formula. Null
// means no formula was given, there is no table, or the key is free or held by an entry that is no
// formula.
CExpression* CDlgFormulaImportExport::SameNamedInTable(CExpression* formula) const {
    CMapVariabile* table = GetFormulaTable();
    CValue* entry = nullptr;
    if (formula == nullptr || table == nullptr || !table->Lookup(formula->GetKeyName(), &entry))
        return nullptr;
    CExpValue* held = HeldFormulaValue(entry);
    return held != nullptr ? held->GetFormula() : nullptr;
}

// Null empties all three fields.
void CDlgFormulaImportExport::ShowFormula(CExpression* formula) {
    SetDlgItemText(kIdImportDescription, formula ? formula->GetDescription() : std::string());
    SetDlgItemText(kIdImportNotes, formula ? formula->GetNotes() : std::string());
    SetDlgItemText(kIdImportSource, formula ? formula->GetSourceText() : std::string());
}

LRESULT CDlgFormulaImportExport::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The tree reports its selection with the formula packed in lParam; null leaves the fields
    // blank.
    if (message == kMsgTreeSelection) {
        CExpression* formula = UnpackPtr<CExpression>(lParam);
        if (mode_ == kImport) {
            // The export's instruction stays; an import tells of a clash with a formula held.
            const bool clash = SameNamedInTable(formula) != nullptr;
            SetDlgItemText(kIdImportPrompt, clash ? kSameNamePrompt : "");
            GetDlgItem(kIdSameNamed)->ShowWindow(clash ? SW_SHOW : SW_HIDE);
            // A new selection shows the imported formula, so the box must not stay ticked from the
            // previous comparison.
            CheckDlgButton(kIdSameNamed, BST_UNCHECKED);
        }
        ShowFormula(formula);
        return 0;
    }
    // Choosing an item has no effect in this dialog, so the message ends here.
    if (message == kMsgTreeItemChosen) return 0;
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgFormulaImportExport::OnCommand(WPARAM wParam, LPARAM lParam) {
    // While the box is ticked, the fields show the formula already held under that name. The tree
    // is disabled meanwhile, so the selection can't move away from the pair being compared.
    if (LOWORD(wParam) == kIdSameNamed && HIWORD(wParam) == BN_CLICKED) {
        const bool ticked = IsDlgButtonChecked(kIdSameNamed) == BST_CHECKED;
        CExpression* formula = SelectedFormula();
        ShowFormula(ticked ? SameNamedInTable(formula) : formula);
        tree_.EnableWindow(!ticked);
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

void CDlgFormulaImportExport::OnOK() {
    std::vector<CTreeGroup*> checked = tree_.CheckedFormulas();
    if (mode_ == kImport) {
        // Looks for the first clash only: the user is asked once, and the answer in flags_ holds
        // for all ticked formulas.
        for (CTreeGroup* record : checked) {
            if (SameNamedInTable(record->Formula()) == nullptr) continue;
            // Selecting the item shows the user which formula the question is about.
            tree_.SelectItem(record->item);
            CInportPromptDlg prompt(this);
            // Cancelling the prompt or choosing to return leaves the dialog open with nothing
            // installed.
            if (prompt.DoModal() != IDOK || (flags_ & kImportReturn)) return;
            break;
        }
        if (manager_ != nullptr) {
            for (CTreeGroup* record : checked) {
                // Only a parent that itself has a parent is a group. A formula at 技术指标 > 其它 gives
                // 其它, while one directly below 技术指标 gives an empty group.
                HTREEITEM parent = tree_.GetParentItem(record->item);
                const std::string group =
                    parent != nullptr && tree_.GetParentItem(parent) != nullptr
                        ? tree_.GetItemText(parent)
                        : std::string();
                CExpValue* installed = manager_->InstallFormula(record->Formula(), group, flags_);
                // A null result means nothing was installed, so the host isn't told.
                if (installed != nullptr) NotifyHostFormulaChange(installed, '&');
            }
            // One save after the loop covers all the formulas installed.
            manager_->SaveAllTrees();
        }
    } else {
        FormulaSet set;
        std::vector<FormulaTreeNode> nodes = tree_.CollectNodes();
        for (FormulaTreeNode& node : nodes) {
            // Only ticked formulas go out; their roots and groups with them.
            if (node.nodeKind == FormulaTreeNode::kFormula) {
                bool ticked = false;
                for (CTreeGroup* record : checked) ticked |= record->value == node.value;
                if (!ticked) continue;
            }
            set.nodes.push_back(node);
        }
        // The set takes this name whichever trees its formulas come from.
        set.name = kTechTreeName;
        if (WriteFormulaFile(path_, set) != FormulaFileResult::kOk) {
            ui::MessageBox(m_hWnd, "公式文件无法写入: " + path_, "提示", MB_OK | MB_ICONINFORMATION);
            // The dialog stays open, so the ticks are kept and the user can try again.
            return;
        }
    }
    // Only an import has a staging table. The tree's records still point at its values, so nothing
    // may read them after this.
    if (staging_) staging_->FreeValues();
    EndDialog(IDOK);
}

// Gives up the staged values just as OnOK does; nothing has reached the live table.
void CDlgFormulaImportExport::OnCancel() {
    if (staging_) staging_->FreeValues();
    EndDialog(IDCANCEL);
}

// --- CInportPromptDlg ---

CInportPromptDlg::CInportPromptDlg(CDlgFormulaImportExport* parent)
    : CTavBaseDialog(kTemplatePrompt, parent), parent_(parent) {}

bool CInportPromptDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // Renaming is preselected, so confirming without a choice doesn't overwrite the formula held.
    CheckRadioButton(kPromptChoices[0], kPromptChoices[2], kPromptChoices[1]);
    return true;
}

void CInportPromptDlg::OnOK() {
    uint16_t& flags = parent_->importFlags();
    // Clears the earlier answer but keeps the other flags. Without this, an old overwrite bit
    // would remain beside a new rename bit.
    flags &= uint16_t(~kImportChoiceMask);
    if (IsDlgButtonChecked(kPromptChoices[0]) == BST_CHECKED) flags |= kImportOverwrite;
    else if (IsDlgButtonChecked(kPromptChoices[1]) == BST_CHECKED) flags |= kImportRename;
    else flags |= kImportReturn;
    // Ends with IDOK even for the return choice; the caller tells that case by kImportReturn.
    EndDialog(IDOK);
}

// --- CInputPassPwD ---

CInputPassPwD::CInputPassPwD(Window* parent, std::string title, std::string prompt, int mode)
    : CTavBaseDialog(kTemplatePassword, parent),
      title_(std::move(title)),
      prompt_(std::move(prompt)),
      mode_(mode) {
    // This dialog can be opened without an import dialog, so it sees to the templates itself.
    RegisterImportExportTemplates();
}

bool CInputPassPwD::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // Done before the text is set, so that a name is shown in clear.
    if (mode_ == kNameMode) GetDlgItem(kIdPassEdit)->ModifyStyle(ES_PASSWORD, 0);
    SetWindowText(title_);
    SetDlgItemText(kIdPassPrompt, prompt_);
    if (mode_ == kNameMode) SetDlgItemText(kIdPassEdit, text_);
    GetDlgItem(kIdPassEdit)->SetFocus();
    // False tells the dialog manager to keep the focus set above; true would move it to the
    // default control.
    return false;
}

// Returns nothing, so OnOK can leave through it with the dialog still open and text_ unchanged.
void CInputPassPwD::Refuse(const char* message) {
    ui::MessageBox(m_hWnd, message, " 提示 ", MB_OK);
    GetDlgItem(kIdPassEdit)->SetFocus();
}

// Has three checks: a name must not be empty; with no confirmation text the entry is checked
// against the formula's password; otherwise it must equal the confirmation text exactly.
void CInputPassPwD::OnOK() {
    const std::string entered = GetDlgItemText(kIdPassEdit);
    if (mode_ == kNameMode) {
        if (entered.empty()) return Refuse(" 名称不能为空，请重新输入... ");
    } else if (confirmation_.empty()) {
        // Without a formula there is nothing to check against, so the entry is refused. Of
        // CheckPassword's results, only 1 is accepted.
        if (formula_ == nullptr || formula_->CheckPassword(entered) != 1)
            return Refuse(" 密码输入不对，请重新输入... ");
    } else if (entered != confirmation_) {
        return Refuse(" 确认密码输入错误，请重新输入... ");
    }
    // Stored only after the checks, so after IDOK text_ holds an accepted entry.
    text_ = entered;
    EndDialog(IDOK);
}
