// A control is wrapped once an object subclasses or attaches it, not while only its class drives it.
#include "ui/commctrl.h"
#include "ui/subclass.h"
#include "window_test_util.h"

namespace wintest {
namespace {

class WrappedTest : public UiTest {};

TEST_F(WrappedTest, OnlyObjectsOfTheApplicationWrapAWindow) {
    Window parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, 0, 0));
    const HWND button = CreateWindowEx(0, WC_BUTTON, "b", WS_CHILD, 0, 0, 50, 20, parent.m_hWnd, 1);
    ASSERT_NE(button, 0u);
    EXPECT_FALSE(IsWindowWrapped(button));
    Window sub;
    ASSERT_TRUE(sub.SubclassWindow(button));
    EXPECT_TRUE(IsWindowWrapped(button));
    sub.UnsubclassWindow();
    EXPECT_FALSE(IsWindowWrapped(button));
    Window attached;
    ASSERT_TRUE(attached.Attach(button));
    EXPECT_TRUE(IsWindowWrapped(button));
    attached.Detach();
    EXPECT_TRUE(IsWindowWrapped(parent.m_hWnd));  // created by its object
    EXPECT_FALSE(IsWindowWrapped(0));
}

}  // namespace
}  // namespace wintest
