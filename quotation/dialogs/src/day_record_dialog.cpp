/*
 * Shows a modeless form in which one day's prices, volume and amount are typed for a chosen
 * instrument and passed to a BarRecordUploader. The instrument comes from the keyboard wizard,
 * whose result arrives as a message and is copied into instrument_; sending uses that copy, not
 * the text in the code edit. The object deletes itself once its window is destroyed and clears the
 * caller's pointer to it, so it must be created with new.
 */
#include "dialogs/day_record_dialog.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "qdata/init_packet_worker.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace {

constexpr double kAmountUnit = 1000.0;
constexpr int kValueEdits[] = {kDayRecordOpen, kDayRecordHigh, kDayRecordLow,
                               kDayRecordClose, kDayRecordVolume, kDayRecordAmount};

void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    // A template already registered with the module is kept, so opening the dialog repeatedly adds
    // it once.
    if (!module || ui::FindDialogTemplate(kDayRecordDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kDayRecordDialogId;
    t.caption = "修改服务器数据";
    t.cx = 200;
    t.cy = 176;
    t.fontFace = "宋体";
    // Builds a label and its edit as a pair; the label sits 2 units lower so that its text lines
    // up with the text inside the edit.
    auto row = [](const char* label, int id, int y) {
        return std::pair{ui::RText(label, ui::IDC_STATIC, 8, y + 2, 40, 10),
                         ui::EditText(id, 52, y, 140, 13, ui::ES_AUTOHSCROLL)};
    };
    t.items = {};
    auto add = [&](std::pair<ui::DialogItemTemplate, ui::DialogItemTemplate> p) {
        t.items.push_back(p.first);
        t.items.push_back(p.second);
    };
    add(row("代码：", kDayRecordCode, 8));
    add(row("日期：", kDayRecordDate, 26));
    t.items.push_back(ui::LText("格式：yyyymmdd,如：20060412", kDayRecordFormat, 52, 42, 140, 10));
    add(row("开盘：", kDayRecordOpen, 56));
    add(row("最高：", kDayRecordHigh, 72));
    add(row("最低：", kDayRecordLow, 88));
    add(row("收盘：", kDayRecordClose, 104));
    add(row("成交量：", kDayRecordVolume, 120));
    add(row("成交额：", kDayRecordAmount, 136));
    t.items.push_back(ui::PushButton("修改到服务器", kDayRecordSend, 8, 156, 62, 14));
    t.items.push_back(ui::PushButton("清空数据", kDayRecordClear, 76, 156, 56, 14));
    t.items.push_back(ui::PushButton("退出 ", ui::IDCANCEL, 138, 156, 54, 14));
    ui::AddDialogTemplate(module, std::move(t));
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpdatePanHouData, CTavBaseDialog)
ON_COMMAND(kDayRecordSend, OnSend)
ON_COMMAND(kDayRecordClear, OnClear)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnCompileDragData)
END_MESSAGE_MAP()

CUpdatePanHouData::CUpdatePanHouData(BarRecordUploader* owner, CUpdatePanHouData** slot, int operation)
    : owner_(owner), slot_(slot), operation_(operation) {
    // Create looks the template up by id, so it has to be registered first.
    RegisterTemplate();
    if (Create(kDayRecordDialogId, nullptr)) ShowWindow(ui::SW_SHOW);
}

CUpdatePanHouData::~CUpdatePanHouData() {
    // The slot is cleared only while it still points here, so a pointer to another dialog stored
    // there since is left alone. The test in the destructor also covers an object deleted without
    // passing through PostNcDestroy.
    if (slot_ && *slot_ == this) *slot_ = nullptr;
}

// A modeless dialog is closed by destroying its window, since EndDialog belongs to modal ones.
// This leads to PostNcDestroy, which frees the object, so no member may be used after the call.
void CUpdatePanHouData::OnCancel() { DestroyWindow(); }

void CUpdatePanHouData::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (slot_ && *slot_ == this) *slot_ = nullptr;
    delete this;
}

bool CUpdatePanHouData::PreTranslateMessage(ui::MSG* msg) {
    // Keys typed into the code edit open the keyboard wizard (the space stays a space).
    ui::Window* code = GetDlgItem(kDayRecordCode);
    // The range WM_KEYDOWN to WM_KEYDOWN + 9 spans the keyboard messages, 0x100 to 0x109. If the
    // wizard does not open, the key goes on to the base class as usual.
    if (msg && msg->message >= ui::WM_KEYDOWN && msg->message <= ui::WM_KEYDOWN + 9 && msg->wParam != ' ' && code &&
        msg->hwnd == code->GetSafeHwnd() && OpenKeyboardWizard(this, msg->message, msg->wParam))
        return true;
    return CTavBaseDialog::PreTranslateMessage(msg);
}

// Answers 1 when the wizard's code led to a known instrument, and 0 for a missing result or an
// unknown code.
ui::LRESULT CUpdatePanHouData::OnCompileDragData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* choice = ui::UnpackPtr<const WizardResultData>(lParam);
    return choice && ChooseInstrument(choice->code) ? 1 : 0;
}

bool CUpdatePanHouData::ChooseInstrument(const CodeInfo& code) {
    {
        // The lock covers the lookup and the copy, because found points into shared stock data. It
        // is released before the controls are updated, so their messages do not run under the
        // mutex. A failed lookup keeps the previous instrument.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        StockUserInfo* found = FindStock(&code, false);
        if (!found) return false;
        instrument_ = *found;
    }
    SetDlgItemText(kDayRecordCode, instrument_.GetCode() + "-" + instrument_.GetName());
    if (ui::Window* edit = GetDlgItem(kDayRecordCode)) edit->SetFocus();
    return true;
}

StockDay CUpdatePanHouData::RecordOfFields() const {
    StockDay day;
    // An empty or non-numeric field reads as 0.
    auto value = [this](int id) { return std::atof(GetDlgItemText(id).c_str()); };
    const double unit = GetStockPriceUnit(&instrument_.codeInfo);
    // Prices go to the nearest stored unit: 1.001 in thousandths is 1001, not 1000.
    auto price = [&](int id) { return int32_t(std::llround(value(id) * unit)); };
    day.date = uint32_t(std::atoi(GetDlgItemText(kDayRecordDate).c_str()));
    day.open = price(kDayRecordOpen);
    day.high = price(kDayRecordHigh);
    day.low = price(kDayRecordLow);
    day.close = price(kDayRecordClose);
    // The amount is stored in thousands and cut, not rounded: 1234567 becomes 1234.
    day.amount = int32_t(value(kDayRecordAmount) / kAmountUnit);
    // Going through int64_t keeps volumes above the int32_t range: 3000000000 still fits in
    // uint32_t.
    day.volume = uint32_t(uint64_t(int64_t(value(kDayRecordVolume))));
    return day;
}

void CUpdatePanHouData::OnSend() {
    if (instrument_.GetCode().empty()) {
        if (ui::Window* edit = GetDlgItem(kDayRecordCode)) edit->SetFocus();
        return;
    }
    const StockDay day = RecordOfFields();
    if (owner_) owner_->UploadBarRecords(operation_, &instrument_.codeInfo, &day, 1);
}

void CUpdatePanHouData::OnClear() {
    // The code edit and instrument_ stay as they are, so another day can be entered for the same
    // instrument.
    SetDlgItemText(kDayRecordDate, "");
    for (int id : kValueEdits) SetDlgItemText(id, "");
}
