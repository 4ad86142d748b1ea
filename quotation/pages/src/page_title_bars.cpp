/*
 * Builds the dialog templates of two page caption bars and passes the button clicks of a bar on to
 * its page. The templates must be registered in the resource module before a CPageTitleBar is made
 * from one of their ids. The bar itself acts on no button: it sends the control id to the page
 * window as a message.
 */
#include "pages/page_title_bars.h"

#include "pages/table_window.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"

namespace {

constexpr int kBarHeight = 14;
constexpr int kRowTop = 1;
constexpr int kRowHeight = 12;
constexpr int kTextTop = 3;
constexpr int kTextHeight = 9;

ui::DialogTemplate BarTemplate(ui::UINT id, int width) {
    ui::DialogTemplate t;
    t.id = id;
    t.style = ui::WS_CHILD | ui::WS_CLIPSIBLINGS;
    t.cx = width;
    t.cy = kBarHeight;
    t.fontFace = "宋体";
    t.pointSize = 9;
    return t;
}

}  // namespace

void RegisterPageTitleBars(ui::ResourceModule* module) {
    if (!module) return;
    ui::DialogTemplate detail = BarTemplate(kDetailTitleTemplate, 300);
    detail.items = {ui::LText("", kDetailTitleText, 4, kTextTop, 292, kTextHeight, ui::SS_NOPREFIX)};
    ui::AddDialogTemplate(module, std::move(detail));

    // Each button leads the text it changes: the range after "市场", the period after "日期",
    // the status after "添加"; the period text is the longest ("时间：从2026年12月31日 到 2026年12月31日").
    ui::DialogTemplate analysis = BarTemplate(kReportAnalysisTitleTemplate, 0);
    // Running left edge of the next control: a button moves it by its width plus 2, a label by its
    // width plus 3. The first button takes it from 2 to 28, the first label from 28 to 99.
    int x = 2;
    auto button = [&](const char* text, int id, int width) {
        analysis.items.push_back(
            ui::PushButton(text, id, x, kRowTop, width, kRowHeight, 0, ui::WS_TABSTOP));
        x += width + 2;
    };
    auto label = [&](int id, int width) {
        analysis.items.push_back(ui::LText("", id, x, kTextTop, width, kTextHeight, ui::SS_NOPREFIX));
        x += width + 3;
    };
    button("市场", kAnalysisMarketButton, 24);
    label(kAnalysisRangeText, 68);
    button("日期", kAnalysisDateButton, 24);
    label(kAnalysisPeriodText, 142);
    button("添加", kAnalysisAddButton, 24);
    label(kAnalysisStatusText, 44);
    button("更改指标", kAnalysisIndicatorButton, 38);
    button("基准", kAnalysisBenchmarkButton, 24);
    button("选股", kAnalysisSelectButton, 24);
    button("分类", kAnalysisClassButton, 24);
    // The template was made with width 0 because the width is known only now; with the present
    // controls it comes to 461.
    analysis.cx = x;
    ui::AddDialogTemplate(module, std::move(analysis));
}

CPageTitleBar::CPageTitleBar(ui::Window* page, ui::UINT templateId)
    : shell::CSuperTitle(page, templateId, 1), page_(page) {}

bool CPageTitleBar::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = int(ui::LOWORD(wParam));
    const int code = int(ui::HIWORD(wParam));
    // BN_CLICKED is zero, the same code a menu command carries, so the non-zero lParam is what
    // shows that a control sent this.
    if (code == ui::BN_CLICKED && lParam && page_ && page_->m_hWnd) {
        page_->SendMessage(kAnalysisCommandMessage, ui::WPARAM(id), 0);
        return true;
    }
    return shell::CSuperTitle::OnCommand(wParam, lParam);
}
