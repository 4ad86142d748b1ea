// The formula browser and its condition mode.
#include "formula_manager/formula_browser.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "base/text.h"
#include "common/ui/dialog_head.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/formula_text.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Lets the user pick a formula from a tabbed tree and hands the choice back in one of two ways. In
// browser mode OnOK stores the formula in the request or sends it to the host window; in condition
// mode it fills condition_ with period, line, operator and values. The tree reports selections
// through kMsgTreeSelection, and OnSelection then hides the optional controls and shows those that
// suit the selected item. PresetFromCondition replays such a selection to restore an earlier
// condition, so it depends on the side effects of OnSelection.
enum BrowserControl : int {
    kIdChooser = 1080,
    kIdParamFrame = 1093,
    kIdPeriodLabel = 1590,
    kIdPeriod = 1194,
    kIdLineLabel = 1812,
    kIdLine = 1351,
    kIdConditionCaption = 7016,
    kIdOperator = 1465,
    kIdFirstValue = 1258,
    kIdAnd = 1805,
    kIdSecondValue = 1278,
    kIdBetween = 7015,
    kIdBrowserFind = 7003,
    kIdBrowserModify = 1073,
    kIdBrowserNotes = 1077,
    kIdParamWindow = 1001,
};
constexpr UINT kTemplateBrowser = kTemplateFormulaBrowserDialog;
// These two are wParam values of kMsgTreeSelection. With the first, lParam packs a CExpression,
// with the second a CTreeGroup.
constexpr WPARAM kSelectionOfFormula = 0x800000;
constexpr WPARAM kSelectionOfItem = 7;
constexpr const char* kFirstLineName = "第1条指标线";
constexpr const char* kChooseOne = " 请选择一个公式! ";
// HideConditionControls hides these as a group on each selection, so a control added for the
// condition mode belongs here too, or it stays visible for items it does not suit.
constexpr int kConditionControls[] = {kIdPeriodLabel, kIdPeriod, kIdLineLabel,
                                      kIdLine,        kIdConditionCaption, kIdOperator,
                                      kIdFirstValue,  kIdAnd,       kIdSecondValue,
                                      kIdBetween};
// Columns the data-column list leaves out, and the one it selects.
constexpr int32_t kLeftOutColumns[] = {10047, 10058, 10068, 10073, 10074, 10125};
constexpr int32_t kPreferredColumn = 11151;

// The modify and notes buttons occupy the same rectangle, so at most one of them can be shown at a
// time.
DialogTemplate BrowserTemplate() {
    DialogTemplate t = DialogHead(kTemplateBrowser, "公式选择", kCentredModalStyle, 330, 200);
    const std::uint32_t combo = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    t.items = {
        Control("", kIdChooser, WC_TABCONTROL, WS_TABSTOP, 7, 7, 130, 186),
        Control("", kIdParamFrame, WC_STATIC, SS_ETCHEDFRAME, 144, 7, 179, 70),
        LText("分析周期", kIdPeriodLabel, 144, 84, 36, 9),
        Control("", kIdPeriod, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 184, 82,
                70, 120),
        RText("指标线", kIdLineLabel, 144, 102, 36, 9),
        Control("", kIdLine, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 184, 100,
                139, 120),
        LText("满足下面条件", kIdConditionCaption, 144, 118, 60, 9),
        Control("", kIdOperator, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 144,
                130, 44, 120),
        Control("", kIdFirstValue, WC_COMBOBOX, combo, 192, 130, 52, 120),
        CText("与", kIdAnd, 246, 132, 10, 9),
        Control("", kIdSecondValue, WC_COMBOBOX, combo, 258, 130, 44, 120),
        LText("之间", kIdBetween, 304, 132, 20, 9),
        PushButton("查找&F", kIdBrowserFind, 144, 179, 40, 14),
        PushButton("修改&U", kIdBrowserModify, 188, 179, 40, 14, 0, WS_VISIBLE),
        PushButton("注释&E", kIdBrowserNotes, 188, 179, 40, 14),
        DefPushButton("确定&Q", IDOK, 233, 179, 43, 14),
        PushButton("取消&T", IDCANCEL, 280, 179, 43, 14),
    };
    return t;
}

}  // namespace

// Each dialog constructor calls this; the once_flag keeps a second dialog from adding the same
// template again.
void RegisterBrowserTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), BrowserTemplate()); });
}

CDlgFormulaBrowser::CDlgFormulaBrowser(Window* parent, OpenExpressParam* request)
    : CTavBaseDialog(kTemplateBrowser, parent), request_(request), resultWindow_(GetHostWindow()) {
    RegisterBrowserTemplate();
}

CDlgFormulaBrowser::~CDlgFormulaBrowser() = default;

// Reads the control's own style bit, so the answer does not depend on whether the dialog itself is
// on screen. An id without a control counts as not shown.
bool CDlgFormulaBrowser::Shown(int id) const {
    const Window* w = GetDlgItem(id);
    return w != nullptr && (w->GetStyle() & WS_VISIBLE) != 0;
}

// Attaches the controls first, because both branches below fill or select in them. The condition
// branch returns early and ignores request_; the browser branch derives the trees to copy, their
// filter and the title from it.
bool CDlgFormulaBrowser::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    period_.SubclassDlgItem(kIdPeriod, this);
    line_.SubclassDlgItem(kIdLine, this);
    operator_.SubclassDlgItem(kIdOperator, this);
    first_.SubclassDlgItem(kIdFirstValue, this);
    second_.SubclassDlgItem(kIdSecondValue, this);
    // Periods are numbered from 1 but list rows from 0, so row 5, which the selection code uses as
    // default, holds period name 6.
    for (int n = 1; n <= kSelPeriodCount; ++n) period_.AddString(GetPeriodName(n).c_str());
    Rect frame;
    // The parameter window takes the place of the etched frame, whose rectangle arrives in screen
    // coordinates and must be converted first.
    GetDlgItem(kIdParamFrame)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    params_.Create(this, frame, kIdParamWindow);
    params_.SetTextFont(GetDialogFont());
    chooser_.SubclassFrom(kIdChooser, this);
    CTreeCtrlFormula& tree = chooser_.tree();
    tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    tree.SetImageList(FormulaImages(), TVSIL_NORMAL);
    CDlgFormulaMan* manager = GetFormulaManDialog();
    tree.SetOwner(manager);
    HideConditionControls();
    if (mode_ == kConditionMode) {
        if (manager != nullptr) manager->CopyTreesInto(&tree, CTreeCtrlFormula::kCopyFromManager);
        tree.AddSpecialRoot(kCurrentSelectionRootName, 3, kConditionDataColumn);
        SetWindowText("选择条件");
        PresetFromCondition();
        return true;
    }
    uint32_t flags = CTreeCtrlFormula::kCopyFromManager;
    int32_t filter = 0;
    int kinds = 0;
    if (request_ != nullptr) {
        // The request carries untyped pointers: data must be null or point to a std::string, and
        // object must be null or point to a CExpression.
        if (const auto* title = static_cast<const std::string*>(request_->data); title && !title->empty())
            SetWindowText(*title);
        // For this kind of request the tabs are removed and the tree is placed again, so that it
        // fills the area they took.
        if ((request_->kind & 0x700) && (request_->kind & 0xF0) == 0x10) {
            flags = 0x90008;
            chooser_.DeleteAllItems();
            chooser_.PlaceTree();
        }
        filter = request_->first;
        // The unsigned comparison also catches negative filters: -1 becomes 0xFFFFFFFF and sets
        // the flag.
        if (uint32_t(request_->first) > 0xFFFFFF) flags |= CTreeCtrlFormula::kCopyNoGroups;
        kinds = int(request_->kind & 0xF);
    }
    if (manager != nullptr) {
        // Without kind bits the manager copies its trees itself, and neither flags nor filter has
        // an effect.
        if (kinds == 0) {
            manager->CopyTreesInto(&tree, CTreeCtrlFormula::kCopyFromManager);
        } else {
            // The low four bits are a mask of formula kinds. A value of 5 copies the trees of
            // kinds 1 and 4.
            for (int kind : {1, 2, 4, 8})
                if ((kinds & kind) != 0)
                    tree.CopyTree(manager->FindTreeByKind(kind), flags, filter);
        }
    }
    tree.ExpandAll();
    auto* wanted = request_ != nullptr ? static_cast<CExpression*>(request_->object) : nullptr;
    if (!tree.SelectFormula(wanted)) tree.SelectFormula(nullptr);
    return true;
}

void CDlgFormulaBrowser::HideConditionControls() {
    for (int id : kConditionControls) GetDlgItem(id)->ShowWindow(SW_HIDE);
    GetDlgItem(kIdBrowserModify)->ShowWindow(SW_HIDE);
    GetDlgItem(kIdBrowserNotes)->ShowWindow(SW_HIDE);
    params_.ShowWindow(SW_HIDE);
}

CExpression* CDlgFormulaBrowser::SelectedFormula() const {
    // tree() is not callable on a const chooser; the cast lets this query stay const.
    CTreeCtrlFormula& tree = const_cast<CExpTabCtrl&>(chooser_).tree();
    return tree.GetSelectedFormula();
}

// Only the leading names are offered, so the row number is also the operator code that OnOK
// stores. Formula lines use six names, data columns four.
void CDlgFormulaBrowser::FillOperators(int count) {
    operator_.ResetContent();
    int total = 0;
    const char* const* names = GetComparisonNames(&total);
    for (int i = 0; i < std::min(count, total); ++i) operator_.AddString(names[i]);
    operator_.SetCurSel(0);
}

// Expects that OnSelection has just hidden the optional controls, since it mainly shows what the
// formula needs. In condition mode it also overwrites kind, name and, except for kFormulaTech, the
// operator in condition_; a caller that wants to keep old values must save them first.
void CDlgFormulaBrowser::SelectFormula(CExpression* formula) {
    if (mode_ == kConditionMode) {
        condition_.kind = formula->GetKind();
        condition_.formulaName = formula->GetName();
        period_.SetCurSel(5);
        GetDlgItem(kIdPeriod)->ShowWindow(SW_SHOW);
        GetDlgItem(kIdPeriodLabel)->ShowWindow(SW_SHOW);
        if (formula->GetKind() == kFormulaTech) {
            SetDlgItemText(kIdLineLabel, "指标线");
            GetDlgItem(kIdLineLabel)->ShowWindow(SW_SHOW);
            line_.ResetContent();
            std::vector<CFormulaDrawParam> lines;
            std::string paramText;
            CValue* entry = nullptr;
            CMapVariabile* table = GetFormulaTable();
            // The lines are read only if the table entry for this name and kind holds this very
            // object, not another formula of the same name.
            if (table != nullptr && table->LookupFormula(formula->GetName(), formula->GetKind(), &entry) &&
                HeldFormulaValue(entry) != nullptr && HeldFormulaValue(entry)->GetFormula() == formula) {
                const bool compiled = formula->GetTree() != nullptr;
                // The draw parameters are read from the compiled formula. One that was not
                // compiled before is reset afterwards, so that browsing does not leave it
                // compiled.
                if (!compiled) formula->Compile();
                formula->GetDrawParams(&paramText, &lines);
                if (!compiled) formula->ResetCompiled();
            }
            // No lines, or a single one without a name, gives one placeholder row. OnOK turns that
            // text back into an empty line name.
            if (lines.empty() || (lines.size() == 1 && lines[0].name[0] == '\0')) {
                line_.AddString(kFirstLineName);
            } else {
                for (const CFormulaDrawParam& line : lines) line_.AddString(line.name);
            }
            // The line must be selected before OperatorFollowUp runs, because that method leaves
            // the selected line out of the values to compare with.
            line_.SetCurSel(line_.GetCount() - 1);
            line_.ShowWindow(SW_SHOW);
            GetDlgItem(kIdConditionCaption)->ShowWindow(SW_SHOW);
            FillOperators(6);
            operator_.ShowWindow(SW_SHOW);
            first_.ShowWindow(SW_SHOW);
            OperatorFollowUp();
        } else {
            // These kinds have no operator list. Their codes 8 to 10 lie above the six list rows,
            // which is how PresetFromCondition knows not to select a row for them.
            condition_.comparison.op = formula->GetKind() == kFormulaExplorer ? 8
                                       : formula->GetKind() == kFormulaSystem ? 9
                                                                              : 10;
            if (formula->GetKind() == kFormulaSystem) SetDlgItemText(kIdLineLabel, "发出");
            GetDlgItem(kIdLineLabel)->ShowWindow(SW_HIDE);
        }
    }
    GetDlgItem(kIdBrowserNotes)->ShowWindow(SW_SHOW);
    params_.ShowWindow(SW_SHOW);
    if (CDlgFormulaMan* manager = GetFormulaManDialog()) {
        CDlgNotesAndEidolon* notes = manager->GetNotesWindow();
        // The notes follow the selection only while their window is already open; selecting a
        // formula does not open it.
        if (notes != nullptr && notes->IsWindowVisible())
            notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
    }
    const std::string wizard = formula->GetParamWizard();
    CMapVariabile* table = formula->GetParamTable();
    // Wizard text takes precedence over plain parameter lines. Lines are shown only for a table
    // with more than one entry; otherwise the window is cleared, so that nothing of the previous
    // formula remains.
    if (!wizard.empty()) {
        params_.SetText(wizard, table, false);
    } else if (table != nullptr && table->GetCount() > 1) {
        const std::vector<std::string> lines = ParamLinesOf(formula);
        params_.SetLines(lines.empty() ? nullptr : &lines, table, false);
    } else {
        params_.Clear();
    }
    params_.Invalidate();
}

// Condition on a data column instead of a formula: no period is offered, the line list holds
// column names, and the second value stays hidden.
void CDlgFormulaBrowser::SelectDataColumnRoot() {
    condition_.kind = kConditionDataColumn;
    condition_.formulaName = kCurrentSelectionRootName;
    GetDlgItem(kIdPeriod)->ShowWindow(SW_HIDE);
    GetDlgItem(kIdPeriodLabel)->ShowWindow(SW_HIDE);
    period_.SetCurSel(5);
    SetDlgItemText(kIdLineLabel, "指标");
    GetDlgItem(kIdLineLabel)->ShowWindow(SW_SHOW);
    line_.ResetContent();
    const HostConnection* host = GetHostConnection();
    if (host != nullptr && host->columns != nullptr) {
        for (const char* group : {"股本数据", "财务数据"}) {
            auto at = host->columns->find(group);
            if (at == host->columns->end()) continue;
            for (const auto& [id, name] : at->second) {
                if (std::find(std::begin(kLeftOutColumns), std::end(kLeftOutColumns), id) !=
                    std::end(kLeftOutColumns)) {
                    continue;
                }
                const int row = line_.AddString(name.c_str());
                // The column id travels with the row. OnOK stores this id rather than the name,
                // and PresetFromCondition looks the row up by it.
                line_.SetItemData(row, std::uintptr_t(id));
                if (id == kPreferredColumn) line_.SetCurSel(row);
            }
        }
    }
    line_.ShowWindow(SW_SHOW);
    GetDlgItem(kIdConditionCaption)->ShowWindow(SW_SHOW);
    FillOperators(4);
    operator_.ShowWindow(SW_SHOW);
    first_.ShowWindow(SW_SHOW);
    for (int id : {kIdAnd, kIdSecondValue, kIdBetween}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    first_.ResetContent();
    second_.ResetContent();
}

// Rebuilds the value boxes after a change of operator or line. The second value appears only for
// the between operator. With lines A, B and C and B selected, both boxes offer A and C.
void CDlgFormulaBrowser::OperatorFollowUp() {
    const bool between = operator_.GetCurSel() == kSelBetween;
    for (int id : {kIdAnd, kIdSecondValue, kIdBetween})
        GetDlgItem(id)->ShowWindow(between ? SW_SHOW : SW_HIDE);
    first_.ResetContent();
    second_.ResetContent();
    // Without a formula, or for a data column, there are no other lines to compare with, so the
    // boxes stay empty.
    if (condition_.kind == INT32_MIN || condition_.kind == 17 || condition_.kind == kConditionDataColumn)
        return;
    // A single line has no partner, as one is not offered for comparison with itself.
    if (line_.GetCount() < 2) return;
    for (int i = 0; i < line_.GetCount(); ++i) {
        if (i == line_.GetCurSel()) continue;
        first_.AddString(line_.GetLBText(i).c_str());
        second_.AddString(line_.GetLBText(i).c_str());
    }
}

void CDlgFormulaBrowser::OnSelection(WPARAM what, LPARAM item) {
    // INT32_MIN marks that nothing usable is selected. It is set before the item is examined, so
    // that OnOK cannot accept the previous condition after a move to a group or another plain
    // item.
    condition_.kind = INT32_MIN;
    HideConditionControls();
    if (what == kOpenFormulaFromTree) {
        // A request to open a formula goes to the manager and ends here, without showing any
        // details in this dialog.
        auto* formula = UnpackPtr<CExpression>(item);
        CDlgFormulaMan* manager = GetFormulaManDialog();
        if (formula != nullptr && manager != nullptr) manager->OpenFormula(formula);
        return;
    }
    if (what == kSelectionOfFormula) {
        if (auto* formula = UnpackPtr<CExpression>(item)) SelectFormula(formula);
        return;
    }
    if (what == kSelectionOfItem && mode_ == kConditionMode) {
        auto* record = UnpackPtr<CTreeGroup>(item);
        if (record != nullptr && record->code == kConditionDataColumn) SelectDataColumnRoot();
    }
}

// Selects the item the condition names, then restores the line, operator, values and period. The
// steps build on each other: the selection fills the lists, the line must be set before the values
// are rebuilt, and the value texts come last. An unknown kind or a formula no longer in the table
// leaves the dialog without a preset.
void CDlgFormulaBrowser::PresetFromCondition() {
    CTreeCtrlFormula& tree = chooser_.tree();
    const int32_t kind = condition_.kind;
    if (kind == 1 || kind == 2 || kind == 4 || kind == 8) {
        CValue* entry = nullptr;
        CMapVariabile* table = GetFormulaTable();
        if (table == nullptr || !table->LookupFormula(condition_.formulaName, kind, &entry)) return;
        CExpValue* held = HeldFormulaValue(entry);
        if (held == nullptr) return;
        // OnSelection may overwrite the operator and other parts of condition_, so a copy is taken
        // first and the saved parts are put back afterwards.
        SingleSelCondition stored;
        stored.Copy(&condition_);
        tree.SelectFormula(held->GetFormula());
        OnSelection(kSelectionOfFormula, PackPtr(held->GetFormula()));
        condition_.comparison.Copy(stored.comparison);
        condition_.period = stored.period;
        condition_.lineName = stored.lineName;
    } else if (kind == kConditionDataColumn) {
        HTREEITEM root = tree.FindRootItem(kCurrentSelectionRootName);
        if (root == nullptr) return;
        tree.SelectItem(root);
        const std::string line = condition_.lineName;
        OnSelection(kSelectionOfItem, PackPtr(tree.RecordOf(root)));
        condition_.lineName = line;
    } else {
        return;
    }
    std::string lineText = condition_.lineName;
    // For a data column the stored name is the id in decimal digits. It is replaced by the text of
    // the row with that id, so that the search below works for both kinds.
    if (kind == kConditionDataColumn) {
        for (int i = 0; i < line_.GetCount(); ++i)
            if (std::to_string(line_.GetItemData(i)) == lineText) lineText = line_.GetLBText(i);
    }
    for (int i = 0; i < line_.GetCount(); ++i) {
        const std::string entry = line_.GetLBText(i);
        // A row matches if it begins with the stored text, regardless of case, and the first match
        // wins. An empty name, as stored for the placeholder, therefore matches row 0.
        if (base::CompareNoCase(entry.substr(0, lineText.size()), lineText) == 0) {
            line_.SetCurSel(i);
            break;
        }
    }
    // Setting the selection from code raises no change notification, so the follow-up is called
    // here directly.
    if (condition_.comparison.op < 6) {
        operator_.SetCurSel(condition_.comparison.op);
        OperatorFollowUp();
    }
    // Must come after OperatorFollowUp, which resets both boxes.
    first_.SetWindowText(TrimNumberText(condition_.comparison.first));
    second_.SetWindowText(TrimNumberText(condition_.comparison.second));
    int index = -1;
    GetPeriodName(condition_.period, &index);
    // The index stays -1 if the period has no place in the list, and the default chosen by the
    // selection remains.
    if (index >= 0) period_.SetCurSel(index);
}

// A condition with a valid kind is written to condition_, a formula in browser mode is delivered
// as the request demands. In the remaining cases the user is told to choose a formula and the
// dialog stays open.
void CDlgFormulaBrowser::OnOK() {
    if (mode_ == kConditionMode && condition_.kind != INT32_MIN) {
        if (period_.GetCurSel() >= 0)
            condition_.period = int16_t(GetPeriodFromName(period_.GetLBText(period_.GetCurSel())));
        // The text of the box serves only when no row is selected. Otherwise the row text is
        // taken, and a nonzero item data, the column id, replaces it: a row with id 11151 is
        // stored as "11151".
        std::string line = line_.GetWindowText();
        if (const int row = line_.GetCurSel(); row >= 0) {
            line = line_.GetLBText(row);
            if (line_.GetItemData(row) != 0) line = std::to_string(int(line_.GetItemData(row)));
        }
        condition_.lineName = line == kFirstLineName ? std::string() : line;
        // These kinds compare no values, so leftovers of an earlier condition are cleared. The
        // operator keeps the code that SelectFormula gave it.
        if (condition_.kind == 2 || condition_.kind == 4 || condition_.kind == 8) {
            condition_.lineName.clear();
            condition_.comparison.first.clear();
            condition_.comparison.second.clear();
        } else {
            condition_.comparison.op = uint8_t(operator_.GetCurSel());
            condition_.comparison.first = first_.GetWindowText();
            condition_.comparison.second = second_.GetWindowText();
        }
        EndDialog(IDOK);
        return;
    }
    CExpression* formula = SelectedFormula();
    if (mode_ == kBrowserMode && request_ != nullptr && formula != nullptr) {
        // With bit 0x800 the caller reads the result from the request itself. Otherwise a bit of
        // 0x700 asks for a message, and bits 0xF0 choose its form: 0x120 sends compileData with
        // kBrowserResultA.
        if (request_->kind & 0x800) {
            if ((request_->kind & 0xF) <= 8) request_->object = formula;
        } else if (request_->kind & 0x700) {
            const HostMessages& messages = GetHostMessages();
            const LPARAM lParam = PackPtr(formula);
            // The handle was taken when the dialog was constructed, and the window may have closed
            // since.
            if (resultWindow_ != 0 && ui::IsWindow(resultWindow_)) {
                switch (request_->kind & 0xF0) {
                    case 0x10: ui::SendMessage(resultWindow_, messages.compileDragData, 0x1004, lParam); break;
                    case 0x20: ui::SendMessage(resultWindow_, messages.compileData, kBrowserResultA, lParam); break;
                    case 0x30: ui::SendMessage(resultWindow_, messages.compileData, kBrowserResultB, lParam); break;
                    default: ui::SendMessage(resultWindow_, messages.compileDragData, 0x1003, lParam); break;
                }
            }
        }
        EndDialog(IDOK);
        return;
    }
    ui::MessageBox(m_hWnd, kChooseOne, " 提示 ", MB_OK);
}

// Only the bands 0x20 and 0x30 are told of a cancellation. They get the same message and code as
// for a result, with kBrowserCancelled in place of the formula, so the receiver must test for it
// before unpacking a pointer.
void CDlgFormulaBrowser::OnCancel() {
    if (mode_ == kBrowserMode && request_ != nullptr && (request_->kind & 0x700) &&
        resultWindow_ != 0 && ui::IsWindow(resultWindow_)) {
        const uint32_t band = request_->kind & 0xF0;
        if (band == 0x20 || band == 0x30) {
            ui::SendMessage(resultWindow_, GetHostMessages().compileData,
                            band == 0x20 ? kBrowserResultA : kBrowserResultB, kBrowserCancelled);
        }
    }
    EndDialog(IDCANCEL);
}

LRESULT CDlgFormulaBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgTreeSelection) {
        OnSelection(wParam, lParam);
        return 0;
    }
    const UINT drag = GetHostMessages().compileDragData;
    // The test for 0 keeps an unset message number from matching a message 0.
    if (drag != 0 && message == drag && wParam == 0x1002) {
        auto* formula = UnpackPtr<CExpression>(lParam);
        // The details are updated only if the tree contains the formula, so list and selection
        // cannot drift apart.
        if (formula != nullptr && chooser_.tree().SelectFormula(formula))
            OnSelection(kSelectionOfFormula, lParam);
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgFormulaBrowser::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // A new line matters as much as a new operator, since the selected line is left out of the
    // value boxes.
    if (HIWORD(wParam) == CBN_SELCHANGE && (id == kIdOperator || id == kIdLine)) {
        OperatorFollowUp();
        return true;
    }
    switch (id) {
        case kIdBrowserFind:
            // The search is limited to the kinds of the request; without a request the mask 0xFFFF
            // is passed.
            OpenFormulaFind(this, request_ != nullptr ? (request_->kind & 0xF) : 0xFFFF);
            return true;
        case kIdBrowserModify:
            if (CExpression* formula = SelectedFormula())
                if (CDlgFormulaMan* manager = GetFormulaManDialog()) manager->OpenFormula(formula);
            return true;
        case kIdBrowserNotes:
            if (CExpression* formula = SelectedFormula()) {
                if (CDlgFormulaMan* manager = GetFormulaManDialog())
                    if (CDlgNotesAndEidolon* notes = manager->GetNotesWindow())
                        notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
            } else {
                ui::MessageBox(m_hWnd, kChooseOne, " 提示 ", MB_OK);
            }
            return true;
        default:
            break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}
