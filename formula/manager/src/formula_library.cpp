// The exports' object: the manager's start, the open requests and the host's messages.
#include "formula_manager/formula_library.h"

#include <cstring>
#include <mutex>

#include "base/app_profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

LibraryControlColours g_colours;

constexpr const char* kNothingAddedText = "没有加入！";
constexpr const char* kNoticeCaption = "提示";

}  // namespace

const LibraryControlColours& GetLibraryControlColours() { return g_colours; }

FormulaManager::FormulaManager(ui::HWND host) : connection_(&ConnectHost(host)) {
    loads_ = trees_.Load(connection_->formulas,
                         [](CExpValue* value) { NotifyHostFormulaLoaded(value); });
}

FormulaManager* GetFormulaManager() { return CCompExport::Instance().manager(); }

CCompExport& CCompExport::Instance() {
    static CCompExport instance;
    return instance;
}

CCompExport::CCompExport() {
    GetAppSubDirectory(kSubDirSetting);  // made when missing
    profile_ = base::MakeIniProfile("Setting\\Zelcor.INI");
    SetApplicationProfile(profile_.get());
}

CCompExport::~CCompExport() {
    SetApplicationProfile(nullptr);
    // Unloading the library ends a manager the host did not close, unless the library runs
    // its own process.
    if (mode_ != static_cast<int>(CompileOpenMode::kOwnProcess))
        manager_.reset();
    else
        (void)manager_.release();
}

FormulaManager* CCompExport::EnsureManager() {
    if (!manager_) manager_ = std::make_unique<FormulaManager>(GetHostWindow());
    return manager_.get();
}

intptr_t CCompExport::OpenCompile(ui::HWND host, int** /*showFlag*/, int mode) {
    mode_ = mode;
    if (!manager_ && host != 0) SetHostWindow(host);
    FormulaManager* manager = EnsureManager();
    if (mode_ == static_cast<int>(CompileOpenMode::kStartup)) mode_ = 0;
    // The manager has no window in this build: mode 1 hands out the object, the other modes
    // the window handle, which does not exist.
    return mode_ != 0 ? reinterpret_cast<intptr_t>(manager) : 0;
}

int CCompExport::CloseCompile() {
    if (!manager_) return 0;
    manager_->trees().SaveAll();
    manager_.reset();
    DisconnectHost();
    return 0;
}

intptr_t CCompExport::OpenExpress(int /*show*/, OpenExpressParam* param) {
    if (param == nullptr || EnsureManager() == nullptr) return 0;
    switch (param->kind & kOpenGroupMask) {
        case kOpenEditFormula:   // the formula edit dialog
        case kOpenUsageNotes:    // the usage-notes window
        case kOpenParamWindow:   // the parameter window
        case kOpenTreeInWindow:  // a formula tree window inside the host's window
        case kOpenWizardLists:   // the keyboard wizard's lists
        case kOpenShowWizard:    // the keyboard wizard window
        case kOpenNewFormula:    // the edit dialog for a new formula
            return 0;
        default:
            break;
    }
    if (param->kind == kOpenSaveAll) {
        manager_->trees().SaveAll();
        return 0;
    }
    if (param->kind == kOpenNothing) return 0;
    return OpenRequestDialog(*param);
}

intptr_t CCompExport::OpenRequestDialog(const OpenExpressParam& param) {
    // The browser, selection, statistics, linkage, search and alarm windows are not part of
    // this build; each request answers null as for a window that could not be made.
    if ((param.kind & kOpenGroupMask) == 0 &&
        (param.kind & kOpenAlarmGroupMask) == kOpenAddToAlarm) {
        if (SendHostRequest(kRequestPageInstruments, -1) < 1) {
            ui::MessageBox(GetHostWindow(), kNothingAddedText, kNoticeCaption,
                           ui::MB_OK | ui::MB_ICONINFORMATION);
        }
    }
    return 0;
}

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
    replacement.SetKind(formula->GetKind());
    replacement.AddFlag(16);
    // Indicators of the host point at the formula in the table: it keeps its identity and takes
    // the new state.
    held->Reset();
    held->CopyFormulaFrom(&replacement);
    held->GetFormula()->Compile();
    return 1;
}

int CCompExport::OnMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (!manager_) return 0;
    const HostMessages& messages = GetHostMessages();
    if (message == messages.compileDragData) {
        auto* formula = ui::UnpackPtr<CExpression>(lParam);
        if (wParam == 0 || wParam == kDragRefreshMark || formula == nullptr) return 0;
        return ReplaceFormulaSource(formula, *ui::UnpackPtr<const std::string>(wParam));
    }
    // Key messages for the manager's windows and the rest go to the manager window, which does
    // not exist in this build.
    return 0;
}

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

CExpression* CCompExport::ShowExpression(const std::string* name) {
    // Selecting the formula in the manager's tree needs the manager window; the formula is
    // found all the same.
    return FindExpression(name);
}

void CCompExport::SetControlColor(int which, const void* colours) {
    if (which == 1) {
        g_colours.secondSource = colours;
        return;
    }
    if (colours == nullptr) return;
    const auto* bytes = static_cast<const uint8_t*>(colours);
    std::memcpy(g_colours.head, bytes, sizeof g_colours.head);
    std::memcpy(g_colours.triples, bytes + sizeof g_colours.head, sizeof g_colours.triples);
}
