// The exports' object: the manager's start, the open requests and the host's messages.
#include "formula_manager/formula_library.h"

#include <cstring>
#include <exception>
#include <string>
#include <mutex>

#include "base/app_profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_browser.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/keyboard_wizard_window.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "formula_manager/request_windows.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

namespace {

LibraryControlColours g_colours;

constexpr const char* kNothingAddedText = "没有加入！";
constexpr const char* kNoticeCaption = "提示";
// The bars the condition selections look back over.
constexpr int kSelectionHistoryDepth = 175;

// Borrowed, and null until SetRequestWindows is called. OpenRequestDialog tests it before each
// use, so requests for these windows do nothing while it is null.
RequestWindows* g_requestWindows = nullptr;

}  // namespace

const LibraryControlColours& GetLibraryControlColours() { return g_colours; }

void SetRequestWindows(RequestWindows* windows) { g_requestWindows = windows; }
RequestWindows* GetRequestWindows() { return g_requestWindows; }

// The connection is made in the initializer list because Load needs its formula table at once.
// Load also gets a callback that passes a loaded value on to the host.
FormulaManager::FormulaManager(ui::HWND host) : connection_(&ConnectHost(host)) {
    loads_ = trees_.Load(connection_->formulas,
                         [](CExpValue* value) { NotifyHostFormulaLoaded(value); });
}

// Null before EnsureManager has run and again after CloseCompile, so callers have to test the
// result.
FormulaManager* GetFormulaManager() { return CCompExport::Instance().manager(); }

// The instance is built on the first call and destroyed when the process ends or the library is
// unloaded, which is when the destructor below decides what to do with a manager still open.
CCompExport& CCompExport::Instance() {
    static CCompExport instance;
    return instance;
}

CCompExport::CCompExport() {
    GetAppSubDirectory(kSubDirSetting);  // made when missing
    // This object owns the profile and SetApplicationProfile gets a bare pointer to it. That is
    // why the destructor takes the pointer back before the members go.
    profile_ = base::MakeIniProfile("Setting\\Zelcor.INI");
    SetApplicationProfile(profile_.get());
}

CCompExport::~CCompExport() {
    SetApplicationProfile(nullptr);
    // Unloading the library ends a manager the host did not close, unless the library runs
    // its own process.
    if (mode_ != static_cast<int>(CompileOpenMode::kOwnProcess)) {
        // The dialog goes first: it was built on a pointer to the manager and may still use its
        // trees while it is torn down.
        dialog_.reset();
        manager_.reset();
    } else {
        (void)dialog_.release();
        (void)manager_.release();
    }
}

// Returns the existing dialog or builds a hidden one. The member is set only after the window was
// created, so after a failure the caller gets null and the next call tries again, with the manager
// already in place.
CDlgFormulaMan* CCompExport::EnsureDialog() {
    if (dialog_) return dialog_.get();
    FormulaManager* data = EnsureManager();
    auto dialog = std::make_unique<CDlgFormulaMan>(data);
    ui::HWND host = GetHostWindow();
    // The host's window may have been closed since its handle was stored. The dialog is then
    // created without a parent.
    ui::Window* parent = host != 0 && ui::IsWindow(host) ? ui::Window::FromHandle(host) : nullptr;
    if (!dialog->CreateHidden(parent, mode_ == static_cast<int>(CompileOpenMode::kStartup)))
        return nullptr;
    dialog_ = std::move(dialog);
    SetFormulaManDialog(dialog_.get());
    return dialog_.get();
}

// The manager connects to the host window known at this moment, so OpenCompile stores the handle
// before it comes here.
FormulaManager* CCompExport::EnsureManager() {
    if (!manager_) manager_ = std::make_unique<FormulaManager>(GetHostWindow());
    return manager_.get();
}

// The first call creates the dialog hidden and shows it only if the host's flag is set; a later
// call shows it whatever the flag says. The result is 0 on failure, the window handle in mode 0,
// and the dialog's address in other modes.
intptr_t CCompExport::OpenCompile(ui::HWND host, int** showFlag, int mode) {
    mode_ = mode;
    // A new host handle is taken only while there is no manager, because an existing one is
    // already connected to the earlier window.
    if (!manager_ && host != 0) SetHostWindow(host);
    const bool existed = dialog_ != nullptr;
    CDlgFormulaMan* dialog = EnsureDialog();
    // kStartup matters only while the dialog is being created. Back at 0, the mode makes the
    // return below give a window handle.
    if (mode_ == static_cast<int>(CompileOpenMode::kStartup)) mode_ = 0;
    if (dialog == nullptr) return 0;
    if (existed || (showFlag != nullptr && *showFlag != nullptr && **showFlag != 0))
        dialog->ShowDialog(ui::SW_SHOWNORMAL);
    return mode_ != 0 ? reinterpret_cast<intptr_t>(dialog) : intptr_t(dialog->GetSafeHwnd());
}

// Saves and empties the manager but keeps both objects allocated. It runs once: ended_ blocks a
// second pass and also tells CloseCompile not to save the emptied trees.
void CCompExport::EndOwnProcess() {
    if (ended_ || !manager_) return;
    if (dialog_) {
        // Saving has to come first, since it collects the nodes from the tree controls that
        // ForgetTreeItems then clears.
        dialog_->SaveAllTrees();
        dialog_->TearDown();
        dialog_->ForgetTreeItems();
    } else {
        manager_->trees().SaveAll();
    }
    manager_->trees().Forget();
    // Retired values are freed once the trees have let go of them, and the host is disconnected
    // after that.
    FreeRetiredFormulaValues();
    DisconnectHost();
    ended_ = true;
}

// Saves, destroys dialog and manager, and cuts the link to the host. It can run twice for one
// close: a call from inside the host loop returns at once, and the callback repeats it when the
// outermost loop has ended. The result is 0 on each path.
int CCompExport::CloseCompile() {
    if (!manager_) return 0;
    if (dialog_ && dialog_->InHostLoop()) {
        // Called from inside the manager's own loop: whatever runs there may still use the
        // manager, so the loop ends first and the close follows it.
        dialog_->LeaveHostLoop([this] { CloseCompile(); });
        return 0;
    }
    if (dialog_) {
        dialog_->LeaveModalLoop(0);
        // After EndOwnProcess the trees are empty: saving them would empty the files.
        if (!ended_) dialog_->SaveAllTrees();
        // Cleared before the dialog dies, so that GetFormulaManDialog cannot hand out a dialog
        // under destruction.
        SetFormulaManDialog(nullptr);
        // In the callback case RunHostLoop is still on the stack as a method of this dialog. A
        // plain reset would delete the object under it, so ownership is released and the dialog
        // deletes itself after its window's last step.
        if (dialog_->InsideHostLoopHandler())
            dialog_.release()->DestroyAndDeleteLater();
        else
            dialog_.reset();
    } else if (!ended_) {
        manager_->trees().SaveAll();
    }
    manager_.reset();
    FreeRetiredFormulaValues();
    DisconnectHost();
    // Lets a later OpenCompile start over with a new manager whose trees are saved again.
    ended_ = false;
    return 0;
}

// Answers one request of the host. The group bits of kind are tried first, then two whole values
// of kind, and what is left goes to OpenRequestDialog. The dialog is created hidden when needed,
// even for requests that do not show it.
intptr_t CCompExport::OpenExpress(int show, OpenExpressParam* param) {
    if (param == nullptr) return 0;
    CDlgFormulaMan* dialog = EnsureDialog();
    if (dialog == nullptr) return 0;
    // What object points at depends on the group: a formula here, a window for kOpenTreeInWindow,
    // a placement for kOpenShowWizard. The cast result may be used only in the formula cases.
    auto* formula = static_cast<CExpression*>(param->object);
    switch (param->kind & kOpenGroupMask) {
        case kOpenEditFormula:
            // A null formula may be sent too: the dialog's WindowProc passes it to OpenFormula,
            // which refuses it.
            dialog->SendMessage(kMsgTreeSelection, kOpenFormulaFromTree, ui::PackPtr(formula));
            return 0;
        case kOpenUsageNotes:
            if (formula == nullptr) return 0;
            if (CDlgNotesAndEidolon* notes = dialog->GetNotesWindow())
                notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
            return 1;
        case kOpenParamWindow:
            if (formula == nullptr) return 0;
            if (CDlgNotesAndEidolon* params = dialog->GetParamWindow()) params->ShowParams(formula);
            return 1;
        case kOpenTreeInWindow: {
            auto* window = static_cast<ui::Window*>(param->object);
            CTreeCtrlFormula* tree = dialog->CreateTreeInWindow(window, param->kind, param->first);
            return reinterpret_cast<intptr_t>(tree);
        }
        case kOpenWizardLists:
            // This request creates the wizard when the host window is alive; kOpenShowWizard does
            // not. A host that wants the wizard shown has to send this one first.
            if (CWndKeyboard* wizard = dialog->GetKeyboardWizard(true))
                wizard->list().UpdateFromHost(show, param);
            return 0;
        case kOpenShowWizard:
            return ShowWizard(show, param);
        case kOpenNewFormula: {
            CDlgFormulaEdit* editor = dialog->OpenNewFormula(kFormulaTech, 12);
            return reinterpret_cast<intptr_t>(editor);
        }
        default:
            break;
    }
    if (param->kind == kOpenSaveAll) {
        dialog->SaveAllTrees();
        return 0;
    }
    if (param->kind == kOpenNothing) return 0;
    return OpenRequestDialog(*param);
}

// Works on an existing wizard and returns 0 without one. Placement and text are both optional:
// with neither, this only applies the show command and returns the window handle.
intptr_t CCompExport::ShowWizard(int show, OpenExpressParam* param) {
    CWndKeyboard* wizard = dialog_ ? dialog_->GetKeyboardWizard(false) : nullptr;
    if (wizard == nullptr) return 0;
    const auto* placement = static_cast<const WizardPlacement*>(param->object);
    const auto* text = static_cast<const std::string*>(param->data);
    // Unsigned, so that a byte of 0x80 or more compares as 128 and up instead of as a negative
    // number. Null or empty text gives 0.
    const unsigned char first = text != nullptr && !text->empty() ? (*text)[0] : 0;
    if (placement != nullptr && placement->owner != 0) SetWizardResultWindow(placement->owner);
    // The old text is cleared only when a hidden wizard is about to appear for a first byte below
    // 128. A visible wizard keeps what was typed.
    if (show == ui::SW_SHOW && !wizard->IsWindowVisible() && first < 128) {
        wizard->edit().SetWindowText("");
        wizard->edit().SetFocus();
    }
    if (text != nullptr) {
        // The byte is sign-extended on its way into WPARAM: 0x41 arrives as 65, 0xB0 as -80
        // widened. Empty but non-null text sends a key of 0.
        wizard->SendMessage(kMsgWizardKey, ui::WPARAM(int8_t(first)),
                            ui::PackPtr(static_cast<ui::Window*>(&wizard->list())));
    }
    if (placement != nullptr) {
        const ui::Rect rect(placement->left, placement->top, placement->right, placement->bottom);
        wizard->Place(rect, uint16_t(placement->flags));
    }
    wizard->ShowWizard(show);
    return intptr_t(wizard->GetSafeHwnd());
}

intptr_t CCompExport::OpenRequestDialog(OpenExpressParam& param) {
    const uint32_t group = param.kind & kOpenGroupMask;
    if (group == kOpenBrowser || group == kOpenBrowserResult) {
        CDlgFormulaBrowser browser(dialog_.get(), &param);
        if (param.second != 0) browser.SetResultWindow(ui::HWND(param.second));
        // The scope lives until after DoModal, so the library's resources are in use for as long
        // as the browser is open.
        ui::ResourceScope resources(LibraryResources());
        browser.DoModal();
        return 0;
    }
    if ((param.kind & kOpenGroupMask) == kOpenFormulaFind) {
        ui::HWND host = GetHostWindow();
        OpenFormulaFind(host != 0 && ui::IsWindow(host) ? ui::Window::FromHandle(host) : nullptr,
                        0xFFFF);
        return 0;
    }
    RequestWindows* windows = GetRequestWindows();
    ui::Window* manager = dialog_.get();
    // A slot in the host's memory, passed on to the selection windows as it stands. It is
    // meaningful only for the selection groups.
    auto* running = static_cast<void**>(param.object);
    const ui::HWND report = ui::HWND(param.second);
    switch (group) {
        case kOpenSelection:
            if (windows == nullptr) return 0;
            // Several requests share this group, so the whole kind tells them apart. An unknown
            // one falls through to the return of 0.
            switch (param.kind) {
                case kOpenSelection:
                    windows->RunConditionSelection(manager, 0, kSelectionHistoryDepth, running,
                                                   report);
                    break;
                case kOpenIndicatorSelection:
                    windows->RunIndicatorSelection(manager, running);
                    break;
                case kOpenIntelligentSelection:
                    windows->RunIntelligentSelection(manager, running);
                    break;
                case kOpenBacktestSheet:
                    // A std::exception from this sheet ends in the error report and the request
                    // still returns 0, so it does not travel on into the host.
                    try {
                        windows->RunBacktestSheet(manager);
                    } catch (const std::exception& e) {
                        AppendErrorReport("RazuruzUdoRav", "DlgFormulaMan", 2488,
                                          std::string("交易系统 other Exception: ") + e.what());
                    }
                    break;
                case kOpenTradingSystemSelection:
                    windows->RunTradingSystemSelection(manager);
                    break;
                default:
                    break;
            }
            return 0;
        case kOpenHistorySelection:
            if (windows != nullptr)
                windows->RunConditionSelection(manager, 1, kSelectionHistoryDepth, running, 0);
            return 0;
        case kOpenBlockStatistics:
            if (windows != nullptr) windows->ShowBlockStatistics(manager);
            return 0;
        case kOpenLinkage:
            if (windows != nullptr) windows->ShowLinkageAnalysis(manager);
            return 0;
        case kOpenAlarmManager:
            return windows != nullptr ? reinterpret_cast<intptr_t>(windows->AlarmManager(manager, true))
                                      : 0;
        default:
            break;
    }
    if (group == 0 && (param.kind & kOpenAlarmGroupMask) == kOpenAddToAlarm) {
        void* alarms = windows != nullptr ? windows->AlarmManager(manager, false) : nullptr;
        // The host is asked for the instruments first; a result below 1 leads to the notice and no
        // alarm window is run.
        if (SendHostRequest(kRequestPageInstruments, -1) < 1) {
            ui::MessageBox(GetHostWindow(), kNothingAddedText, kNoticeCaption,
                           ui::MB_OK | ui::MB_ICONINFORMATION);
        } else if (windows != nullptr) {
            windows->RunAddToAlarm(alarms, GetHostWindow());
        }
    }
    return 0;
}

// Returns 1 only when the new source compiled. It is compiled in a scratch copy first, so after a
// compile error the formula in the table is still the old one. The manager must exist, which
// OnMessage has checked.
int CCompExport::ReplaceFormulaSource(CExpression* formula, const std::string& source) {
    CMapVariabile* table = manager_->formulas();
    CValue* entry = nullptr;
    if (table == nullptr || !table->LookupFormula(formula->GetName(), formula->GetKind(), &entry)) {
        return 0;
    }
    CExpValue* held = HeldFormulaValue(entry);
    if (held == nullptr) return 0;
    std::unique_lock lock(GetFormulaTableLock());
    CExpression replacement(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
    replacement.CopyFrom(held->GetFormula());
    FormulaTopLevelScope scope;
    if (replacement.CompileText(source) != 0) return 0;
    // The kind is the one used for the lookup, so the entry still fits the key it is stored under.
    replacement.SetKind(formula->GetKind());
    replacement.AddFlag(16);
    // Indicators of the host point at the formula in the table: it keeps its identity and takes
    // the new state.
    held->Reset();
    held->CopyFormulaFrom(&replacement);
    held->GetFormula()->Compile();
    return 1;
}

// Does nothing without a manager. Source replacement and the key hand-over are handled here, and
// other messages are passed to the dialog if it has a window. Their result is dropped: the host
// gets 0.
int CCompExport::OnMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (!manager_) return 0;
    const HostMessages& messages = GetHostMessages();
    if (message == messages.compileDragData) {
        auto* formula = ui::UnpackPtr<CExpression>(lParam);
        if (wParam == kDragRefreshMark && dialog_ && dialog_->GetSafeHwnd() != 0) {
            dialog_->SendMessage(message, wParam, lParam);
            return 0;
        }
        // Other values of wParam are addresses of the new source text. Zero and the refresh mark
        // have to be ruled out before it is unpacked as a pointer.
        if (wParam == 0 || wParam == kDragRefreshMark || formula == nullptr) return 0;
        return ReplaceFormulaSource(formula, *ui::UnpackPtr<const std::string>(wParam));
    }
    if (message == messages.windowDataExchange) {
        // A key for whichever window had the focus while the manager is hidden: the manager
        // takes the focus, and the key goes to that window.
        auto* record = ui::UnpackPtr<int32_t>(lParam);
        const ui::HWND focus = ui::GetFocus();
        // The record is four integers: the focus window goes back in [0]; [1], [2] and [3] bring
        // the message and its two parameters. All four must be there.
        if (record == nullptr || !dialog_ || dialog_->GetSafeHwnd() == 0 ||
            dialog_->IsWindowVisible() || focus == 0) {
            return 0;
        }
        // The focus may move to the manager here, but the key still goes to the window read
        // before, which is also the one reported back.
        if (!ui::IsChild(dialog_->GetSafeHwnd(), focus)) dialog_->SetFocus();
        record[0] = int32_t(focus);
        ui::SendMessage(focus, ui::UINT(record[1]), ui::WPARAM(record[2]), ui::LPARAM(record[3]));
        return 1;
    }
    if (dialog_ && dialog_->GetSafeHwnd() != 0) {
        if (message == messages.compileDragData && wParam == kDragRefreshMark) {
            dialog_->SendMessage(message, wParam, lParam);
            return 0;
        }
        dialog_->SendMessage(message, wParam, lParam);
    }
    return 0;
}

// Matches part of a name without regard to case: "ma" finds "MACD". An empty name matches the
// first formula met. With several matches the table's own order decides.
CExpression* CCompExport::FindExpression(const std::string* name) {
    if (name == nullptr || !manager_ || manager_->formulas() == nullptr) return nullptr;
    const std::string wanted = base::ToUpperText(*name);
    CExpression* found = nullptr;
    manager_->formulas()->ForEach([&](const std::string&, CValue* entry) {
        if (found != nullptr) return;
        CExpValue* value = HeldFormulaValue(entry);
        CExpression* formula = value != nullptr ? value->GetFormula() : nullptr;
        if (formula != nullptr &&
            base::ToUpperText(formula->GetName()).find(wanted) != std::string::npos) {
            found = formula;
        }
    });
    return found;
}

// The formula is returned even when no dialog exists to show it in; selecting it is an extra.
CExpression* CCompExport::ShowExpression(const std::string* name) {
    CExpression* formula = FindExpression(name);
    if (formula != nullptr && dialog_) {
        // Only the low four bits name a tree, whose kinds are 1, 2, 4 and 8. Higher bits would
        // make the exact comparison in FindTreeByKind fail.
        if (CTreeCtrlFormula* tree = dialog_->FindTreeByKind(formula->GetKind() & 0xF)) {
            tree->FindFormulaItem(formula, true);
            dialog_->ShowTree(tree, true);
        }
    }
    return formula;
}

// For which == 1 the pointer itself is kept, so the caller's memory must outlive its use, and null
// clears it. Other values copy the bytes, and null is ignored.
void CCompExport::SetControlColor(int which, const void* colours) {
    if (which == 1) {
        g_colours.secondSource = colours;
        return;
    }
    if (colours == nullptr) return;
    const auto* bytes = static_cast<const uint8_t*>(colours);
    // The source must hold the head and the triples back to back, since both sizes are taken from
    // g_colours.
    std::memcpy(g_colours.head, bytes, sizeof g_colours.head);
    std::memcpy(g_colours.triples, bytes + sizeof g_colours.head, sizeof g_colours.triples);
}
