/*
 * Runs the explorer formulas named in the user's group file as one batch and shows the stored hits
 * of each. The window starts hidden and posts itself a start code; StartBatch sends the request,
 * and EndBatch shows the window when the host reports the end or answers 0. After that a tab fills
 * the list through ShowGroup, and a selected row makes PickSelection read its hits from file and
 * pass them to the host for display. batchRunning_ marks the time between the two, so that end
 * reports outside it are ignored.
 */
#include "selection/intelligent_dialog.h"

#include <mutex>

#include "base/text.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_head.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "selection/alarm_manager.h"
#include "selection/intelligent_files.h"
#include "ui/commctrl.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace selection {

namespace {

enum IntelligentControl : int {
    kIdGroups = 1080,
    kIdList = 7040,
    kIdResultArea = 10078,
    kIdNotes = 1200,
    kIdToggle = 10080,
    kIdCount = 7074,
    kIdToBlock = 10079,
    kIdClose = IDCANCEL,
};

// "Compile Data" codes between the dialog and its host.
constexpr WPARAM kHostResultArea = 37;
constexpr WPARAM kHostBatchRun = 48;
constexpr WPARAM kHostShowResults = 21;
constexpr WPARAM kHostBlockChooser = 8;
constexpr WPARAM kHostFinalDestroy = 20;
// Posted by the dialog to itself. It has the same value as kHostBlockChooser, which goes only to
// the host, so the direction tells them apart.
constexpr WPARAM kSelfStartBatch = 8;
constexpr WPARAM kBatchEnded = 4;

constexpr char kBatchTitle[] = "批量选股";
constexpr char kNotesText[] = "注释...";
constexpr char kResultsText[] = "选出股票...";
constexpr uint8_t kOperatorCondition = 8;

DialogTemplate IntelligentTemplate() {
    DialogTemplate t = DialogHead(CDlgIntelligentSelStock::kTemplateId, "智能选股", kCentredModalStyle, 420, 230);
    t.items = {
        Control("", kIdGroups, WC_TABCONTROL, WS_TABSTOP, 7, 7, 406, 14),
        Control("", kIdList, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                7, 24, 100, 178),
        Control("", kIdResultArea, WC_STATIC, SS_LEFT | WS_BORDER, 112, 24, 301, 178),
        Control("", kIdNotes, WC_EDIT, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 112, 24,
                301, 178),
        LText("", kIdCount, 7, 212, 150, 9),
        PushButton(kNotesText, kIdToggle, 220, 209, 60, 14),
        PushButton("加入到板块...", kIdToBlock, 286, 209, 60, 14),
        PushButton("关闭", kIdClose, 352, 209, 60, 14),
    };
    return t;
}

void RegisterTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), IntelligentTemplate()); });
}

// Strips spaces only; a text of nothing but spaces gives an empty string.
std::string Trimmed(std::string text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

CDlgIntelligentSelStock::CDlgIntelligentSelStock(Window* parent) : CTavBaseDialog(kTemplateId, parent) {
    RegisterTemplate();
}

CDlgIntelligentSelStock::~CDlgIntelligentSelStock() = default;

LRESULT CDlgIntelligentSelStock::SendHost(WPARAM code, LPARAM lParam) { return SendHostRequest(code, lParam); }

bool CDlgIntelligentSelStock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // Stays hidden until EndBatch, since the hit lists are worth showing only after the batch.
    ShowWindow(SW_HIDE);
    tabs_.SubclassDlgItem(kIdGroups, this);
    list_.SubclassDlgItem(kIdList, this);
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE | LVS_EX_UNDERLINEHOT);
    list_.InsertColumn(0, "名称", LVCFMT_CENTER, 128);
    groups_ = ReadIntelligentGroups();
    for (size_t i = 0; i < groups_.size(); ++i) tabs_.InsertItem(int(i), groups_[i].c_str());
    if (Window* notes = GetDlgItem(kIdNotes)) {
        Rect area;
        // The notes field takes the exact place of the result area, because ToggleNotes shows one
        // or the other. The rectangle comes in screen coordinates and must be converted before the
        // move.
        GetDlgItem(kIdResultArea)->GetWindowRect(&area);
        ScreenToClient(&area);
        notes->MoveWindow(area);
        notes->ShowWindow(SW_HIDE);
    }
    tabs_.SetCurSel(0);
    SendHost(kHostResultArea, PackPtr(GetDlgItem(kIdResultArea)));
    // Posted and not sent, so OnInitDialog returns before StartBatch runs.
    PostMessage(GetHostMessages().compileData, kSelfStartBatch, 0);
    return true;
}

// Puts the members of every group into a single condition group, so the host gets one job. A name
// listed in two groups is added twice.
void CDlgIntelligentSelStock::StartBatch() {
    ShowWindow(SW_HIDE);
    batch_.groups.clear();
    auto member = std::make_unique<UnionSelConditionSub>();
    member->title = kBatchTitle;
    member->all = 0;
    for (const std::string& group : groups_)
        for (const std::string& name : ReadIntelligentMembers(group)) {
            auto condition = std::make_unique<SingleSelCondition>();
            condition->kind = kFormulaExplorer;
            condition->formulaName = name;
            condition->comparison.op = kOperatorCondition;
            member->conditions.push_back(std::move(condition));
        }
    batch_.groups.push_back(std::move(member));
    // Starts from a fresh request, so no flag or pointer of an earlier batch remains.
    request_ = SelectCalcParam();
    request_.flags = kJobIntelligent;
    request_.combined = &batch_;
    request_.intelligentConditions = &batch_;
    request_.endDate = TodayNumber();
    request_.replyWindow = m_hWnd;
    // Set before the send, because an end report that arrives during the send is accepted only
    // while this is true.
    batchRunning_ = true;
    // The host copies the batch before the send returns (the dialog may close while it runs).
    // A host that does not run the batch answers 0: the dialog shows what the last run left.
    if (SendHost(kHostBatchRun, PackPtr(&request_)) == 0) EndBatch();
}

// Fills the list for the first group before the window becomes visible.
void CDlgIntelligentSelStock::EndBatch() {
    batchRunning_ = false;
    tabs_.SetCurSel(0);
    ShowGroup();
    ShowWindow(SW_SHOW);
}

void CDlgIntelligentSelStock::StopBatch() {
    // The host runs on its own copy of the batch; it only has to stop reporting to a window
    // that is going.
    if (batchRunning_) SendHost(kRequestStopCalculation, 0);
    // A late end report now finds false and cannot show the closing window again.
    batchRunning_ = false;
}

// The rows go before the strings, since the data of each row points to a string in names_. The
// list is skipped when it has no window.
void CDlgIntelligentSelStock::FreeItems() {
    if (list_.GetSafeHwnd()) list_.DeleteAllItems();
    names_.clear();
}

void CDlgIntelligentSelStock::ShowGroup() {
    FreeItems();
    const int tab = tabs_.GetCurSel();
    // Without groups there is no tab to show, and the list stays empty.
    if (tab < 0 || size_t(tab) >= groups_.size()) return;
    for (const std::string& name : ReadIntelligentMembers(groups_[size_t(tab)])) {
        // Each name has its own allocation, so the address stored in the row stays valid when the
        // vector grows.
        names_.push_back(std::make_unique<std::string>(name));
        const int row = list_.InsertItem(list_.GetItemCount(), name.c_str(), 0);
        list_.SetItemData(row, std::uintptr_t(names_.back().get()));
    }
    // Selecting the first row raises LVN_ITEMCHANGED, and OnNotify then calls PickSelection; the
    // hits of a new group appear this way without a click.
    if (list_.GetItemCount() > 0) list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The notes change only if the formula table holds an explorer formula of this name; the hits are
// read in either case.
void CDlgIntelligentSelStock::PickSelection(const std::string& name) {
    if (CMapVariabile* table = GetFormulaTable()) {
        CValue* entry = nullptr;
        if (table->LookupFormula(name, kFormulaExplorer, &entry))
            if (CExpValue* held = HeldFormulaValue(entry); held && held->GetFormula())
                SetDlgItemText(kIdNotes, held->GetFormula()->GetNotes());
    }
    // The host is given the address of this member, so its content is replaced only here, just
    // before the next send.
    results_.clear();
    for (const CodeInfo& code : ReadIntelligentHits(name))
        if (StockUserInfo* found = LookUpHostInstrument(code)) results_.push_back(found);
    SendHost(kHostShowResults, PackPtr(&results_));
    // Counts what the host could look up: with 12 stored hits of which 2 are unknown to it, the
    // text says 10.
    SetDlgItemText(kIdCount, base::Format("共选中%d支股票！", int(results_.size())));
}

void CDlgIntelligentSelStock::ToggleNotes() {
    // The caption names the view that a click leads to, so it also tells which view is showing
    // now.
    const bool toNotes = Trimmed(GetDlgItemText(kIdToggle)) == kNotesText;
    GetDlgItem(kIdNotes)->ShowWindow(toNotes ? SW_SHOW : SW_HIDE);
    GetDlgItem(kIdResultArea)->ShowWindow(toNotes ? SW_HIDE : SW_SHOW);
    SetDlgItemText(kIdToggle, toNotes ? kResultsText : kNotesText);
}

// OK and cancel do the same work: the batch stops first, then the rows and their strings go while
// the list still has its window.
void CDlgIntelligentSelStock::OnOK() {
    StopBatch();
    FreeItems();
    CTavBaseDialog::OnOK();
}

void CDlgIntelligentSelStock::OnBeforeCancel() {
    StopBatch();
    FreeItems();
}

void CDlgIntelligentSelStock::OnFinalDestroy() { SendHost(kHostFinalDestroy, 0); }

bool CDlgIntelligentSelStock::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kIdToggle:
            ToggleNotes();
            return true;
        case kIdToBlock:
            SendHost(kHostBlockChooser, PackPtr(static_cast<Window*>(this)));
            return true;
        default:
            break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

bool CDlgIntelligentSelStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header && header->idFrom == std::uintptr_t(kIdGroups) && header->code == TCN_SELCHANGE) {
        ShowGroup();
        return true;
    }
    if (header && header->idFrom == std::uintptr_t(kIdList) && header->code == LVN_ITEMCHANGED) {
        const auto* change = UnpackPtr<const NMLISTVIEW>(lParam);
        const UINT wanted = LVIS_SELECTED | LVIS_FOCUSED;
        // Acts only when a row becomes both selected and focused. With selected as 2 and focused
        // as 1, a change from 0 or 1 to 3 picks the row, while 3 to 0, or a change that began at
        // 3, does nothing. One click can raise several notifications, and this keeps the hits from
        // being read for each.
        if ((change->uNewState & wanted) == wanted && (change->uOldState & wanted) != wanted && change->iItem >= 0)
            if (const auto* name = reinterpret_cast<const std::string*>(list_.GetItemData(change->iItem)))
                PickSelection(*name);
        return true;
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgIntelligentSelStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HostMessages& messages = GetHostMessages();
    if (messages.compileData != 0 && message == messages.compileData) {
        // The client's batch job reports each instrument with 4 and a record and its end with 5;
        // a host of its own may end with a bare 4.
        if (wParam == kSelfStartBatch) StartBatch();
        else if (batchRunning_ && ((wParam == kBatchEnded && lParam == 0) || wParam == WPARAM(kCalcReplyDone)))
            EndBatch();
        // Every code of this message stops here, also those the dialog does not use, such as the
        // report for a single instrument.
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace selection
