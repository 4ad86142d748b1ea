// The frame windows' factory of the program: the history window's content is the pages', the
// settings sheet, the prompt, the text input, the index-bar settings, the star chart's axes and
// the multi-period input are the dialogs'.
#include "app/quotation_frame_windows.h"

#include "dialogs/field_list_dialog.h"
#include "dialogs/index_bar_dialog.h"
#include "dialogs/period_inputs.h"
#include "dialogs/settings_dialogs.h"
#include "dialogs/system_settings_sheet.h"
#include "frame/frame_windows.h"
#include "pages/history_review_page.h"

namespace {

class QuotationFrameWindows : public FrameWindowFactory {
  public:
    std::unique_ptr<HistoryReviewContent> MakeHistoryReviewContent() override {
        return std::make_unique<HistoryReviewPage>();
    }
    std::unique_ptr<PromptWindow> MakePromptWindow(const std::string& text) override {
        return MakeNoticePromptWindow(text);
    }
    int RunPublicInput(const PublicInputRequest& request, std::string* text) override {
        return RunPublicInputDialog(request, text);
    }
    int RunSystemSettingsSheet(ui::Window* owner, int firstPage) override {
        return ::RunSystemSettingsSheet(owner, firstPage);
    }
    int RunIndexBarDialog(ui::Window* parent) override { return ::RunIndexBarDialog(parent); }
    int RunStarFieldOptions(ui::Window* parent) override { return ::RunStarFieldOptions(parent); }
    int RunMultiPeriodInput() override {
        CInputMultiPeriod dialog;
        return dialog.DoModal();
    }
};

}  // namespace

std::unique_ptr<FrameWindowFactory> MakeQuotationFrameWindows() { return std::make_unique<QuotationFrameWindows>(); }
