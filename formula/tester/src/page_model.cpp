// Page 137: the backtest model.
#include "formula_tester/page_model.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "common/code_info.h"
#include "common/stock_user_info.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_library.h"
#include "formula_tester/backtest_engine.h"
#include "formula_manager/host_channel.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/styles.h"

using namespace ui;
using namespace page137;

namespace {

// This market and the code below name the instrument that OnInitDialog puts into the list when the
// engine supplies none.
constexpr uint16_t kFirstListedMarket = 0x1201;
constexpr const char* kFirstListedCode = "000001";
constexpr int kNameColumnBytes = 8;
constexpr WPARAM kHostGroupsDialog = 2;
constexpr WPARAM kGroupsHandedOver = 1;
constexpr WPARAM kGroupsAsked = 3;

// Shown for the whole-market model and hidden for the single-instrument one by ShowWholeMarket.
const int kWholeMarketControls[] = {kHeldLabel, kHeld,   kHeldUnit,  kSeveralGroup,
                                    kBuyAll,    kBuyAtMost, kBuyLimitUnit, kBuyLimit};

// At most sizeof key.code bytes are copied, so a longer code is cut at the size of the field and
// then has no terminator inside it.
CodeInfo KeyOf(uint16_t market, const char* code) {
    CodeInfo key;
    key.marketType = market;
    std::memcpy(key.code, code, std::min<size_t>(std::strlen(code), sizeof key.code));
    return key;
}

}  // namespace

// The engine's host answers when there is an engine, even if that host is null; the host window's
// own is used only when there is no engine. The result can be null, so callers test it.
StockUserInfo* CWizPageExchModel::LookUp(const CodeInfo& key) const {
    CExchCalcMain* engine = Engine();
    BacktestHost* host = engine != nullptr ? engine->GetHost() : &GetHostWindowBacktestHost();
    return host != nullptr ? host->LoadInstrument(key) : nullptr;
}

CWizPageExchModel::CWizPageExchModel() : CWizPageExchBase(kTemplatePageModel, &copy_) {}

// The whole section is copied at once. A null section or one of another type leaves copy_
// untouched and returns false.
bool CWizPageExchModel::LoadFromEngine(const TExchHead* section) {
    const auto* model = dynamic_cast<const TExchModel*>(section);
    if (model == nullptr) return false;
    copy_ = *model;
    return true;
}

bool CWizPageExchModel::OnInitDialog() {
    CWizPageExchBase::OnInitDialog();
    // The page edits its own instrument list; copy_.instruments receives it only in ReadControls.
    // An empty list is filled with the first listed instrument, unless the lookup fails, in which
    // case it stays empty.
    if (CExchCalcMain* engine = Engine()) instruments_ = EngineModelSection(*engine).instruments;
    if (instruments_.empty())
        if (StockUserInfo* first = LookUp(KeyOf(kFirstListedMarket, kFirstListedCode)))
            instruments_.push_back(first);
    list_.SubclassDlgItem(kList, this);
    list_.InsertColumn(0, "股票代码", LVCFMT_CENTER, 70);
    list_.InsertColumn(1, "股票名称", LVCFMT_CENTER, 70);
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // The list must be attached and have its columns by now, because FillControls ends by filling
    // it.
    FillControls();
    ShowWholeMarket(copy_.singleInstrument == 0);
    GetDlgItem(kAdd)->EnableWindow(true);
    GetDlgItem(kDelete)->EnableWindow(false);
    return true;
}

// Sets both buttons of a pair from one flag, so that exactly one of the two is checked whatever
// state the dialog template gave them.
void CWizPageExchModel::FillControls() {
    // One button at a time: the ids of the groups interleave.
    CheckDlgButton(kSingle, copy_.singleInstrument ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kWholeMarket, copy_.singleInstrument ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kBuyAll, copy_.buyAll ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kBuyAtMost, copy_.buyAll ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kRandom, copy_.randomChoice ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kByIndicator, copy_.randomChoice ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kDescending, copy_.descending ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kAscending, copy_.descending ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemText(kHeld, base::Format("%d", int(copy_.maxHeld)));
    SetDlgItemText(kBuyLimit, base::Format("%d", int(copy_.maxBuysPerBar)));
    // Shown without decimals, 100000.0 as "100000", which matches ReadControls, where the text is
    // read as a whole number.
    SetDlgItemText(kCapital, base::Format("%.f", copy_.capital));
    ShowGroups();
    SetDlgItemText(kSortText, copy_.randomChoice || sortIndicator_.empty()
                                  ? std::string()
                                  : "按指标" + sortIndicator_ + "[日线]");
    // The fee rate is kept in the shared backtest values and not in copy_; ReadControls writes it
    // back to the same place.
    SetDlgItemText(kFee, base::Format("%.4f", GetBacktestValues().feeRate));
    FillList();
}

// A comma follows each name, the last one included: groups A and B show as "A,B,".
void CWizPageExchModel::ShowGroups() {
    std::string names;
    for (const Group& g : groups_) names += g.name + ",";
    SetDlgItemText(kGroupNames, names);
}

// Rebuilds the rows from instruments_, so that row i stands for instruments_[i]. DeleteRemembered
// depends on this match when it uses a row number as an index. Selection and focus are lost with
// the old rows and must be set again by the caller.
void CWizPageExchModel::FillList() {
    list_.DeleteAllItems();
    for (size_t i = 0; i < instruments_.size(); ++i) {
        const StockUserInfo* record = instruments_[i];
        const int row = list_.InsertItem(int(i), record->GetCode().c_str());
        list_.SetItemText(row, 1, base::TruncateText(record->GetName(), kNameColumnBytes).c_str());
        list_.SetItemData(row, i);
    }
}

// The capital field changes its meaning with the model: one sum shared by all instruments, or a
// sum for each of them. The label is changed to say which.
void CWizPageExchModel::ShowWholeMarket(bool whole) {
    for (int id : kWholeMarketControls) GetDlgItem(id)->ShowWindow(whole ? SW_SHOW : SW_HIDE);
    SetDlgItemText(kCapitalLabel, whole ? "全部股票共投入资金:" : "每只股票投入资金:");
}

void CWizPageExchModel::ShowSortChoice(bool byIndicator) {
    for (int id : {kDescending, kAscending, kSortText})
        GetDlgItem(id)->ShowWindow(byIndicator ? SW_SHOW : SW_HIDE);
    SetDlgItemText(kSortText, byIndicator && !sortIndicator_.empty()
                                  ? "按指标" + sortIndicator_ + "[日线]"
                                  : std::string());
}

// Lets the user pick the indicator that ranks the candidates. The request holds a pointer to the
// local title, and the choice is read from request.object after the call.
void CWizPageExchModel::ChooseSortIndicator() {
    std::string title = "选择指标!";
    OpenExpressParam request(uint16_t(kOpenBrowserResult | 0x01));
    request.data = &title;
    CCompExport::Instance().OpenExpress(0, &request);
    auto* chosen = static_cast<CExpression*>(request.object);
    if (chosen != nullptr) {
        sortIndicator_ = chosen->GetName();
        const std::vector<std::string> lines = GetOutputLineNames(chosen);
        // Falls back to kFirstLineName when the formula has no output lines or its first line has
        // no name.
        sortLine_ = lines.empty() || lines[0].empty() ? std::string(kFirstLineName) : lines[0];
    } else {
        // Without a choice there is nothing to sort by, so the buttons return to random.
        // ShowSortChoice below then follows the buttons as they finally stand.
        CheckDlgButton(kRandom, BST_CHECKED);
        CheckDlgButton(kByIndicator, BST_UNCHECKED);
    }
    ShowSortChoice(IsDlgButtonChecked(kByIndicator) == BST_CHECKED);
}

// Packs a keystroke for the host and returns true when the host answers with a nonzero value. Both
// structures live on this stack frame, so their addresses hold only while SendHostRequest runs.
bool CWizPageExchModel::AskHostForWizard(UINT message, WPARAM key, LPARAM data) {
    MSG keyMessage;
    keyMessage.hwnd = m_hWnd;
    keyMessage.message = message;
    keyMessage.wParam = key;
    keyMessage.lParam = data;
    WizardKeyRequest request;
    request.message = &keyMessage;
    request.window = Sheet() != nullptr ? Sheet()->m_hWnd : m_hWnd;
    return SendHostRequest(kRequestWizardKey, PackPtr(&request)) != 0;
}

// Adds the instrument picked in the host's wizard. Returns -1 when there is no result or the
// lookup finds nothing, and 0 both for an added instrument and for one already in the list.
LRESULT CWizPageExchModel::AddFromWizard(LPARAM lParam) {
    auto* result = UnpackPtr<WizardResultData>(lParam);
    if (result == nullptr) return -1;
    StockUserInfo* record = LookUp(result->code);
    if (record == nullptr) return -1;
    for (const StockUserInfo* held : instruments_) {
        // Duplicates are found by code text, not by comparing record pointers.
        if (held->GetCode() == record->GetCode()) {
            ui::MessageBox(m_hWnd, "已包含股票" + held->GetName() + ".", "提示...",
                           MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }
    instruments_.push_back(record);
    FillList();
    // The new record was pushed last, so its row is the last one. It is remembered to let Delete
    // act on it without a click first.
    remembered_ = list_.GetItemCount() - 1;
    list_.SetItemState(remembered_, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetFocus();
    GetDlgItem(kDelete)->EnableWindow(true);
    return 0;
}

void CWizPageExchModel::DeleteRemembered() {
    // The remembered row can be -1, after a click beside the rows, or past the end of a list that
    // has become shorter.
    if (remembered_ >= 0 && remembered_ < int(instruments_.size())) {
        instruments_.erase(instruments_.begin() + remembered_);
        FillList();
        if (!instruments_.empty()) {
            // The row that moved up into the gap is selected, or the last one if the end was
            // deleted: removing row 2 of three leaves two rows, and min(2, 1) selects row 1.
            const int row = std::min(remembered_, int(instruments_.size()) - 1);
            list_.SetFocus();
            list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    GetDlgItem(kDelete)->EnableWindow(false);
}

bool CWizPageExchModel::OnLeavePage(WizardDirection direction) {
    return direction == WizardDirection::kNext ? ReadControls() : true;
}

// Gathers the controls into copy_ and then hands it to the engine. Text that holds no number is
// read as 0.
bool CWizPageExchModel::ReadControls() {
    copy_.instruments = instruments_;
    copy_.singleInstrument = IsDlgButtonChecked(kSingle) == BST_CHECKED ? 1 : 0;
    copy_.buyAll = IsDlgButtonChecked(kBuyAll) == BST_CHECKED ? 1 : 0;
    copy_.randomChoice = IsDlgButtonChecked(kRandom) == BST_CHECKED ? 1 : 0;
    copy_.descending = IsDlgButtonChecked(kDescending) == BST_CHECKED ? 1 : 0;
    copy_.maxHeld = int16_t(std::atoi(GetDlgItemText(kHeld).c_str()));
    copy_.maxBuysPerBar = int16_t(std::atoi(GetDlgItemText(kBuyLimit).c_str()));
    copy_.capital = double(std::atoi(GetDlgItemText(kCapital).c_str()));
    GetBacktestValues().feeRate = std::atof(GetDlgItemText(kFee).c_str());
    // Tested after copy_ and the fee rate are written: a refused page has already changed these,
    // but the engine's section has not been saved.
    if (copy_.instruments.empty()) {
        Warn("股票不能为空");
        return false;
    }
    return SaveToEngine();
}

bool CWizPageExchModel::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        // Return goes to the base page and is not offered to the host.
        if (msg->wParam == WPARAM(VK_RETURN)) return CWizPageExchBase::PreTranslateMessage(msg);
        const int focusId = msg->hwnd ? ui::GetDlgCtrlID(msg->hwnd) : 0;
        // Keys typed into the four number fields must stay there. Elsewhere a key goes to the host
        // first, and if the host takes it the page does not handle it again.
        const bool numberEdit = focusId == kCapital || focusId == kBuyLimit || focusId == kHeld ||
                                focusId == kFee;
        if (!numberEdit && AskHostForWizard(msg->message, msg->wParam, msg->lParam)) return true;
    }
    return CWizPageExchBase::PreTranslateMessage(msg);
}

bool CWizPageExchModel::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case kSingle: ShowWholeMarket(false); return true;
            case kWholeMarket: ShowWholeMarket(true); return true;
            case kBuyAll:
            case kBuyAtMost: return true;
            case kRandom:
                // The partner button is cleared by hand, because the ids of the groups interleave
                // and a range of ids would reach into another group.
                CheckDlgButton(kByIndicator, BST_UNCHECKED);
                ShowSortChoice(false);
                return true;
            case kByIndicator:
                CheckDlgButton(kRandom, BST_UNCHECKED);
                ChooseSortIndicator();
                return true;
            case kAdd:
                GetDlgItem(kDelete)->EnableWindow(false);
                // A key of 0 asks for the wizard without a typed character. The instrument comes
                // back later through AddFromWizard.
                AskHostForWizard(WM_CHAR, 0, 0);
                return true;
            case kDelete: DeleteRemembered(); return true;
            case kGroups:
                SendHostRequest(kHostGroupsDialog, LPARAM(Sheet() ? Sheet()->m_hWnd : m_hWnd));
                return true;
            default: break;
        }
    }
    return CWizPageExchBase::OnCommand(wParam, lParam);
}

bool CWizPageExchModel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = UnpackPtr<NMHDR>(lParam);
    // The notification codes are negative numbers in an unsigned field: NM_CLICK is -2 but arrives
    // as 0xFFFFFFFE, hence the casts to int.
    if (nm != nullptr && int(nm->idFrom) == kList && (int(nm->code) == NM_CLICK || int(nm->code) == NM_SETFOCUS)) {
        const int row = list_.GetNextItem(-1, LVNI_SELECTED);
        // Only a click changes the remembered row; gaining focus may enable Delete but leaves the
        // row as it was.
        if (int(nm->code) == NM_CLICK) remembered_ = row;
        if (row >= 0 && GetDlgItem(kAdd)->IsWindowEnabled()) GetDlgItem(kDelete)->EnableWindow(true);
        return true;
    }
    return CWizPageExchBase::OnNotify(wParam, lParam, result);
}

LRESULT CWizPageExchModel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HostMessages& messages = GetHostMessages();
    // Both message numbers are tested against 0 first, since an unset number would match WM_NULL.
    if (messages.compileDragData != 0 && message == messages.compileDragData) return AddFromWizard(lParam);
    if (messages.compileData != 0 && message == messages.compileData) {
        if (wParam == kGroupsHandedOver) {
            // The groups are copied, so the sender keeps its vector. A null pointer leaves the
            // present groups in place.
            if (const auto* groups = UnpackPtr<const std::vector<Group>>(lParam)) groups_ = *groups;
            ShowGroups();
            return 0;
        }
        // Hands out the address of the member itself: it is valid only as long as this page
        // exists, and the receiver sees later changes.
        if (wParam == kGroupsAsked) return PackPtr(&groups_);
        return 0;
    }
    return CWizPageExchBase::WindowProc(message, wParam, lParam);
}
