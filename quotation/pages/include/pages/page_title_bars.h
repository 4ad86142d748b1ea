// The caption bars of the detail and report-analysis pages: their dialog templates, and the bar
// a page makes from them. The report-analysis bar's buttons go to the page's report as its
// report-menu commands.
#pragma once

#include "shell/super_title.h"
#include "ui/resources.h"

inline constexpr ui::UINT kDetailTitleTemplate = 30844;
inline constexpr ui::UINT kReportAnalysisTitleTemplate = 30846;

// The detail bar's one text.
inline constexpr int kDetailTitleText = 10206;
// The report-analysis bar's buttons and texts.
inline constexpr int kAnalysisMarketButton = 10220;
inline constexpr int kAnalysisRangeText = 10221;
inline constexpr int kAnalysisDateButton = 10222;
inline constexpr int kAnalysisPeriodText = 10223;
inline constexpr int kAnalysisAddButton = 10224;
inline constexpr int kAnalysisStatusText = 10225;
inline constexpr int kAnalysisIndicatorButton = 10228;
inline constexpr int kAnalysisBenchmarkButton = 10229;
inline constexpr int kAnalysisSelectButton = 10237;
inline constexpr int kAnalysisClassButton = 10095;

void RegisterPageTitleBars(ui::ResourceModule* module);

// A page's caption bar. A button of the bar sends its page WM_USER+10 with the button's id.
class CPageTitleBar : public shell::CSuperTitle {
  public:
    CPageTitleBar(ui::Window* page, ui::UINT templateId);

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::Window* page_;
};
