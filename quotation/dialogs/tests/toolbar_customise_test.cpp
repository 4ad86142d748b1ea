// The tool bars' customise window: the bar's buttons and the ones to add listed by name with a
// separator entry, removing and adding a button, the text option applied at once and the reset.
#include "dialogs/toolbar_customise.h"

#include "settings_fixture.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "shell/toolbar_ex.h"
#include "ui/frame.h"

namespace settingstest {
namespace {

class ToolBarCustomiseTest : public SettingsTest {
  protected:
    // The order matters: the resources must be registered before LoadToolBar looks them up, and
    // the frame must exist before the bar is created as its child. InstallToolBarCustomise
    // supplies the window that Customize runs.
    void SetUp() override {
        SettingsTest::SetUp();
        shell::RegisterFrameResources();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "工具", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, 0, 0, 500, 200, 0, 0));
        ASSERT_TRUE(bar.Create(&frame, ui::kToolBarId, "常用工具"));
        ASSERT_TRUE(bar.LoadToolBar(shell::kFrameResourceId));
        InstallToolBarCustomise();
    }
    // Removes the customise runner first, then destroys the bar before the frame that is its
    // parent.
    void TearDown() override {
        ui::ToolBar::SetCustomizeRunner(nullptr);
        bar.DestroyWindow();
        frame.DestroyWindow();
        SettingsTest::TearDown();
    }
    ui::Window frame;
    shell::CToolBarEx bar;
};

// Follows one button, "层叠", from the bar to the available list and back to a new place, with the
// text option changed in between.
TEST_F(ToolBarCustomiseTest, ButtonsAreRemovedAndAddedAndTheTextOptionAppliesAtOnce) {
    std::vector<std::string> before, available, after;
    std::string caption;
    shell::TextLabelMode modeWhileOpen = shell::TextLabelMode::kLabels;
    WhenUp(kToolBarButtonsId, [&](ui::HWND box) {
        auto* dialog = dynamic_cast<CCustomizeDialog*>(ui::Window::FromHandlePermanent(box));
        ASSERT_NE(dialog, nullptr);
        caption = ui::GetWindowText(box);
        before = dialog->EntryTexts(kToolBarButtonsId);
        // "层叠" goes from the bar and can be added again.
        ui::SendDlgItemMessage(box, kToolBarButtonsId, ui::LB_SETCURSEL, 2);
        // The bar's list reads "交易委托", separator, "层叠", "平铺", so index 2 is "层叠".
        Press(box, kCustomiseRemoveId);
        available = dialog->EntryTexts(kAvailableButtonsId);
        ui::SendDlgItemMessage(box, kTextLabelChoiceId, ui::CB_SETCURSEL, 0);
        // Setting the selection from code raises no notification, so CBN_SELENDOK is sent by hand;
        // the mode is then read from the bar while the window is still open.
        ui::SendMessage(box, ui::WM_COMMAND, ui::MAKEWPARAM(kTextLabelChoiceId, ui::CBN_SELENDOK),
                        ui::LPARAM(ui::GetDlgItem(box, kTextLabelChoiceId)));
        modeWhileOpen = bar.GetTextLabelMode();
        ui::test::PumpUntilIdle(200);
        Save(box, "toolbar_customise");
        // Entry 0 of the available list is the separator, so 1 is "层叠". With entry 0 selected on
        // the bar's side, the button goes in before it and becomes the first.
        ui::SendDlgItemMessage(box, kAvailableButtonsId, ui::LB_SETCURSEL, 1);
        ui::SendDlgItemMessage(box, kToolBarButtonsId, ui::LB_SETCURSEL, 0);
        Press(box, kCustomiseAddId);
        after = dialog->EntryTexts(kToolBarButtonsId);
        Press(box, ui::IDCANCEL);
    });
    bar.Customize();
    EXPECT_EQ(caption, "自定义工具栏 - 常用工具");
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(before.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(before.begin(), before.begin() + 4),
              (std::vector<std::string>{"交易委托", kSeparatorName, "层叠", "平铺"}));
    EXPECT_EQ(available, (std::vector<std::string>{kSeparatorName, "层叠"}));
    EXPECT_EQ(modeWhileOpen, shell::TextLabelMode::kLabels);
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4),
              (std::vector<std::string>{"层叠", "交易委托", kSeparatorName, "平铺"}));
    // Checks the bar itself, not the dialog's list: the new order is still there after Cancel.
    EXPECT_EQ(bar.GetItemID(0), ui::ID_WINDOW_CASCADE);
}

TEST_F(ToolBarCustomiseTest, ResetBringsBackTheButtonsAndTheOptions) {
    // Starts from a mode other than kNone, so that the reset has an option to change as well as a
    // button to restore.
    bar.SetTextLabelMode(shell::TextLabelMode::kLabels, false);
    int shownMode = -1;
    std::vector<std::string> reset;
    WhenUp(kToolBarButtonsId, [&](ui::HWND box) {
        auto* dialog = dynamic_cast<CCustomizeDialog*>(ui::Window::FromHandlePermanent(box));
        // Takes away "交易委托", the first entry; finding it at the front again shows that the reset
        // restored both the button and its place.
        ui::SendDlgItemMessage(box, kToolBarButtonsId, ui::LB_SETCURSEL, 0);
        Press(box, kCustomiseRemoveId);
        Press(box, kCustomiseResetId);
        reset = dialog->EntryTexts(kToolBarButtonsId);
        shownMode = int(ui::SendDlgItemMessage(box, kTextLabelChoiceId, ui::CB_GETCURSEL));
        Press(box, ui::IDCANCEL);
    });
    bar.Customize();
    ASSERT_FALSE(reset.empty());
    EXPECT_EQ(reset.front(), "交易委托");
    // Compares a combo index with the enum's number, so the entries of the text choice have to
    // stay in the order of TextLabelMode.
    EXPECT_EQ(shownMode, int(shell::TextLabelMode::kNone));
}

}  // namespace
}  // namespace settingstest
