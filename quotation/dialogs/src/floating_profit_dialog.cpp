/*
 * Runs the calculator window over a YkBook: controls are read into members, the book does the
 * arithmetic, and the results go back to labels and a position list. List rows stand in the order
 * of the book's positions, and the combo box entries run parallel to three vectors, so an index
 * carries over from one to the other. Quotes are asked for after a trade, a rate change or a
 * refresh, and the answers come back later as a message that updates the floating profits.
 * Instruments are picked through the keyboard wizard, which also answers by message.
 */
#include "dialogs/floating_profit_dialog.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/text.h"
#include "chart/data_requests.h"
#include "common/app_directory.h"
#include "common/comm_binding.h"
#include "common/stock_manager.h"
#include "common/ui/file_pickers.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "frame/quote_sender.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr char kProfileSection[] = "浮动盈亏计算器";
constexpr char kTaxKey[] = "税率";
// Per thousand, so 10 is one percent; used when the profile holds no rate.
constexpr char kDefaultTax[] = "10";
constexpr char kFilter[] = "计算历史文件 (*.ykh)|*.ykh||";
constexpr char kCaption[] = "浮动盈亏计算器";
constexpr int kMainQuoteServer = 1;
// Matches the longest entry that YkBook::AddFunds accepts, so the two limits should change
// together.
constexpr int kFundsEntryLimit = 9;

ui::DialogTemplate CalculatorTemplate() {
    ui::DialogTemplate t;
    t.id = kFloatingProfitDialogId;
    t.caption = kCaption;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX | ui::DS_SETFONT | ui::DS_3DLOOK;
    t.cx = 440;
    t.cy = 200;
    t.fontFace = "宋体";
    // The buy button opens the radio group, which makes side_ 0 for buy and 1 for sell; WS_GROUP
    // on the calculate button ends it. Moving these items changes what side_ means.
    t.items = {
        ui::PushButton("&L 调入", kYkLoad, 6, 6, 44, 14),
        ui::PushButton("&S 保存", kYkSave, 54, 6, 44, 14),
        ui::PushButton("另存为", kYkSaveAs, 102, 6, 44, 14),
        ui::EditText(kYkFundsEntry, 156, 7, 56, 12, ui::ES_AUTOHSCROLL | ui::ES_NUMBER | ui::WS_TABSTOP),
        ui::PushButton("追加>>", kYkAddFunds, 216, 6, 40, 14),
        ui::LText("总资金:", ui::IDC_STATIC, 264, 9, 30, 9),
        ui::LText("", kYkTotalFunds, 296, 8, 60, 11, ui::SS_SUNKEN),
        ui::LText("剩余:", ui::IDC_STATIC, 362, 9, 22, 9),
        ui::LText("", kYkRemainingFunds, 386, 8, 48, 11, ui::SS_SUNKEN),
        ui::PushButton("税率:", kYkTaxButton, 6, 24, 34, 14),
        ui::LText("", kYkTaxText, 44, 27, 70, 9),
        ui::LText("可用鼠标精灵操作", ui::IDC_STATIC, 264, 27, 90, 9),
        ui::Control("", kYkPositions, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP, 6,
                    42, 428, 110),
        ui::PushButton("&F 选择>>", kYkChoose, 6, 158, 44, 14),
        ui::ComboBoxItem(kYkInstruments, 54, 159, 104, 100, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::LText("价格:", ui::IDC_STATIC, 166, 161, 22, 9),
        ui::EditText(kYkPrice, 190, 159, 54, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("数量:", ui::IDC_STATIC, 252, 161, 22, 9),
        ui::EditText(kYkQuantity, 276, 159, 50, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::AutoRadioButton("买", kYkBuy, 334, 160, 26, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("卖", kYkSell, 364, 160, 26, 10),
        ui::PushButton("&C 计算>>", kYkRefresh, 6, 180, 44, 14, ui::WS_GROUP),
        ui::LText("盈亏/浮动盈亏", ui::IDC_STATIC, 54, 183, 56, 9),
        ui::LText("", kYkSummary, 112, 182, 110, 11, ui::SS_SUNKEN),
        ui::PushButton("&A 加入", kYkAddTrade, 244, 180, 44, 14),
        ui::PushButton("&K 减出", kYkRemoveTrade, 292, 180, 44, 14),
        ui::PushButton("&D 清除", kYkClear, 340, 180, 44, 14),
        ui::PushButton("退出", kYkExit, 390, 180, 44, 14),
    };
    return t;
}

ui::DialogTemplate TaxTemplate() {
    ui::DialogTemplate t;
    t.id = kTaxDialogId;
    t.caption = "税率(买入卖出税率和)修改";
    t.cx = 170;
    t.cy = 56;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("千分之", ui::IDC_STATIC, 12, 12, 30, 9),
        ui::EditText(kTaxRateEdit, 44, 10, 60, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::DefPushButton("确定", ui::IDOK, 30, 34, 50, 15),
        ui::PushButton("取消", ui::IDCANCEL, 90, 34, 50, 15),
    };
    return t;
}

// tm_year counts from 1900 and tm_mon from 0. Nothing is padded, so a tm_mon of 2 and a tm_mday of
// 5 end the text as /3/5.
std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return base::Format("%d/%d/%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The instrument of the key, or null for one the tables do not know (kept without one).
StockUserInfo* KnownInstrument(const CodeInfo& key) {
    // std::mutex is not recursive, so a caller must not already hold this one.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&key, false);
}

std::string ChoiceText(StockUserInfo* instrument, const CodeInfo& key) {
    if (!instrument) return key.GetCode();
    return instrument->GetCode() + " " + instrument->GetName();
}

}  // namespace

// ---- "税率(买入卖出税率和)修改"

CTaxDlg::CTaxDlg(ui::Window* parent) { InitModalIndirect(TaxTemplate(), parent); }

void CTaxDlg::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kTaxRateEdit, rate);
}

// ---- the calculator

BEGIN_MESSAGE_MAP(CWpxYKCalcDlg, CTavBaseDialog)
ON_WM_DESTROY()
ON_COMMAND(kYkAddTrade, OnAddTrade)
ON_COMMAND(kYkRemoveTrade, OnRemoveTrade)
ON_COMMAND(kYkTaxButton, OnTaxRate)
ON_COMMAND(kYkAddFunds, OnAddFunds)
ON_COMMAND(kYkRefresh, OnRefresh)
ON_COMMAND(kYkClear, OnClear)
ON_COMMAND(kYkLoad, OnLoad)
ON_COMMAND(kYkSave, OnSave)
ON_COMMAND(kYkSaveAs, OnSaveAs)
ON_COMMAND(kYkExit, OnExit)
ON_COMMAND(kYkChoose, OnChoose)
ON_CONTROL(ui::CBN_SELCHANGE, kYkInstruments, OnInstrumentChange)
ON_NOTIFY(ui::NM_CLICK, kYkPositions, OnRowClick)
ON_NOTIFY(ui::LVN_KEYDOWN, kYkPositions, OnRowKey)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnCompileDragData)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCommData), OnCommData)
END_MESSAGE_MAP()

CWpxYKCalcDlg::CWpxYKCalcDlg(ui::Window* parent) {
    InitModalIndirect(CalculatorTemplate(), parent);
    m_bNoDefaultOwner = parent == nullptr;
    // Quote answers reach the calculator while it is open.
    shell::AddOpenDialog(this);
}

// Undoes the constructor's AddOpenDialog, so that the list of open dialogs does not keep a pointer
// to a destroyed object.
CWpxYKCalcDlg::~CWpxYKCalcDlg() { shell::RemoveOpenDialog(this); }

// Carries the typed fields and the radio choice; the labels for funds, rate and summary are
// written by ShowMembers.
void CWpxYKCalcDlg::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kYkFundsEntry, fundsEntry_);
    ui::DDX_Text(pDX, kYkPrice, price_);
    ui::DDX_Text(pDX, kYkQuantity, quantity_);
    ui::DDX_Radio(pDX, kYkBuy, side_);
}

bool CWpxYKCalcDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // The list must be attached before RebuildPositionList, which returns at once while list_ has
    // no window.
    list_.SubclassDlgItem(kYkPositions, this);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    SendDlgItemMessage(kYkFundsEntry, ui::EM_LIMITTEXT, kFundsEntryLimit, 0);
    RebuildPositionList();
    if (base::AppProfile* profile = GetApplicationProfile()) {
        std::string tax = profile->GetProfileString(kProfileSection, kTaxKey, "");
        // The default is stored straight away, so the profile holds a rate from the first opening
        // on.
        if (tax.empty()) {
            tax = kDefaultTax;
            profile->WriteProfileString(kProfileSection, kTaxKey, tax.c_str());
        }
        book_.taxRate = float(std::atof(tax.c_str()));
    }
    ShowMembers();
    return true;
}

// Keeps the rate for the next opening, even one that came in with a loaded book, since Deserialize
// overwrites taxRate.
void CWpxYKCalcDlg::OnDestroy() {
    if (base::AppProfile* profile = GetApplicationProfile())
        profile->WriteProfileString(kProfileSection, kTaxKey, base::Format("%f", book_.taxRate).c_str());
    CTavBaseDialog::OnDestroy();
}

// Shows one decimal while the book keeps the full rate: 2.58 reads 2.6.
std::string CWpxYKCalcDlg::TaxText() const { return base::Format("千分之%.1f", book_.taxRate); }

// UpdateData(false) also rewrites the entry fields from the members, so a handler that needs what
// was typed must call UpdateData(true) first.
void CWpxYKCalcDlg::ShowMembers() {
    UpdateData(false);
    SetDlgItemText(kYkTotalFunds, base::Format("%.2f", book_.totalFunds));
    SetDlgItemText(kYkRemainingFunds, base::Format("%.2f", book_.remainingFunds));
    SetDlgItemText(kYkTaxText, TaxText());
    SetDlgItemText(kYkSummary, summary_);
}

void CWpxYKCalcDlg::RebuildPositionList() {
    if (!list_.m_hWnd) return;
    list_.DeleteAllItems();
    // Removing column 0 shifts the others down, so this runs until none is left. Without it a
    // rebuild would add nine more columns to the old ones.
    while (list_.DeleteColumn(0)) {
    }
    // The order has to match cells in ShowPositionRow; the first quantity is bought, the second
    // sold.
    const std::pair<const char*, int> columns[] = {{"代码", 60},   {"名称", 60}, {"买入价", 60},
                                                   {"数量", 60},   {"卖出价", 60}, {"数量", 60},
                                                   {"时间", 80},   {"盈亏", 60}, {"浮动盈亏", 60}};
    for (int i = 0; i < 9; ++i) list_.InsertColumn(i, columns[i].first, ui::LVCFMT_LEFT, columns[i].second);
    for (size_t i = 0; i < book_.positions.size(); ++i) ShowPositionRow(book_.positions[i], -1);
}

// A negative index appends a row; otherwise the row at that index is overwritten. Rows and
// positions share indices, which the click and key handlers depend on.
void CWpxYKCalcDlg::ShowPositionRow(const tagYkInfo& p, int index) {
    if (!list_.m_hWnd) return;
    int row = index;
    if (row < 0) row = list_.InsertItem(list_.GetItemCount(), p.code.c_str());
    if (row < 0) return;
    const std::string cells[] = {p.code,
                                 p.name,
                                 base::Format("%.2f", p.buyAverage),
                                 base::Format("%d", p.buyQuantity),
                                 base::Format("%.2f", p.sellAverage),
                                 base::Format("%d", p.sellQuantity),
                                 p.opened,
                                 base::Format("%.2f", p.realised),
                                 base::Format("%.2f", p.floating)};
    for (int c = 0; c < 9; ++c) list_.SetItemText(row, c, cells[c].c_str());
}

// Sends and returns; the prices arrive later in OnCommData. Nothing goes out without an active
// child frame.
void CWpxYKCalcDlg::RequestQuotes(const std::vector<CodeInfo>& keys) {
    if (keys.empty() || !shell::GetActiveChildFrame()) return;
    const std::vector<uint8_t> packet = BuildYkQuoteRequest(keys);
    SendQuotePacket(packet.data(), int(packet.size()), 0, kMainQuoteServer);
}

// Serves both adding and removing. The choice, the price and the quantity are checked in turn, and
// the first failure shows its message and returns before the book is touched.
void CWpxYKCalcDlg::ApplyTradeCommand(bool add) {
    UpdateData(true);
    ui::DlgItemRef<ui::ComboBox> choice(this, kYkInstruments);
    const int chosen = choice ? choice->GetCurSel() : -1;
    // Covers both -1 for no choice and an index beyond the vectors; keys_, choiceCodes_ and
    // instruments_ are all read with it below.
    if (chosen < 0 || chosen >= int(keys_.size())) {
        ui::MessageBox(m_hWnd, "请选择证券代码！", "", ui::MB_OK);
        return;
    }
    if (price_ <= 0) {
        ui::MessageBox(m_hWnd, "请输入价格！", "", ui::MB_OK);
        return;
    }
    if (quantity_ <= 0) {
        ui::MessageBox(m_hWnd, "请输入数字！", "", ui::MB_OK);
        return;
    }
    YkTrade trade;
    trade.add = add;
    trade.side = side_ == 0 ? TradeSide::kBuy : TradeSide::kSell;
    trade.key = keys_[size_t(chosen)];
    trade.code = choiceCodes_[size_t(chosen)];
    StockUserInfo* instrument = instruments_[size_t(chosen)];
    trade.name = instrument ? instrument->GetName() : std::string();
    trade.price = price_;
    trade.quantity = quantity_;
    trade.today = TodayText();
    const size_t before = book_.positions.size();
    int index = -1;
    const TradeOutcome outcome = book_.ApplyTrade(trade, &index);
    if (const char* refusal = TradeRefusalText(outcome); *refusal) {
        ui::MessageBox(m_hWnd, refusal, "", ui::MB_OK);
        return;
    }
    // kNothing ends here without a message: it comes from taking back a buy of an instrument that
    // has no position.
    if (outcome != TradeOutcome::kChanged) return;
    RequestQuotes({trade.key});
    // An index of -1 means the position was erased or not kept, and a changed count that one was
    // added or erased. Rows may then no longer line up with positions, so the list is rebuilt;
    // otherwise one row is rewritten in place.
    if (index < 0 || book_.positions.size() != before)
        RebuildPositionList();
    else
        ShowPositionRow(book_.positions[size_t(index)], index);
    ShowMembers();
}

// Enter presses the focused button, else enters the trade.
void CWpxYKCalcDlg::OnOK() {
    // The two radio buttons are left out, so Enter on them or in an entry field goes on to
    // OnAddTrade. The base OnOK is not called, so Enter alone does not close the window.
    static constexpr int kButtons[] = {kYkLoad, kYkSave, kYkSaveAs, kYkAddFunds, kYkRefresh, kYkRemoveTrade,
                                       kYkClear, kYkChoose, kYkAddTrade, kYkExit, kYkTaxButton};
    const ui::HWND focus = ui::GetFocus();
    const int id = focus ? ui::GetDlgCtrlID(focus) : 0;
    for (int button : kButtons)
        if (button == id) {
            // Goes through the message map, so the same handler runs as for a mouse click.
            SendMessage(ui::WM_COMMAND, ui::WPARAM(button), 0);
            return;
        }
    OnAddTrade();
}

// Realised profit and remaining funds both depend on the rate, so every position is worked out
// again. Cancelling changes nothing.
void CWpxYKCalcDlg::OnTaxRate() {
    CTaxDlg dialog(this);
    dialog.rate = book_.taxRate;
    if (dialog.DoModal() != ui::IDOK) return;
    book_.taxRate = dialog.rate;
    ShowMembers();
    const int count = int(book_.positions.size());
    for (int i = 0; i < count; ++i) {
        book_.RecomputeRealised(i);
        RequestQuotes({book_.positions[size_t(i)].key});
        ShowPositionRow(book_.positions[size_t(i)], i);
    }
    // Needed a second time because RecomputeRealised has changed the remaining funds since the
    // first call.
    ShowMembers();
}

// An entry that is too long is ignored without a message. fundsEntry_ is not cleared, so a second
// press adds the same amount again.
void CWpxYKCalcDlg::OnAddFunds() {
    UpdateData(true);
    if (book_.AddFunds(fundsEntry_)) ShowMembers();
}

void CWpxYKCalcDlg::OnRefresh() {
    std::vector<CodeInfo> keys;
    for (const tagYkInfo& p : book_.positions) keys.push_back(p.key);
    RequestQuotes(keys);
    // Uses the floating profits held now; OnCommData works the summary out again when the answer
    // arrives.
    summary_ = book_.SummaryText();
    ShowMembers();
}

// currentFile_ and the instrument choices are kept, so a save afterwards still goes to the same
// file.
void CWpxYKCalcDlg::OnClear() {
    book_.positions.clear();
    RebuildPositionList();
    fundsEntry_.clear();
    summary_.clear();
    price_ = 0;
    quantity_ = 0;
    UpdateData(false);
    // UpdateData has just put the zero price and quantity into their fields as text; blanking them
    // leaves the fields ready for typing.
    SetDlgItemText(kYkPrice, "");
    SetDlgItemText(kYkQuantity, "");
    SetDlgItemText(kYkSummary, "");
}

bool CWpxYKCalcDlg::LoadFile(const std::string& path) {
    std::string bytes;
    base::FileError error;
    const bool read = base::ReadWholeFile(path, &bytes, &error);
    // A file that cannot be read is not parsed. Either failure also drops the positions held
    // before, and currentFile_ stays as it was.
    if (!read || !book_.Deserialize(bytes)) {
        book_.positions.clear();
        RebuildPositionList();
        ui::MessageBox(m_hWnd, "打开文档有误!", "", ui::MB_OK);
        return false;
    }
    currentFile_ = path;
    // The three vectors and the combo box are emptied together, or an index into one would no
    // longer fit the others.
    instruments_.clear();
    keys_.clear();
    choiceCodes_.clear();
    if (ui::DlgItemRef<ui::ComboBox> choice(this, kYkInstruments); choice) choice->ResetContent();
    // Rebuilds the choices from the positions; the last one added or found ends up selected.
    for (const tagYkInfo& p : book_.positions) SelectInstrument(KnownInstrument(p.key), p.key);
    ShowMembers();
    RebuildPositionList();
    return true;
}

bool CWpxYKCalcDlg::SaveFile(const std::string& path) {
    base::FileError error;
    // Written beside the old file and renamed over it: a failed save keeps the old book.
    if (!base::AtomicReplaceFile(path, book_.Serialize(), &error)) {
        ui::MessageBox(m_hWnd, "保存文档有误!", "", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // Set after the write has succeeded, so a failed save under a new name does not redirect the
    // next OnSave.
    currentFile_ = path;
    return true;
}

void CWpxYKCalcDlg::OnLoad() {
    CTavFileDialogBase picker(true, "ykh", nullptr, 0, kFilter, this);
    if (picker.DoModal() == ui::IDOK) LoadFile(picker.GetPathName());
}

void CWpxYKCalcDlg::OnSave() {
    if (currentFile_.empty()) {
        OnSaveAs();
        return;
    }
    SaveFile(currentFile_);
}

void CWpxYKCalcDlg::OnSaveAs() {
    CTavFileDialogBase picker(false, "ykh", nullptr, 0, kFilter, this);
    if (picker.DoModal() == ui::IDOK) SaveFile(picker.GetPathName());
}

// The wizard opens with no first key; its pick comes back through OnCompileDragData.
void CWpxYKCalcDlg::OnChoose() {
    if (ui::Window* choice = GetDlgItem(kYkInstruments)) {
        choice->SetFocus();
        OpenKeyboardWizard(this, ui::WM_KEYDOWN, 0);
    }
}

// The vectors grow here together with the combo box, and nowhere else. A key already listed is
// selected again, not added twice, and an empty code is ignored.
void CWpxYKCalcDlg::SelectInstrument(StockUserInfo* instrument, const CodeInfo& key) {
    ui::DlgItemRef<ui::ComboBox> choice(this, kYkInstruments);
    if (!choice) return;
    const std::string code = instrument ? instrument->GetCode() : key.GetCode();
    if (code.empty()) return;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) {
            choice->SetCurSel(int(i));
            SetCaptionFromChoice();
            return;
        }
    instruments_.push_back(instrument);
    keys_.push_back(key);
    choiceCodes_.push_back(code);
    choice->AddString(ChoiceText(instrument, key).c_str());
    // The template asks for no sorting, so the new text went to the end and has the last index.
    choice->SetCurSel(int(keys_.size()) - 1);
    SetCaptionFromChoice();
}

void CWpxYKCalcDlg::SetCaptionFromChoice() {
    ui::DlgItemRef<ui::ComboBox> choice(this, kYkInstruments);
    const int at = choice ? choice->GetCurSel() : -1;
    if (at < 0 || at >= int(keys_.size())) return;
    SetWindowText(std::string(kCaption) + " [ " + ChoiceText(instruments_[size_t(at)], keys_[size_t(at)]) + " ] ");
}

void CWpxYKCalcDlg::OnInstrumentChange() { SetCaptionFromChoice(); }

// Matches by the code text, which the book also uses to find a position. A row of -1, or a code
// without a choice, leaves the selection alone.
void CWpxYKCalcDlg::SelectChoiceOfRow(int row) {
    if (row < 0 || row >= int(book_.positions.size())) return;
    const std::string& code = book_.positions[size_t(row)].code;
    for (size_t i = 0; i < choiceCodes_.size(); ++i)
        if (choiceCodes_[i] == code) {
            if (ui::DlgItemRef<ui::ComboBox> choice(this, kYkInstruments); choice) choice->SetCurSel(int(i));
            SetCaptionFromChoice();
            return;
        }
}

void CWpxYKCalcDlg::OnRowClick(ui::NMHDR*, ui::LRESULT* result) {
    SelectChoiceOfRow(list_.GetNextItem(-1, ui::LVNI_SELECTED));
    if (result) *result = 0;
}

void CWpxYKCalcDlg::OnRowKey(ui::NMHDR* nmhdr, ui::LRESULT* result) {
    const auto* key = reinterpret_cast<const ui::NMLVKEYDOWN*>(nmhdr);
    const int row = list_.GetNextItem(-1, ui::LVNI_SELECTED);
    const int last = int(book_.positions.size()) - 1;
    // The key is reported before the list moves its own selection, so the target row is worked out
    // here. With three positions, Down on row 1 gives 2 and on row 2 stays at 2; an empty book
    // gives -1, which is ignored.
    if (key->wVKey == ui::VK_DOWN) SelectChoiceOfRow(std::min(row + 1, last));
    if (key->wVKey == ui::VK_UP) SelectChoiceOfRow(std::max(row - 1, 0));
    if (result) *result = 0;
}

ui::LRESULT CWpxYKCalcDlg::OnCompileDragData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!result) return 0;
    currentKey_ = result->code;
    SelectInstrument(KnownInstrument(currentKey_), currentKey_);
    // With the focus back in the combo box, the next key typed opens the wizard again through
    // PreTranslateMessage.
    if (ui::Window* choice = GetDlgItem(kYkInstruments)) choice->SetFocus();
    return 0;
}

// Returns 0 for messages that are not a complete quote answer of this calculator's type, and 1
// once one has been processed.
ui::LRESULT CWpxYKCalcDlg::OnCommData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const CommNotifyData>(lParam);
    if (!record || record->status != kProgressComplete || !record->data ||
        !IsYkQuoteAnswer(record->data, record->total))
        return 0;
    for (const YkQuote& quote : ReadYkQuoteAnswer(record->data, record->total, &RealTimeRecordSize))
        book_.ApplyLatestPrice(quote.key, quote.latestPrice);
    for (size_t i = 0; i < book_.positions.size(); ++i) ShowPositionRow(book_.positions[i], int(i));
    summary_ = book_.SummaryText();
    ShowMembers();
    return 1;
}

// A key pressed while the combo box or its child has the focus is handed to the wizard as its
// first key. Enter is let through so that it can reach OnOK, and so is a key the wizard turns
// down.
bool CWpxYKCalcDlg::PreTranslateMessage(ui::MSG* pMsg) {
    if (pMsg->message == ui::WM_KEYDOWN && pMsg->wParam != ui::VK_RETURN) {
        ui::Window* choice = GetDlgItem(kYkInstruments);
        const ui::HWND focus = ui::GetFocus();
        if (choice && focus && (focus == choice->m_hWnd || ui::IsChild(choice->m_hWnd, focus)) &&
            OpenKeyboardWizard(this, pMsg->message, pMsg->wParam))
            return true;
    }
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}
