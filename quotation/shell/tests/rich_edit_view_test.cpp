/*
 * Creates two rich edit controls on one parent window, sets the text of one from code and types
 * into the other, and checks the texts and the change notices the parent got. The parent records
 * the control id of each notice, so the order of the ids shows which control changed first and
 * last.
 */
#include "shell/rich_edit_view.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/test_driver.h"

namespace {

// A dialog-like parent that notes the controls' change notices.
class Parent : public ui::Window {
  public:
    std::vector<int> changed;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // The high word of wParam carries the notice code and the low word the control id, so a
        // change in the subject is noted as 512.
        if (m == ui::WM_COMMAND && ui::HIWORD(w) == ui::EN_CHANGE) changed.push_back(ui::LOWORD(w));
        return ui::Window::WindowProc(m, w, l);
    }
};

using RichEditViewTest = shelltest::ShellTest;

TEST_F(RichEditViewTest, APlainChildThatTellsItsParentOfEveryChange) {
    Parent dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "内容", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 160, 0, 0));
    shell::CRichEditViewExt subject, content;
    ASSERT_TRUE(subject.Create(nullptr, nullptr, ui::WS_VISIBLE | ui::ES_WANTRETURN | ui::WS_BORDER,
                               ui::Rect(), &dialog, 512));
    ASSERT_TRUE(content.Create(nullptr, nullptr,
                               ui::WS_VISIBLE | ui::ES_MULTILINE | ui::WS_VSCROLL | ui::ES_AUTOVSCROLL |
                                   ui::WS_BORDER,
                               ui::Rect(), &dialog, 256));
    EXPECT_EQ(subject.GetParent(), &dialog);
    EXPECT_EQ(subject.GetDlgCtrlID(), 512);
    // Both controls were created with an empty rectangle and need a size before they can appear in
    // the picture.
    subject.MoveWindow(ui::Rect(10, 10, 290, 32));
    content.MoveWindow(ui::Rect(10, 40, 290, 150));

    subject.SetWindowText("黄金价格提醒");
    // Typed text goes to the window with the focus, so this decides that content receives it and
    // subject keeps its own.
    content.SetFocus();
    ui::test::TypeText("AU9999 突破");
    Pump();
    EXPECT_EQ(subject.GetWindowText(), "黄金价格提醒");
    EXPECT_EQ(content.GetWindowText(), "AU9999 突破");
    ASSERT_FALSE(dialog.changed.empty());
    // Setting the text from code also sends a notice. Only the first and last ids are compared,
    // which leaves open how many notices the typing causes.
    EXPECT_EQ(dialog.changed.front(), 512);
    EXPECT_EQ(dialog.changed.back(), 256);
    ui::test::SavePng(ui::test::RenderWindow(dialog.GetSafeHwnd()), shelltest::PicturePath("rich_edit_views"));
    dialog.DestroyWindow();
}

}  // namespace
