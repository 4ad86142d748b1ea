// The notes, wizard-text and parameter windows, and the function list.
#include "formula_manager/notes_window.h"

#include <mutex>

#include "base/text.h"
#include "common/ui/dialog_head.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_source_editor.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/manager_ids.h"
#include "ui/commctrl.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/system.h"

using namespace ui;

namespace {

// Shows a formula's notes, its wizard text or its editable parameters in one resizable dialog, and
// lists the functions by class so that a call can be sent to the formula editor. The first dialog
// keeps its mode from construction, and the mode decides which of three overlapping controls is
// visible, laid out and read. A Show method remembers or fills what is to be shown, and OnOK
// writes notes back. The function dialog fills its second list from the class chosen in the first,
// keeps pointers to the functions in the rows, and hands the chosen one to InsertFunction.
constexpr UINT kTemplateNotesWindow = 239;
constexpr UINT kTemplateFunctions = 339;
// The notes edit comes from the template; the wizard edit and the parameter window are created in
// OnInitDialog under the other two ids.
enum NotesControl : int { kIdNotesEdit = 1199, kIdWizardEdit = 1200, kIdParamWindow = 1001 };
enum FunctionControl : int {
    kIdHelpEdit = 1023,
    kIdClassList = 1308,
    kIdFunctionList = 1309,
    kIdInsert = 1094,
};
// Indexed by mode. The text serves alone as the first caption and later as a suffix, so a formula
// named MA shows "MA参数修改" in parameter mode.
constexpr const char* kModeTitles[3] = {"指标用法", "参数精灵", "参数修改"};

// Sizes here are dialog units and only give the starting look. The frame can be dragged, so Layout
// recomputes the places in pixels.
DialogTemplate NotesTemplate() {
    DialogTemplate t = DialogHead(kTemplateNotesWindow, "指标说明",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 220, 140);
    t.items = {
        EditText(kIdNotesEdit, 4, 4, 212, 112,
                 ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP),
        PushButton("保存", IDOK, 110, 122, 50, 14),
        PushButton("关闭", IDCANCEL, 166, 122, 50, 14),
    };
    return t;
}

DialogTemplate FunctionTemplate() {
    DialogTemplate t = DialogHead(kTemplateFunctions, "函数管理",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 300, 200);
    t.items = {
        LText("函数类型", IDC_STATIC, 7, 5, 60, 9),
        Control("", kIdClassList, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER |
                    WS_TABSTOP,
                7, 16, 70, 112),
        LText("函数名称", IDC_STATIC, 84, 5, 60, 9),
        Control("", kIdFunctionList, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 84, 16,
                209, 112),
        EditText(kIdHelpEdit, 7, 134, 286, 42, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
        PushButton("新建", 1069, 7, 181, 10, 10, 0, WS_VISIBLE),
        PushButton("修改", 1073, 20, 181, 10, 10, 0, WS_VISIBLE),
        DefPushButton("插入", kIdInsert, 187, 181, 50, 14),
        PushButton("关闭", IDCANCEL, 243, 181, 50, 14),
    };
    return t;
}

// Both dialog constructors come through here, and the templates must be registered before
// CreateOver asks for them by id. The once flag keeps a second dialog from adding them again.
void RegisterNotesTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), NotesTemplate());
        AddDialogTemplate(LibraryResources(), FunctionTemplate());
    });
}

}  // namespace

// Gives the formula's wizard text as lines, or its default lines if it has none. Carriage returns
// are dropped and each newline ends a line, so "a\r\n\r\nb" gives "a", "" and "b". A null formula
// gives an empty list.
std::vector<std::string> ParamLinesOf(CExpression* formula) {
    std::vector<std::string> lines;
    if (formula == nullptr) return lines;
    const std::string wizard = formula->GetParamWizard();
    if (!wizard.empty()) {
        std::string line;
        for (char c : wizard) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        // Text that does not end in a newline still has its last line here; after a closing
        // newline there is nothing left to add.
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    lines = formula->MakeDefaultEidolon();
    // A default of fewer than two lines counts as no lines, which makes ShowParams pass null and
    // the parameter window show its "no parameters" message.
    if (lines.size() < 2) lines.clear();
    return lines;
}

// --- CDlgNotesAndEidolon ---

CDlgNotesAndEidolon::CDlgNotesAndEidolon(int mode) : mode_(mode) { RegisterNotesTemplates(); }

// The window goes while the member controls still exist, because messages sent during its
// destruction can still reach this class.
CDlgNotesAndEidolon::~CDlgNotesAndEidolon() {
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CDlgNotesAndEidolon::CreateOver(Window* parent) {
    ResourceScope resources(LibraryResources());
    return Create(kTemplateNotesWindow, parent);
}

// Builds the two controls the template lacks. Their 10 x 10 rectangles are placeholders:
// ShowModeControl ends in Layout, which gives the visible one its real size.
bool CDlgNotesAndEidolon::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    wizardEdit_.CreateEx(WS_EX_CLIENTEDGE, WC_EDIT, "",
                         WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                             WS_VSCROLL,
                         Rect(0, 0, 10, 10), this, kIdWizardEdit);
    wizardEdit_.SendMessage(WM_SETFONT, WPARAM(GetDialogFont()), 0);
    params_.Create(this, Rect(0, 0, 10, 10), kIdParamWindow);
    params_.SetTextFont(GetDialogFont());
    CenterWindow();
    ShowModeControl();
    SetWindowText(kModeTitles[mode_]);
    return true;
}

// Shows the control of the current mode and hides the other two, then lays out again because
// Layout sizes just the visible one.
void CDlgNotesAndEidolon::ShowModeControl() {
    GetDlgItem(kIdNotesEdit)->ShowWindow(mode_ == kNotesMode ? SW_SHOW : SW_HIDE);
    wizardEdit_.ShowWindow(mode_ == kWizardTextMode ? SW_SHOW : SW_HIDE);
    params_.ShowWindow(mode_ == kParamMode ? SW_SHOW : SW_HIDE);
    Layout();
}

void CDlgNotesAndEidolon::Layout() {
    Window* close = GetDlgItem(IDCANCEL);
    Window* save = GetDlgItem(IDOK);
    // WM_SIZE also leads here and may come before the buttons exist.
    if (close == nullptr || save == nullptr) return;
    Rect client, button;
    GetClientRect(&client);
    close->GetWindowRect(&button);
    // The button rectangle is in screen coordinates, so nothing but its width and height is used.
    const int w = button.Width(), h = button.Height();
    const int top = client.bottom - h - 4;
    close->MoveWindow(client.right - w - 5, top, w, h);
    // With a client width of 300 and buttons 50 wide, close starts at 245 and save at 190, a gap
    // of 5; in wizard-text mode save starts at 185, a gap of 10.
    save->MoveWindow(client.right - 2 * w - (mode_ == kWizardTextMode ? 15 : 10), top, w, h);
    const Rect area(4, 4, client.right - 4, top - 4);
    Window* control = mode_ == kNotesMode ? GetDlgItem(kIdNotesEdit)
                      : mode_ == kWizardTextMode ? static_cast<Window*>(&wizardEdit_)
                                                 : static_cast<Window*>(&params_);
    if (control != nullptr && control->GetSafeHwnd() != 0) control->MoveWindow(area);
}

// Without a window the last text given to SetText is the answer. Parameter mode has no text of its
// own and gives an empty string.
std::string CDlgNotesAndEidolon::GetText() const {
    if (GetSafeHwnd() == 0) return pending_;
    if (mode_ == kNotesMode) return GetDlgItemText(kIdNotesEdit);
    if (mode_ == kWizardTextMode) return wizardEdit_.GetWindowText();
    return {};
}

void CDlgNotesAndEidolon::SetText(const std::string& text) {
    pending_ = text;
    if (GetSafeHwnd() == 0) return;
    if (mode_ == kNotesMode) SetDlgItemText(kIdNotesEdit, text);
    if (mode_ == kWizardTextMode) wizardEdit_.SetWindowText(text);
}

// Forgetting the formula matters as much as emptying the controls: OnOK and the update message
// would otherwise still use the old pointer.
void CDlgNotesAndEidolon::Clear() {
    SetText("");
    if (mode_ == kParamMode) params_.Clear();
    formula_ = nullptr;
}

void CDlgNotesAndEidolon::ShowNotes(CExpression* formula, const std::string& name,
                                    const std::string& text) {
    // Kept so that OnOK knows which formula receives the edited notes; the pointer is borrowed and
    // must stay valid until the dialog is closed or cleared.
    formula_ = formula;
    SetWindowText(name + kModeTitles[kNotesMode]);
    SetText(text);
    ShowModeControl();
    ShowWindow(SW_SHOWNORMAL);
}

void CDlgNotesAndEidolon::ShowEidolonText(const std::string& name, const std::string& text) {
    SetWindowText(name + kModeTitles[kWizardTextMode]);
    SetText(text);
    ShowModeControl();
    ShowWindow(SW_SHOWNORMAL);
}

// Prefers the formula's own wizard text, which flows as running text, and falls back to label
// lines. A null formula just clears the remembered pointer and leaves the window as it was.
void CDlgNotesAndEidolon::ShowParams(CExpression* formula) {
    formula_ = formula;
    if (formula == nullptr) return;
    SetWindowText(formula->GetName() + kModeTitles[kParamMode]);
    // The window is sized and shown before the parameters are set, since text is broken at the
    // current client width and the first edit takes the focus only if it is visible.
    ShowModeControl();
    ShowWindow(SW_SHOWNORMAL);
    CMapVariabile* table = formula->GetParamTable();
    const std::string wizard = formula->GetParamWizard();
    if (!wizard.empty()) {
        params_.SetText(wizard, table, true);
    } else {
        const std::vector<std::string> lines = ParamLinesOf(formula);
        params_.SetLines(lines.empty() ? nullptr : &lines, table, true);
    }
}

// Parameter values need no collecting here, as the edits store them while the user types. Clearing
// the parameter window drops its pointers into the formula's table before the formula is
// forgotten. The dialog is hidden, not destroyed, and can be shown again.
void CDlgNotesAndEidolon::OnOK() {
    if (mode_ == kNotesMode && formula_ != nullptr) formula_->SetNotes(GetText());
    if (mode_ == kParamMode) params_.Clear();
    ShowWindow(SW_HIDE);
    formula_ = nullptr;
    if (CDlgFormulaMan* manager = GetFormulaManDialog()) manager->SaveAllTrees();
}

// Leaves the notes of the formula untouched, because SetNotes is called from OnOK alone.
void CDlgNotesAndEidolon::OnCancel() {
    if (mode_ == kParamMode) params_.Clear();
    ShowWindow(SW_HIDE);
    formula_ = nullptr;
}

LRESULT CDlgNotesAndEidolon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT update = GetHostMessages().compileUpdateData;
    // The message number is obtained at run time. Zero means there is none yet, and without the
    // test WM_NULL, which is also 0, would match.
    if (update != 0 && message == update) {
        // A parameter changed in place: the host recomputes with the formula.
        if (formula_ != nullptr) SendHostMessage(update, 0, PackPtr(formula_));
        return 0;
    }
    // A zero lParam means a client area of no size, as when minimised, which would give Layout
    // negative widths.
    if (message == WM_SIZE && lParam != 0) Layout();
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

// --- CDlgFunctionMan ---

CDlgFunctionMan::CDlgFunctionMan(CDlgFormulaEdit* editor) : editor_(editor) {
    RegisterNotesTemplates();
}

bool CDlgFunctionMan::CreateOver(Window* parent) {
    ResourceScope resources(LibraryResources());
    return Create(kTemplateFunctions, parent);
}

LRESULT CFunctionHelpEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_RBUTTONDOWN) return CTavEdit::WindowProc(message, wParam, lParam);
    // The selection is read before the base class handles the click, because that handling may
    // change it. If nothing was selected, the whole help text is selected afterwards; an existing
    // selection is left alone.
    int start = 0, end = 0;
    GetSel(start, end);
    const LRESULT result = CTavEdit::WindowProc(message, wParam, lParam);
    if (start == end) {
        SetSel(0, -1);
        ScrollCaret();
    }
    return result;
}

bool CDlgFunctionMan::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    classes_.SubclassDlgItem(kIdClassList, this);
    functions_.SubclassDlgItem(kIdFunctionList, this);
    help_.SubclassDlgItem(kIdHelpEdit, this);
    classes_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    functions_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    Rect r;
    classes_.GetClientRect(&r);
    // The scroll bar's width is left free so that a vertical bar does not force a horizontal one.
    classes_.InsertColumn(0, "", LVCFMT_LEFT, r.Width() - GetSystemMetrics(SM_CXVSCROLL));
    // The row number is the class number FillClass expects, 0 to 11, so the order of the names
    // matters.
    for (int i = 0; i < 12; ++i)
        classes_.InsertItem(i, (std::string(kFunctionClassNames[i]) + "函数").c_str());
    functions_.InsertColumn(0, "请选择函数：", LVCFMT_CENTER, 280);
    for (int id : {1069, 1073}) {
        GetDlgItem(id)->EnableWindow(false);
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    }
    FillClass(0);
    return true;
}

// Class 0 lists the functions of every class, the others those whose category equals the index. An
// index outside 0 to 11 leaves the list as it is, while a missing function table leaves it empty.
void CDlgFunctionMan::FillClass(int classIndex) {
    if (classIndex < 0 || classIndex > 11) return;
    functions_.DeleteAllItems();
    CMapVariabile* table = GetFunctionTable();
    if (table == nullptr) return;
    table->ForEach([&](const std::string& key, CValue* value) {
        auto* function = dynamic_cast<CFunExpresion*>(value);
        // Entries that are not functions are skipped, and so are ids with the top bit of their low
        // 16 bits set: 0x8003 is left out, 0x0003 is listed.
        if (function == nullptr || (uint16_t(function->GetId()) & 0x8000)) return;
        if (classIndex != 0 && CFunExpresion::CategoryOf(function->GetId()) != classIndex) return;
        const std::string description = function->GetDescription();
        const std::string text = description.empty() ? key : function->GetName() + "-" + description;
        const int row = functions_.InsertItem(functions_.GetItemCount(), text.c_str(), classIndex);
        // The pointer is packed as CValue, the type the readers unpack before their dynamic_cast;
        // packing the derived pointer could give another address. The rows borrow it from the
        // function table.
        functions_.SetItemData(row, PackPtr<std::uintptr_t>(value));
    });
}

// Sends the call form of the given function to the source editor, or that of the selected row if
// the argument is zero. With no selection, no function or no editor it does nothing.
void CDlgFunctionMan::InsertFunction(LPARAM given) {
    CValue* value = UnpackPtr<CValue>(given);
    if (value == nullptr) {
        const int row = functions_.GetNextItem(-1, LVNI_SELECTED);
        if (row >= 0) value = UnpackPtr<CValue>(LPARAM(functions_.GetItemData(row)));
    }
    auto* function = dynamic_cast<CFunExpresion*>(value);
    if (function == nullptr || editor_ == nullptr || editor_->sourceEditor() == nullptr) return;
    std::string call;
    const int caret = function->GetCallForm(&call);
    InsertTextRecord record;
    record.caretOffset = int16_t(caret);
    // The record points into the local string, so the message must be sent and not posted:
    // SendMessage returns only after the editor has handled it.
    record.text = call.c_str();
    editor_->sourceEditor()->SendMessage(kMsgTreeItemChosen, 0, PackPtr(&record));
}

LRESULT CDlgFunctionMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // In this dialog the message carries a CValue pointer to insert, or zero for the selected row.
    if (message == kMsgCompileError) {
        InsertFunction(lParam);
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgFunctionMan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = UnpackPtr<NMHDR>(lParam);
    if (header != nullptr && header->code == LVN_ITEMCHANGED) {
        // NMLISTVIEW begins with the NMHDR, so the same pointer can be read as either once the
        // code is known.
        auto* change = UnpackPtr<NMLISTVIEW>(lParam);
        if (header->idFrom == kIdClassList && change->iItem >= 0 &&
            (change->uNewState & (LVIS_SELECTED | LVIS_FOCUSED)) != 0) {
            // A row that loses its selection reports a new state without these bits and must not
            // refill the list.
            FillClass(change->iItem);
        } else if (header->idFrom == kIdFunctionList && change->iItem >= 0 && change->uNewState != 0) {
            // Reads back the pointer FillClass stored in the row; a row without a function empties
            // the help text.
            auto* function = dynamic_cast<CFunExpresion*>(
                UnpackPtr<CValue>(LPARAM(functions_.GetItemData(change->iItem))));
            SetDlgItemText(kIdHelpEdit, function != nullptr ? function->GetHelpText() : std::string());
        }
        return true;
    }
    if (header != nullptr && header->idFrom == kIdFunctionList && header->code == NM_DBLCLK) {
        InsertFunction();
        return true;
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

bool CDlgFunctionMan::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdInsert) {
        InsertFunction();
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

// Hiding keeps the filled lists and the chosen class for the next time the window is shown.
void CDlgFunctionMan::OnCancel() { ShowWindow(SW_HIDE); }
