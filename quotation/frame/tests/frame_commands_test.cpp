// The page frame's commands as the menus send them to the main window: a period reaches the
// active page as its period entry (the multi-period asks for its kind and count first unless
// the caller wrote them, and a cancelled question leaves the page alone); the frame's dialogs
// open through their openers; the page's own commands reach the active view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/public_data.h"
#include "common/ui/period_switch.h"
#include "frame/frame_windows.h"
#include "shell/messages.h"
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

using FrameCommands = frametest::PageFrameWindow;

TEST_F(FrameCommands, EachPeriodCommandReachesTheActivePageAsItsEntry) {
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

// The frame's own dialogs of the menus, each as the command asks for it.
class DialogFactory : public FrameWindowFactory {
  public:
    std::vector<std::string>* calls;
    explicit DialogFactory(std::vector<std::string>* log) : calls(log) {}
    int RunSystemSettingsSheet(ui::Window* owner, int firstPage) override {
        calls->push_back("settings " + std::to_string(firstPage) + (owner ? " owned" : ""));
        return ui::IDCANCEL;
    }
    int RunBlockManager(ui::Window* parent, int mode) override {
        calls->push_back("blocks " + std::to_string(mode) + (parent ? " owned" : ""));
        return 0;
    }
    int RunIncludedStocks(ui::Window* asking, int mode) override {
        calls->push_back("included " + std::to_string(mode) + (asking ? " owned" : ""));
        return 0;
    }
    std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* parent) override {
        calls->push_back(std::string("brokers") + (parent ? " owned" : ""));
        return nullptr;
    }
    int RunFeedback(const std::string&) override {
        calls->push_back("feedback");
        return 0;
    }
    int RunBlockCalculation() override {
        calls->push_back("block calculation");
        return 0;
    }
    int RunStarFieldOptions(ui::Window* parent) override {
        calls->push_back(std::string("star options") + (parent ? " owned" : ""));
        return 0;
    }
    int RunFuturesCalculator() override { return Note("futures"); }
    int RunFloatingProfitCalculator() override { return Note("floating profit"); }
    int RunBlockBatch() override { return Note("block batch"); }
    int RunPhaseSort(ui::Window* parent) override { return Note(parent ? "phase sort owned" : "phase sort"); }
    int RunRankingItems(ui::Window* parent) override { return Note(parent ? "ranking items owned" : "ranking items"); }
    int Note(const char* call) {
        calls->push_back(call);
        return 0;
    }
    std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialog(ui::Window*) override {
        calls->push_back("block membership");
        return nullptr;
    }
    int RunInstrumentSelection(ui::Window* frame, uint16_t mode, uint16_t) override {
        calls->push_back("select " + std::to_string(mode) + (frame ? " owned" : ""));
        return 0;
    }
};

TEST_F(FrameCommands, TheFramesDialogCommandsOpenTheirDialogs) {
    PeriodView view;  // its instrument is the page's current one
    page_->AddPageView(&view);
    page_->SetActivePageView(&view);
    const struct {
        ui::UINT command;
        const char* call;
    } cases[] = {
        {29894, "settings 10091 owned"}, {29901, "included 2 owned"}, {30002, "brokers owned"},
        {30009, "blocks 2"},             {30034, "blocks 8"},         {30056, "block membership"},
        {28793, "feedback"},             {29810, "block calculation"}, {29232, "star options owned"},
        {29818, "futures"},              {30070, "floating profit"},  {30050, "block batch"},
        {29906, "phase sort owned"},     {29889, "select 512 owned"}, {29890, "select 256 owned"},
        {27220, "ranking items owned"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        SetFrameWindowFactory(std::make_unique<DialogFactory>(&calls));
        main_->SendMessage(ui::WM_COMMAND, c.command, 0);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.command;
    }
    SetFrameWindowFactory(nullptr);
    page_->RemovePageView(&view);
}

// A block change reaches every view of every page frame, which then lists its blocks anew.
TEST_F(FrameCommands, TheBlockChangeNoticeReachesEveryView) {
    class BlockView : public frametest::FakeView {
      public:
        BlockView() : FakeView(3) {}
        int changed = 0;
        void OnBlocksChanged() override { ++changed; }
    } view;
    page_->AddPageView(&view);
    const ui::UINT notice = shell::SuiteMessageId(shell::SuiteMessage::kDownloadQx);
    EXPECT_EQ(page_->SendMessage(notice, 2, 0), 1);
    EXPECT_EQ(page_->SendMessage(notice, 3, 0), 0);
    EXPECT_EQ(view.changed, 1);
    page_->RemovePageView(&view);
}

// The page's commands go to the active view; one it does not take routes on.
TEST_F(FrameCommands, PageCommandsReachTheActiveView) {
    class CommandView : public frametest::FakeView {
      public:
        CommandView() : FakeView(2) {}
        std::vector<ui::UINT> taken;
        bool OnFrameCommand(ui::UINT id) override {
            taken.push_back(id);
            return id != 29997;
        }
    } view;
    page_->AddPageView(&view);
    page_->SetActivePageView(&view);
    for (ui::UINT id : {29993u, 29997u, 30012u, 30013u, 30014u, 30020u, 29179u, 29231u, 29232u, 30007u})
        main_->SendMessage(ui::WM_COMMAND, id, 0);
    EXPECT_EQ(view.taken, (std::vector<ui::UINT>{29993, 29997, 30012, 30013, 30014, 30020, 29179, 29231}))
        << "the star settings and full screen are no page commands";
    page_->RemovePageView(&view);
}

class CostFactory : public FrameWindowFactory {
  public:
    explicit CostFactory(int* opened) : opened_(opened) {}
    int RunCostDistributionSettings() override {
        ++*opened_;
        return ui::IDOK;
    }

  private:
    int* opened_;
};

// The cost-distribution buttons of a chart title: the settings open unless the plain mode
// shows; the mode buttons choose one display mode and leave the other option bits.
TEST_F(FrameCommands, TheCostButtonsOpenTheSettingsOrChooseOneDisplayMode) {
    constexpr uint64_t kOther = 0x4, kPlain = 0x800000, kOlder = 0x1000000, kWithin = 0x2000000;
    const struct {
        int command;
        intptr_t value;
        uint64_t before;
        intptr_t answer;
        int opened;
        uint64_t after;
    } cases[] = {
        {29869, 27, kOlder | kOther, 1, 1, kOlder | kOther},
        {29869, 27, kPlain, 1, 0, kPlain},
        {29869, 57, kOlder | kOther, 1, 0, kPlain | kOther},
        {29869, 58, kPlain | kWithin, 1, 0, kOlder},
        {29869, 59, kOther, 1, 0, kWithin | kOther},
        {29869, 60, kOlder, 0, 0, kOlder},
        {29870, 27, kOlder, 0, 0, kOlder},
    };
    CPublicData* data = GetPublicData();
    const uint64_t saved = data->chartOptions;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.value);
        int opened = 0;
        SetFrameWindowFactory(std::make_unique<CostFactory>(&opened));
        data->chartOptions = c.before;
        CQXBaseMainFrame* host = page_.get();
        EXPECT_EQ(host->OnFrameCommand(c.command, c.value), c.answer);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(data->chartOptions, c.after);
    }
    data->chartOptions = saved;
    SetFrameWindowFactory(nullptr);
}

}  // namespace
