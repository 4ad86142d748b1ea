// The formula edit dialog: loading, new formulas, compiling, saving and the default sources.
#include "formula_manager/formula_edit_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/compile_error_list.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_source_editor.h"
#include "formula_manager/formula_tree_ctrl.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/import_export_dialog.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// The edit dialog that GetCurrentEditDialog hands out. It is not owned here: OnInitDialog and
// Compile set it to their own dialog, and the destructor clears it if it still points at the
// dialog being destroyed.
CDlgFormulaEdit* g_current = nullptr;

// Used both as the id of the menu template and as the menuId of the dialog template, which is what
// ties the menu to the dialog. Both uses must keep the same value.
constexpr UINT kEditMenu = 7125;
// Smallest outer window size in pixels. OnInitDialog opens the dialog at exactly this size, and
// WindowProc holds later sizing to it.
constexpr int kMinWidth = 517;
constexpr int kMinHeight = 359;
constexpr int kStatusStrip = 38;
constexpr const char* kDefaultsSection = "公式管理";
constexpr const char* kEmptySourceText = "必须至少有一个表达式，请重试！";
constexpr int kParamRows = 100;
// The index is the function category. ShowInsertTree puts every listed function under index 0 and
// compares GetCategory with the index for 1 to 10, so reordering these names would file functions
// under the wrong branch.
constexpr const char* kFunctionClasses[11] = {"所有", "行情", "时间", "引用", "逻辑", "算术",
                                              "数学", "统计", "指标", "大盘", "常数"};

DialogTemplate EditTemplate() {
    DialogTemplate t;
    t.id = kTemplateFormulaEdit;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
              WS_MAXIMIZEBOX | DS_CENTER;
    t.cx = 290;
    t.cy = 200;
    t.fontFace = "宋体";
    t.menuId = kEditMenu;
    // Positions are in dialog units. The grid and source place controls are markers: OnInitDialog
    // reads their pixel rectangles to create the parameter grid and the source editor there, and
    // Layout goes on using the source marker as the editor's top left corner.
    t.items = {
        LText("公式名称", 1089, 6, 8, 34, 9),
        EditText(kIdEditName, 42, 6, 60, 12, ES_AUTOHSCROLL | ES_UPPERCASE | WS_TABSTOP),
        AutoCheckBox("密码保护", kIdEditPasswordCheck, 106, 7, 44, 10),
        EditText(kIdEditPassword, 152, 6, 44, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP),
        LText("公式描述", 32795, 6, 24, 34, 9),
        EditText(kIdEditDescription, 42, 22, 94, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("组", 7020, 140, 24, 10, 9),
        Control("", kIdEditGroup, WC_COMBOBOX, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 152, 22,
                44, 120),
        AutoRadioButton("主图叠加", kIdEditMainChart, 200, 7, 44, 10, WS_GROUP),
        AutoRadioButton("副图", kIdEditSubChart, 200, 23, 44, 10),
        PushButton("编译公式", kIdEditCompile, 246, 5, 40, 14),
        PushButton("保存", kIdEditSave, 246, 21, 40, 14),
        Control("", kIdEditGridPlace, WC_STATIC, 0, 6, 38, 278, 52, 0, WS_VISIBLE),
        Control("", kIdEditSourcePlace, WC_STATIC, 0, 6, 94, 278, 80, 0, WS_VISIBLE),
        EditText(kIdEditStatus, 6, 178, 200, 12, ES_READONLY | ES_AUTOHSCROLL),
        Control("", kIdEditResultTab, WC_TABCONTROL, 0, 210, 178, 60, 20, 0, WS_VISIBLE),
        PushButton("确认", IDOK, 0, 0, 10, 10, 0, WS_VISIBLE),
        PushButton("取消", IDCANCEL, 0, 0, 10, 10, 0, WS_VISIBLE),
    };
    return t;
}

MenuTemplate EditMenu() {
    MenuTemplate m;
    m.id = kEditMenu;
    m.items = {
        Popup("公式(&F)", {MenuItem("编译公式", kCmdEditCompile),
                           MenuItem("保存/退出", kCmdEditSaveExit)}),
        Popup("插入(&I)", {MenuItem("插入函数", kCmdEditInsertFunction),
                           MenuItem("插入公式", kCmdEditInsertFormula)}),
        Popup("工具(&T)", {MenuItem("函数管理", kCmdEditFunctions), MenuItem("用法注释", kCmdEditNotes),
                           MenuItem("参数精灵", kCmdEditWizard),
                           MenuItem("恢复缺省", kCmdEditRestore)}),
        Popup("设置(&S)", {MenuItem("设置公式为财务数据输出", kCmdEditFinanceOutput),
                           MenuItem("设置公式为保护", kCmdEditProtected)}),
    };
    return m;
}

// Template registration is shared by all dialogs of the process, so call_once keeps a second
// dialog from adding the same templates again. The constructor calls this, which means the
// templates exist before CreateOver asks for them.
void RegisterEditTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), EditTemplate());
        AddMenuTemplate(LibraryResources(), EditMenu());
    });
}

std::string DefaultsFile() { return GetAppSubDirectory(kSubDirSetting) + "FomulaDefault.cfg"; }

// Opens the defaults file anew on each call and creates it first if it does not exist. The
// existence check and the creation use the native form of the path, while the profile is given the
// path as it came from DefaultsFile.
std::unique_ptr<base::AppProfile> DefaultsProfile() {
    const std::string path = DefaultsFile();
    std::string native;
    base::NativePath(path, &native);
    if (!base::File::Exists(native)) base::File::CreateNew(native);
    return base::MakeIniProfile(path);
}


}  // namespace

CDlgFormulaEdit* GetCurrentEditDialog() { return g_current; }

std::string ReadDefaultSource(const std::string& key) {
    // The whole value is read: a long default source comes back whole.
    const std::string stored = base::TrimText(DefaultsProfile()->GetProfileString(kDefaultsSection, key, ""));
    std::string source;
    for (const std::string& piece : base::SplitText(stored, '?')) {
        // WriteDefaultSource ends a line with a run of five '?', so splitting yields empty pieces
        // between them. Skipping these turns the whole run back into one line end.
        if (piece.empty()) continue;
        source += piece + "\r\n";
    }
    return source;
}

void WriteDefaultSource(const std::string& key, const std::string& source) {
    std::string value;
    std::string line;
    auto flush = [&] {
        // The empty check makes "\r\n" count as one line end: '\r' writes the line out, and '\n'
        // then finds nothing to write.
        if (!line.empty()) value += line + "?????";
        line.clear();
    };
    for (char c : source) {
        if (c == '\r' || c == '\n') flush();
        else line += c;
    }
    // Writes out a last line that has no line end of its own; without this call it would be lost.
    flush();
    DefaultsProfile()->WriteProfileString(kDefaultsSection, key.c_str(), value.c_str());
}

CDlgFormulaEdit::CDlgFormulaEdit(CDlgFormulaMan* manager) : manager_(manager) {
    RegisterEditTemplates();
}

// The helper windows go before the dialog's own window. The error list was given a raw pointer to
// the editor, so errors_ is released ahead of editor_.
CDlgFormulaEdit::~CDlgFormulaEdit() {
    if (g_current == this) g_current = nullptr;
    // OnInitDialog registered the editor's window handle as the guard. It is withdrawn before that
    // window goes, so the tree class does not keep a dead handle.
    CTreeCtrlFormula::SetLeavingGuard(0);
    insertTree_.reset();
    functionList_.reset();
    errors_.reset();
    editor_.reset();
    notes_.reset();
    wizard_.reset();
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CDlgFormulaEdit::CreateOver(Window* parent) {
    // The template was added to the library's resources, so those must be the current ones while
    // Create looks it up. The scope object lasts until Create has returned.
    ResourceScope resources(LibraryResources());
    return Create(kTemplateFormulaEdit, parent);
}

bool CDlgFormulaEdit::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    groupCombo_.SubclassDlgItem(kIdEditGroup, this);
    resultTab_.SubclassDlgItem(kIdEditResultTab, this);
    resultTab_.InsertItem(0, "编译结果");
    Rect gridRect;
    GetDlgItem(kIdEditGridPlace)->GetWindowRect(&gridRect);
    ScreenToClient(&gridRect);
    // The grid is created before the editor because Layout moves both and tests just for the
    // editor: once editor_ has a window, the grid must have one too.
    grid_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                     LVS_SHOWSELALWAYS,
                 gridRect, this, kIdEditParamGrid);
    // A control created by hand does not receive the dialog's font as template controls do, so it
    // is set here.
    grid_.SendMessage(WM_SETFONT, WPARAM(GetDialogFont()), 0);
    grid_.SetupParamGrid(kParamRows);
    Rect sourceRect;
    GetDlgItem(kIdEditSourcePlace)->GetWindowRect(&sourceRect);
    ScreenToClient(&sourceRect);
    editor_ = std::make_unique<CScriptEditViewFormula>();
    editor_->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, sourceRect, this, kIdEditSource);
    editor_->LoadFunctionWords(GetFunctionTable());
    CTreeCtrlFormula::SetLeavingGuard(editor_->GetSafeHwnd());
    g_current = this;
    wizard_ = std::make_unique<CDlgNotesAndEidolon>(CDlgNotesAndEidolon::kWizardTextMode);
    wizard_->CreateOver(this);
    notes_ = std::make_unique<CDlgNotesAndEidolon>(CDlgNotesAndEidolon::kNotesMode);
    notes_->CreateOver(this);
    // The error list takes the editor's address, so the editor must already exist at this point
    // and outlive the list.
    errors_ = std::make_unique<CDlgError>(this, editor_.get());
    SetWindowPos(nullptr, 0, 0, kMinWidth, kMinHeight, SWP_NOMOVE | SWP_NOZORDER);
    // SetWindowPos may already have caused a layout through WM_SIZE, but no WM_SIZE comes if the
    // size did not change. The direct call covers that case.
    Layout();
    return true;
}

// Fits the controls to the client area. It runs on WM_SIZE and at the end of OnInitDialog, and
// repeated calls are harmless because positions are worked out from the current client size and
// from coordinates that stay fixed.
void CDlgFormulaEdit::Layout() {
    // WM_SIZE can arrive while the dialog is still being created, before the editor exists.
    if (!editor_ || editor_->GetSafeHwnd() == 0) return;
    Rect client;
    GetClientRect(&client);
    Rect sourceRect;
    GetDlgItem(kIdEditSourcePlace)->GetWindowRect(&sourceRect);
    ScreenToClient(&sourceRect);
    // Reserves the bottom 40 pixels for the status strip. With a client height of 320, the editor
    // ends at 280 and the strip runs from 281 to 319, as kStatusStrip is 38.
    const int bottom = client.bottom - 40;
    editor_->MoveWindow(sourceRect.left, sourceRect.top, client.right - sourceRect.left - 4,
                        std::max(20, bottom - sourceRect.top));
    // The top rows keep their place; the buttons and the chart place follow the right edge.
    int right = client.right - 6;
    for (int id : {kIdEditCompile, kIdEditSave}) {
        Window* button = GetDlgItem(id);
        Rect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        button->MoveWindow(right - r.Width(), r.top, r.Width(), r.Height());
    }
    // Read again after the loop above has moved the button, since the radio buttons are placed 6
    // pixels to the left of its new position.
    Rect buttonRect;
    GetDlgItem(kIdEditCompile)->GetWindowRect(&buttonRect);
    ScreenToClient(&buttonRect);
    for (int id : {kIdEditMainChart, kIdEditSubChart}) {
        Window* radio = GetDlgItem(id);
        Rect r;
        radio->GetWindowRect(&r);
        ScreenToClient(&r);
        radio->MoveWindow(buttonRect.left - 6 - r.Width(), r.top, r.Width(), r.Height());
    }
    Rect gridRect;
    grid_.GetWindowRect(&gridRect);
    ScreenToClient(&gridRect);
    grid_.MoveWindow(gridRect.left, gridRect.top, client.right - gridRect.left - 4, gridRect.Height());
    const int stripTop = bottom + 1;
    const int stripRight = client.right - 96;
    GetDlgItem(kIdEditStatus)->MoveWindow(sourceRect.left, stripTop, stripRight - sourceRect.left,
                                          kStatusStrip);
    // The error list takes the same rectangle as the status line. ShowResultList decides which of
    // the two is visible.
    if (errors_ && errors_->GetSafeHwnd())
        errors_->MoveWindow(sourceRect.left, stripTop, stripRight - sourceRect.left, kStatusStrip);
    resultTab_.MoveWindow(stripRight + 2, stripTop, 90, std::min(60, client.bottom - stripTop));
}

// Swaps the error list and the status line, which share one place at the bottom of the dialog.
// Compile shows the list after errors and after success; loading or starting a formula brings the
// status line back.
void CDlgFormulaEdit::ShowResultList(bool show) {
    if (errors_ && errors_->GetSafeHwnd()) errors_->ShowWindow(show ? SW_SHOW : SW_HIDE);
    GetDlgItem(kIdEditStatus)->ShowWindow(show ? SW_HIDE : SW_SHOW);
}

// Gives null until the editor has been created, so callers test the result before using it.
CDlgEstopPeriod* CDlgFormulaEdit::periods() { return editor_ ? editor_->periods(false) : nullptr; }

void CDlgFormulaEdit::SetTitle(int kind, const std::string& name) {
    const char* kindName = kind == kFormulaTech       ? kTechTreeName
                           : kind == kFormulaExplorer ? kExplorerTreeName
                           : kind == kFormulaSystem   ? kSystemTreeName
                           : kind == kFormulaKColor   ? kKColorTreeName
                                                      : nullptr;
    // An unknown kind leaves the current title as it was.
    if (kindName == nullptr) return;
    SetWindowText(std::string(kindName) + "-" + name);
}

// Prepares the dialog for a formula that is not yet in the table. OnInitDialog must have run,
// because the editor, notes and wizard windows are used here without a check.
void CDlgFormulaEdit::ResetForNew(int kind) {
    if (errors_) errors_->Clear();
    // With no key, Save stores no default source for the new formula, and RestoreDefault falls
    // back to loadedSource_, which is emptied here as well.
    defaultKey_.clear();
    loadedSource_.clear();
    if (GetFormulaTable() == nullptr) return;
    kind_ = kind;
    // A plain assignment, so a kEditTellHost bit from earlier is dropped too. LoadFormula does the
    // same with kEditExisting.
    mode_ = kEditNew;
    loadedName_.clear();
    editor_->SetSourceText("");
    SetDlgItemText(kIdEditName, "");
    // LoadFormula disables the name edit. It has to be enabled before SetFocus, as a disabled
    // window cannot take the focus.
    GetDlgItem(kIdEditName)->EnableWindow(true);
    GetDlgItem(kIdEditName)->SetFocus();
    chartPlace_ = 1;
    CheckRadioButton(kIdEditMainChart, kIdEditSubChart, kIdEditSubChart);
    // The chart place can be chosen for kFormulaTech alone; other kinds keep the sub chart setting
    // made above.
    GetDlgItem(kIdEditMainChart)->EnableWindow(kind == kFormulaTech);
    GetDlgItem(kIdEditSubChart)->EnableWindow(kind == kFormulaTech);
    flags_ = 0;
    password_.clear();
    SetDlgItemText(kIdEditPassword, "");
    GetDlgItem(kIdEditPassword)->EnableWindow(false);
    CheckDlgButton(kIdEditPasswordCheck, BST_UNCHECKED);
    SetDlgItemText(kIdEditDescription, "");
    notes_->SetText("");
    wizard_->SetText("");
    grid_.ClearCells();
    if (CDlgEstopPeriod* p = periods()) p->Reset();
    ShowResultList(false);
}

// Shows an existing formula in the dialog. Returns false for a null formula, a missing formula
// table or a password prompt that was not confirmed, and WindowProc passes the result back to the
// sender of kMsgTreeSelection.
bool CDlgFormulaEdit::LoadFormula(CExpression* formula) {
    if (GetFormulaTable() == nullptr || formula == nullptr) return false;
    const std::string oldName = GetDlgItemText(kIdEditName);
    if (formula->HasPassword()) {
        CInputPassPwD ask(this, "请输入公式密码", formula->GetName(), CInputPassPwD::kPasswordMode);
        ask.SetFormula(formula);
        // The prompt comes before any state is changed, so cancelling it leaves the formula being
        // edited untouched.
        if (ask.DoModal() != IDOK) return false;
        // Remembered so that ConfirmPassword sees the unchanged text as already confirmed and does
        // not ask for it again.
        password_ = ask.text();
        CheckDlgButton(kIdEditPasswordCheck, BST_CHECKED);
        GetDlgItem(kIdEditPassword)->EnableWindow(true);
        // The edit shows password characters only; the formula keeps only the digest.
        SetDlgItemText(kIdEditPassword, password_);
    } else {
        password_.clear();
        CheckDlgButton(kIdEditPasswordCheck, BST_UNCHECKED);
        SetDlgItemText(kIdEditPassword, "");
        GetDlgItem(kIdEditPassword)->EnableWindow(false);
    }
    (void)oldName;
    kind_ = formula->GetKind();
    SetDlgItemText(kIdEditName, formula->GetName());
    loadedName_ = formula->GetName();
    mode_ = kEditExisting;
    // The name is the key under which Compile finds the formula again, so it cannot be edited for
    // a loaded formula.
    GetDlgItem(kIdEditName)->EnableWindow(false);
    chartPlace_ = formula->TestFlag(kFlagMainChart) ? 0 : 1;
    CheckRadioButton(kIdEditMainChart, kIdEditSubChart,
                     chartPlace_ == 0 ? kIdEditMainChart : kIdEditSubChart);
    GetDlgItem(kIdEditMainChart)->EnableWindow(kind_ == kFormulaTech);
    GetDlgItem(kIdEditSubChart)->EnableWindow(kind_ == kFormulaTech);
    // Kept as a whole: ToggleFlag changes bits in this copy, and Compile carries selected bits
    // over to the formula it builds.
    flags_ = formula->GetFlags();
    SetDlgItemText(kIdEditDescription, formula->GetDescription());
    notes_->SetText(formula->GetNotes());
    wizard_->SetText(formula->GetParamWizard());
    LoadGridFrom(formula);
    editor_->SetSourceText(formula->GetSourceText());
    // The key and the source as loaded are what Save needs to store the earlier text as the
    // default once the source has changed.
    defaultKey_ = formula->GetKeyName();
    loadedSource_ = formula->GetSourceText();
    editor_->SetFocus();
    SetTitle(kind_, formula->GetName());
    if (manager_ != nullptr) {
        if (CTreeCtrlFormula* tree = manager_->FindTreeByKind(kind_)) manager_->ShowTree(tree, true);
        manager_->FillEditorGroups(this, formula);
    }
    resultTab_.SetCurSel(0);
    if (errors_) errors_->Clear();
    ShowResultList(false);
    return true;
}

void CDlgFormulaEdit::LoadGridFrom(CExpression* formula) { grid_.Load(formula, false); }

void CDlgFormulaEdit::AppendGridFrom(CExpression* formula) { grid_.Load(formula, true); }

// Builds one numeric parameter from each grid row. atof gives 0 for empty or non-numeric text, so
// a blank cell becomes 0 instead of an error.
void CDlgFormulaEdit::CopyGridInto(CExpression* formula) const {
    for (const ParamRow& row : grid_.Rows()) {
        auto* number = new CNumericValue;
        number->SetMin(std::atof(row.min.c_str()));
        number->SetMax(std::atof(row.max.c_str()));
        number->SetValue(std::atof(row.value.c_str()));
        number->SetStep(std::atof(row.step.c_str()));
        formula->AddParam(base::ToUpperText(row.name), number);
    }
}

// Builds a new formula from the dialog, compiles it, and puts it in the table if there were no
// errors. Returns the formula held by the table, or null when input is missing, the name is taken
// or compiling fails. The table is changed after those checks, so a failed attempt leaves the
// stored formula as it was.
CExpression* CDlgFormulaEdit::Compile() {
    if (errors_) errors_->Clear();
    g_current = this;
    editor_->SetFocus();
    // Trailing blanks and line ends are dropped: the stored form appends ';' to a source that
    // does not end with one, which after a line end would read as a statement of its own.
    std::string source = editor_->GetSourceText();
    // The cast matters: isspace is undefined for negative values, and bytes of Chinese text are
    // negative where char is signed.
    while (!source.empty() && std::isspace(static_cast<unsigned char>(source.back())))
        source.pop_back();
    if (base::TrimText(source).empty()) {
        ui::MessageBox(m_hWnd, kEmptySourceText, "提示", MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    const std::string name = base::ToUpperText(base::TrimText(GetDlgItemText(kIdEditName)));
    if (name.empty()) {
        ui::MessageBox(m_hWnd, "请输入名称！", "提示", MB_OK | MB_ICONINFORMATION);
        GetDlgItem(kIdEditName)->SetFocus();
        return nullptr;
    }
    CMapVariabile* table = GetFormulaTable();
    if (table == nullptr) return nullptr;
    auto refuseName = [&] {
        // snprintf cuts the message to the buffer, so a very long name is shortened in the prompt
        // and does not overflow it.
        char text[256];
        std::snprintf(text, sizeof text, "公式 \"%s\" 已经存在，请改名保存", name.c_str());
        ui::MessageBox(m_hWnd, text, "提示", MB_OK | MB_ICONINFORMATION);
        GetDlgItem(kIdEditName)->SetFocus();
        // Selects the whole name so that typing replaces it.
        GetDlgItem(kIdEditName)->SendMessage(EM_SETSEL, 0, -1);
        return nullptr;
    };
    CValue* existing = nullptr;
    // Case is ignored, so changing "ma" to "MA" is no rename. A rename is possible after the first
    // compile of a new formula, which switches the mode to kEditExisting but leaves the name edit
    // enabled.
    const bool renamed = (mode_ & kEditExisting) && base::CompareNoCase(name, loadedName_) != 0;
    if (mode_ & kEditExisting) {
        CValue* clash = nullptr;
        if (renamed && table->LookupFormula(name, kind_, &clash)) return refuseName();
        // Looks up the old name, not the typed one, so that a renamed formula is still found and
        // updated in place.
        table->LookupFormula(loadedName_, kind_, &existing);
    } else {
        // For a new formula an entry with this name and kind is a clash. In a mode with neither
        // bit set, the entry found is overwritten below.
        if (table->LookupFormula(name, kind_, &existing) && (mode_ & kEditNew)) return refuseName();
    }
    auto formula = std::make_unique<CExpression>(GetFormulaTable(), GetHostVariableTable(),
                                                 GetFunctionTable());
    // The parameters go in before CompileText so that the formula already has them when its source
    // is compiled.
    CopyGridInto(formula.get());
    formula->SetKind(kind_);
    formula->SetName(name);
    int errors = 0;
    {
        // The braces end the scope object as soon as CompileText returns, so it does not cover the
        // later compile under the table lock.
        FormulaTopLevelScope scope;
        errors = formula->CompileText(source);
    }
    if (errors != 0) {
        ShowResultList(true);
        return nullptr;
    }
    int32_t flags = chartPlace_ == 0 ? kFlagMainChart : kFlagSubChart;
    // Carries over the top byte of flags_ and then, through the second mask, bit 0x8000; the
    // 0x30000000 part is already in the top byte. For example 0x12348001 contributes 0x12008000.
    flags |= flags_ & int32_t(0xFF000000u);
    flags |= flags_ & 0x30008000;
    // The dialog's chart choice replaces whatever chart flag compiling may have set, while the
    // other flags set by compiling are kept.
    formula->SetFlags(flags | (formula->GetFlags() & ~(kFlagMainChart | kFlagSubChart)));
    formula->SetDescription(GetDlgItemText(kIdEditDescription));
    // The enabled state of the edit stands for the password check box, as OnPasswordCheck keeps
    // the two in step.
    if (GetDlgItem(kIdEditPassword)->IsWindowEnabled()) {
        const std::string typed = GetDlgItemText(kIdEditPassword);
        formula->SetPassword(typed);
    }
    formula->SetNotes(notes_->GetText());
    formula->SetParamWizard(wizard_->GetText());
    if (CDlgEstopPeriod* p = periods()) {
        formula->SetDisplayOptions(int16_t(p->GetDisabledPeriods()));
        formula->SetDefaultPeriod(int16_t(p->GetDefaultPeriod()));
    }
    CExpValue* held = HeldFormulaValue(existing);
    CExpression* result = nullptr;
    const bool isNew = held == nullptr;
    {
        // Taken for writing just around the table change. Compiling the new text and the message
        // boxes come earlier, so the lock is not held while the user is being asked something.
        std::unique_lock lock(GetFormulaTableLock());
        if (held != nullptr) {
            // Host indicators point at the value's formula: it keeps its identity and takes
            // the new state.
            if (!(mode_ & kEditExisting) || !formula->HasPassword()) {
                if (CExpression* old = held->GetFormula(); old && old->HasPassword() &&
                    !GetDlgItem(kIdEditPassword)->IsWindowEnabled()) {
                    // SetPassword was not called while the password edit is disabled, so the old
                    // digest is carried over. It must be read before Reset below clears the held
                    // value.
                    formula->SetPasswordDigest(old->GetPasswordDigest());
                }
            }
            if (renamed) {
                // The key is derived from the formula, so the old entry must be removed while the
                // held value still has its old formula. SetAt adds it under the new key after the
                // copy.
                table->RemoveKey(held->GetFormula()->GetKeyName());
                table->RemoveFromOrder(held);
            }
            // A formula the user wrote stays marked as such.
            if (held->GetFormula() != nullptr && held->GetFormula()->TestFlag(kFlagUserWritten))
                formula->AddFlag(kFlagUserWritten);
            held->Reset();
            // The temporary formula is copied into the held value, not swapped in, and is freed
            // when Compile returns.
            held->CopyFormulaFrom(formula.get());
            held->GetFormula()->Compile();
            if (renamed) table->SetAt(held->GetFormula()->GetKeyName(), held);
        } else {
            // release hands the formula over to the new value, so the unique_ptr no longer deletes
            // it at the end of the function.
            held = new CExpValue(formula.release());
            table->SetAt(held->GetFormula()->GetKeyName(), held);
        }
        // Must come from held: when an existing value was updated, the temporary formula does not
        // outlive this call.
        result = held->GetFormula();
    }
    if (manager_ != nullptr) {
        if (CTreeCtrlFormula* tree = manager_->FindTreeByKind(kind_)) {
            if (isNew) {
                SetTitle(kind_, name);
                tree->AddFormulaToSelectedGroup(held);
                if (mode_ & kEditNew) {
                    loadedName_ = name;
                    result->AddFlag(kFlagUserWritten);
                    // From here on the formula is in the table, so a second compile has to update
                    // it; left in kEditNew, the name check would refuse the formula's own name.
                    // kEditTellHost is kept because Save tests it.
                    mode_ = uint16_t(kEditExisting | (mode_ & kEditTellHost));
                }
            } else if (CTreeGroup* record = tree->FindFormulaItem(result, false)) {
                tree->SetItemText(record->item, CTreeCtrlFormula::Label(result, "-").c_str());
            }
        }
    }
    // Sent after the table lock has been released, so the host can take that lock while it handles
    // the message.
    SendHostMessage(GetHostMessages().compileUpdateData, 0, PackPtr(result));
    if (errors_) errors_->SendMessage(kMsgCompileError, 0, 0);
    ShowResultList(true);
    return result;
}

// Compiles first and stops there if that fails, leaving the dialog open. Otherwise it stores the
// default source, moves the formula to its group, tells the host if asked, saves the trees and
// hides the dialog.
bool CDlgFormulaEdit::Save() {
    if (base::TrimText(editor_->GetSourceText()).empty()) {
        ui::MessageBox(m_hWnd, kEmptySourceText, "提示", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CExpression* formula = Compile();
    if (formula == nullptr) return false;
    editor_->HideHoverTip();
    saved_ = true;
    const std::string before = base::TrimText(loadedSource_);
    const std::string now = base::TrimText(editor_->GetSourceText());
    // What gets stored is the source as loaded, not the new one, so RestoreDefault can bring back
    // the text from before the edit. Both sides are trimmed first, so a change in outer blanks
    // alone writes nothing.
    if (!defaultKey_.empty() && before != now && !now.empty())
        WriteDefaultSource(defaultKey_, loadedSource_);
    if (manager_ != nullptr) {
        if (CTreeCtrlFormula* tree = manager_->FindTreeByKind(kind_)) {
            if (CTreeGroup* record = tree->FindFormulaItem(formula, false)) {
                const int row = groupCombo_.GetCurSel();
                const std::string typed = base::TrimText(groupCombo_.GetWindowText());
                // The item data of a combo row holds the tree item of its group. When no row is
                // selected the index is negative, group stays null and the typed text is passed on
                // to name the group.
                HTREEITEM group = row >= 0 ? UnpackPtr<TREEITEM>(LPARAM(groupCombo_.GetItemData(row)))
                                           : nullptr;
                tree->MoveFormulaToGroup(record->item, group, typed);
            }
        }
    }
    if (mode_ & kEditTellHost) {
        SendHostMessage(GetHostMessages().compileDragData, 0x1003, PackPtr(formula));
    }
    // Comes after the move to the group, so the saved trees already show the formula in its new
    // place.
    if (manager_ != nullptr) manager_->SaveAllTrees();
    ShowAll(false);
    ActivateHostOrManager(this);
    return true;
}

void CDlgFormulaEdit::RestoreDefault() {
    std::string source = defaultKey_.empty() ? std::string() : ReadDefaultSource(defaultKey_);
    // No default is stored until a changed source has been saved, so the text as loaded serves
    // instead. The editor alone changes here; the formula follows at the next compile.
    if (source.empty()) source = loadedSource_;
    editor_->SetSourceText(source);
}

// Hiding also hides the helper windows and enables the manager's commands again. The windows are
// kept, so the dialog can be shown again later.
void CDlgFormulaEdit::ShowAll(bool show) {
    ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
    if (!show) {
        if (notes_) notes_->ShowWindow(SW_HIDE);
        if (wizard_) wizard_->ShowWindow(SW_HIDE);
        if (functionList_) functionList_->ShowWindow(SW_HIDE);
        if (insertTree_ && insertTree_->GetSafeHwnd()) insertTree_->ShowWindow(SW_HIDE);
        if (manager_ != nullptr) manager_->EnableCommands(true, nullptr);
    }
}

CDlgFunctionMan* CDlgFormulaEdit::GetFunctionList() {
    if (!functionList_) {
        functionList_ = std::make_unique<CDlgFunctionMan>(this);
        // On failure the pointer is reset, so the caller gets null and the next call tries again.
        if (!functionList_->CreateOver(this)) functionList_.reset();
    }
    return functionList_.get();
}

// Flips the bit in flags_ and updates the menu's check mark. The formula itself is not touched
// until Compile builds its flags from flags_.
void CDlgFormulaEdit::ToggleFlag(UINT command) {
    const int32_t bit = command == kCmdEditFinanceOutput ? kFlagFinanceOutput : kFlagProtected;
    flags_ ^= bit;
    if (HMENU menu = ui::GetMenu(m_hWnd))
        CheckMenuItem(menu, command, MF_BYCOMMAND | ((flags_ & bit) ? MF_CHECKED : MF_UNCHECKED));
}

void CDlgFormulaEdit::OnPasswordCheck() {
    const bool on = IsDlgButtonChecked(kIdEditPasswordCheck) == BST_CHECKED;
    // Clearing the text when the box is unticked means that ticking it again starts with an empty
    // password.
    if (!on) SetDlgItemText(kIdEditPassword, "");
    GetDlgItem(kIdEditPassword)->EnableWindow(on);
}

void CDlgFormulaEdit::ConfirmPassword() {
    const std::string typed = GetDlgItemText(kIdEditPassword);
    const HWND focus = ui::GetFocus();
    // Nothing needs confirming if the text is empty or matches the accepted password. Moving to
    // the check box is let through as well, so the user can switch the password off without first
    // typing it again.
    if (typed.empty() || typed == password_ ||
        focus == GetDlgItem(kIdEditPasswordCheck)->GetSafeHwnd()) {
        return;
    }
    // A new password is typed twice before it counts.
    CInputPassPwD confirm(this, "确认密码", "请将密码重新输入一遍:", CInputPassPwD::kPasswordMode);
    confirm.SetConfirmation(typed);
    if (confirm.DoModal() != IDOK) {
        GetDlgItem(kIdEditPassword)->SetFocus();
        return;
    }
    // Recording the accepted text keeps the next loss of focus from asking again.
    password_ = typed;
}

// Passes a choice from the insert tree to the editor. The value 4 means item points to a
// function's label string; otherwise it points to a formula value, whose body is inserted.
void CDlgFormulaEdit::InsertNamedItem(WPARAM what, LPARAM item) {
    if (item == 0) return;
    if (what == 4) {
        const std::string& text = *UnpackPtr<const std::string>(item);
        // The label holds the name up to the first '-', so "MA-text" gives "MA". Without a '-',
        // find returns npos and substr keeps the whole label.
        const std::string name = text.substr(0, text.find('-'));
        CMapVariabile* functions = GetFunctionTable();
        CValue* value = nullptr;
        if (functions == nullptr || !functions->Lookup(name, &value)) return;
        auto* function = dynamic_cast<CFunExpresion*>(value);
        if (function == nullptr) return;
        std::string call;
        const int caret = function->GetCallForm(&call);
        InsertTextRecord record;
        record.caretOffset = int16_t(caret);
        record.text = call.c_str();
        // The record and the text it points to are locals. That works because SendMessage returns
        // after the editor has handled the message; a posted message would find them gone.
        editor_->SendMessage(kMsgTreeItemChosen, 0, PackPtr(&record));
        return;
    }
    auto* value = UnpackPtr<CExpValue>(item);
    CExpression* formula = value != nullptr ? value->GetFormula() : nullptr;
    if (formula == nullptr) return;
    InsertTextRecord record;
    // Here the field carries the formula's address instead of text. kInsertFormulaBody tells the
    // editor which of the two it received.
    record.text = formula;
    editor_->SendMessage(kMsgTreeItemChosen, kInsertFormulaBody, PackPtr(&record));
}

// Creates the tree window on first use and then keeps it. It is refilled when the other kind of
// content is wanted or when it is empty, so opening the same list again costs nothing.
void CDlgFormulaEdit::ShowInsertTree(bool functions) {
    if (!insertTree_) {
        insertTree_ = std::make_unique<CTreeCtrlFormula>();
        insertTree_->CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "",
                              WS_POPUP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                  TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                              0, 0, 300, 200, m_hWnd, 0);
        insertTree_->SetImageList(FormulaImages(), TVSIL_NORMAL);
        insertTree_->SetOwner(this);
    }
    if (insertTree_->IsWindowVisible()) return;
    const int want = functions ? CTreeCtrlFormula::kFunctionsMode : CTreeCtrlFormula::kFormulasMode;
    if (insertTreeShows_ != want || insertTree_->GetCount() == 0) {
        insertTree_->Clear();
        insertTree_->SetMode(want);
        if (functions) {
            for (int c = 0; c < 11; ++c) {
                HTREEITEM branch = insertTree_->InsertItem(kFunctionClasses[c]);
                if (CMapVariabile* table = GetFunctionTable()) {
                    table->ForEach([&](const std::string& key, CValue* value) {
                        auto* function = dynamic_cast<CFunExpresion*>(value);
                        // Entries that are not functions and functions with bit 0x8000 set in
                        // their id are left out of the list.
                        if (function == nullptr || (uint16_t(function->GetId()) & 0x8000)) return;
                        // Branch 0 takes every function that got this far. A function of category
                        // 3 therefore appears twice, under index 0 and under index 3.
                        if (c != 0 && function->GetCategory() != c) return;
                        insertTree_->InsertItem(key.c_str(), branch, TVI_SORT);
                    });
                }
            }
        } else if (manager_ != nullptr) {
            manager_->CopyTreesInto(insertTree_.get(), CTreeCtrlFormula::kCopyFromManager);
        }
        insertTreeShows_ = want;
    }
    Rect r;
    editor_->GetWindowRect(&r);
    // The tree is a popup, so its position is in screen coordinates and the editor's rectangle
    // needs no conversion. It covers the right half: for an editor at x 100 and 600 wide, the tree
    // starts at 400 and is 300 wide.
    insertTree_->SetWindowPos(nullptr, r.left + r.Width() / 2, r.top, r.Width() / 2, r.Height(),
                              SWP_NOZORDER | SWP_SHOWWINDOW);
    insertTree_->SetFocus();
}

LRESULT CDlgFormulaEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMsgTreeSelection:
            return LoadFormula(UnpackPtr<CExpression>(lParam)) ? 1 : 0;
        case kMsgTreeItemChosen:
            InsertNamedItem(wParam, lParam);
            if (insertTree_) insertTree_->ShowWindow(SW_HIDE);
            return 0;
        case WM_SIZE:
            // lParam holds the new client size and is 0 when the window is minimized, where a
            // layout would squeeze the controls.
            if (lParam != 0) Layout();
            break;
        // Both messages are needed: a read-only edit such as the status line asks for its colours
        // with WM_CTLCOLORSTATIC.
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            // The compile status line is red.
            if (HWND(lParam) == GetDlgItem(kIdEditStatus)->GetSafeHwnd()) {
                // The base class runs first so that the red set afterwards is not replaced by its
                // own text colour, and its background brush is still returned.
                const LRESULT brush = CTavBaseDialog::WindowProc(message, wParam, lParam);
                if (auto* dc = UnpackPtr<DC>(LPARAM(wParam))) dc->SetTextColor(RGB(255, 0, 0));
                return brush;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            // Never smaller than the dialog's minimum, however it is sized.
            if (auto* pos = UnpackPtr<WINDOWPOS>(lParam); pos != nullptr && !(pos->flags & SWP_NOSIZE)) {
                pos->cx = std::max(pos->cx, kMinWidth);
                pos->cy = std::max(pos->cy, kMinHeight);
            }
            break;
        case WM_GETMINMAXINFO:
            // Returning 0 here skips the base class, so the minimum set for dragging the border
            // stays as written.
            if (auto* info = UnpackPtr<MINMAXINFO>(lParam)) {
                info->ptMinTrackSize = Point(kMinWidth, kMinHeight);
                return 0;
            }
            break;
        default:
            break;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgFormulaEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    switch (id) {
        case kIdEditCompile:
        case kCmdEditCompile:
            if (base::TrimText(editor_->GetSourceText()).empty()) {
                ui::MessageBox(m_hWnd, kEmptySourceText, "提示", MB_OK | MB_ICONINFORMATION);
            } else {
                Compile();
            }
            return true;
        case kIdEditSave: Save(); return true;
        case kCmdEditSaveExit: Save(); return true;
        case kIdEditInsertFunction:
        case kCmdEditInsertFunction: ShowInsertTree(true); return true;
        case kIdEditInsertFormula:
        case kCmdEditInsertFormula: ShowInsertTree(false); return true;
        case kIdEditNotesButton:
        case kCmdEditNotes:
            notes_->ShowNotes(nullptr, base::TrimText(GetDlgItemText(kIdEditName)), notes_->GetText());
            return true;
        case kIdEditWizardButton:
        case kCmdEditWizard:
            wizard_->ShowEidolonText(base::TrimText(GetDlgItemText(kIdEditName)), wizard_->GetText());
            return true;
        case kIdEditFunctions:
        case kCmdEditFunctions:
            if (CDlgFunctionMan* list = GetFunctionList()) list->ShowWindow(SW_SHOWNORMAL);
            return true;
        case kIdEditRestore:
        case kCmdEditRestore: RestoreDefault(); return true;
        case kCmdEditFinanceOutput:
        case kCmdEditProtected: ToggleFlag(id); return true;
        case kIdEditPeriods: editor_->SendMessage(WM_COMMAND, kCmdEditorPeriods); return true;
        case kIdEditPasswordCheck: OnPasswordCheck(); return true;
        case kIdEditPassword:
            // EN_KILLFOCUS means the user has finished typing. Other notifications, such as one
            // per changed character, must not open the confirmation prompt.
            if (HIWORD(wParam) == EN_KILLFOCUS) ConfirmPassword();
            return true;
        // chartPlace_ is 0 for the main chart and 1 for the sub chart; Compile turns it into the
        // matching flag.
        case kIdEditMainChart: chartPlace_ = 0; return true;
        case kIdEditSubChart: chartPlace_ = 1; return true;
        default: break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

bool CDlgFormulaEdit::PreTranslateMessage(MSG* msg) {
    // Enter belongs to the focused control (a new line in the editor).
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && editor_ &&
        msg->hwnd == editor_->GetSafeHwnd()) {
        // Passing the key to the base class could let the dialog treat Enter as its default
        // button, which leads to OnOK and so to Save.
        return false;
    }
    return CTavBaseDialog::PreTranslateMessage(msg);
}

// The base class is not called, so the dialog stays open when saving fails and is hidden, not
// ended, when it succeeds.
void CDlgFormulaEdit::OnOK() { Save(); }

// Hides the dialog without saving the trees or storing a default source. A formula already
// compiled in this session stays in the table, since Compile put it there.
void CDlgFormulaEdit::OnCancel() {
    editor_->HideHoverTip();
    saved_ = false;
    ShowAll(false);
    ActivateHostOrManager(this);
}
