// The formula search dialog and its search thread.
#include "formula_manager/formula_search.h"

#include <cstdio>
#include <mutex>

#include "base/text.h"
#include "common/ui/dialog_head.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/manager_ids.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// The template, OnInitDialog and the handlers find each control by these ids alone. They are not
// one continuous run, so code that walks the scope boxes goes through kScopeBoxes and not through
// an id range.
enum FindControl : int {
    kIdKeyword = 7057,
    kIdSearch = 7055,
    kIdStop = 7059,
    kIdInName = 7066,
    kIdInDescription = 1453,
    kIdInNotes = 1454,
    kIdInWizard = 1455,
    kIdInSource = 1456,
    kIdInAll = 1457,
    kIdResults = 7062,
    kIdStatus = 7065,
};
constexpr UINT kTemplateFind = 7073;
// Posted by the search thread: lParam a heap FormulaSearchEntry (a hit), or 0 at the end.
constexpr UINT kMsgSearchHit = WM_USER + 200;

struct ScopeBox {
    int id;
    uint16_t scope;
};
// kIdInAll is left out on purpose: BuildScope reads it separately, and OnCommand uses this table
// to tell the single-field boxes from it. A new field box needs a row here to be searched and to
// take part in the exclusion.
constexpr ScopeBox kScopeBoxes[] = {{kIdInName, kScopeName},
                                    {kIdInDescription, kScopeDescriptionField},
                                    {kIdInNotes, kScopeNotesField},
                                    {kIdInWizard, kScopeWizardField},
                                    {kIdInSource, kScopeSourceField}};

// Search is the default button, so Enter starts a search. The result list is single-selection,
// which lets ActivateRow work on one row.
DialogTemplate FindTemplate() {
    DialogTemplate t = DialogHead(kTemplateFind, "公式查找",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 260, 197);
    t.items = {
        LText("搜索关键字:", IDC_STATIC, 7, 9, 46, 9),
        Control("", kIdKeyword, WC_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                56, 7, 110, 100),
        DefPushButton("搜索", kIdSearch, 172, 6, 40, 14),
        PushButton("停止", kIdStop, 215, 6, 40, 14),
        GroupBox("范围", IDC_STATIC, 7, 24, 248, 42),
        AutoCheckBox("公式名称", kIdInName, 14, 37, 52, 10),
        AutoCheckBox("公式描述", kIdInDescription, 70, 37, 52, 10),
        AutoCheckBox("公式注释", kIdInNotes, 126, 37, 52, 10),
        AutoCheckBox("参数精灵", kIdInWizard, 14, 51, 52, 10),
        AutoCheckBox("公式内容", kIdInSource, 70, 51, 52, 10),
        AutoCheckBox("以上全部", kIdInAll, 126, 51, 52, 10),
        LText("搜索结果:", IDC_STATIC, 7, 70, 46, 9),
        Control("", kIdResults, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 7,
                81, 248, 92),
        LText("０个对象", kIdStatus, 7, 180, 180, 9),
        PushButton("关闭", IDCANCEL, 205, 177, 50, 14),
    };
    return t;
}

// Only the field is upper-cased here; the keyword must arrive in upper case already. A field "ma5"
// becomes "MA5" and contains "MA", but a keyword "ma" would not be found in it.
bool ContainsUpper(const std::string& field, const std::string& keyword) {
    return base::ToUpperText(field).find(keyword) != std::string::npos;
}

// The whole kind is compared, without a mask, and a value outside the four cases gives an empty
// text for the position column.
const char* RootNameOfKind(int kind) {
    switch (kind) {
        case kFormulaTech: return kTechTreeName;
        case kFormulaExplorer: return kExplorerTreeName;
        case kFormulaSystem: return kSystemTreeName;
        case kFormulaKColor: return kKColorTreeName;
        default: return "";
    }
}

}  // namespace

// Copies the texts under a shared lock, so that matching can later run without holding the table.
// Values that yield no formula are skipped, and a null table gives an empty list. The formula
// pointer in each entry is not owned and may outlive its formula.
std::vector<FormulaSearchEntry> SnapshotFormulas(CMapVariabile* table) {
    std::vector<FormulaSearchEntry> entries;
    if (table == nullptr) return entries;
    std::shared_lock lock(GetFormulaTableLock());
    table->ForEach([&](const std::string& key, CValue* value) {
        CExpValue* held = HeldFormulaValue(value);
        CExpression* formula = held != nullptr ? held->GetFormula() : nullptr;
        if (formula == nullptr) return;
        entries.push_back({key, formula->GetKind(), formula->GetName(), formula->GetDescription(),
                           formula->GetNotes(), formula->GetParamWizard(), formula->GetSourceText(),
                           formula});
    });
    return entries;
}

// The keyword must be in upper case. Fields are tried in order and the first match ends the test;
// a scope of 0 matches nothing, and an empty keyword would match whichever field is in scope,
// which is why StartSearch refuses both.
bool MatchesKeyword(const FormulaSearchEntry& entry, const std::string& keyword, uint16_t scope) {
    if ((scope & kScopeName) && ContainsUpper(entry.name, keyword)) return true;
    if ((scope & kScopeDescriptionField) && ContainsUpper(entry.description, keyword)) return true;
    if ((scope & kScopeNotesField) && ContainsUpper(entry.notes, keyword)) return true;
    if ((scope & kScopeWizardField) && ContainsUpper(entry.wizard, keyword)) return true;
    if ((scope & kScopeSourceField) && ContainsUpper(entry.source, keyword)) return true;
    return false;
}

// Returns null if the window could not be created. A dialog that was shown deletes itself in
// PostNcDestroy, so the caller must not delete the returned pointer.
CDlgFormulaFind* OpenFormulaFind(Window* parent, uint32_t kindMask) {
    auto* dialog = new CDlgFormulaFind(kindMask, parent);
    if (!dialog->CreateShown(parent)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

CDlgFormulaFind::CDlgFormulaFind(uint32_t kindMask, Window* notify)
    : kindMask_(kindMask), notify_(notify) {
    // The template is registered once per process, by the first dialog constructed, and so is in
    // place before CreateShown asks for it.
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), FindTemplate()); });
}

// A std::thread destroyed while still joinable terminates the process, so the worker is told to
// stop and joined before the members go.
CDlgFormulaFind::~CDlgFormulaFind() {
    running_ = false;
    Join();
}

bool CDlgFormulaFind::CreateShown(Window* parent) {
    // Must stay in scope across Create, because the template was added to these same resources.
    ResourceScope resources(LibraryResources());
    if (!Create(kTemplateFind, parent)) return false;
    ShowWindow(SW_SHOW);
    return true;
}

bool CDlgFormulaFind::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    CenterWindow();
    keyword_.SubclassDlgItem(kIdKeyword, this);
    results_.SubclassDlgItem(kIdResults, this);
    results_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_TWOCLICKACTIVATE |
                              LVS_EX_UNDERLINEHOT);
    results_.InsertColumn(0, "序", LVCFMT_CENTER, 25);
    results_.InsertColumn(1, "名称", LVCFMT_CENTER, 65);
    results_.InsertColumn(2, "描述", LVCFMT_CENTER, 130);
    results_.InsertColumn(3, "位置", LVCFMT_CENTER, 60);
    GetDlgItem(kIdStop)->EnableWindow(false);
    CheckDlgButton(kIdInAll, BST_CHECKED);
    keyword_.SetFocus();
    // False tells the dialog manager that the focus was set here; true would move it to the
    // default control.
    return false;
}

// Gives 0 when no box is ticked, which StartSearch takes as a missing choice.
uint16_t CDlgFormulaFind::BuildScope() const {
    uint16_t scope = IsDlgButtonChecked(kIdInAll) == BST_CHECKED ? kScopeAllFields : 0;
    for (const ScopeBox& box : kScopeBoxes)
        if (IsDlgButtonChecked(box.id) == BST_CHECKED) scope |= box.scope;
    return scope;
}

void CDlgFormulaFind::Join() {
    // The thread only posts, so it never waits for this thread: joining cannot deadlock.
    if (worker_.joinable()) worker_.join();
}

bool CDlgFormulaFind::StartSearch() {
    if (running_) return false;
    const std::string keyword = base::TrimText(keyword_.GetWindowText());
    if (keyword.empty()) {
        ui::MessageBox(m_hWnd, "请输入要查找的关键字，谢谢！", "提示", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const uint16_t scope = BuildScope();
    if (scope == 0) {
        ui::MessageBox(m_hWnd, "请选择搜索范围，谢谢！", "提示", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (keyword_.FindString(-1, keyword.c_str()) < 0) {
        keyword_.InsertString(0, keyword.c_str());
        keyword_.SetWindowText(keyword);  // the box keeps what was typed
    }
    // A stopped or finished worker is still joinable, and assigning a new thread over it would
    // terminate the process. running_ is false at this point, so an old worker leaves its loop;
    // setting it to true before the join would let that worker carry on.
    Join();
    results_.DeleteAllItems();
    GetDlgItem(kIdSearch)->EnableWindow(false);
    GetDlgItem(kIdStop)->EnableWindow(true);
    // Set before the thread starts, since the worker tests it ahead of each entry and would
    // otherwise quit at once.
    running_ = true;
    // The thread works on its own copy of the formula texts.
    std::vector<FormulaSearchEntry> entries = SnapshotFormulas(GetFormulaTable());
    const HWND self = m_hWnd;
    const std::string upper = base::ToUpperText(keyword);
    const uint32_t mask = kindMask_;
    // The worker reads running_ through this, so the dialog must outlive it; the joins in OnCancel
    // and the destructor ensure that. The other inputs are captured by value.
    worker_ = std::thread([this, self, entries = std::move(entries), upper, scope, mask] {
        for (const FormulaSearchEntry& entry : entries) {
            if (!running_) break;
            // Only the low four bits of the kind count against the mask: kind 0x12 gives 2, which
            // passes mask 0x3 but not mask 0x4.
            if (!MatchesKeyword(entry, upper, scope) || (entry.kind & 0xF & mask) == 0) continue;
            // Ownership travels with the message: WindowProc or the drain in OnCancel frees the
            // copy, or the next line does if posting fails.
            auto* hit = new FormulaSearchEntry(entry);
            if (!ui::PostMessage(self, kMsgSearchHit, 0, PackPtr(hit))) delete hit;
        }
        // Posted after a stop as well, so the buttons are restored the same way however the search
        // ends.
        ui::PostMessage(self, kMsgSearchHit, 1, 0);
    });
    return true;
}

// Only a request: the worker sees it before its next entry. Hits already posted are still listed,
// and the end message then resets the buttons.
void CDlgFormulaFind::StopSearch() { running_ = false; }

// With nothing selected the row is -1 and is rejected. The stored pointer is only compared with a
// fresh snapshot, not dereferenced here.
void CDlgFormulaFind::ActivateRow(int row) {
    if (row < 0 || row >= results_.GetItemCount()) return;
    auto* formula = UnpackPtr<CExpression>(LPARAM(results_.GetItemData(row)));
    // The formula may have left the table since the search: only a live one is handed on.
    bool alive = false;
    for (const FormulaSearchEntry& entry : SnapshotFormulas(GetFormulaTable()))
        alive |= entry.formula == formula;
    if (!alive) return;
    const UINT drag = GetHostMessages().compileDragData;
    Window* notify = notify_ != nullptr ? notify_ : nullptr;
    if (notify != nullptr && notify->GetSafeHwnd() != 0)
        notify->SendMessage(drag, 0x1002, PackPtr(formula));
    else
        SendHostMessage(drag, 0x1002, PackPtr(formula));
}

LRESULT CDlgFormulaFind::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgSearchHit) {
        if (wParam == 1) {
            running_ = false;
            // The end message is the worker's last act, so this wait is short.
            Join();
            char status[64];
            std::snprintf(status, sizeof status, "找到 %d 个对象", results_.GetItemCount());
            SetDlgItemText(kIdStatus, status);
            GetDlgItem(kIdSearch)->EnableWindow(true);
            GetDlgItem(kIdStop)->EnableWindow(false);
            return 0;
        }
        // Takes ownership straight away, so each return below frees the entry.
        std::unique_ptr<FormulaSearchEntry> hit(UnpackPtr<FormulaSearchEntry>(lParam));
        if (!hit) return 0;
        // The count before insertion is the new row's index; with two rows present the hit goes to
        // index 2 and shows number 3.
        const int row = results_.GetItemCount();
        char number[16];
        std::snprintf(number, sizeof number, "%d", row + 1);
        results_.InsertItem(row, number);
        results_.SetItemData(row, PackPtr<std::uintptr_t>(hit->formula));
        results_.SetItemText(row, 1, hit->name.c_str());
        if (!hit->description.empty()) results_.SetItemText(row, 2, hit->description.c_str());
        results_.SetItemText(row, 3, RootNameOfKind(hit->kind));
        SetDlgItemText(kIdStatus, "正在查找 --" + hit->name);
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgFormulaFind::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // IDOK is handled here and not passed on, so Enter searches instead of closing the dialog.
    if (id == kIdSearch || id == IDOK) {
        StartSearch();
        return true;
    }
    if (id == kIdStop) {
        StopSearch();
        return true;
    }
    // Ticking "all" clears the single boxes, and ticking a single box clears "all"; unticking
    // changes nothing else. CheckDlgButton sends no click notification, so this does not re-enter
    // itself.
    if (HIWORD(wParam) == BN_CLICKED && IsDlgButtonChecked(id) == BST_CHECKED) {
        if (id == kIdInAll) {
            for (const ScopeBox& box : kScopeBoxes) CheckDlgButton(box.id, BST_UNCHECKED);
        } else {
            for (const ScopeBox& box : kScopeBoxes)
                if (box.id == id) CheckDlgButton(kIdInAll, BST_UNCHECKED);
        }
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

bool CDlgFormulaFind::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = UnpackPtr<NMHDR>(lParam);
    if (header != nullptr && header->idFrom == kIdResults &&
        (header->code == NM_DBLCLK || header->code == LVN_ITEMACTIVATE)) {
        ActivateRow(results_.GetNextItem(-1, LVNI_SELECTED));
        return true;
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

void CDlgFormulaFind::OnCancel() {
    running_ = false;
    // The join must come before the drain: a worker still running could post another hit after the
    // queue was emptied, and that entry would leak.
    Join();
    // Hits the thread posted and nobody took yet go with the window.
    MSG pending;
    // The end message may be among these; its lParam is 0, and deleting null does nothing.
    while (ui::PeekMessage(&pending, m_hWnd, kMsgSearchHit, kMsgSearchHit, PM_REMOVE))
        delete UnpackPtr<FormulaSearchEntry>(pending.lParam);
    DestroyWindow();
}

// Runs after the window is gone. The delete must be the last statement, and it requires the dialog
// to be allocated with new, as OpenFormulaFind does.
void CDlgFormulaFind::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    delete this;
}
