/*
 * Runs the modal system settings sheet and defines its page class for the parameter pages, along
 * with the dialog templates of the scheme and parameter pages. RunSystemSettingsSheet gathers the
 * fixed pages and those made by registered makers, picks the starting page and hands control to
 * DoModal. A parameter page copies the shared setting list of CPublicData into its controls when
 * it opens, and copies the controls back, saves them and applies them in OnOK. The numeric range
 * of a setting id decides which sort of control it has, so ids, templates and ranges have to
 * agree. The templates must be registered before the sheet is shown.
 */
#include "dialogs/system_settings_sheet.h"

#include <cstdlib>
#include <map>

#include "base/app_profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "dialogs/colour_scheme_page.h"
#include "dialogs/hot_key_edit.h"
#include "dialogs/scheme_templates.h"
#include "shell/main_frame.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/input.h"

namespace {

// How a setting's value is moved between its text form and its control. LoadControls ignores
// kNone, and OnOK skips it without saving.
enum class ControlKind { kNone, kEdit, kList, kCheck, kHotKey };

// The bounds are inclusive and tested in this order, so an id lying in two ranges would take the
// first kind. A new control whose id is outside all four ranges is neither loaded nor stored.
ControlKind KindOfSetting(int id) {
    if (id >= kSettingEditFirst && id <= kSettingEditLast) return ControlKind::kEdit;
    if (id >= kSettingListFirst && id <= kSettingListLast) return ControlKind::kList;
    if (id >= kSettingCheckFirst && id <= kSettingCheckLast) return ControlKind::kCheck;
    if (id >= kSettingHotKeyFirst && id <= kSettingHotKeyLast) return ControlKind::kHotKey;
    return ControlKind::kNone;
}

// The entries of the drop-down lists (rows*columns of the multi-chart page, grid lines, the
// window style).
const std::map<int, std::vector<const char*>>& ListEntries() {
    // The number in front of the comma lets a stored value of just "2" find "2,纵向表格线" through
    // FindEntryByPrefix.
    static const std::vector<const char*> gridLines = {"1,横向表格线", "2,纵向表格线", "3,纵横表格线", "4,无表格线"};
    static const std::map<int, std::vector<const char*>> entries = {
        {26187, {"1*2", "1*3", "1*4", "2*1", "2*2", "3*1", "3*2", "3*3", "3*4", "4*1", "4*2", "4*3", "4*4"}},
        {26188, gridLines},
        {26189, gridLines},
        {26190, gridLines},
        {26194, {"1,单窗口风格", "2,多窗口风格"}},
    };
    return entries;
}

// The four edits whose numbers are checked before they are stored: minimum, default text.
struct RangeRule {
    // Dialog id of the edit, which CheckRanges looks up on its own page and passes over when it is
    // not there.
    int id;
    int minimum;
    const char* fallback;
};
// Example: 50 typed into 26176 is below 100 and becomes "800", while 100 itself is kept. The
// fallback replaces the input; the number is not moved to the nearest limit.
constexpr RangeRule kRangeRules[] = {{26175, 1, "10"}, {26176, 100, "800"}, {26165, 1, "1"}, {26170, 1, "10"}};
constexpr int kRangeMaximum = 65535;

// The map is built on first use, so a page can be registered from another file's static
// initialiser, whatever order the files are initialised in.
std::map<int, SettingsPageMaker>& ExtraPages() {
    static std::map<int, SettingsPageMaker> pages;
    return pages;
}

// Reads the leading number only: "2,abc" gives 2, and text without a leading number, or empty
// text, gives 0.
int ToInt(const std::string& text) { return int(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

// Returns the index of an entry that starts with the prefix, ignoring case, or -1. The search
// begins at entry 1 and comes to entry 0 last: with four entries the order is 1, 2, 3, 0. This
// matters when several entries share the prefix, as "1*" would pick "1*3" before "1*2". An empty
// list never enters the loop, so there is no division by zero.
int FindEntryByPrefix(const ui::ComboBox& combo, const std::string& prefix) {
    const int n = combo.GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        const std::string text = combo.GetLBText(i);
        if (text.size() >= prefix.size() && base::EqualsNoCase(text.substr(0, prefix.size()), prefix)) return i;
    }
    return -1;
}

// ---- the sheet

CSystemSetProSheet::CSystemSetProSheet(const std::string& caption, ui::Window* parent, ui::UINT firstPage)
    : CQXPropertySheetBase(caption, parent, firstPage) {
    // Takes away the Apply button, so settings are stored through OK.
    m_psh.dwFlags |= ui::PSH_NOAPPLYNOW;
}

// The sheet owns its pages except those added with flags 1, which stay the caller's to delete.
CSystemSetProSheet::~CSystemSetProSheet() {
    for (SystemSetPageInfo& info : m_pages)
        if (info.flags != 1) delete info.page;
}

// Pages should be added through here and not with AddPage directly: SetActivePageById uses
// positions in m_pages as sheet page indexes, so both lists must grow together. A null page is
// ignored in both.
void CSystemSetProSheet::AddSettingPage(CQXPropertyPageBase* page, int id, int flags) {
    if (!page) return;
    m_pages.push_back({flags, page, id});
    AddPage(page);
}

CQXPropertyPageBase* CSystemSetProSheet::FindPageById(int id) const {
    for (const SystemSetPageInfo& info : m_pages)
        if (info.id == id) return info.page;
    return nullptr;
}

// Accepts either a page index or a page id. A value from 0 up to the page count is taken as an
// index, and anything else is looked up as an id, where the last match wins. Returns 1 on success,
// and 0 when nothing matches or the switch fails.
int CSystemSetProSheet::SetActivePageById(int value) {
    int index = value;
    if (value < 0 || value >= GetPageCount()) {
        index = -1;
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].id == value) index = int(i);
    }
    if (index < 0 || index >= GetPageCount()) return 0;
    // Without a window there is nothing to switch yet, so the index is left in the header as the
    // page to start on.
    if (m_hWnd) return SetActivePage(index) ? 1 : 0;
    m_psh.nStartPage = ui::UINT(index);
    return 1;
}

bool CSystemSetProSheet::OnInitDialog() {
    const bool result = CQXPropertySheetBase::OnInitDialog();
    // Puts the question mark button in the title bar. The base call comes first, and its result is
    // what the caller gets.
    ModifyStyleEx(0, ui::WS_EX_CONTEXTHELP);
    return result;
}

// Registering an id again replaces its maker. RunSystemSettingsSheet asks only for the two
// indicator page ids, so a maker under another id is stored but not called from there.
void RegisterSystemSettingsPage(int id, SettingsPageMaker maker) { ExtraPages()[id] = std::move(maker); }

// Returns the result of DoModal. firstPage may be an index in the order of the calls below, so 2
// opens the basic parameters, or it may be a page id. If it matches no page, the sheet keeps its
// default start page.
int RunSystemSettingsSheet(ui::Window* owner, int firstPage) {
    CSystemSetProSheet sheet("系统设置", owner);
    // Flags 0 gives the page to the sheet, which deletes it when it goes out of scope at the end
    // of this function.
    sheet.AddSettingPage(new CDlgColorSetting(kColourSchemePageId, owner, kColourPageMode), kColourSchemePageId, 0);
    sheet.AddSettingPage(new CDlgColorSetting(kFontSchemePageId, owner, kFontPageMode), kFontSchemePageId, 0);
    sheet.AddSettingPage(new CSysParamSetting(kBasicParameterPageId, owner), kBasicParameterPageId, 0);
    sheet.AddSettingPage(new CSysParamSetting(kAdvancedParameterPageId, owner), kAdvancedParameterPageId, 0);
    for (int id : {kCommonIndicatorsPageId, kIndicatorCombinationsPageId}) {
        auto it = ExtraPages().find(id);
        if (it == ExtraPages().end() || !it->second) continue;
        // A maker may return null to leave its page out. The pointer is released only as the sheet
        // takes the page over, so exactly one of them owns it.
        if (std::unique_ptr<CQXPropertyPageBase> page = it->second(owner)) sheet.AddSettingPage(page.release(), id, 0);
    }
    sheet.SetActivePageById(firstPage);
    return sheet.DoModal();
}

// ---- the parameter pages

BEGIN_MESSAGE_MAP(CSysParamSetting, CQXPropertyPageBase)
ON_COMMAND(kSchemeDefaultsId, OnReloadCommand)
ON_CONTROL(ui::CBN_SELCHANGE, 26187, OnNothing)
END_MESSAGE_MAP()

CSysParamSetting::CSysParamSetting(ui::UINT templateId, ui::Window* owner) : CQXPropertyPageBase(templateId, owner) {}
CSysParamSetting::~CSysParamSetting() = default;

// The same class serves both parameter templates, so each step first checks that the control
// exists on this page. Lists must be filled and hot key edits subclassed before LoadControls,
// which searches the entries and m_hotKeys.
bool CSysParamSetting::OnInitDialog() {
    CQXPropertyPageBase::OnInitDialog();
    for (const auto& [id, entries] : ListEntries())
        if (GetDlgItem(id)) {
            ui::DlgItemRef<ui::ComboBox> combo(this, id);
            for (const char* e : entries) combo->AddString(e);
        }
    for (int id = kSettingHotKeyFirst; id <= kSettingHotKeyLast; ++id)
        if (ui::HWND h = ui::GetDlgItem(m_hWnd, id)) {
            auto edit = std::make_unique<CHotKeyEdit>();
            // Only edits that were really subclassed are kept. The list owns them and ties each
            // one to its control by window handle.
            if (edit->SubclassWindow(h)) m_hotKeys.push_back(std::move(edit));
        }
    LoadControls();
    return true;
}

// Settings of another kind, or whose control is on another page, are passed over, so each page
// shows just its own share of the common list.
void CSysParamSetting::LoadControls() {
    CPublicData* data = GetPublicData();
    const auto& settings = data->GetSettingList();
    ui::HWND focus = 0;
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
        TavSettingProperty* setting = it->get();
        if (setting->kind != SettingKind::kControl) continue;
        ui::HWND control = ui::GetDlgItem(m_hWnd, setting->settingId);
        if (!control) continue;
        // The focus is only noted here and set after the loop, once the controls hold their
        // values. If the setting is not on this page, the focus is left alone.
        if (setting == m_pFocusSetting) focus = control;
        switch (KindOfSetting(setting->settingId)) {
            case ControlKind::kEdit:
                ui::SetWindowText(control, setting->value);
                break;
            case ControlKind::kList: {
                // A value that matches no entry gives -1, which leaves the list with nothing
                // selected.
                ui::DlgItemRef<ui::ComboBox> combo(this, setting->settingId);
                // A drop-down list has no edit part: the value picks its entry by prefix.
                combo->SetCurSel(FindEntryByPrefix(*combo, setting->value));
                break;
            }
            case ControlKind::kCheck:
                // Any number other than zero ticks the box; empty or non-numeric text clears it.
                ui::CheckDlgButton(m_hWnd, setting->settingId, ToInt(setting->value) ? 1 : 0);
                break;
            case ControlKind::kHotKey: {
                // The two parts sit in bits 0 to 7 and 16 to 23. Example: 131137 is 0x00020041, so
                // SetHotKey receives 0x41 and 0x02.
                const uint32_t value = uint32_t(ToInt(setting->value));
                for (auto& edit : m_hotKeys)
                    if (edit->m_hWnd == control) edit->SetHotKey(uint8_t(value & 0xFF), uint8_t((value >> 16) & 0xFF));
                break;
            }
            case ControlKind::kNone:
                break;
        }
    }
    if (focus) ui::SetFocus(focus);
}

// Works on the text in the edits, not on the settings, so it has to run before OnOK reads them.
void CSysParamSetting::CheckRanges() {
    for (const RangeRule& rule : kRangeRules) {
        ui::HWND edit = ui::GetDlgItem(m_hWnd, rule.id);
        if (!edit) continue;
        // Empty text reads as 0, below each minimum in the table. A number too long for a long is
        // clamped by strtol to its limit, which is still above 65535, so it also falls back.
        const long value = std::strtol(ui::GetWindowText(edit).c_str(), nullptr, 10);
        if (value < rule.minimum || value > kRangeMaximum) ui::SetWindowText(edit, rule.fallback);
    }
}

// Stores the controls of this page into the shared settings and saves each one. Range checking
// comes first so that the loop reads the corrected texts, and the refresh comes last so that it
// works with the new values.
void CSysParamSetting::OnOK() {
    CheckRanges();
    CPublicData* data = GetPublicData();
    const auto& settings = data->GetSettingList();
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
        TavSettingProperty* setting = it->get();
        if (setting->kind != SettingKind::kControl) continue;
        ui::HWND control = ui::GetDlgItem(m_hWnd, setting->settingId);
        if (!control) continue;
        switch (KindOfSetting(setting->settingId)) {
            case ControlKind::kEdit: {
                setting->value = ui::GetWindowText(control);
                const int number = ToInt(setting->value);
                if (setting->settingId == kSettingMultiMinuteLine && number % 5 != 0)
                    setting->value = base::Format("%d", number / 5);
                // The day count is also kept in the application profile, in addition to the scheme
                // entry saved at the end of the loop; the profile may be null, and then this copy
                // is left out.
                if (setting->settingId == kSettingMultiDayLine)
                    if (base::AppProfile* profile = GetApplicationProfile())
                        profile->WriteProfileInt("多日线天数", "多日线天数", number);
                // This number gets a second copy too, in the ini file of the setting directory.
                if (setting->settingId == kSettingServerTestSeconds)
                    WriteConfigInt("通讯测试时间", "自动连接测试最长等待时间", number,
                                   GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini");
                break;
            }
            case ControlKind::kList:
                // The whole entry text is stored, number included, and LoadControls finds it again
                // because a text is its own prefix.
                setting->value = ui::GetWindowText(control);
                break;
            case ControlKind::kCheck:
                setting->value = base::Format("%i", int(ui::IsDlgButtonChecked(m_hWnd, setting->settingId)));
                break;
            case ControlKind::kHotKey:
                // If the edit could not be subclassed it is not in m_hotKeys, and the setting
                // keeps its former value.
                for (auto& edit : m_hotKeys)
                    if (edit->m_hWnd == control) setting->value = base::Format("%d", edit->Value());
                break;
            case ControlKind::kNone:
                // Goes on to the next setting, past the save below, so an id of unknown kind is
                // not written.
                continue;
        }
        SaveSettingToScheme(setting, kEntrySetting, setting->value);
    }
    // Done once after the loop, so pages and shell see the complete set of values and not a
    // half-stored one.
    RefreshAllPages();
    shell::ApplySystemParameters();
}

// The controls are not copied to the settings here, so what was typed on the page is dropped.
void CSysParamSetting::OnCancel() { RefreshAllPages(); }

// ---- templates

namespace {

// Gives the pages one size and font. Positions and sizes in these templates are dialog units,
// which scale with the font, so changing the font rescales the layout as well.
ui::DialogTemplate PageTemplate(ui::UINT id, const char* caption) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = ui::kChildDialogStyle | ui::WS_CAPTION;
    t.cx = 280;
    t.cy = 200;
    t.fontFace = "宋体";
    t.pointSize = 9;
    return t;
}

// Bits in remove are styles to leave out. Without WS_VISIBLE the control still exists but is
// hidden, so GetDlgItem finds it and its setting is still loaded and stored. The height of 120
// covers the opened list, not the closed box.
ui::DialogItemTemplate DropList(int id, int x, int y, int cx, std::uint32_t extra = 0, std::uint32_t remove = 0) {
    return ui::ComboBoxItem(id, x, y, cx, 120, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP | extra, remove);
}

// ES_NUMBER keeps other characters from being typed but sets no limits, which is why CheckRanges
// is still needed.
ui::DialogItemTemplate NumberEdit(int id, int x, int y, int cx, std::uint32_t remove = 0) {
    return ui::EditText(id, x, y, cx, 12, ui::ES_AUTOHSCROLL | ui::ES_NUMBER | ui::WS_TABSTOP, remove);
}

// Colour and font pages share this layout and its control ids. That works because each page is a
// dialog of its own and ids need to be unique only within one dialog.
ui::DialogTemplate SchemePage(ui::UINT id, const char* caption) {
    ui::DialogTemplate t = PageTemplate(id, caption);
    t.items = {
        ui::LText("选择方案", ui::IDC_STATIC, 8, 10, 36, 10),
        DropList(kSchemeComboId, 48, 8, 224),
        ui::ListBoxItem(kSchemeListId, 8, 26, 264, 146,
                        ui::LBS_NOTIFY | ui::LBS_OWNERDRAWFIXED | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
        ui::PushButton("保存方案(&S)", kSchemeSaveId, 8, 180, 60, 14),
        ui::PushButton("删除方案(&D)", kSchemeDeleteId, 76, 180, 60, 14),
        ui::PushButton("另存为(&A)...", kSchemeSaveAsId, 144, 180, 60, 14),
        ui::PushButton("恢复缺省(&R)", kSchemeDefaultsId, 212, 180, 60, 14),
    };
    return t;
}

ui::DialogTemplate BasicPage() {
    ui::DialogTemplate t = PageTemplate(kBasicParameterPageId, "基本参数设置");
    // The ids must lie in the range that fits the control type, as KindOfSetting goes by the id
    // alone. The last two lists are hidden but still take part in loading and storing.
    t.items = {
        ui::LText("多图组合:", ui::IDC_STATIC, 12, 12, 80, 10),
        DropList(26187, 96, 10, 60),
        ui::LText("自动换页(秒):", ui::IDC_STATIC, 12, 30, 80, 10),
        NumberEdit(26165, 96, 28, 60),
        ui::GroupBox("智能提示框", ui::IDC_STATIC, 8, 48, 264, 44),
        ui::LText("文本显示最大行数:", ui::IDC_STATIC, 16, 60, 80, 10),
        NumberEdit(26175, 100, 58, 56),
        ui::LText("自动显示等待(毫秒):", ui::IDC_STATIC, 16, 76, 80, 10),
        NumberEdit(26176, 100, 74, 56),
        ui::GroupBox("快速隐藏", ui::IDC_STATIC, 8, 98, 264, 44),
        ui::LText("激活热键：", ui::IDC_STATIC, 16, 110, 80, 10),
        ui::EditText(26228, 100, 108, 100, 12, ui::WS_TABSTOP),
        ui::AutoCheckBox("隐藏时候显示提示", 26213, 16, 126, 120, 10, ui::WS_TABSTOP),
        ui::LText("报表分析报表:", ui::IDC_STATIC, 12, 152, 80, 10),
        DropList(26189, 96, 150, 90),
        ui::LText("报价分析报表:", ui::IDC_STATIC, 12, 170, 80, 10),
        DropList(26188, 96, 168, 90),
        DropList(26190, 196, 150, 76, 0, ui::WS_VISIBLE),
        DropList(26194, 196, 168, 76, 0, ui::WS_VISIBLE),
    };
    return t;
}

ui::DialogTemplate AdvancedPage() {
    ui::DialogTemplate t = PageTemplate(kAdvancedParameterPageId, "高级参数设置");
    // The hidden group at 8,140 and the visible one for the server test share the same place, so
    // showing the hidden one needs a new layout. The hidden number edits keep carrying their
    // settings through load and store.
    t.items = {
        ui::GroupBox("多周期K线", ui::IDC_STATIC, 8, 6, 264, 30),
        ui::LText("多日线(天):", ui::IDC_STATIC, 16, 19, 60, 10),
        NumberEdit(26170, 80, 17, 50),
        ui::LText("多分钟线(分钟,5的倍数):", ui::IDC_STATIC, 140, 19, 90, 10, 0, ui::WS_VISIBLE),
        NumberEdit(26172, 232, 17, 32, ui::WS_VISIBLE),
        ui::GroupBox("其他", ui::IDC_STATIC, 8, 42, 264, 92),
        ui::AutoCheckBox("关闭系统时候显示提示", 26211, 16, 56, 240, 10, ui::WS_TABSTOP),
        ui::AutoCheckBox("自动从本地盘读取数据", 26209, 16, 74, 240, 10, ui::WS_TABSTOP),
        ui::AutoCheckBox("系统登录连接后自动更新:系统板块/除权数据/财务数据", 26212, 16, 92, 250, 10, ui::WS_TABSTOP),
        ui::AutoCheckBox("关闭系统时保存布局", 26217, 16, 110, 240, 10, ui::WS_TABSTOP),
        ui::AutoCheckBox("状态栏使用Windows标准风格", 26214, 16, 128, 120, 10, 0, ui::WS_VISIBLE),
        ui::AutoCheckBox("多分时组图中，不使用多图组合", 26215, 140, 128, 120, 10, 0, ui::WS_VISIBLE),
        ui::GroupBox("区域分析", ui::IDC_STATIC, 8, 140, 264, 26, 0, ui::WS_VISIBLE),
        ui::LText("主力大单成交门限值", ui::IDC_STATIC, 16, 151, 80, 10, 0, ui::WS_VISIBLE),
        NumberEdit(26177, 100, 149, 50, ui::WS_VISIBLE),
        ui::LText("手", ui::IDC_STATIC, 154, 151, 12, 10, 0, ui::WS_VISIBLE),
        ui::GroupBox("自动获取最快站点", ui::IDC_STATIC, 8, 140, 264, 30),
        ui::LText("单服务器测试时间", ui::IDC_STATIC, 16, 153, 70, 10),
        NumberEdit(26178, 90, 151, 40),
        ui::LText("秒", ui::IDC_STATIC, 134, 153, 12, 10),
        ui::PushButton("确定", ui::IDOK, 160, 180, 50, 14, 0, ui::WS_VISIBLE),
        ui::PushButton("取消", ui::IDCANCEL, 220, 180, 50, 14, 0, ui::WS_VISIBLE),
    };
    return t;
}

}  // namespace

void RegisterSystemSettingsTemplates(ui::ResourceModule* module) {
    ui::AddDialogTemplate(module, SchemePage(kColourSchemePageId, "色彩设置"));
    ui::AddDialogTemplate(module, SchemePage(kFontSchemePageId, "字体设置"));
    ui::AddDialogTemplate(module, BasicPage());
    ui::AddDialogTemplate(module, AdvancedPage());
}
