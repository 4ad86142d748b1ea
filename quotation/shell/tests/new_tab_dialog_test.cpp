/*
 * Drives the modal name dialog from inside its own message loop. DoModal blocks, so each test sets
 * a step beforehand; a timer runs it once the dialog is visible, and the step types, presses
 * buttons and closes. Message boxes are caught by a hook and their texts kept.
 */
#include "shell/new_tab_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/path.h"
#include "shell_fixture.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace {

// Runs the step on the dialog once it is up, from a timer inside its modal loop.
std::function<void(ui::HWND)> g_step;
// The dialog is known by its name field. While it is not up yet the timer keeps running and looks
// again. The timer is stopped before the step, because the step can run messages itself and would
// otherwise be entered twice.
void FireStep(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    ui::HWND dialog = 0;
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, shell::kNewTabNameId)) dialog = h;
    if (!dialog) return;
    ui::KillTimer(0, id);
    auto step = std::move(g_step);
    step(dialog);
}

class NewTabDialogTest : public shelltest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Answers every box with OK at once; a real one would wait for a user.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return ui::IDOK;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        AppTest::TearDown();
    }
    // Must be called before DoModal. The timer belongs to no window and gets its id from the
    // system.
    static void WhenUp(std::function<void(ui::HWND)> step) {
        g_step = std::move(step);
        ui::SetTimer(0, 0, 30, &FireStep);
    }
    std::vector<std::string> boxes;
};

TEST_F(NewTabDialogTest, TheNameComesBackTrimmedAfterOKAndAnEmptyOneIsRefused) {
    shell::CNewTabDlg dialog(frame);
    dialog.m_caption = "新建分组";
    dialog.m_strName = "自选";
    std::string first, caption;
    bool stayedOnEmpty = false;
    WhenUp([&](ui::HWND box) {
        first = ui::GetWindowText(ui::GetDlgItem(box, shell::kNewTabNameId));
        caption = ui::GetWindowText(box);
        base::MakePath(base::WinPath(SHELL_PICTURE_DIR));
        ui::test::SavePng(ui::test::RenderTopLevelWindow(box), shelltest::PicturePath("new_tab_dialog"));
        ui::SetWindowText(ui::GetDlgItem(box, shell::kNewTabNameId), "   ");
        ui::SendMessage(box, ui::WM_COMMAND, ui::IDOK, 0);
        // Read right after the first OK, before the second one closes the dialog.
        stayedOnEmpty = ui::IsWindow(box) && ui::IsWindowVisible(box);
        ui::SetWindowText(ui::GetDlgItem(box, shell::kNewTabNameId), "  黄金组 ");
        ui::SendMessage(box, ui::WM_COMMAND, ui::IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(first, "自选");
    EXPECT_EQ(caption, "新建分组");
    EXPECT_TRUE(stayedOnEmpty);
    EXPECT_EQ(boxes, std::vector<std::string>{"请输入名称。"});
    EXPECT_EQ(dialog.GetName(), "黄金组");

    shell::CNewTabDlg cancelled(frame);
    WhenUp([](ui::HWND box) {
        ui::SetWindowText(ui::GetDlgItem(box, shell::kNewTabNameId), "不要");
        ui::SendMessage(box, ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    EXPECT_EQ(cancelled.DoModal(), ui::IDCANCEL);
    // Text typed before Cancel is not taken over.
    EXPECT_EQ(cancelled.GetName(), "");
}

}  // namespace
