#include "dialogs/settings_dialogs.h"

#include "dialogs/day_tip.h"
#include "dialogs/notice_window.h"
#include "dialogs/period_inputs.h"
#include "dialogs/public_input_dialog.h"
#include "dialogs/system_settings_sheet.h"
#include "frame/frame_windows.h"
#include "ui/resources.h"

namespace {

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
}

void InstallSettingsDialogs() { RegisterSettingsDialogTemplates(ui::GetResourceModule("Quotation")); }

std::unique_ptr<PromptWindow> MakeNoticePromptWindow(const std::string& text) {
    auto prompt = std::make_unique<NoticePrompt>(text);
    if (!prompt->GetWindow()->GetSafeHwnd()) return nullptr;
    return prompt;
}

int RunPublicInputDialog(const PublicInputRequest& request, std::string* text) {
    CDlgPublicInput dialog;
    const int result = dialog.Input(request.caption.c_str(), request.prompt.c_str(), request.initial.c_str(),
                                    request.refusedNames.empty() ? nullptr : &request.refusedNames,
                                    request.extraStyle);
    if (result == 1 && text) *text = dialog.m_value;
    return result;
}
