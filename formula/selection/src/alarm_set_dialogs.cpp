// The alarm condition dialog, the alarm parameters and the add-to-alarm dialog.
#include "selection/alarm_set_dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/text.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_head.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_trees.h"
#include "formula/select_condition.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "selection/alarm_manager.h"
#include "selection/union_file.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Three modal dialogs set up stock alarms: one edits an alarm condition, one its sound file and
// the calculation period, and one puts a stock into an existing condition. The condition dialog
// loads copies of the formula choice and the stock list in OnInitDialog, changes those copies as
// the user works, and hands them to the condition in OnOK. Block names, block members and picked
// stocks come from the host, which is asked through SendHostRequest and answers partly by messages
// handled in WindowProc. The add dialog holds no alarm data of its own and passes each action to
// the alarm manager through OnCompileData.
constexpr UINT kTemplateAlarmSet = 290;
constexpr UINT kTemplateAlarmParams = 7092;
constexpr UINT kTemplateAddToAlarm = 7110;
constexpr const char* kNotice = "提示...";
// The two wParam values of kMsgTreeSelection that CDlgAlarmSet::WindowProc acts on. The lParam is
// a CExpression with this one and a CExpValue holding a combined condition with the next.
constexpr WPARAM kTreeFormulaChosen = 0x800000;
constexpr WPARAM kTreeCombinedChosen = 0x8000000;
// A condition-selection formula's buy condition, and a trading system's signals.
constexpr uint8_t kOpFormulaCondition = 8;
constexpr uint8_t kOpSystemSignals = 9;
// FillStocks puts this image on the preset instrument's row only. Other rows get -1, no image.
constexpr int kPresetImage = 3;
constexpr int kUnionRootImage = 27;
constexpr int kUnionImage = 9;
constexpr int kUnionRootCode = 17;

// "Compile Data" 30: the block's members into the caller's array (the host's layout).
struct BlockMembersQuery {
    // The name is borrowed from the caller's string, so the query must not outlive it.
    const char* blockName = nullptr;
    StockUserInfo** members = nullptr;
    // Number of pointers that fit into members. ChooseBlock sets it to the count the host has just
    // reported and allocates exactly that many.
    int capacity = 0;
};

// Two of these items are only anchors: the tab control is subclassed by chooser_, and the static
// of the parameter area just lends its rectangle to the params_ window created in OnInitDialog.
// The period combo has no sort style, so its entries keep the order in which they are added.
DialogTemplate AlarmSetTemplate() {
    DialogTemplate t = DialogHead(kTemplateAlarmSet, "预警条件设定", kCentredModalStyle, 330, 226);
    t.items = {
        Control("", kIdAlarmSetTree, WC_TABCONTROL, WS_TABSTOP, 7, 7, 140, 150),
        PushButton("查看注释", kIdAlarmSetNotes, 7, 162, 50, 14),
        Control("Static", kIdAlarmSetParamArea, WC_STATIC, SS_LEFT, 154, 7, 169, 48, 0, WS_VISIBLE),
        ComboBoxItem(kIdAlarmSetPeriod, 260, 162, 60, 80, CBS_DROPDOWNLIST, WS_VISIBLE),
        LText("预警名称", IDC_STATIC, 154, 62, 36, 9),
        EditText(kIdAlarmSetName, 192, 60, 131, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        Control("", kIdAlarmSetStocks, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 154, 78, 116, 78),
        PushButton("加入", kIdAlarmSetAdd, 275, 78, 48, 14),
        PushButton("删除", kIdAlarmSetRemove, 275, 96, 48, 14),
        AutoCheckBox("监控板块", kIdAlarmSetWatchBlock, 154, 162, 48, 10),
        ComboBoxItem(kIdAlarmSetBlock, 204, 160, 119, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        AutoCheckBox("发出声音", kIdAlarmSetSound, 7, 184, 50, 10),
        AutoCheckBox("弹出预警框", kIdAlarmSetPopUp, 62, 184, 58, 10),
        AutoCheckBox("预警后保持监控", kIdAlarmSetKeep, 125, 184, 76, 10),
        AutoCheckBox("卖出预警T+0", kIdAlarmSetT0, 206, 184, 64, 10, WS_DISABLED),
        PushButton("高级", kIdAlarmSetAdvanced, 7, 205, 50, 14),
        DefPushButton("确定", IDOK, 217, 205, 50, 14),
        PushButton("取消", IDCANCEL, 273, 205, 50, 14),
    };
    return t;
}

// The spin control has neither a buddy nor the style that writes numbers into one, so its arrows
// change nothing by themselves. CDlgAlarmParamSet::OnNotify has to turn each click into a new
// text. ES_NUMBER stops letters from being typed, but pasted text can still hold them, which is
// why the readers use atoi.
DialogTemplate AlarmParamsTemplate() {
    DialogTemplate t = DialogHead(kTemplateAlarmParams, "预警设置", kCentredModalStyle, 222, 96);
    t.items = {
        LText("计算周期(秒):", IDC_STATIC, 7, 9, 60, 9),
        EditText(kIdParamPeriod, 70, 7, 50, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP),
        Control("", kIdParamSpin, UPDOWN_CLASS, UDS_ARROWKEYS, 121, 7, 10, 13),
        LText("声音文件:", IDC_STATIC, 7, 29, 60, 9),
        EditText(kIdParamPath, 70, 27, 120, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        PushButton("...", kIdParamBrowse, 194, 27, 21, 13),
        AutoCheckBox("声音文件共享", kIdParamShared, 7, 50, 80, 10),
        AutoCheckBox("保存预警结果数据", kIdParamKeepHits, 95, 50, 100, 10),
        DefPushButton("确定", IDOK, 109, 75, 50, 14),
        PushButton("取消", IDCANCEL, 165, 75, 50, 14),
    };
    return t;
}

// The default button adds and then starts the alarms only if the check box at the bottom is
// ticked, while the second button starts them regardless. Both end in CDlgAddStockToAlarm::OnAdd.
DialogTemplate AddToAlarmTemplate() {
    DialogTemplate t = DialogHead(kTemplateAddToAlarm, "将股票...加入现有或新建的预警中", kCentredModalStyle, 284, 150);
    t.items = {
        Control("", kIdAddList, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                7, 7, 207, 118),
        DefPushButton("加入", IDOK, 222, 7, 55, 14),
        PushButton("加入并启动", kIdAddAndStart, 222, 25, 55, 14),
        PushButton("新建", kIdAddNew, 222, 43, 55, 14),
        PushButton("查看", kIdAddView, 222, 61, 55, 14),
        PushButton("取消", IDCANCEL, 222, 79, 55, 14),
        AutoCheckBox("加入同时并启动", kIdAddStartToo, 7, 132, 90, 10),
    };
    return t;
}

// Two records at different addresses count as the same stock when both code and name agree; an
// equal code with another name is a different one. Neither pointer may be null unless both are.
bool SameInstrument(const StockUserInfo* a, const StockUserInfo* b) {
    return a == b || (a->GetCode() == b->GetCode() && a->GetName() == b->GetName());
}

}  // namespace

// May be called any number of times: the once flag lets the templates be added a single time per
// process. They are stored under the same ids that the three dialog constructors pass to
// CTavBaseDialog.
void RegisterAlarmDialogTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), AlarmSetTemplate());
        AddDialogTemplate(LibraryResources(), AlarmParamsTemplate());
        AddDialogTemplate(LibraryResources(), AddToAlarmTemplate());
    });
}

// --- CDlgAlarmSet ---

CDlgAlarmSet::CDlgAlarmSet(Window* parent, CAdvancedAlarmData* condition, StockUserInfo* preset, HWND manager,
                           Mode mode)
    : CTavBaseDialog(kTemplateAlarmSet, parent), condition_(condition), preset_(preset), manager_(manager),
      mode_(mode) {
    // Done in the constructor, so it has run before OnInitDialog asks for AlarmImages().
    RegisterAlarmResources();
}

CDlgAlarmSet::~CDlgAlarmSet() = default;

void CDlgAlarmSet::Message(const std::string& text) { ui::MessageBox(m_hWnd, text.c_str(), kNotice, MB_OK | MB_ICONINFORMATION); }

// The order of the steps matters. The parameter window and the period combo must exist before a
// stored formula is chosen again, and the list and block controls must be attached before
// SetBlockMode and FillStocks use them. The name is written near the end because ChooseFormula
// puts its own suggestion into that field.
bool CDlgAlarmSet::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    kind_ = condition_->kind;
    if (kind_ == CAdvancedAlarmData::kSingle && condition_->single) {
        // The dialog edits its own object. The condition keeps its present one until OnOK moves
        // this over.
        single_ = std::make_unique<SingleSelCondition>();
        single_->Copy(condition_->single.get());
    } else if (kind_ == CAdvancedAlarmData::kCombined && condition_->combined) {
        combined_ = std::make_unique<UnionSelCondition>();
        combined_->Copy(condition_->combined.get());
    }
    // The choosable formulas: condition selections and trading systems.
    if (chooser_.SubclassFrom(kIdAlarmSetTree, this)) {
        // Without a formula manager the formula trees are left out, but the saved combined
        // conditions are still listed.
        CDlgFormulaMan* manager = GetFormulaManDialog();
        CTreeCtrlFormula& tree = chooser_.tree();
        tree.SetImageList(FormulaImages(), TVSIL_NORMAL);
        if (manager != nullptr) {
            tree.SetOwner(manager);
            // Kinds 2 and 4 are the condition selections and the trading systems. A kind for which
            // the manager has no tree is passed over.
            for (int kind : {2, 4})
                if (CTreeCtrlFormula* source = manager->FindTreeByKind(kind))
                    tree.CopyTree(source, CExpTabCtrl::CopyFlagsOfTab(0));
        }
        // The saved combined conditions under their own root.
        if (HTREEITEM root = tree.AddSpecialRoot(kUnionConditionRootName, kUnionRootImage, kUnionRootCode)) {
            for (auto& saved : selection::LoadUnionFile()) {
                // The name is copied first because release() below leaves saved empty. From then
                // on the condition is reached through the CExpValue.
                const std::string name = saved->name;
                auto value = std::make_unique<CExpValue>();
                value->AddFlag(kValueCondition);
                value->SetCondition(saved.release());
                tree.AddValueItem(root, name, kUnionImage, value.get());
                // The tree item was given only a raw pointer, and the same kind of pointer comes
                // back in the selection message. savedValues_ keeps the values alive while the
                // dialog exists.
                savedValues_.push_back(std::move(value));
            }
        }
        if (HTREEITEM root = tree.GetRootItem()) tree.Expand(root, TVE_EXPAND);
    }
    Rect area;
    GetDlgItem(kIdAlarmSetParamArea)->GetWindowRect(&area);
    // GetWindowRect reports screen coordinates, while a child window is placed in the client
    // coordinates of its parent.
    ScreenToClient(&area);
    params_.Create(this, area, kIdAlarmSetParamWindow);
    params_.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    params_.SetTextFont(GetFont());
    periods_.SubclassDlgItem(kIdAlarmSetPeriod, this);
    // Period numbers start at 1 and list indexes at 0, so period n sits at index n - 1.
    // ChooseFormula relies on this when it selects kSelPeriodDay - 1.
    for (int number = 1; number <= kSelPeriodCount; ++number) periods_.AddString(GetPeriodName(number).c_str());
    // A stored formula condition is chosen again when its formula still exists.
    if (kind_ == CAdvancedAlarmData::kSingle && single_) {
        FormulaManager* data = GetFormulaManager();
        CMapVariabile* table = data != nullptr ? data->formulas() : nullptr;
        CValue* entry = nullptr;
        // The stored condition knows its formula only by name and kind, so it is looked up afresh.
        // If it is gone, chosen_ is not set here and the notes button has no formula to show.
        if (table != nullptr && table->LookupFormula(single_->formulaName, single_->kind & 0xF, &entry)) {
            CExpValue* value = HeldFormulaValue(entry);
            if (CExpression* formula = value != nullptr ? value->GetFormula() : nullptr) {
                // Marks the formula in the tree; the call after it fills the parameter area and
                // sets chosen_.
                chooser_.tree().SelectFormula(formula);
                ChooseFormula(formula);
            }
        }
    }
    stocks_.SubclassDlgItem(kIdAlarmSetStocks, this);
    stocks_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    if (ImageList* images = AlarmImages()) stocks_.SetImageList(images, LVSIL_SMALL);
    stocks_.InsertColumn(0, "股票代码", LVCFMT_CENTER, 70);
    stocks_.InsertColumn(1, "股票名称", LVCFMT_CENTER, 70);
    blocks_.SubclassDlgItem(kIdAlarmSetBlock, this);
    CheckDlgButton(kIdAlarmSetWatchBlock, condition_->Is(kAlarmWatchBlock) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdAlarmSetSound, condition_->Is(kAlarmSound) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdAlarmSetPopUp, condition_->Is(kAlarmPopUp) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdAlarmSetKeep, condition_->Is(kAlarmKeepWatching) ? BST_CHECKED : BST_UNCHECKED);
    // The block list starts disabled and is enabled by SetBlockMode.
    blocks_.EnableWindow(false);
    working_ = condition_->instruments;
    // Either sign is enough for block mode: the flag, or a stored block name.
    if (condition_->Is(kAlarmWatchBlock) || !condition_->blockName.empty()) {
        // Must be set before SetBlockMode, which selects this name in the combo.
        blockName_ = condition_->blockName;
        SetBlockMode(true);
        // SetBlockMode has just emptied working_, so the stored members are taken again. They come
        // from the condition and are not fetched anew from the host.
        working_ = condition_->instruments;
    }
    // Comes after the block step, which would clear both the added stock and presetRow_. With
    // three stored instruments the preset becomes the fourth entry and presetRow_ is 3.
    if (preset_ != nullptr) {
        working_.push_back(preset_);
        presetRow_ = int(working_.size()) - 1;
    }
    // Replaces the name suggested by ChooseFormula with the stored one.
    SetDlgItemText(kIdAlarmSetName, condition_->name);
    FillStocks();
    UpdateOk();
    return true;
}

// Rebuilds the list so that row i shows working_[i]; RemoveSelected depends on that match.
// Deleting the rows also drops the selection, so callers that want one set it afterwards. Entries
// of working_ must not be null.
void CDlgAlarmSet::FillStocks() {
    stocks_.DeleteAllItems();
    for (int i = 0; i < int(working_.size()); ++i) {
        stocks_.InsertItem(i, working_[size_t(i)]->GetCode().c_str(), i == presetRow_ ? kPresetImage : -1);
        stocks_.SetItemText(i, 1, working_[size_t(i)]->GetName().c_str());
    }
}

// OK needs a name and something to watch, either at least one instrument or a block. A name with
// an empty list and no block leaves it disabled. The name is read from the edit field, so this has
// to run after every change of the name, working_ or blockName_.
void CDlgAlarmSet::UpdateOk() {
    std::string name;
    GetDlgItemText(kIdAlarmSetName, name);
    GetDlgItem(IDOK)->EnableWindow(!name.empty() && (!working_.empty() || !blockName_.empty()));
}

// Makes a formula the current choice: it fills single_, switches kind_, shows the parameters and
// suggests an alarm name. A null formula changes nothing. A combined condition chosen earlier
// stays in combined_ but is not saved while kind_ says single.
void CDlgAlarmSet::ChooseFormula(CExpression* formula) {
    if (formula == nullptr) return;
    // Used for the notes only. What gets saved is the name and kind in single_, not this pointer.
    chosen_ = formula;
    if (!single_) single_ = std::make_unique<SingleSelCondition>();
    // Only the low four bits tell the kind: a GetKind() of 0x14 gives 4.
    single_->kind = formula->GetKind() & 0xF;
    single_->formulaName = formula->GetName();
    // Kind 4 is a trading system and gets operator 9; any other kind gets operator 8.
    single_->comparison.op = single_->kind == 4 ? kOpSystemSignals : kOpFormulaCondition;
    // Each choice goes back to the daily period, and the combo is set to match further down.
    single_->period = kSelPeriodDay;
    kind_ = CAdvancedAlarmData::kSingle;
    const std::string wizard = formula->GetParamWizard();
    if (!wizard.empty())
        params_.SetText(wizard, formula->GetParamTable(), false);
    else
        params_.Clear();
    // Overwrites whatever stands in the name field: a formula called ABC gives \"ABC系统\".
    SetDlgItemText(kIdAlarmSetName, formula->GetName() + "系统");
    // OnInitDialog attaches the combo after the tree, so a choice made in between would find no
    // window here.
    if (periods_.GetSafeHwnd()) periods_.SetCurSel(kSelPeriodDay - 1);
    UpdateOk();
}

// Counterpart of ChooseFormula for a saved combined condition. The parameter area shows a
// description in words and gets no parameter table, since several formulas are involved. single_
// is left as it is, and kind_ decides which of the two is saved.
void CDlgAlarmSet::ChooseCombined(const UnionSelCondition* condition) {
    if (condition == nullptr) return;
    if (!combined_) combined_ = std::make_unique<UnionSelCondition>();
    // A copy, so the entry held by the tree keeps its own condition.
    combined_->Copy(condition);
    kind_ = CAdvancedAlarmData::kCombined;
    params_.SetText(DescribeCombinedCondition(*combined_), nullptr, false);
    SetDlgItemText(kIdAlarmSetName, combined_->name + "系统");
    UpdateOk();
}

// Appends a stock and selects its row. Returns false for a null pointer and for a stock already in
// the list, which the user is told about; working_ is unchanged in both cases.
bool CDlgAlarmSet::AddInstrument(StockUserInfo* stock) {
    if (stock == nullptr) return false;
    for (const StockUserInfo* held : working_) {
        if (!SameInstrument(held, stock)) continue;
        Message("已包含股票" + stock->GetCode() + ".");
        return false;
    }
    working_.push_back(stock);
    FillStocks();
    stocks_.SetFocus();
    const int last = int(working_.size()) - 1;
    // FillStocks has rebuilt the rows, so the new last row must be selected and focused again.
    stocks_.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateOk();
    return true;
}

// Receives the stock picked in the host's key wizard. The result is -1 when there is no data or
// the host does not know the code. A stock that is already listed still gives 0, as AddInstrument
// has dealt with it.
LRESULT CDlgAlarmSet::AddFromWizard(const WizardResultData* result) {
    if (result == nullptr) return -1;
    StockUserInfo* stock = LookUpHostInstrument(result->code);
    if (stock == nullptr) return -1;
    AddInstrument(stock);
    return 0;
}

void CDlgAlarmSet::RemoveSelected() {
    const int row = stocks_.GetNextItem(-1, LVNI_SELECTED);
    // With nothing selected the row is -1 and the call ends here.
    if (row < 0 || row >= int(working_.size())) return;
    working_.erase(working_.begin() + row);
    if (presetRow_ == row) presetRow_ = -1;
    FillStocks();
    // Keeps the selection near the removed row so that several can be deleted in turn. Removing
    // row 2 of three leaves two, and min(2, 1) selects row 1; removing the only row gives -1 and
    // selects nothing.
    const int next = std::min(row, int(working_.size()) - 1);
    if (next >= 0) stocks_.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateOk();
}

// Switches between a hand-made list and the members of a block. Both directions start with an
// empty list, so callers that want to keep instruments must put them back afterwards. Adding and
// removing by hand is possible only while block mode is off.
void CDlgAlarmSet::SetBlockMode(bool on) {
    working_.clear();
    presetRow_ = -1;
    GetDlgItem(kIdAlarmSetAdd)->EnableWindow(!on);
    GetDlgItem(kIdAlarmSetRemove)->EnableWindow(!on);
    blocks_.EnableWindow(on);
    if (on) {
        // The names are requested only while the combo is empty. They arrive in WindowProc as a
        // compileData message with wParam 0, which is why the window handle is sent along.
        if (blocks_.GetCount() == 0) SendHostRequest(kAlarmHostBlockNames, LPARAM(m_hWnd));
        // Selecting from code sends no CBN_SELCHANGE, so ChooseBlock does not run and no members
        // are fetched.
        if (!blockName_.empty()) blocks_.SelectString(-1, (blockName_).c_str());
    } else {
        // Without a block name UpdateOk asks for at least one instrument, and OnOK stores an empty
        // block.
        blockName_.clear();
    }
    FillStocks();
    UpdateOk();
}

// Fetches the members in two steps, first their number and then the pointers into an array of that
// size. The vector owns the array but not the stock records. On failure the earlier block and list
// remain, because nothing is assigned before both requests have succeeded.
void CDlgAlarmSet::ChooseBlock(const std::string& name) {
    if (name.empty()) return;
    const int count = int(SendHostRequest(kAlarmHostBlockMemberCount, PackPtr(name.c_str())));
    // A negative reply would turn into a huge size_t, so it is raised to 0; a reply of -1 gives an
    // empty vector.
    std::vector<StockUserInfo*> members(size_t(std::max(count, 0)));
    BlockMembersQuery query{name.c_str(), members.data(), count};
    // The test of the count comes first, so the second request is never sent with an empty array.
    if (count <= 0 || SendHostRequest(kAlarmHostBlockMembers, PackPtr(&query)) == 0) {
        Message("由于未知的原因,不能得到此板块股票信息,请另选!^_^");
        return;
    }
    blockName_ = name;
    working_ = std::move(members);
    FillStocks();
    UpdateOk();
}

// Checks the name, then writes the edited state into the condition and closes. When the name is
// taken it returns before anything has been written, and the dialog stays open.
void CDlgAlarmSet::OnOK() {
    std::string name;
    GetDlgItemText(kIdAlarmSetName, name);
    // Only a new condition is checked, as an edited one would meet its own name. A reply of 1
    // means the name exists. Without a live manager window there is no check.
    if (mode_ == kAdd && manager_ != 0 && ::ui::IsWindow(manager_) &&
        ::ui::SendMessage(manager_, GetHostMessages().compileData, kAlarmMsgNameExists, PackPtr(&name)) == 1) {
        Message("预警名重复,请从新输入!");
        // Selects the whole name, so the next key typed replaces it.
        SendDlgItemMessage(kIdAlarmSetName, EM_SETSEL, 0, -1);
        GetDlgItem(kIdAlarmSetName)->SetFocus();
        return;
    }
    condition_->name = name;
    // Only the bits that have a check box are cleared and set again; the other flags of the
    // condition are carried over. The cast is needed because ~ works on int.
    uint16_t flags = condition_->flags & uint16_t(~(kAlarmWatchBlock | kAlarmSound | kAlarmPopUp | kAlarmKeepWatching));
    if (IsDlgButtonChecked(kIdAlarmSetWatchBlock)) flags |= kAlarmWatchBlock;
    if (IsDlgButtonChecked(kIdAlarmSetSound)) flags |= kAlarmSound;
    if (IsDlgButtonChecked(kIdAlarmSetPopUp)) flags |= kAlarmPopUp;
    if (IsDlgButtonChecked(kIdAlarmSetKeep)) flags |= kAlarmKeepWatching;
    condition_->flags = flags;
    condition_->kind = kind_;
    if (kind_ == CAdvancedAlarmData::kSingle) {
        // Ownership moves to the condition. With no single_ present the condition keeps what it
        // had.
        if (single_) condition_->SetSingleCondition(std::move(single_));
    } else if (combined_) {
        condition_->SetCombinedCondition(std::move(combined_));
    }
    // Drops the choice that was not saved: after picking a formula and then a combined condition
    // both objects exist, and only the one named by kind_ was moved.
    single_.reset();
    combined_.reset();
    condition_->blockName = blockName_;
    // Copies the pointers only; the records are still those of the host.
    condition_->instruments = working_;
    EndDialog(IDOK);
}

void CDlgAlarmSet::OnCancel() {
    single_.reset();
    combined_.reset();
    EndDialog(IDCANCEL);
}

// Lets the user type a stock code anywhere in the dialog by offering key messages to the host's
// wizard before the controls see them. Nothing is offered while a block is watched, since stocks
// are then not added by hand. A digit typed in the stock list goes to the wizard; the same digit
// in the name field stays there.
bool CDlgAlarmSet::PreTranslateMessage(MSG* msg) {
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && ::ui::IsChild(m_hWnd, msg->hwnd) &&
        !IsDlgButtonChecked(kIdAlarmSetWatchBlock)) {
        const HWND focus = ::ui::GetFocus();
        // The parameter window has child controls of its own, so focus inside any of them counts
        // as well.
        const bool inParams = focus == params_.GetSafeHwnd() || ::ui::IsChild(params_.GetSafeHwnd(), focus);
        const bool inName = focus == GetDlgItem(kIdAlarmSetName)->GetSafeHwnd();
        // Return, Escape and Tab keep their usual work of confirming, closing and moving the
        // focus.
        const bool dialogKey = msg->message == WM_KEYDOWN &&
                               (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB);
        if (!inParams && !inName && !dialogKey) {
            WizardKeyRequest request;
            request.message = msg;
            request.window = m_hWnd;
            // A reply other than 0 means the host has used the key, so it goes no further.
            if (SendHostRequest(kRequestWizardKey, PackPtr(&request)) != 0) return true;
        }
    }
    return CTavBaseDialog::PreTranslateMessage(msg);
}

bool CDlgAlarmSet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
        // The button sends the same request as a typed key, but with character 0, so that no
        // letter comes along. The picked stock arrives through compileDragData. Both structures
        // are on the stack and are valid for the host only during the call.
        case kIdAlarmSetAdd: {
            MSG key;
            key.hwnd = m_hWnd;
            key.message = WM_CHAR;
            key.wParam = 0;
            WizardKeyRequest request;
            request.message = &key;
            request.window = m_hWnd;
            SendHostRequest(kRequestWizardKey, PackPtr(&request));
            return true;
        }
        case kIdAlarmSetRemove:
            RemoveSelected();
            return true;
        case kIdAlarmSetWatchBlock:
            // An automatic check box has already changed when its command arrives, so this reads
            // the new state.
            SetBlockMode(IsDlgButtonChecked(kIdAlarmSetWatchBlock) != 0);
            return true;
        case kIdAlarmSetBlock:
            if (code == CBN_SELCHANGE) {
                // Without a selection the index is -1, the text stays empty and ChooseBlock
                // ignores it.
                const int at = blocks_.GetCurSel();
                std::string text;
                if (at >= 0) text = blocks_.GetLBText(at);
                ChooseBlock(text);
            } else if (code == CBN_SETFOCUS && blockName_.empty()) {
                // When the list gets the focus and no block is set, the first entry with a name is
                // taken. SetCurSel sends no notification, hence the direct call of ChooseBlock.
                // The loop ends there even if the members could not be fetched.
                for (int i = 0; i < blocks_.GetCount(); ++i) {
                    std::string text;
                    text = blocks_.GetLBText(i);
                    if (text.empty()) continue;
                    blocks_.SetCurSel(i);
                    ChooseBlock(text);
                    break;
                }
            }
            return true;
        case kIdAlarmSetName:
            // Also fires when the dialog itself writes the name, for example from ChooseFormula.
            if (code == EN_CHANGE) UpdateOk();
            return true;
        case kIdAlarmSetAdvanced: {
            // A null list and index -1 put that dialog into its single mode, where it edits the
            // sound file of condition_ directly.
            CDlgAlarmParamSet dialog(nullptr, -1, 0, this, condition_);
            dialog.DoModal();
            return true;
        }
        case kIdAlarmSetNotes: {
            CDlgFormulaMan* manager = GetFormulaManDialog();
            CDlgNotesAndEidolon* notes = manager ? manager->GetNotesWindow() : nullptr;
            // The notes window belongs to the formula manager. If either is absent the button does
            // nothing.
            if (notes == nullptr) return true;
            if (kind_ == CAdvancedAlarmData::kSingle && chosen_ != nullptr)
                notes->ShowNotes(chosen_, chosen_->GetName(), chosen_->GetNotes());
            else if (kind_ == CAdvancedAlarmData::kCombined && combined_)
                notes->ShowNotes(nullptr, combined_->name, DescribeCombinedCondition(*combined_));
            return true;
        }
        default:
            return CTavBaseDialog::OnCommand(wParam, lParam);
    }
}

// The host's message numbers are known only at run time, so they are compared one by one and
// cannot be switch cases.
LRESULT CDlgAlarmSet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HostMessages& messages = GetHostMessages();
    if (message == messages.compileData) {
        if (wParam == 0) {
            const auto* names = UnpackPtr<const std::vector<std::string>>(lParam);
            if (names == nullptr) return -1;
            // Emptying the combo first keeps a repeated delivery from doubling the names. It also
            // loses the selection, which is set again below.
            blocks_.ResetContent();
            for (const std::string& name : *names) blocks_.AddString((name).c_str());
            if (!blockName_.empty()) blocks_.SelectString(-1, (blockName_).c_str());
        }
        return 0;
    }
    // A stock picked in the wizard, whether it was opened by a key or by the add button.
    if (message == messages.compileDragData) return AddFromWizard(UnpackPtr<const WizardResultData>(lParam));
    if (message == kMsgTreeSelection) {
        if (wParam == kTreeFormulaChosen) ChooseFormula(UnpackPtr<CExpression>(lParam));
        if (wParam == kTreeCombinedChosen) {
            auto* value = UnpackPtr<CExpValue>(lParam);
            // A tree item without a value gives null, which ChooseCombined ignores.
            ChooseCombined(value != nullptr ? value->GetCondition() : nullptr);
        }
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

// --- CDlgAlarmParamSet ---

CDlgAlarmParamSet::CDlgAlarmParamSet(AlarmConditions* conditions, int selected, uint16_t options, Window* parent,
                                     CAdvancedAlarmData* single)
    : CTavBaseDialog(kTemplateAlarmParams, parent), conditions_(conditions), selected_(selected), options_(options),
      single_(single) {
    RegisterAlarmResources();
}

// Works in two modes. With a list and a valid index it edits one condition of the manager's list;
// otherwise it edits single_, if there is one. The calculation period is shown in both, as it
// applies to the alarms as a whole.
bool CDlgAlarmParamSet::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    period_ = GetAlarmPeriod();
    const bool managerMode = selected_ >= 0 && conditions_ != nullptr && selected_ < int(conditions_->size());
    std::string sound;
    if (managerMode)
        sound = (*conditions_)[size_t(selected_)]->soundFile;
    else if (single_ != nullptr)
        sound = single_->soundFile;
    // Sharing the sound and keeping the results concern the whole list, so the boxes can be used
    // only in that mode.
    GetDlgItem(kIdParamShared)->EnableWindow(managerMode);
    GetDlgItem(kIdParamKeepHits)->EnableWindow(managerMode);
    if (managerMode) {
        CheckDlgButton(kIdParamShared, (options_ & kAlarmSharedSound) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kIdParamKeepHits, (options_ & kAlarmKeepHits) ? BST_CHECKED : BST_UNCHECKED);
    }
    SetDlgItemText(kIdParamPeriod, base::Format("%d", period_));
    SetDlgItemText(kIdParamPath, sound);
    return true;
}

// Starts from the text in the field, so a number typed by hand counts. The value runs in a circle:
// one step above kAlarmPeriodMax gives kAlarmPeriodMin, and a step down from 1 gives 0 and so
// kAlarmPeriodMax. An empty field reads as 0. Nothing is stored until OnOK.
void CDlgAlarmParamSet::Spin(int delta) {
    std::string text;
    GetDlgItemText(kIdParamPeriod, text);
    period_ = std::atoi(text.c_str()) + delta;
    if (period_ > kAlarmPeriodMax) period_ = kAlarmPeriodMin;
    if (period_ <= 0) period_ = kAlarmPeriodMax;
    SetDlgItemText(kIdParamPeriod, base::Format("%d", period_));
}

bool CDlgAlarmParamSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header != nullptr && header->idFrom == std::uintptr_t(kIdParamSpin) && header->code == UDN_DELTAPOS) {
        // The arrow up raises the period.
        const auto* change = UnpackPtr<const NMUPDOWN>(lParam);
        // No range is set for the control. With the Windows default, which runs from 100 down to
        // 0, the up arrow reports a negative delta, hence the turned sign.
        Spin(change->iDelta < 0 ? 1 : -1);
        *result = 1;
        return true;
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

bool CDlgAlarmParamSet::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdParamBrowse) {
        FileDialog dialog(true, "wav", nullptr, OFN_HIDEREADONLY, "声音文件(*.wav)|*.wav|所有文件|*.*||", this);
        // The path only goes into the field; OnOK stores it.
        if (dialog.DoModal() == IDOK) SetDlgItemText(kIdParamPath, dialog.GetPathName());
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

void CDlgAlarmParamSet::OnOK() {
    std::string sound, period;
    GetDlgItemText(kIdParamPath, sound);
    GetDlgItemText(kIdParamPeriod, period);
    // These two members are the result for the caller to read after the dialog closes. In single
    // mode the boxes are disabled and unticked, so both are false.
    sharedSound = IsDlgButtonChecked(kIdParamShared) != 0;
    keepHits = IsDlgButtonChecked(kIdParamKeepHits) != 0;
    // A typed period below 1 is taken as 1.
    SetAlarmPeriod(std::atoi(period.c_str()));
    const bool managerMode = selected_ >= 0 && conditions_ != nullptr && selected_ < int(conditions_->size());
    if (managerMode) {
        if (sharedSound) {
            // A shared sound is written into every condition, not only the selected one. With
            // three conditions all three get the path; unshared, only the one at selected_ does.
            for (auto& condition : *conditions_) condition->soundFile = sound;
        } else {
            (*conditions_)[size_t(selected_)]->soundFile = sound;
        }
    } else if (single_ != nullptr) {
        single_->soundFile = sound;
    }
    EndDialog(IDOK);
}

// --- CDlgAddStockToAlarm ---

CDlgAddStockToAlarm::CDlgAddStockToAlarm(CDlgAlarmMan* manager, Window* parent)
    : CTavBaseDialog(kTemplateAddToAlarm, parent), manager_(manager) {
    RegisterAlarmResources();
}

// Lists the conditions a stock can join, then asks the host for the stocks of the current page.
// With no stock to add the dialog closes itself at once.
bool CDlgAddStockToAlarm::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kIdAddList, this);
    list_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    if (ImageList* images = AlarmImages()) list_.SetImageList(images, LVSIL_SMALL);
    const char* columns[] = {"预警条件", "预警类型", "预警股票", "预警状态"};
    const int widths[] = {70, 70, 70, 80};
    for (int i = 0; i < 4; ++i) list_.InsertColumn(i, columns[i], LVCFMT_CENTER, widths[i]);
    if (manager_ != nullptr) {
        const AlarmConditions& conditions = manager_->conditions();
        for (int i = 0; i < int(conditions.size()); ++i) {
            const CAdvancedAlarmData& c = *conditions[size_t(i)];
            // A condition that watches a block takes its instruments from there, so it is not
            // offered.
            if (!c.blockName.empty()) continue;
            // Skipped conditions make row and index differ, which rowToCondition_ records. If the
            // second of three conditions watches a block, rows 0 and 1 stand for indexes 0 and 2.
            const int row = list_.GetItemCount();
            list_.InsertItem(row, c.name.c_str(), c.Is(kAlarmActivated) ? 0 : 1);
            list_.SetItemText(row, 1, c.TypeText().c_str());
            list_.SetItemText(row, 2, base::Format("%d支股票", int(c.instruments.size())).c_str());
            // An armed condition counts as watching only while the alarm system is running.
            list_.SetItemText(row, 3, c.Is(kAlarmArmed) && IsAlarmRunning() ? "预警中..." : "预警停止");
            rowToCondition_.push_back(i);
        }
    }
    // The host must deliver the stocks to WindowProc before this call returns, because
    // instruments_ is tested right after it.
    if (SendHostRequest(kRequestPageInstruments, LPARAM(m_hWnd)) < 1 || instruments_.empty()) {
        EndDialog(IDCANCEL);
        return true;
    }
    // Only the first delivered stock is named here, and only that one is added by Join.
    SetWindowText(base::Format("将股票%s(%s)加入预警", instruments_[0]->GetName().c_str(),
                               instruments_[0]->GetCode().c_str()));
    UpdateButtons();
    return true;
}

void CDlgAddStockToAlarm::UpdateButtons() {
    const bool selected = selectedRow_ >= 0;
    GetDlgItem(IDOK)->EnableWindow(selected);
    // Starting makes sense only while the alarms are stopped, so the button is disabled when they
    // already run.
    GetDlgItem(kIdAddAndStart)->EnableWindow(selected && !IsAlarmRunning());
}

// A click beside the rows arrives as -1 and clears the choice, which disables both add buttons.
void CDlgAddStockToAlarm::ClickRow(int row) {
    if (row < 0 || row >= int(rowToCondition_.size())) {
        selectedRow_ = -1;
        UpdateButtons();
        return;
    }
    selectedRow_ = row;
    // Join sends the stock without naming a condition, so the manager's own selection must follow
    // the row clicked here.
    if (manager_ != nullptr) manager_->OnCompileData(kAlarmMsgSelect, rowToCondition_[size_t(row)]);
    UpdateButtons();
}

// Returns 0 when the stock was added, 1 when the condition already holds it and 2 for any failure.
// Missing stocks or a missing manager also give 2.
int CDlgAddStockToAlarm::Join() {
    if (instruments_.empty() || manager_ == nullptr) return 2;
    // The manager gets the host's own record for the code, not the pointer from the page list.
    StockUserInfo* stock = LookUpHostInstrument(instruments_[0]->codeInfo);
    if (stock == nullptr) return 2;
    const LRESULT reply = manager_->OnCompileData(kAlarmMsgAddInstrument, PackPtr(stock));
    // Folds every unexpected reply into failure: -1 becomes 2.
    return reply == 0 || reply == 1 ? int(reply) : 2;
}

// Joins the stock and reports the outcome. If the condition already holds it, the dialog stays
// open for another choice and the alarms are not started. Otherwise it closes first, and the
// message box then belongs to the parent window.
void CDlgAddStockToAlarm::OnAdd(bool andStart) {
    const std::string code = instruments_.empty() ? std::string() : instruments_[0]->GetCode();
    const int result = Join();
    if (result == 1) {
        const std::string text = andStart ? "所选择的预警已包含股票" + code + ",请重新选择预警（没有改变预警状态）！"
                                          : "所选择的预警已包含股票" + code + ",请重新选择预警!";
        ui::MessageBox(m_hWnd, text.c_str(), "提示...", MB_OK | MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDOK);
    Window* parent = GetParent();
    // Taken from the parent because this dialog is already closing. With no parent the box has no
    // owner.
    const HWND owner = parent ? parent->GetSafeHwnd() : 0;
    if (andStart) {
        if (result == 0) {
            // manager_ cannot be null here, as Join returns 2 without one. The alarms start only
            // after a successful join.
            manager_->OnCompileData(kAlarmMsgStart, 0);
            ui::MessageBox(owner, "成功加入，并且启动了预警系统!", "提示...", MB_OK | MB_ICONINFORMATION);
        } else {
            ui::MessageBox(owner, "加入不成功（没有改变预警状态）！", "提示...", MB_OK | MB_ICONINFORMATION);
        }
        return;
    }
    if (result == 0)
        ui::MessageBox(owner, "已成功加入!", "提示...", MB_OK | MB_ICONINFORMATION);
    else
        ui::MessageBox(owner, "加入不成功！", "", MB_OK);
}

// Closes this dialog first, then passes the first stock to the manager with the request for a new
// condition.
void CDlgAddStockToAlarm::OnNew() {
    EndDialog(IDCANCEL);
    if (!instruments_.empty() && manager_ != nullptr)
        manager_->OnCompileData(kAlarmMsgAddCondition, PackPtr(instruments_[0]));
}

bool CDlgAddStockToAlarm::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // The check box decides here whether the alarms are started as well.
            OnAdd(IsDlgButtonChecked(kIdAddStartToo) != 0);
            return true;
        case kIdAddAndStart:
            OnAdd(true);
            return true;
        case kIdAddNew:
            OnNew();
            return true;
        case kIdAddView:
            return true;
        default:
            return CTavBaseDialog::OnCommand(wParam, lParam);
    }
}

bool CDlgAddStockToAlarm::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header != nullptr && header->idFrom == std::uintptr_t(kIdAddList)) {
        if (header->code == NM_CLICK) {
            ClickRow(UnpackPtr<const NMITEMACTIVATE>(lParam)->iItem);
            return true;
        }
        if (header->code == NM_DBLCLK) {
            const int row = UnpackPtr<const NMITEMACTIVATE>(lParam)->iItem;
            ClickRow(row);
            // A double click adds without starting, whatever the check box says. ClickRow has set
            // selectedRow_ to -1 if no row was hit.
            if (selectedRow_ >= 0) OnAdd(false);
            return true;
        }
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

// Takes the stocks the host sends in reply to the request made in OnInitDialog.
LRESULT CDlgAddStockToAlarm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetHostMessages().compileData) {
        if (wParam != 0) return 0;
        const auto* stocks = UnpackPtr<const std::vector<StockUserInfo*>>(lParam);
        if (stocks == nullptr) return -1;
        // Copies the pointers, so the sender's vector is needed only during the message.
        instruments_ = *stocks;
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}
