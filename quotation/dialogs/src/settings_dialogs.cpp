/*
 * Connects the settings dialogs to the application by registering their templates and pages and by
 * wrapping the service that the settings lists use. InstallSettingsDialogs does it all in one
 * call, templates first. After that, list calls reach DialogListServices, which forwards them to
 * the wrapped service except for the two that open a dialog. The last two functions offer a notice
 * prompt and a text input without exposing the dialog classes.
 */
#include "dialogs/settings_dialogs.h"

#include "dialogs/column_format_dialog.h"
#include "dialogs/common_indicators_page.h"
#include "dialogs/day_tip.h"
#include "dialogs/draw_line_list.h"
#include "dialogs/field_list_dialog.h"
#include "dialogs/index_bar_dialog.h"
#include "dialogs/indicator_combination_page.h"
#include "dialogs/line_style.h"
#include "dialogs/notice_window.h"
#include "dialogs/period_inputs.h"
#include "dialogs/public_input_dialog.h"
#include "dialogs/toolbar_customise.h"
#include "dialogs/system_settings_sheet.h"
#include "chart/public_data.h"
#include "common/ui/settings_list_services.h"
#include "frame/frame_windows.h"
#include "ui/window.h"
#include "ui/resources.h"

namespace {

// The settings lists' service of the pages, with the two dialogs the lists open.
class DialogListServices : public SettingsListServices {
  public:
    // The inner service is borrowed, not owned, so it must outlive this object.
    explicit DialogListServices(SettingsListServices* inner) : inner_(inner) {}
    std::optional<ColourSettingView> FindColour(int id) const override { return inner_->FindColour(id); }
    void SetColour(int id, ui::COLORREF colour) override { inner_->SetColour(id, colour); }
    std::optional<FontSettingView> FindFont(int id) const override { return inner_->FindFont(id); }
    bool ReplaceFont(int id, const ui::LOGFONT& font) override { return inner_->ReplaceFont(id, font); }
    std::optional<OptionSettingView> FindOption(int index) const override { return inner_->FindOption(index); }
    std::uint64_t GetOptionWord() const override { return inner_->GetOptionWord(); }
    void SetOptionWord(std::uint64_t word) override { inner_->SetOptionWord(word); }
    ui::COLORREF GetDisplayBackground() const override { return inner_->GetDisplayBackground(); }
    ui::COLORREF GetListBackground() const override { return inner_->GetListBackground(); }
    ui::COLORREF GetCommandTextColour() const override { return inner_->GetCommandTextColour(); }
    const ui::ImageList* GetSettingIcons() const override { return inner_->GetSettingIcons(); }
    ui::HWND GetActiveFrame() const override { return inner_->GetActiveFrame(); }
    void ApplySettingsToAllFrames() override { inner_->ApplySettingsToAllFrames(); }
    void RunPageCommand(ui::UINT command, int param) override { inner_->RunPageCommand(command, param); }
    ui::HWND ActivateCutPage() override { return inner_->ActivateCutPage(); }

    // The basic parameter page alone, its control of the setting focused.
    void EditSystemParameter(int index) override {
        CSystemSetProSheet sheet("系统设置", ui::Window::FromHandle(ui::GetActiveWindow()));
        auto* page = new CSysParamSetting(kBasicParameterPageId, nullptr);
        // Set before DoModal, which does not return until the sheet has closed.
        page->m_pFocusSetting = GetPublicData()->FindSettingProperty(int16_t(index));
        sheet.AddSettingPage(page, kBasicParameterPageId, 0);
        sheet.DoModal();
    }
    // The dialog gets a pointer to the property in the public data, not a copy. False means either
    // an unknown id or a dialog not closed with OK.
    bool EditLineStyle(int colourId) override {
        ColorProperty* item = GetPublicData()->FindColorProperty(int16_t(colourId));
        if (!item) return false;
        dialogs::CDlgSetLineStyle dialog(item, ui::Window::FromHandle(ui::GetActiveWindow()));
        return dialog.DoModal() == ui::IDOK;
    }

  private:
    SettingsListServices* inner_;
};

// Lets code that knows just PromptWindow drive a CDlgPrompt. The dialog is a member, so a pointer
// from GetWindow must not be kept after this object is gone.
class NoticePrompt : public PromptWindow {
  public:
    explicit NoticePrompt(const std::string& text) : dialog_(nullptr, text) {}
    ui::Window* GetWindow() override { return &dialog_; }
    void SetPromptText(const std::string& text) override { dialog_.SetPromptText(text); }

  private:
    CDlgPrompt dialog_;
};

}  // namespace

void RegisterSettingsDialogTemplates(ui::ResourceModule* module) {
    RegisterSystemSettingsTemplates(module);
    RegisterNoticeWindowTemplate(module);
    RegisterPublicInputTemplate(module);
    RegisterDayTipTemplate(module);
    RegisterPeriodInputTemplates(module);
    RegisterIndexBarDialogTemplate(module);
    dialogs::RegisterLineStyleTemplates(module);
    RegisterDrawLineListTemplate(module);
    RegisterToolBarCustomiseTemplate(module);
    RegisterFieldListTemplates(module);
}

// The two pages are registered as factories under their ids; a call to one builds a new page and
// gives its ownership to the caller.
void InstallSettingsSheetPages(ui::ResourceModule* module) {
    RegisterCommonTechPage(module);
    RegisterTechUnionPage(module);
    RegisterSystemSettingsPage(kCommonIndicatorsPageId, [](ui::Window* owner) -> std::unique_ptr<CQXPropertyPageBase> {
        return std::make_unique<CCommonTechSetDlg>(owner);
    });
    RegisterSystemSettingsPage(kIndicatorCombinationsPageId, [](ui::Window* owner) -> std::unique_ptr<CQXPropertyPageBase> {
        return std::make_unique<CTechUnionDlg>(owner);
    });
}

void InstallSettingsDialogs() {
    RegisterSettingsDialogTemplates(ui::GetResourceModule("Quotation"));
    InstallSettingsSheetPages(ui::GetResourceModule("Quotation"));
    dialogs::InstallLinePropertySheet();
    InstallDrawLineList();
    InstallToolBarCustomise();
    InstallUnitLinkDialog();
    dialogs::InstallColumnFormat();
    // The wrapper needs something to forward to, so the pages' own service must be installed
    // before this runs; without one, no wrapper is set.
    if (SettingsListServices* inner = GetSettingsListServices()) {
        // The setter receives a bare pointer, so the static keeps the wrapper alive after this
        // function returns. A second run would destroy the earlier wrapper, so call it once.
        static std::unique_ptr<DialogListServices> services;
        services = std::make_unique<DialogListServices>(inner);
        SetSettingsListServices(services.get());
    }
}

// The window has to exist as soon as the object is built; if it does not, the object is freed and
// the caller gets null.
std::unique_ptr<PromptWindow> MakeNoticePromptWindow(const std::string& text) {
    auto prompt = std::make_unique<NoticePrompt>(text);
    if (!prompt->GetWindow()->GetSafeHwnd()) return nullptr;
    return prompt;
}

// The text is written for result 1 alone and otherwise keeps what the caller put there. It may be
// null when just the result matters.
int RunPublicInputDialog(const PublicInputRequest& request, std::string* text) {
    CDlgPublicInput dialog;
    const int result = dialog.Input(request.caption.c_str(), request.prompt.c_str(), request.initial.c_str(),
                                    request.refusedNames.empty() ? nullptr : &request.refusedNames,
                                    request.extraStyle);
    if (result == 1 && text) *text = dialog.m_value;
    return result;
}
