/*
 * Works a modal dialog from inside the test that opened it. DoModal() does not return until the
 * dialog closes, so a test first stores its actions in g_step, then starts a timer whose callback
 * FireStep() runs them once the dialog is up. The step ticks the list and sends IDOK; afterwards
 * the test compares Chosen() with the tab configuration loaded afresh.
 */
#include "pages/tab_set_dialog.h"

#include "gold_market.h"
#include "pages/report_tabs.h"
#include "pages_fixture.h"
#include "ui/window.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

std::function<void(ui::HWND)> g_step;
// Until a visible top-level window with the tab list exists, each tick returns and the timer tries
// again. The timer is killed before the step runs, because a step may pump messages and a further
// tick would call a g_step already moved from.
void FireStep(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    ui::HWND dialog = 0;
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kTabSetListId)) dialog = h;
    if (!dialog) return;
    ui::KillTimer(0, id);
    auto step = std::move(g_step);
    step(dialog);
}

class TabSetDialogTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        RegisterTabSetDialog(ui::GetResourceModule("Quotation"));
        RegisterGoldMarket();
    }
    void TearDown() override {
        FreeAllBourses();
        PagesTest::TearDown();
    }
    QuietSettingsHost settingsHost_;
};

TEST_F(TabSetDialogTest, TheWindowsTabsAreCheckedAndOkKeepsTheCheckedOnes) {
    CZorTabManageSet dialog;
    dialog.SetTabNames({"现货", "上海黄金"}, 1);
    std::vector<std::pair<std::string, bool>> shown;
    g_step = [&](ui::HWND box) {
        ui::DlgItemRef<ui::ListCtrl> list(&dialog, kTabSetListId);
        ASSERT_TRUE(list);
        for (int i = 0; i < list->GetItemCount(); ++i)
            shown.emplace_back(list->GetItemText(i, 0), list->GetCheck(i));
        ui::test::PumpUntilIdle(100);
        ui::test::SavePng(ui::test::RenderWindow(box), PicturePath("tab_set_dialog"));
        // Row 1 keeps its tick, so unticking row 0 and ticking row 2 leaves 现货 and 延期.
        list->SetCheck(0, false);  // 上海黄金
        list->SetCheck(2, true);   // 延期
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    };
    ui::SetTimer(0, 0, 30, &FireStep);
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{
                         {"上海黄金", true}, {"现货", true}, {"延期", false}}));
    EXPECT_EQ(dialog.Chosen(), (std::vector<std::string>{"现货", "延期"}));
    // The choice is the user's gold tabs from now on.
    ReportTabConfig& config = GetReportTabConfig();
    // Loading again shows that the choice was stored, not just held by the dialog.
    config.Load();
    EXPECT_TRUE(config.ContainsTitle("现货"));
    EXPECT_TRUE(config.ContainsTitle("延期"));
    EXPECT_FALSE(config.ContainsTitle("上海黄金"));
}

TEST_F(TabSetDialogTest, AChoiceAmongAnotherGroupsTabsLeavesTheUsersGoldTabs) {
    {
        base::ProfileFile tabs(GetReportTabPath());
        tabs.WriteString("白银市场", "白银现货", "82;8100;6101;白银");
    }
    ReportTabConfig& config = GetReportTabConfig();
    config.Load();
    config.SaveGoldTabs({"现货"});
    CZorTabManageSet dialog;
    dialog.SetGroup("白银市场", 0x6100);
    g_step = [&](ui::HWND) {
        ui::DlgItemRef<ui::ListCtrl> list(&dialog, kTabSetListId);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetItemCount(), 1);
        list->SetCheck(0, true);
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    };
    ui::SetTimer(0, 0, 30, &FireStep);
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.Chosen(), (std::vector<std::string>{"白银现货"}));
    config.Load();
    // The gold choice saved before the dialog opened still stands, although OK was pressed for
    // 白银市场.
    EXPECT_TRUE(config.ContainsTitle("现货"));
    EXPECT_FALSE(config.ContainsTitle("白银现货"));
}

}  // namespace
}  // namespace pagestest
