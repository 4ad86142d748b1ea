// The page frame's period commands as the menus send them to the main window: each reaches the
// active page as its period entry; the multi-period asks for its kind and count first unless
// the caller wrote them, and a cancelled question leaves the page alone.
#include <gtest/gtest.h>

#include <vector>

#include "common/ui/period_switch.h"
#include "frame/frame_windows.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"

namespace {

class PeriodView : public frametest::FakeView {
  public:
    PeriodView() : FakeView(1) {}
    std::vector<int> entries;
    bool OnPeriodEntry(int entry) override {
        entries.push_back(entry);
        return true;
    }
};

class AskingFactory : public FrameWindowFactory {
  public:
    AskingFactory(int answer, int* asked) : answer_(answer), asked_(asked) {}
    int RunMultiPeriodInput() override {
        ++*asked_;
        return answer_;
    }

  private:
    int answer_;
    int* asked_;
};

using FramePeriodCommands = frametest::PageFrameWindow;

TEST_F(FramePeriodCommands, EachPeriodCommandReachesTheActivePageAsItsEntry) {
    PeriodView view;
    page_->AddPageView(&view);
    page_->SetActivePageView(&view);
    struct Case {
        ui::UINT command;
        bool prompt;      // the multi-period asks (the switch is on)
        int answer;       // what the question answers
        int expectEntry;  // 0: the page gets nothing
        int expectAsked;
    };
    const Case cases[] = {
        {29855, true, ui::IDCANCEL, 1, 0},  // one-minute: never asks
        {29856, true, ui::IDCANCEL, 2, 0},  // five-minute
        {29860, true, ui::IDCANCEL, 6, 0},  // day
        {29862, true, ui::IDCANCEL, 8, 0},  // month
        {29864, true, ui::IDCANCEL, 10, 0},  // 180-minute
        {29863, true, ui::IDOK, 9, 1},
        {29863, true, ui::IDCANCEL, 0, 1},  // cancelled: the chart keeps its period
        {29863, false, ui::IDCANCEL, 9, 0},  // the wizard wrote kind and count: no question
    };
    for (const Case& c : cases) {
        int asked = 0;
        SetFrameWindowFactory(std::make_unique<AskingFactory>(c.answer, &asked));
        view.entries.clear();
        {
            std::unique_ptr<CMultiPeriodPromptGuard> quiet;
            if (!c.prompt) quiet = std::make_unique<CMultiPeriodPromptGuard>();
            main_->SendMessage(ui::WM_COMMAND, c.command, 0);
        }
        EXPECT_EQ(asked, c.expectAsked) << c.command;
        EXPECT_EQ(view.entries, c.expectEntry ? std::vector<int>{c.expectEntry} : std::vector<int>{})
            << c.command << " prompt " << c.prompt;
    }
    SetFrameWindowFactory(nullptr);
    page_->RemovePageView(&view);
}

}  // namespace
