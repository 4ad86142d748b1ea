/*
 * Runs a settings page that lists colours, fonts or options according to the bits in m_mode and
 * manages named schemes of them. Picking a scheme saves the one being left, loads the new one into
 * the shared public data, refreshes the frames and rebuilds the list from that data. The rows are
 * copies of the public data, so a change made there shows up only after Refill. m_schemeName holds
 * the scheme last picked and is what cancelling loads again.
 */
#include "dialogs/colour_scheme_page.h"

#include <vector>

#include "base/profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/ui/owner_list_box.h"
#include "dialogs/scheme_templates.h"
#include "dialogs/system_settings_sheet.h"
#include "frame/frame_colours.h"
#include "frame/frame_windows.h"
#include "shell/main_frame.h"
#include "ui/ddx.h"
#include "ui/input.h"
#include "ui/message_box.h"

void RefreshAllPages() {
    if (shell::GetActiveChildFrame()) ApplySettingsToAllFrames();
}

BEGIN_MESSAGE_MAP(CDlgColorSetting, CQXPropertyPageBase)
ON_COMMAND(kSchemeSaveId, OnSave)
ON_COMMAND(kSchemeDeleteId, OnDelete)
ON_COMMAND(kSchemeSaveAsId, OnSaveAs)
ON_COMMAND(kSchemeDefaultsId, OnRestoreDefaults)
ON_CONTROL(ui::CBN_SELCHANGE, kSchemeComboId, OnSchemeChange)
ON_MESSAGE(WM_LISTITEM_SETCOLOR, OnSetColour)
ON_MESSAGE(WM_LISTITEM_SETCOLOR2, OnSetColour)
ON_MESSAGE(WM_LISTITEM_SELECTED, OnItemSelected)
ON_MESSAGE(2026, OnAnswerZero)
ON_MESSAGE(WM_LISTITEM_FREEDATA, OnAnswerZero)
END_MESSAGE_MAP()

CDlgColorSetting::CDlgColorSetting(ui::UINT templateId, ui::Window* owner, int mode)
    : CQXPropertyPageBase(templateId, owner), m_mode(mode) {}

void CDlgColorSetting::DoDataExchange(ui::DataExchange* pDX) {
    CQXPropertyPageBase::DoDataExchange(pDX);
    DDX_TavControl(pDX, kSchemeListId, m_list);
}

ui::LRESULT CDlgColorSetting::OnSetColour(ui::WPARAM wParam, ui::LPARAM) {
    m_list.SetCurItemColor(ui::COLORREF(wParam));
    return 1;
}

std::string CDlgColorSetting::ComboText() const {
    ui::Window* combo = GetDlgItem(kSchemeComboId);
    return combo ? combo->GetWindowText() : std::string();
}

// The loader's result is passed on because OnCancel reads -1 as a sign to restore the defaults
// instead.
int CDlgColorSetting::Reapply(const std::string& name) {
    // The font page's scheme is a section of the font file: it re-applies fonts.
    return LoadTemplateByName(name, (m_mode & kTemplateFonts) ? kTemplateFonts : kTemplateColours);
}

// One name is written per call and the others go in empty. Colours come first when both bits are
// set, and a mode with neither bit records nothing.
void CDlgColorSetting::RecordStyleTemplate(const std::string& name) {
    if (m_mode & kTemplateColours)
        GetPublicData()->WriteStyleTemplates(name, {}, {});
    else if (m_mode & kTemplateFonts)
        GetPublicData()->WriteStyleTemplates({}, name, {});
}

// Given a name, this loads that scheme into the public data and then calls itself with an empty
// name, which rebuilds the rows and ends the recursion. With an empty name the refresh argument
// has no effect, because only the first pass reads it.
void CDlgColorSetting::Refill(const std::string& name, bool refresh) {
    if (!m_list.GetSafeHwnd()) return;
    if (!name.empty()) {
        Reapply(name);
        if (refresh) RefreshAllPages();
        Refill(std::string(), refresh);
        return;
    }
    // The loops below only add rows, so the old ones have to go first.
    m_list.ResetContent();
    m_list.FreeItemData();
    CPublicData* data = GetPublicData();
    // The three mode tests are independent: a mode with several bits gets colours, then fonts,
    // then options in one list.
    if (m_mode & kTemplateColours)
        for (const ColorProperty* item : data->GetColorPropertyList()) {
            ListData row;
            row.m_cType = LIST_COLOUR;
            row.m_nID = item->id;
            row.m_nValue = int(item->colour);
            row.m_strText = base::Format(" %s ", item->name.c_str());
            m_list.AddItem(-1, row);
        }
    if (m_mode & kTemplateFonts)
        for (const FontProperty* item : data->GetFontPropertyList()) {
            ui::Font* font = FontOf(*item);
            // A property whose font is not available gets no row.
            if (!font) continue;
            ListData row;
            row.m_cType = LIST_FONT;
            row.m_nID = item->id;
            row.m_nValue = int(data->GetColor(kColorBackground));
            ui::LOGFONT lf;
            if (font->GetLogFont(&lf)) {
                // The face name may fill its array without a terminator, so the array's size
                // limits the length.
                const std::string face(lf.lfFaceName, ::strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
                // An item named Title with face F and height -12 reads " Title ( F,-12. ) ".
                row.m_strText = base::Format(" %s ( %s,%i. ) ", item->name.c_str(), face.c_str(), int(lf.lfHeight));
            } else {
                row.m_strText = base::Format(" %s ", item->name.c_str());
            }
            m_list.AddItem(-1, row);
        }
    if (m_mode & kTemplateSettings)
        for (const auto& setting : data->GetSettingList()) {
            if (setting->kind == SettingKind::kControl) continue;
            ListData row;
            row.m_cType = LIST_OPTION;
            row.m_cSubType = int8_t(setting->kind);
            // Option rows differ from the others: m_nID takes the list index and the setting's own
            // id goes into m_nValue.
            row.m_nID = setting->listIndex;
            row.m_nValue = setting->settingId;
            row.m_strText = base::Format(" %s ", setting->name.c_str());
            m_list.AddItem(-1, row);
        }
    if (m_list.GetCount() > 0) m_list.SetCurSel(0);
}

bool CDlgColorSetting::OnInitDialog() {
    CQXPropertyPageBase::OnInitDialog();
    std::string colour, font;
    GetPublicData()->ReadStyleTemplates(&colour, &font, nullptr);
    std::string name = (m_mode & kTemplateFonts) ? font : colour;
    std::vector<std::string> names;
    ReadTemplateNames(&names, m_mode);
    ui::DlgItemRef<ui::ComboBox> combo(this, kSchemeComboId);
    if (names.empty()) {
        // With no stored schemes the recorded name is dropped, so Refill shows the current public
        // data without trying to load.
        name.clear();
    } else {
        for (const std::string& n : names) combo->AddString(n.c_str());
        if (!name.empty()) {
            // A recorded name that is not in the list leaves the box without a selection, yet the
            // name is still handed to Refill below.
            const int at = FindEntryByPrefix(*combo, name);
            if (at >= 0) combo->SetCurSel(at);
        } else {
            // Nothing was recorded, so the first stored scheme becomes the current one and is
            // loaded.
            combo->SetCurSel(0);
            name = combo->GetLBText(0);
        }
    }
    m_schemeName = name;
    Refill(m_schemeName, false);
    CenterWindow();
    return true;
}

void CDlgColorSetting::OnSchemeChange() {
    ui::DlgItemRef<ui::ComboBox> combo(this, kSchemeComboId);
    if (!m_list.GetSafeHwnd() || !combo->m_hWnd) return;
    const int at = combo->GetCurSel();
    if (at < 0) return;
    // The combo box's text still shows the entry being left.
    const std::string previous = m_schemeName;
    const std::string next = combo->GetLBText(at);
    // Saving has to come before the load and the refill, while the rows still belong to the scheme
    // being left. Picking the same scheme again skips the save and just reloads it.
    if (previous != next && !previous.empty()) SaveScheme(previous, &m_list, kTemplateColours);
    if (next.empty()) return;
    LoadTemplateByName(next, m_mode);
    RefreshAllPages();
    m_schemeName = next;
    RecordStyleTemplate(next);
    // The scheme is already loaded, so the empty name rebuilds the rows without a second load.
    Refill(std::string(), true);
}

void CDlgColorSetting::OnSave() {
    const std::string name = ComboText();
    // There is no scheme name to save under, so the user is asked for one.
    if (name.empty()) {
        OnSaveAs();
        return;
    }
    SaveScheme(name, &m_list, kTemplateColours);
}

void CDlgColorSetting::OnSaveAs() {
    // The loop repeats only when the entered name is taken and the user agrees to type another; an
    // empty name or a refusal leaves without saving.
    for (;;) {
        PublicInputRequest request;
        request.caption = "方案另存为";
        request.prompt = (m_mode & kTemplateFonts) ? "字体方案名称：" : "色彩方案名称：";
        const std::string name = ShowPublicInput(request);
        if (name.empty()) return;
        ui::DlgItemRef<ui::ComboBox> combo(this, kSchemeComboId);
        bool taken = false;
        // Names are compared without regard to case, so "Dark" and "dark" clash.
        for (int i = 0; i < combo->GetCount() && !taken; ++i) taken = base::EqualsNoCase(combo->GetLBText(i), name);
        if (taken) {
            const std::string text = "命名为：\"" + name + "\"的摸板已经存在，重新输入新的名字吗？";
            if (ui::MessageBox(m_hWnd, text, "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION) == ui::IDYES) continue;
            return;
        }
        // AddString returns where the entry landed, which need not be the end of the list, and
        // that index is the one selected.
        combo->SetCurSel(combo->AddString(name.c_str()));
        SaveScheme(name, &m_list, kTemplateColours);
        return;
    }
}

void CDlgColorSetting::OnDelete() {
    ui::DlgItemRef<ui::ComboBox> combo(this, kSchemeComboId);
    const int at = combo->GetCurSel();
    if (at < 0) return;
    const std::string name = combo->GetLBText(at);
    if (name.empty()) return;
    const std::string text = "您确定删除命名为：\"" + name + "\"的摸板吗？";
    if (ui::MessageBox(m_hWnd, text, "提示：", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
    // A scheme is one section of this mode's template file, so removing the section removes the
    // scheme.
    base::ProfileFile(GetTemplateFilePath(m_mode)).DeleteSection(name);
    combo->DeleteString(ui::UINT(at));
    combo->SetCurSel(0);
}

void CDlgColorSetting::OnRestoreDefaults() {
    CPublicData* data = GetPublicData();
    // Restoring colours also restores the options, while fonts are reset only in font mode.
    if (m_mode & kTemplateColours) {
        data->RestoreDefaultColors();
        data->RestoreDefaultSettings();
    }
    if (m_mode & kTemplateFonts) data->RestoreDefaultFonts();
    Refill(std::string(), false);
    if (auto* sheet = dynamic_cast<CSystemSetProSheet*>(GetSheet()))
        for (int id : {kBasicParameterPageId, kAdvancedParameterPageId})
            if (ui::Window* page = sheet->FindPageById(id); page && page->GetSafeHwnd())
                page->PostMessage(ui::WM_COMMAND, ui::WPARAM(kSchemeDefaultsId), 0);
    data->chartOptions = DefaultChartOptions();
    RefreshAllPages();
}

void CDlgColorSetting::OnOK() {
    ui::WaitCursor wait;
    try {
        SaveScheme(ComboText(), &m_list, kTemplateColours);
        // The save reads the list, so it has to run before the rows are told to free their data.
        m_list.SendMessage(WM_LISTITEM_FREEDATA);
        UpdateControlColors(0);
        if (ui::HWND main = ui::GetMainWindow()) ui::InvalidateRect(main, nullptr, true);
        RefreshAllPages();
    } catch (...) {
        // Saving on OK never keeps the sheet from closing.
    }
}

// Goes back to the stored form of the scheme last picked, which may not be the one in use when the
// page opened. A page whose list has no window has nothing to undo, and without a scheme name the
// defaults are restored.
void CDlgColorSetting::OnCancel() {
    if (!m_list.GetSafeHwnd()) return;
    if (GetDlgItem(kSchemeComboId) && !m_schemeName.empty()) {
        if (Reapply(m_schemeName) == -1)
            OnRestoreDefaults();
        else
            RefreshAllPages();
        RecordStyleTemplate(m_schemeName);
        return;
    }
    OnRestoreDefaults();
}
