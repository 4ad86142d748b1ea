/*
 * Builds the option pages for display, ordering, cancelling and feedback, and moves their values
 * between the controls, the UserOptions in memory and the user's ini file. Loading reads one copy
 * of the options into the controls. Saving takes a fresh copy, overwrites just the fields its page
 * shows, writes the ini keys, hands the copy back with Set, and may then trigger layout effects.
 * Tables of control ids, keys and member pointers drive the pages with many switches, and the
 * store, the effects and the sound file chooser can be replaced from outside.
 */
#include "trading/shell/option_pages.h"

#include <cstdlib>

#include "base/profile.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace trading::shell {

namespace {

// These stay plain pointers that nothing here deletes, so whatever is installed must outlive the
// pages; a null g_effects just skips the layout updates.
OptionEffects* g_effects = nullptr;
OptionStore* g_store = nullptr;
COptionTips::SoundFileChooser g_chooser;

class SettingsOptionStore : public OptionStore {
  public:
    UserOptions Get() const override { return AppSettings().Options(); }
    void Set(const UserOptions& o) override { AppSettings().SetUserOptions(o); }
    std::string UserIni() const override { return AppSettings().GetUserIniPath(); }
    bool PreOrderFeature() const override { return AppSettings().PreOrder(); }
    // Needs both switches: with PreOrder off the feature is off even when StopPL is on.
    bool StopPLFeature() const override { return AppSettings().StopPL() && AppSettings().PreOrder(); }
};

void WriteKey(const char* section, const char* key, const std::string& value) {
    base::ProfileFile(Options().UserIni()).WriteString(section, key, value);
}
void WriteFlag(const char* section, const char* key, bool on) {
    WriteKey(section, key, on ? "1" : "0");
}

bool Checked(const ui::Window& page, int id) {
    return ui::IsDlgButtonChecked(page.m_hWnd, id) == ui::BST_CHECKED;
}
void Check(const ui::Window& page, int id, bool on) {
    ui::CheckDlgButton(page.m_hWnd, id, on ? ui::BST_CHECKED : 0);
}

// The order page's check boxes: control, key, option.
struct OrderSwitch {
    int id;
    const char* key;
    // Pointer to a member of UserOptions, so one loop can read or write a different field for each
    // row through o.*s.flag.
    bool UserOptions::*flag;
};
const OrderSwitch kOrderSwitches[] = {
    {1053, "ConfirmOrder", &UserOptions::ConfirmOrder},
    {1057, "AlwayShowBS5", &UserOptions::AlwayShowBS5},
    {1058, "ChangeBS", &UserOptions::ChangeBS},
    {1051, "CovPosiConfirm", &UserOptions::CovPosiConfirm},
    {1059, "OppCovConfirm", &UserOptions::OppCovConfirm},
    {1049, "ChiCang", &UserOptions::ChiCang},
    {1050, "ShowDeferMode", &UserOptions::ShowDeferMode},
    {1052, "PreOrderConfirm", &UserOptions::PreOrderConfirm},
    {1056, "AskOFCfm", &UserOptions::AskOFCfm},
    {1060, "CreatePreOrderTip", &UserOptions::CreatePreOrderTip},
};

// One feedback event: a popup check box and a sound list, each with its ini key and option field.
// Rows follow the order of the names in COptionTips::PageTemplate, which pairs the two by index.
struct TipSwitch {
    int checkId;
    int soundId;
    const char* tipKey;
    const char* soundKey;
    bool UserOptions::*tip;
    std::string UserOptions::*sound;
};
const TipSwitch kTipSwitches[] = {
    {1298, 1303, "TipsAskSus", "SoundAskSus", &UserOptions::TipsAskSus, &UserOptions::SoundAskSus},
    {1299, 1304, "TipsAskFail", "SoundAskFail", &UserOptions::TipsAskFail,
     &UserOptions::SoundAskFail},
    {1300, 1305, "TipsOrderMatch", "SoundOrderMatch", &UserOptions::TipsOrderMatch,
     &UserOptions::SoundOrderMatch},
    {1301, 1306, "TipsCancelSus", "SoundCancelSus", &UserOptions::TipsCancelSus,
     &UserOptions::SoundCancelSus},
    {1302, 1307, "TipsCancelFail", "SoundCancelFail", &UserOptions::TipsCancelFail,
     &UserOptions::SoundCancelFail},
};

constexpr int kLockEdit = 1045;
// Control ids need to be unique only within one page: 1060 is a radio button here and a check box
// on the order page.
constexpr int kOrderLeft = 1060;
constexpr int kOrderRight = 1283;
constexpr int kUiStyleCombo = 1047;
constexpr int kLinkClickFills = 1054;
constexpr int kLinkClickSelects = 1055;
constexpr int kConfirmUnorder = 1057;
constexpr int kMaxLockMinutes = 10000;

constexpr const char* kSoundNone = "不发声";
constexpr const char* kSoundSpeaker = "电脑喇叭声音";
constexpr const char* kSoundChoose = "选择音频文件...";

}  // namespace

void SetOptionEffects(OptionEffects* effects) { g_effects = effects; }
void SetOptionStore(OptionStore* store) { g_store = store; }
// Passing null to SetOptionStore brings back the built-in store, which is created on the first
// call.
OptionStore& Options() {
    static SettingsOptionStore settings;
    return g_store ? *g_store : settings;
}

// ---- display ----

ui::DialogTemplate COptionDisplay::PageTemplate() const {
    ui::DialogTemplate t = CModelessBaseDlg::PageTemplate();
    t.items = {
        ui::LText("自动锁屏时间：", -1, 10, 12, 60, 10),
        ui::EditText(kLockEdit, 72, 10, 40, 13, ui::ES_NUMBER | ui::ES_AUTOHSCROLL),
        ui::LText("分钟(0表示不锁屏)", -1, 116, 12, 90, 10),
        ui::LText("报单窗口位置：", -1, 10, 36, 60, 10),
        ui::AutoRadioButton("左边", kOrderLeft, 72, 35, 40, 12, ui::WS_GROUP),
        ui::AutoRadioButton("右边", kOrderRight, 120, 35, 40, 12),
        ui::LText("界面风格：", -1, 10, 60, 60, 10),
        ui::ComboBoxItem(kUiStyleCombo, 72, 58, 70, 60, ui::CBS_DROPDOWNLIST | ui::WS_GROUP),
    };
    return t;
}

void COptionDisplay::LoadSettings() {
    const UserOptions o = Options().Get();
    SetDlgItemText(kLockEdit, std::to_string(o.ScreenTimeout));
    ui::CheckRadioButton(m_hWnd, kOrderLeft, kOrderRight, o.OrderPosition ? kOrderLeft : kOrderRight);
    // 1060 and 1283 are not adjacent ids: clear the other one by hand.
    Check(*this, o.OrderPosition ? kOrderRight : kOrderLeft, false);
    ui::DlgItemRef<ui::ComboBox> combo(this, kUiStyleCombo);
    combo->ResetContent();
    combo->AddString("经典");
    combo->AddString("紧凑");
    combo->SetCurSel(o.UIStyle);
}

// The dialog calls this before it leaves, applies or confirms the page, so SaveSettings can
// convert the text without checking it again.
bool COptionDisplay::Validate() {
    const std::string text = GetDlgItemText(kLockEdit);
    if (text.empty()) {
        ui::MessageBox(m_hWnd, "自动锁屏时间不能为空！", "提示", ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    // 9999 passes and 10000 is refused. Zero passes too and, by the label beside the field, turns
    // locking off.
    if (std::atol(text.c_str()) >= kMaxLockMinutes) {
        ui::MessageBox(m_hWnd, "自动锁屏时间不能超过9999分钟！", "提示",
                       ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    return true;
}

void COptionDisplay::SaveSettings() {
    UserOptions o = Options().Get();
    const bool oldPosition = o.OrderPosition;
    const int oldStyle = o.UIStyle;
    const std::string lock = GetDlgItemText(kLockEdit);
    // The ini gets the text as typed while the option gets its number: 007 is stored as 007 but
    // held as 7.
    WriteKey("Display", "ScreenTimeout", lock);
    o.ScreenTimeout = std::atoi(lock.c_str());
    o.OrderPosition = Checked(*this, kOrderLeft);
    WriteFlag("Display", "OrderPosition", o.OrderPosition);
    const int style = ui::DlgItemRef<ui::ComboBox>(this, kUiStyleCombo)->GetCurSel();
    // GetCurSel gives -1 when nothing is selected; style 0 stands in for that.
    o.UIStyle = style < 0 ? 0 : style;
    WriteKey("Display", "UIStyle", std::to_string(o.UIStyle));
    Options().Set(o);
    // Runs after Set, so an effect that reads the options finds the new values, and only on a real
    // change, as saving also happens for pages left untouched.
    if (g_effects && o.OrderPosition != oldPosition) g_effects->SwapOrderPane();
    if (g_effects && o.UIStyle != oldStyle) g_effects->RelayoutMainPanel(o.UIStyle);
}

// ---- order ----

ui::DialogTemplate COptionOrder::PageTemplate() const {
    ui::DialogTemplate t = CModelessBaseDlg::PageTemplate();
    t.items = {
        ui::AutoCheckBox("下单前确认", 1053, 10, 6, 120, 12),
        ui::AutoCheckBox("拖拽时保证买卖队列可见", 1057, 140, 6, 145, 12),
        ui::AutoCheckBox("选择五档行情时修改买卖方向", 1058, 10, 22, 130, 12),
        ui::AutoCheckBox("平仓、卖出库存确认", 1051, 140, 22, 145, 12),
        ui::AutoCheckBox("市价反手平仓确认", 1059, 10, 38, 120, 12),
        ui::AutoCheckBox("显示延期方式行", 1050, 140, 38, 145, 12),
        ui::AutoCheckBox("手动发送预埋单确认", 1052, 10, 54, 120, 12),
        ui::AutoCheckBox("报单超过现有持仓或者库存提醒", 1056, 140, 54, 145, 12),
        ui::AutoCheckBox("生成本地预埋单提醒（仅对本地预埋单有效，不支持服务器预埋单的提醒）", 1060,
                         10, 70, 275, 12),
        ui::AutoCheckBox("选中下单面板的合约触发持仓、库存界面的联动", 1049, 10, 86, 275, 12),
        ui::AutoRadioButton("单击持仓、库存界面记录，自动在下单面板填入反向操作信息，双击直接反向报单；",
                            kLinkClickFills, 12, 116, 270, 20, ui::WS_GROUP | ui::BS_MULTILINE),
        ui::AutoRadioButton("单击持仓、库存界面记录仅选中，双击自动在下单面板填入反向操作信息；",
                            kLinkClickSelects, 12, 140, 270, 20, ui::BS_MULTILINE),
        // Frames come last: earlier siblings lie above later ones.
        ui::GroupBox("持仓、库存界面与下单面板联动", -1, 6, 104, 280, 62),
    };
    return t;
}

// The boxes are hidden, not removed: they keep the state LoadSettings gave them, and SaveSettings
// writes that state back unchanged.
bool COptionOrder::OnInitDialog() {
    CModelessBaseDlg::OnInitDialog();
    if (!Options().PreOrderFeature()) {
        GetDlgItem(1052)->ShowWindow(ui::SW_HIDE);
        GetDlgItem(1060)->ShowWindow(ui::SW_HIDE);
    }
    return true;
}

void COptionOrder::LoadSettings() {
    const UserOptions o = Options().Get();
    for (const OrderSwitch& s : kOrderSwitches) Check(*this, s.id, o.*s.flag);
    // The option is on while the stored index is not 1 (a click fills the order panel).
    ui::CheckRadioButton(m_hWnd, kLinkClickFills, kLinkClickSelects,
                         o.ChiCnag_Click ? kLinkClickFills : kLinkClickSelects);
}

void COptionOrder::SaveSettings() {
    UserOptions o = Options().Get();
    const bool oldBs5 = o.AlwayShowBS5;
    for (const OrderSwitch& s : kOrderSwitches) {
        o.*s.flag = Checked(*this, s.id);
        WriteFlag("Order", s.key, o.*s.flag);
    }
    // The key holds the index of the chosen radio button, the reverse of the flag: with the second
    // button checked, ChiCnag_Click becomes false and 1 is written.
    const bool selectsOnly = Checked(*this, kLinkClickSelects);
    o.ChiCnag_Click = !selectsOnly;
    WriteKey("Order", "ChiCnag_Click", selectsOnly ? "1" : "0");
    Options().Set(o);
    if (g_effects && o.AlwayShowBS5 != oldBs5) g_effects->RelayoutUpperPanel();
    // Sent on every save, changed or not, provided FindWnd gives a window; SendMessage returns
    // only when the panel has handled it.
    if (const ui::HWND panel = SessionManager().Windows().FindWnd(0))
        ui::SendMessage(panel, kMsgShowDeferModeChanged, 0, 0);
}

// ---- cancel and modify ----

ui::DialogTemplate COptionOrderModify::PageTemplate() const {
    ui::DialogTemplate t = CModelessBaseDlg::PageTemplate();
    t.items = {ui::AutoCheckBox("撤单前确认", kConfirmUnorder, 10, 8, 120, 12)};
    return t;
}

void COptionOrderModify::LoadSettings() {
    Check(*this, kConfirmUnorder, Options().Get().ConfirmUnorder);
}

void COptionOrderModify::SaveSettings() {
    UserOptions o = Options().Get();
    o.ConfirmUnorder = Checked(*this, kConfirmUnorder);
    WriteFlag("OrderModify", "ConfirmUnorder", o.ConfirmUnorder);
    Options().Set(o);
}

// ---- tips and sounds ----

void COptionTips::SetSoundFileChooser(SoundFileChooser chooser) { g_chooser = std::move(chooser); }

ui::DialogTemplate COptionTips::PageTemplate() const {
    ui::DialogTemplate t = CModelessBaseDlg::PageTemplate();
    const char* names[] = {"下单成功", "下单失败", "挂单成交", "撤单成功", "撤单失败"};
    for (int i = 0; i < 5; ++i) {
        // Three rows go into the upper frame at 18, 40 and 62, the last two into the lower one at
        // 106 and 128.
        const int y = i < 3 ? 18 + i * 22 : 106 + (i - 3) * 22;
        t.items.push_back(ui::LText(names[i], -1, 14, y + 2, 40, 10));
        t.items.push_back(ui::AutoCheckBox("弹出提示框", kTipSwitches[i].checkId, 58, y, 62, 12));
        t.items.push_back(ui::LText("声音提示：", -1, 128, y + 2, 42, 10));
        t.items.push_back(ui::ComboBoxItem(kTipSwitches[i].soundId, 172, y, 108, 80,
                                           ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL));
    }
    t.items.push_back(ui::GroupBox("下单反馈", -1, 6, 4, 280, 82));
    t.items.push_back(ui::GroupBox("撤单反馈", -1, 6, 92, 280, 60));
    return t;
}

// Turns a stored sound into a list selection: an empty value picks entry 0, s picks entry 1, and
// other text is taken as a file path. The path goes in at index 2 and moves the choose entry to 3,
// so a list of four entries means a file is present.
void COptionTips::FillSoundList(int id, const std::string& sound) {
    ui::DlgItemRef<ui::ComboBox> list(this, id);
    list->ResetContent();
    list->AddString(kSoundNone);
    list->AddString(kSoundSpeaker);
    list->AddString(kSoundChoose);
    if (!sound.empty() && sound != "s") {
        list->InsertString(2, sound.c_str());
        list->SetCurSel(2);
    } else {
        list->SetCurSel(sound.empty() ? 0 : 1);
    }
}

// Reverses FillSoundList. Index 2 is a file only when the list has four entries; with three it is
// the choose entry, which holds no sound and gives an empty string, as does index 3.
std::string COptionTips::SoundOf(int id) const {
    ui::DlgItemRef<ui::ComboBox> list(this, id);
    const int sel = list->GetCurSel();
    if (sel == 1) return "s";
    if (sel == 2 && list->GetCount() == 4) return list->GetLBText(2);
    return {};
}

void COptionTips::LoadSettings() {
    const UserOptions o = Options().Get();
    for (const TipSwitch& s : kTipSwitches) {
        Check(*this, s.checkId, o.*s.tip);
        FillSoundList(s.soundId, o.*s.sound);
    }
}

void COptionTips::SaveSettings() {
    UserOptions o = Options().Get();
    for (const TipSwitch& s : kTipSwitches) {
        o.*s.tip = Checked(*this, s.checkId);
        // Tip keys share the Order section with the order page's switches, so a new key must
        // differ from those in both tables.
        WriteFlag("Order", s.tipKey, o.*s.tip);
        o.*s.sound = SoundOf(s.soundId);
        WriteKey("Order", s.soundKey, o.*s.sound);
    }
    Options().Set(o);
}

bool COptionTips::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    // The bounds are the first and last soundId in kTipSwitches and must grow with that table.
    if (!loading_ && ui::HIWORD(wParam) == ui::CBN_SELCHANGE && id >= 1303 && id <= 1307) {
        ui::DlgItemRef<ui::ComboBox> list(this, id);
        // The choose entry is always last, at index 2 or 3, so comparing with the count finds it
        // in both cases.
        if (list->GetCurSel() == list->GetCount() - 1) {
            // Must live until DoModal returns, since the dialog structure keeps only the pointer
            // from c_str().
            const std::string folder = AppSettings().GetAppDir() + "Trade\\sounds\\";
            std::string path;
            bool picked = false;
            if (g_chooser) {
                picked = g_chooser(folder, path);
            } else {
                ui::FileDialog dlg(true, nullptr, nullptr,
                                   ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST,
                                   "wav文件(*.wav)|*.wav||", this);
                dlg.m_ofn.lpstrInitialDir = folder.c_str();
                picked = dlg.DoModal() == ui::IDOK;
                if (picked) path = dlg.GetPathName();
            }
            if (picked) {
                // A former file is dropped first, so the list never holds more than one. SetCurSel
                // raises no CBN_SELCHANGE, so this handler is not entered again.
                if (list->GetCount() == 4) list->DeleteString(2);
                list->InsertString(2, path.c_str());
                list->SetCurSel(2);
            }
        }
    }
    return CModelessBaseDlg::OnCommand(wParam, lParam);
}

}  // namespace trading::shell
