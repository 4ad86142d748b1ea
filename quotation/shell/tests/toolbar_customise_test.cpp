// The tool bar's side of the customise window (which stands in here as a runner that acts like
// the user): the resource's commands offered, the buttons before the menu buttons removed,
// added and moved, the menu buttons kept on their slots, reset, and the layout kept across runs.
#include <gtest/gtest.h>

#include <vector>

#include "common/ui/xp_button.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "shell/toolbar_ex.h"
#include "shell_fixture.h"
#include "ui/control_bars.h"

namespace {

using ToolBarCustomiseTest = shelltest::AppTest;

std::vector<ui::UINT> Commands(const ui::ToolBar& bar) {
    std::vector<ui::UINT> ids;
    for (int i = 0; i < bar.GetButtonCount(); ++i) ids.push_back(bar.GetItemID(i));
    return ids;
}

TEST_F(ToolBarCustomiseTest, TheUserRearrangesTheCommandButtonsAndTheMenuButtonsKeepTheirSlots) {
    shell::CToolBarEx& bar = frame->MainToolBar();
    const std::vector<ui::UINT> original = Commands(bar);
    const ui::UINT cascade = ui::ID_WINDOW_CASCADE, tile = ui::ID_WINDOW_TILE_HORZ,
                   trade = shell::kCmdTradeClient;
    ASSERT_EQ(original, (std::vector<ui::UINT>{trade, 0, cascade, tile, 0, 0, 0}));

    std::vector<std::string> offered;
    bool refusedSlot = true, refusedPastSlots = true;
    ui::ToolBar::SetCustomizeRunner([&](ui::ToolBar* customised) {
        for (const auto& [button, name] : customised->GetAvailableButtons()) offered.push_back(name);
        const int slots = bar.FirstControlSlot();
        refusedSlot = !customised->CustomizeDelete(slots);
        refusedPastSlots = !customised->CustomizeInsert(slots + 1, customised->GetAvailableButtons()[0].first);
        EXPECT_TRUE(customised->CustomizeDelete(0));   // the trading button goes
        EXPECT_TRUE(customised->CustomizeMove(2, 0));  // tile first
        bar.SetTextLabelMode(shell::TextLabelMode::kLabels, true);
    });
    bar.Customize();
    ui::ToolBar::SetCustomizeRunner(nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"交易委托", "层叠", "平铺"}));
    EXPECT_TRUE(refusedSlot);
    EXPECT_TRUE(refusedPastSlots);
    EXPECT_EQ(Commands(bar), (std::vector<ui::UINT>{tile, 0, cascade, 0, 0, 0}));
    EXPECT_EQ(bar.ButtonInfo()[0].name, "平铺");
    EXPECT_EQ(bar.GetButtonText(0), "平铺");
    // Each menu button still sits on its own slot.
    Pump();
    const ui::UINT menus[] = {kXpTrendIndicators, kXpOscillatorIndicators, kXpVolumeIndicators};
    for (int k = 0; k < 3; ++k) {
        ui::Rect slot, button;
        bar.GetItemRect(bar.FirstControlSlot() + k, &slot);
        frame->XpButton(menus[k])->GetWindowRect(&button);
        bar.ScreenToClient(&button);
        EXPECT_TRUE(slot.left <= button.left && button.right <= slot.right) << k;
    }

    // The layout is the bar's next time.
    bar.SaveOptions(shell::CMainFrame::BarStateKey());
    shell::CToolBarEx again;
    ASSERT_TRUE(again.Create(frame, ui::kToolBarId + 9, "常用工具"));
    ASSERT_TRUE(again.LoadToolBar(shell::kFrameResourceId));
    again.LoadOptions(shell::CMainFrame::BarStateKey());
    EXPECT_EQ(Commands(again), Commands(bar));
    EXPECT_EQ(again.GetTextLabelMode(), shell::TextLabelMode::kLabels);
    again.DestroyWindow();

    // Reset: the resource's buttons, no labels, small pictures.
    bar.SetIconSizeMode(shell::IconSizeMode::kLarge, true);
    bar.CustomizeReset();
    EXPECT_EQ(Commands(bar), original);
    EXPECT_EQ(bar.GetTextLabelMode(), shell::TextLabelMode::kNone);
    EXPECT_EQ(bar.GetIconSizeMode(), shell::IconSizeMode::kSmall);
    EXPECT_EQ(bar.ButtonInfo()[0].name, "交易委托");
}

}  // namespace
