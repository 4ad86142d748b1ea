#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/file.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/frame_page_host.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "base/profile.h"
#include "common/ui/message_box.h"
#include "pages_fixture.h"
#include "ui/message_queue.h"

namespace pagestest {
namespace {

// The frame's services as they are, with the pages it would open recorded.
struct RecordingFrameHost : FramePageHost {
    RecordingFrameHost() : FramePageHost(nullptr) {}
    struct Shown {
        StockSourceItem param;
        int pageId;
        ParamTarget target;
    };
    bool ShowParam(const StockSourceItem& p, int pageId, ParamTarget target, bool) override {
        shown.push_back({p, pageId, target});
        return true;
    }
    std::vector<Shown> shown;
};

class FramePageHostTest : public PagesTest {};

// A wizard result reaches the page as its Enter: the quick numbers show the frame's blocks.
TEST_F(FramePageHostTest, WizardQuickNumbersShowTheFramesBlocks) {
    const struct {
        const char* text;
        int32_t word;
        int32_t kind;
        int pageId;
        ParamTarget target;
    } cases[] = {
        {"1", 130, 0x8100, kReportPageId, ParamTarget::kInPage},
        {"61", 272, 320, kReportPageId, ParamTarget::kInPage},
        {"73", kKindInformation, 73, kReportPageId, ParamTarget::kMultiPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingFrameHost host;
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        CutPageFrameView view(nullptr, page, &host);
        WizardResultData result;
        result.SetText(c.text);
        view.OnWizardResult(result);
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_EQ(host.shown[0].param.word, c.word);
        EXPECT_EQ(host.shown[0].param.kind, c.kind);
        EXPECT_EQ(host.shown[0].param.code.marketType, 0x1101);
        EXPECT_EQ(host.shown[0].pageId, c.pageId);
        EXPECT_EQ(host.shown[0].target, c.target);
        // The entry is used up.
        EXPECT_EQ(host.WizardText(), "");
    }
}

TEST_F(FramePageHostTest, UnknownQuickNumbersShowNothing) {
    RecordingFrameHost host;
    EXPECT_FALSE(host.QuickCodeParam(0));
    EXPECT_FALSE(host.QuickCodeParam(62));
    EXPECT_FALSE(host.QuickCodeParam(77));
    CViewCutPage* page = TopPage();
    page->SetHost(&host);
    CutPageFrameView view(nullptr, page, &host);
    WizardResultData result;
    result.SetText("62");
    view.OnWizardResult(result);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(FramePageHostTest, WizardEntryTextIsBoundedAndBlocksAreInstruments) {
    RecordingFrameHost host;
    WizardResultData result;
    std::memset(result.text, 'A', sizeof(result.text));  // no terminator
    host.SetWizardEntry(result);
    EXPECT_EQ(host.WizardText(), std::string(sizeof(result.text) - 1, 'A'));
    host.ClearWizardEntry();
    EXPECT_EQ(host.WizardText(), "");
    // A block the wizard listed is found though the instrument tables do not hold it; nothing
    // typed and nothing chosen finds nothing.
    const std::optional<KeyInstrument> block = host.FindInstrument(CodeInfo(0x1400, "BK01"), "");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->code.GetCode(), "BK01");
    EXPECT_FALSE(host.FindInstrument(CodeInfo(), ""));
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(FramePageHostTest, DisplayFlagsAndTheOnlineInstrumentInformation) {
    FramePageHost host(nullptr);
    uint64_t& options = GetPublicData()->chartOptions;
    const uint64_t before = options;
    options = 0x100;
    // The right panel's flag flips on and off; the other bits stay.
    EXPECT_TRUE(host.ToggleDisplayFlag(0x80));
    EXPECT_EQ(options, 0x180u);
    EXPECT_FALSE(host.ToggleDisplayFlag(0x80));
    EXPECT_EQ(options, 0x100u);
    EXPECT_FALSE(host.ShowsRightPanelForTrend());
    options |= 0x20000000;
    EXPECT_TRUE(host.ShowsRightPanelForTrend());
    options = before;

    // Online instrument data only when the information tree lists some.
    const std::string tree = GetAppSubDirectory(kSubDirSetting) + "InfoTree.ini";
    base::File::Remove(tree);
    EXPECT_FALSE(host.HasOnlineInstrumentInfo());
    ASSERT_TRUE(base::AtomicReplaceFile(tree, "[网上个股资料]\r\n公司概况=1\r\n"));
    EXPECT_TRUE(host.HasOnlineInstrumentInfo());
    ASSERT_TRUE(base::AtomicReplaceFile(tree, "[网上个股资料]\r\n[其他]\r\n公司概况=1\r\n"));
    EXPECT_FALSE(host.HasOnlineInstrumentInfo());
    base::File::Remove(tree);
}

// Presses a button of the box of a caption once the box's modal loop runs.
class BoxPresser : public ui::Window {
  public:
    BoxPresser(std::string caption, bool check) : caption_(std::move(caption)), check_(check) {
        CreateMessageOnly();
    }
    void Arm() { PostMessage(ui::WM_USER, 0, 0); }
    std::vector<std::string> texts;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message != ui::WM_USER) return ui::Window::WindowProc(message, wParam, lParam);
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (!ui::IsWindowVisible(h) || ui::GetWindowText(h) != caption_) continue;
            texts.push_back(ui::GetWindowText(ui::GetDlgItem(h, kMbTextId)));
            if (check_) ui::CheckDlgButton(h, kMbCheckId, 1);
            ui::SendMessage(h, ui::WM_COMMAND, ui::IDOK, 0);
            return 0;
        }
        Arm();  // not shown yet
        return 0;
    }

  private:
    std::string caption_;
    bool check_;
};

TEST_F(FramePageHostTest, ThePanModeNoticeCanBeTurnedOff) {
    FramePageHost host(nullptr);
    BoxPresser presser("提示", true);
    presser.Arm();
    host.ShowPanModeNotice();
    EXPECT_EQ(presser.texts, std::vector<std::string>{"将切换到K线平移状态。\n可用Esc键返回到非平移状态!"});
    EXPECT_EQ(base::ReadProfileText("K线平移状态", "33554432", "", AgainFilePath()), "0");
    // Turned off: the next pan mode starts without a box.
    host.ShowPanModeNotice();
    EXPECT_EQ(presser.texts.size(), 1u);
    presser.DestroyWindow();
}

TEST_F(FramePageHostTest, UntilAPaneIsChosenTheSplitPagesChartIsTheActiveOne) {
    FramePageHost host(nullptr);
    CViewCutPage* page = TopPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    CViewCutPage* left = page->GetFirstPane();
    CViewCutPage* right = page->GetSecondPane();
    ASSERT_TRUE(right->SplitPage(SplitKind::kRows));
    // No chart anywhere: the page asking is the active one.
    EXPECT_EQ(host.GetActiveCutPage(page), page);
    StockSourceItem chart;
    chart.word = 105;
    chart.code = CodeInfo(0x6101, "AU9999");
    ASSERT_TRUE(left->ShowChart(5, chart, content_.MakeRegion(5, chart)));
    EXPECT_EQ(host.GetActiveCutPage(page), left);
    EXPECT_EQ(host.GetActiveCutPage(right->GetFirstPane()), left);
    // The last chart in pane order wins; a pane the user picked wins over both.
    StockSourceItem trend = chart;
    trend.word = 96;
    CViewCutPage* lower = right->GetSecondPane();
    ASSERT_TRUE(lower->ShowChart(3, trend, content_.MakeRegion(3, trend)));
    EXPECT_EQ(host.GetActiveCutPage(page), lower);
    host.SetCurrentPage(right->GetFirstPane());
    EXPECT_EQ(host.GetActiveCutPage(page), right->GetFirstPane());
}

}  // namespace
}  // namespace pagestest
